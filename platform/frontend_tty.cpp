// The tty front end: a console program's screen as lines on a terminal. What
// DOS writes to CON goes to stdout as it is written; text rows a program puts
// straight into video memory are found by comparing the screen with what was
// last shown, at input polls and at each program's end. Bytes typed on stdin
// become key events, one character per poll, as fast as the program takes them.
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "dos.h"
#include "frontend.h"
#include "keyboard.h"
#include "pc.h"
#include "private/bda.h"
#include "private/dos_process.h"
#include "private/frontend_parts.h"

namespace pc {
namespace {

// CP437 as Unicode text, so box drawing and accents show on a UTF-8 terminal.
const char* const kCp437[256] = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",
    "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", " ",
};

constexpr int kQuietPolls = 64;          // empty polls in a row before we sleep a little
constexpr int kSleepMs = 10;
constexpr long kPollsAfterEof = 20000;   // a program still waiting after stdin ended

bool g_attached = false;
bool g_raw = false;
termios g_saved_tio;
std::vector<std::string> g_shown;   // screen rows as last shown (or written by DOS)
int g_shown_mode = -1;
bool g_line_start = true;
std::deque<uint8_t> g_input;
bool g_eof = false;
int g_quiet = 0;
long g_after_eof = 0;

void Emit(const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t n = write(1, s.data() + done, s.size() - done);
    if (n <= 0) return;
    done += size_t(n);
  }
}

// Shows each row that changed since it was last shown and is not blank.
void FlushScreen() {
  int mode = 0;
  std::vector<std::string> rows = TextScreenRows(&mode);
  if (mode != g_shown_mode || rows.size() != g_shown.size()) g_shown.assign(rows.size(), "");
  g_shown_mode = mode;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (rows[r] == g_shown[r]) continue;
    g_shown[r] = rows[r];
    if (rows[r].empty()) continue;
    if (!g_line_start) Emit("\n");
    Emit(Cp437ToUtf8(rows[r]) + "\n");
    g_line_start = true;
  }
}

// What DOS wrote has been shown already through the byte stream.
void AbsorbScreen() {
  int mode = 0;
  g_shown = TextScreenRows(&mode);
  g_shown_mode = mode;
}

void ConsoleBytes(const uint8_t* p, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    uint8_t c = p[i];
    if (c == '\r' || c == '\n' || c == '\b' || c == '\t' || c == 7)
      out.push_back(char(c));
    else
      out += kCp437[c];
  }
  if (n > 0) g_line_start = p[n - 1] == '\n';
  Emit(out);
}

// A key pressed and let go, with a modifier (a key name) held around it.
void Stroke(Key key, const char* modifier) {
  Key mod = 0;
  bool unused = false;
  if (modifier && !KeyFromName(modifier, mod, unused)) mod = 0;
  if (mod) KeyEvent(mod, true);
  KeyEvent(key, true);
  KeyEvent(key, false);
  if (mod) KeyEvent(mod, false);
}

void Tap(const char* name, bool ctrl = false) {
  Key key = 0;
  bool shift = false;
  if (KeyFromName(name, key, shift)) Stroke(key, ctrl ? "Ctrl" : nullptr);
}

void TypeChar(char c) {
  Key key = 0;
  bool shift = false;
  if (KeysForChar(c, key, shift)) Stroke(key, shift ? "Shift" : nullptr);
}

// One keystroke from the bytes typed; escape sequences for the arrows.
void FeedOne() {
  uint8_t c = g_input.front();
  g_input.pop_front();
  if (c == 0x1B && g_input.size() >= 2 && g_input[0] == '[') {
    static const struct {
      char code;
      const char* key;
    } kArrows[] = {{'A', "Up"}, {'B', "Down"}, {'C', "Right"}, {'D', "Left"}, {'H', "Home"}, {'F', "End"}};
    for (const auto& a : kArrows)
      if (g_input[1] == uint8_t(a.code)) {
        g_input.pop_front();
        g_input.pop_front();
        return Tap(a.key);
      }
  }
  if (c == '\r' || c == '\n') return Tap("Enter");
  if (c == 0x7F || c == 0x08) return Tap("Backspace");
  if (c == '\t') return Tap("Tab");
  if (c == 0x1B) return Tap("Esc");
  if (c >= 1 && c <= 26) {
    char letter[2] = {char('A' + c - 1), 0};
    return Tap(letter, true);
  }
  if (c >= 0x20 && c < 0x7F) return TypeChar(char(c));
  // Bytes beyond ASCII have no key on a US keyboard.
}

