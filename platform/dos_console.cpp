// The console: the CON device's data path (screen output through INT 29h and
// the video BIOS teletype, a cooked input line from the keyboard BIOS) and the
// character functions 01h-0Ch, which read standard input and write standard
// output so that redirection reaches them. Every wait for a key issues INT 28h,
// the idle call resident programs hook.
#include <algorithm>
#include <string>

#include "dos.h"
#include "keyboard.h"
#include "pc.h"
#include "private/bda.h"
#include "private/dos_process.h"

namespace pc::dos::proc {
namespace {

constexpr uint8_t kCtrlC = 0x03;
// What the keyboard BIOS puts in its ring for Ctrl-Break.
constexpr uint16_t kCtrlBreakKey = 0x0000;
constexpr uint8_t kBs = 0x08;
constexpr uint8_t kBel = 0x07;
constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kCtrlZ = 0x1A;
constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kTab = 0x09;
constexpr size_t kMaxLine = 127;   // a DOS input line holds 127 bytes with its CR

// Handle information bits of IOCTL 4400h.
constexpr uint16_t kInfoDevice = 0x80;
constexpr uint16_t kInfoConIn = 0x01;
constexpr uint16_t kInfoConOut = 0x02;

// Under virtual time no one can be typing: a wait that long without a key
// means the input has ended (a headless run's script stops it far sooner).
constexpr long kEndOfInputPolls = 200000;

FarPtr g_dos;                 // the DOS dispatcher, called directly (not through hooks)
bool g_input_ended = false;   // the last wait gave up
ConsoleSink g_sink;
std::string g_pending_line;   // the rest of a cooked CON line not yet read
int g_pending_scan = -1;      // scan code of an extended key, for the next read

void Dos(Regs& r) { CallFar(g_dos, r); }

uint8_t ActivePage() { return Peek(kBdaSeg, kBdaPage); }
uint8_t CursorColumn() { return Peek(kBdaSeg, uint16_t(kBdaCursorPos + 2 * (ActivePage() & 7))); }

void Int29(Regs& r) {
  Regs v;
  v.ah = 0x0E;
  v.al = r.al;
  v.bh = ActivePage();
  v.bl = 0x07;
  Int(0x10, v);
}

void PutScreen(uint8_t c) {
  Regs r;
  r.al = c;
  Int(0x29, r);
}

// Standard input or output is the console (or nothing tells us otherwise).
bool IsConsole(uint16_t handle, uint16_t bit) {
  Regs r;
  r.ax = 0x4400;
  r.bx = handle;
  Dos(r);
  if (Carry(r)) return r.ax == kErrInvalidFunction;
  return (r.dx & kInfoDevice) && (r.dx & bit);
}

// One byte read from handle 0 through the scratch buffer; the call's registers.
Regs ReadStdin(uint8_t* c) {
  Regs r;
  r.ah = 0x3F;
  r.bx = 0;
  r.cx = 1;
  r.ds = kProcDataSeg;
  r.dx = kScratchOff;
  Dos(r);
  if (!Carry(r) && r.ax == 1) *c = Peek(kProcDataSeg, kScratchOff);
  return r;
}

// A byte from redirected standard input; Ctrl-Z at its end.
uint8_t StdinByte() {
  uint8_t c = kCtrlZ;
  Regs r = ReadStdin(&c);
  return Carry(r) || r.ax == 0 ? kCtrlZ : c;
}

bool KeyReady() {
  Regs r;
  r.ah = 0x01;
  Int(0x16, r);
  return !(r.flags & kFlagZF);
}

uint16_t ReadKey() {
  Regs r;
  r.ah = 0x00;
  Int(0x16, r);
  return r.ax;
}

// Ctrl-C: DOS shows it and calls INT 23h; a handler that returns lets the
// program go on, the default one ends it.
void Break(void (*echo)(const uint8_t*, int)) {
  static const uint8_t kShown[] = {'^', 'C', kCr, kLf};
  echo(kShown, 4);
  Regs r;
  Int(0x23, r);
}

void EchoStdout(const uint8_t* p, int n) { StdoutWrite(p, n); }
void EchoCon(const uint8_t* p, int n) { ConsoleWrite(p, n); }

// One character from standard input: from the keyboard (an extended key
// comes as 0 and then its scan code) or from the redirected file.
uint8_t InputChar(bool check_break, bool echo) {
  for (;;) {
    uint8_t c;
    if (!IsConsole(0, kInfoConIn)) {
      c = StdinByte();
    } else if (g_pending_scan >= 0) {
      c = uint8_t(g_pending_scan);
      g_pending_scan = -1;
      return c;
    } else {
      uint16_t k = WaitKey();
      if (g_input_ended) return kCtrlZ;
      c = uint8_t(k);
      if (k == kCtrlBreakKey && check_break) c = kCtrlC;   // Ctrl-Break is a Ctrl-C to DOS
      else if (c == 0 || c == 0xE0) {
        if (c == 0xE0 && (k >> 8) == 0) return c;
        g_pending_scan = k >> 8;
        return 0;
      }
    }
    if (check_break && c == kCtrlC) {
      Break(EchoStdout);
      continue;
    }
    if (echo) StdoutWrite(&c, 1);
    return c;
  }
}

// Echo of a character as DOS shows it in a line being typed (^X for controls).
int EchoWidth(uint8_t c) { return c < 0x20 ? 2 : 1; }
void EchoChar(uint8_t c, void (*echo)(const uint8_t*, int)) {
  if (c < 0x20) {
    uint8_t shown[2] = {'^', uint8_t(c + 0x40)};
    echo(shown, 2);
  } else {
    echo(&c, 1);
  }
}

// The keyboard's line editor of 0Ah and of CON reads: up to max characters,
// Backspace, Esc to start over, Ctrl-C to break, a beep when full.
std::string EditLine(size_t max, void (*echo)(const uint8_t*, int)) {
  std::string line;
  for (;;) {
    uint16_t k = WaitKey();
    if (g_input_ended) return line;
    uint8_t c = uint8_t(k == kCtrlBreakKey ? kCtrlC : k);
    if (c == kCr) return line;
    if (c == 0 || (c == 0xE0 && (k >> 8))) continue;   // editing keys: not kept
    if (c == kBs) {
      if (line.empty()) continue;
      int w = EchoWidth(uint8_t(line.back()));
      line.pop_back();
      for (int i = 0; i < w; ++i) {
        static const uint8_t kRub[] = {kBs, ' ', kBs};
        echo(kRub, 3);
      }
      continue;
    }
    if (c == kCtrlC) {
      Break(echo);
      line.clear();
      continue;
    }
    if (c == kEsc) {
      static const uint8_t kCancel[] = {'\\', kCr, kLf};
      echo(kCancel, 3);
      line.clear();
      continue;
    }
    if (line.size() >= max) {
      echo(&kBel, 1);
      continue;
    }
    line.push_back(char(c));
    EchoChar(c, echo);
  }
}

void Fn01(Regs& r) { r.al = InputChar(true, true); }
void Fn02(Regs& r) {
  uint8_t c = r.dl;
  StdoutWrite(&c, 1);
  r.al = c;
}

// Direct console I/O: DL = FFh reads without waiting (ZF set when nothing).
void Fn06(Regs& r) {
  if (r.dl != 0xFF) {
    uint8_t c = r.dl;
    StdoutWrite(&c, 1);
    r.al = c;
    return;
  }
  if (!IsConsole(0, kInfoConIn)) {
    r.al = StdinByte();
    SetZero(r, false);
    return;
  }
  if (g_pending_scan < 0) {
    InputPoll();
    if (!KeyReady()) {
      Idle(IdleKind::InputPoll);
      r.al = 0;
      SetZero(r, true);
      return;
    }
  }
  r.al = InputChar(false, false);
  SetZero(r, false);
}

void Fn07(Regs& r) { r.al = InputChar(false, false); }
void Fn08(Regs& r) { r.al = InputChar(true, false); }

void Fn09(Regs& r) {
  std::vector<uint8_t> text;
  for (uint32_t i = 0; i < 0x10000; ++i) {
    uint8_t c = Peek(r.ds, uint16_t(r.dx + i));
    if (c == '$') break;
    text.push_back(c);
  }
  StdoutWrite(text.data(), int(text.size()));
  r.al = '$';
}

// Buffered input: DS:DX -> max, count, characters and the CR.
void Fn0A(Regs& r) {
  uint8_t max = Peek(r.ds, r.dx);
  if (max == 0) return;
  std::string line;
  if (IsConsole(0, kInfoConIn)) {
    line = EditLine(size_t(max - 1), EchoStdout);
    uint8_t cr = kCr;
    StdoutWrite(&cr, 1);
  } else {
    for (;;) {
      uint8_t c = StdinByte();
      if (c == kCr || c == kCtrlZ) break;
      if (c == kLf) continue;
      if (line.size() < size_t(max - 1)) line.push_back(char(c));
    }
  }
  Poke(r.ds, uint16_t(r.dx + 1), uint8_t(line.size()));
  for (size_t i = 0; i < line.size(); ++i) Poke(r.ds, uint16_t(r.dx + 2 + i), uint8_t(line[i]));
  Poke(r.ds, uint16_t(r.dx + 2 + line.size()), kCr);
}

void Fn0B(Regs& r) {
  if (!IsConsole(0, kInfoConIn)) {
    r.al = 0xFF;
    return;
  }
  if (g_pending_scan >= 0) {
    r.al = 0xFF;
    return;
  }
  InputPoll();
  bool ready = KeyReady();
  // A waiting Ctrl-C (or Ctrl-Break) is taken and broken on here, as DOS does.
  Regs peek;
  peek.ah = 0x01;
  if (ready) Int(0x16, peek);
  if (ready && (peek.al == kCtrlC || peek.ax == kCtrlBreakKey)) {
    ReadKey();
    Break(EchoStdout);
    ready = KeyReady();
  }
  if (!ready) Idle(IdleKind::InputPoll);
  r.al = ready ? 0xFF : 0x00;
}

// Drops the keys already waiting in the BIOS ring. Asking INT 16h whether a
// key waits when the ring is empty would give the front end a chance to type
// the next one, and the flush would take every key that follows it.
void FlushTypeAhead() {
  for (int n = KeyBufferCount(); n > 0 && KeyReady(); --n) ReadKey();
}

void Fn0C(Regs& r) {
  FlushTypeAhead();
  g_pending_scan = -1;
  g_pending_line.clear();
  switch (r.al) {
    case 0x01: return Fn01(r);
    case 0x06: return Fn06(r);
    case 0x07: return Fn07(r);
    case 0x08: return Fn08(r);
    case 0x0A: return Fn0A(r);
    default: r.al = 0; return;
  }
}

}  // namespace

void SetupConsole(const Config&) {
  g_dos = GetVector(0x21);
  g_sink = {};
  g_pending_line.clear();
  g_pending_scan = -1;
  SetVector(0x29, NewBiosHandler(Int29, "con-out"));
  SetVector(0x23, NewBiosHandler([](Regs&) { throw CtrlCExit{}; }, "ctrl-c"));
  RegisterFunction(0x01, Fn01);
  RegisterFunction(0x02, Fn02);
  RegisterFunction(0x06, Fn06);
  RegisterFunction(0x07, Fn07);
  RegisterFunction(0x08, Fn08);
  RegisterFunction(0x09, Fn09);
  RegisterFunction(0x0A, Fn0A);
  RegisterFunction(0x0B, Fn0B);
  RegisterFunction(0x0C, Fn0C);
}

void SetConsoleSink(const ConsoleSink& sink) { g_sink = sink; }

uint16_t WaitKey() {
  g_input_ended = false;
  bool bounded = CurrentConfig().virtual_time;
  for (long n = 0;; ++n) {
    if (KeyReady()) return ReadKey();
    InputPoll();
    if (KeyReady()) return ReadKey();
    if (bounded && n >= kEndOfInputPolls) {
      g_input_ended = true;
      return 0;
    }
    Regs idle;
    Int(0x28, idle);
    Idle(IdleKind::InputPoll);
  }
}

bool InputEnded() { return g_input_ended; }

void StdoutWrite(const uint8_t* p, int n) {
  if (n <= 0) return;
  if (IsConsole(1, kInfoConOut)) {
    ConsoleWrite(p, n);
    return;
  }
  for (int done = 0; done < n;) {
    int chunk = std::min<int>(n - done, kScratchSize);
    WriteBlock(kProcDataSeg, kScratchOff, {p + done, size_t(chunk)});
    Regs r;
    r.ah = 0x40;
    r.bx = 1;
    r.cx = uint16_t(chunk);
    r.ds = kProcDataSeg;
    r.dx = kScratchOff;
    Dos(r);
    if (Carry(r) || r.ax == 0) return;
    done += r.ax;
  }
}

void StdoutText(const std::string& s) {
  StdoutWrite(reinterpret_cast<const uint8_t*>(s.data()), int(s.size()));
}

bool StdinLine(std::string* line) {
  line->clear();
  bool any = false;
  for (;;) {
    uint8_t c = 0;
    Regs r = ReadStdin(&c);
    if (Carry(r) && r.ax == kErrInvalidFunction) {
      // No handle layer: the console itself.
      if (ConsoleRead(&c, 1) != 1) return any;
    } else if (Carry(r) || r.ax == 0) {
      return any;
    }
    any = true;
    if (c == kLf) return true;
    if (c == kCtrlZ) return !line->empty();
    if (c != kCr) line->push_back(char(c));
  }
}

}  // namespace pc::dos::proc