void ReadStdin(int timeout_ms) {
  if (g_eof) return;
  pollfd p{0, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return;
  uint8_t buf[256];
  ssize_t n = read(0, buf, sizeof buf);
  if (n <= 0) {
    g_eof = true;
    return;
  }
  g_input.insert(g_input.end(), buf, buf + n);
}

void TtyPoll() {
  FlushScreen();
  ReadStdin(0);
  if (!g_input.empty()) {
    g_quiet = 0;
    if (!KeyboardBusy()) FeedOne();
    return;
  }
  if (g_eof) {
    if (KeyBufferCount() == 0 && !KeyboardBusy() && ++g_after_eof > kPollsAfterEof)
      throw MachineStop{3, "end of input"};
    return;
  }
  if (++g_quiet >= kQuietPolls) ReadStdin(kSleepMs);
}

void RestoreTerminal() {
  if (g_raw) tcsetattr(0, TCSANOW, &g_saved_tio);
  g_raw = false;
}

void OnSignal(int sig) {
  if (g_raw) tcsetattr(0, TCSANOW, &g_saved_tio);
  signal(sig, SIG_DFL);
  raise(sig);
}

// A signal the user's shell set to be ignored (nohup, a background job) stays
// ignored; any other gets the terminal back before it ends the run.
void CatchUnlessIgnored(int sig) {
  struct sigaction old {};
  if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
  signal(sig, OnSignal);
}

}  // namespace

// The text rows of the screen, trailing blanks cut; none outside text modes.
std::vector<std::string> TextScreenRows(int* mode) {
  *mode = Peek(kBdaSeg, kBdaMode);
  std::vector<std::string> rows;
  if (*mode > 3 && *mode != 7) return rows;
  uint16_t seg = *mode == 7 ? 0xB000 : 0xB800;
  int cols = PeekW(kBdaSeg, kBdaCols);
  int count = Peek(kBdaSeg, kBdaRows) + 1;
  if (cols < 1 || cols > 132) cols = 80;
  if (count < 2 || count > 60) count = 25;
  uint16_t start = PeekW(kBdaSeg, kBdaPageStart);
  for (int r = 0; r < count; ++r) {
    std::string row;
    for (int c = 0; c < cols; ++c) row.push_back(char(Peek(seg, uint16_t(start + 2 * (r * cols + c)))));
    size_t end = row.find_last_not_of(std::string(" \0", 2));
    row.resize(end == std::string::npos ? 0 : end + 1);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string Cp437ToUtf8(const std::string& cp437) {
  std::string out;
  for (char c : cp437) out += kCp437[static_cast<uint8_t>(c)];
  return out;
}


void TtyAttach() {
  g_attached = true;
  g_line_start = true;
  g_input.clear();
  g_eof = false;
  g_quiet = 0;
  g_after_eof = 0;
  AbsorbScreen();
  // The program echoes what is typed, as DOS does; the terminal must not.
  if (isatty(0) && tcgetattr(0, &g_saved_tio) == 0) {
    termios t = g_saved_tio;
    t.c_lflag &= tcflag_t(~(ICANON | ECHO));
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(0, TCSANOW, &t) == 0) {
      g_raw = true;
      static bool once = false;
      if (!once) {
        once = true;
        std::atexit(RestoreTerminal);
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) CatchUnlessIgnored(sig);
      }
    }
  }
  dos::proc::SetConsoleSink({FlushScreen, ConsoleBytes, AbsorbScreen});
  dos::proc::SetProgramEndHook(FlushScreen);
  SetInputPollHook(TtyPoll);
}

void TtyDetach() {
  if (!g_attached) return;
  FlushScreen();
  if (!g_line_start) Emit("\n");
  g_line_start = true;
  dos::proc::SetConsoleSink({});
  dos::proc::SetProgramEndHook(nullptr);
  SetInputPollHook(nullptr);
  RestoreTerminal();
  g_attached = false;
}

}  // namespace pc