namespace pc::dos {

int ConsoleWrite(const uint8_t* p, int n) {
  using namespace proc;
  if (n <= 0) return 0;
  if (g_sink.before) g_sink.before();
  for (int i = 0; i < n; ++i) {
    if (p[i] == kTab) {
      // At most a tab's width, whatever the BIOS says of the cursor.
      for (int k = 0; k < 8; ++k) {
        PutScreen(' ');
        if (CursorColumn() % 8 == 0) break;
      }
    } else {
      PutScreen(p[i]);
    }
  }
  if (g_sink.bytes) g_sink.bytes(p, n);
  if (g_sink.after) g_sink.after();
  return n;
}

int ConsoleRead(uint8_t* p, int max) {
  using namespace proc;
  if (max <= 0) return 0;
  if (g_pending_line.empty()) {
    std::string line = EditLine(kMaxLine - 1, EchoCon);
    if (g_input_ended && line.empty()) return 0;
    static const uint8_t kEnd[] = {kCr, kLf};
    ConsoleWrite(kEnd, 2);
    g_pending_line = line + "\r\n";
  }
  int n = std::min<int>(max, int(g_pending_line.size()));
  std::copy_n(g_pending_line.begin(), n, p);
  g_pending_line.erase(0, size_t(n));
  return n;
}

}  // namespace pc::dos
