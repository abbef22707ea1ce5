// The built-in command processor (COMSPEC): "/C line" runs one command line,
// otherwise it prompts and runs lines until EXIT. It knows a few internal
// commands, starts the registered programs in this machine through exec, and
// hands every other program named by a host-program setting to the host as an
// argument vector. Redirection is its own work, done with DOS handle calls,
// so the child simply inherits handles 0 and 1.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "dos.h"
#include "pc.h"
#include "private/dos_files.h"
#include "private/dos_process.h"

namespace pc::dos::proc {
namespace {

// Work areas in the processor's own block (its PSP segment), past the PSP.
constexpr uint16_t kParamOff = 0x0100;
constexpr uint16_t kTailOff = 0x0120;
constexpr uint16_t kFcbOff = 0x01A0;
constexpr uint16_t kPathOff = 0x0200;
constexpr size_t kMaxPath = 127;

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

void Say(const std::string& s) { StdoutText(s + "\r\n"); }

// DOS services reached as any program reaches them.
Regs Dos(Regs r) {
  Int(0x21, r);
  return r;
}

bool PutPath(const std::string& path) {
  if (path.size() > kMaxPath) return false;
  WriteAsciiz(CurrentPsp(), kPathOff, path);
  return true;
}

char CurrentDriveLetter() {
  Regs r;
  r.ah = 0x19;
  r = Dos(r);
  if (Carry(r) || r.al > 25) return 'C';
  return char('A' + r.al);
}

// "C:\DIR\SUB" for drive letter d (0 = current).
bool CurrentDirOf(char d, std::string* out) {
  char letter = d ? d : CurrentDriveLetter();
  Regs r;
  r.ah = 0x47;
  r.dl = uint8_t(d ? d - 'A' + 1 : 0);
  r.ds = CurrentPsp();
  r.si = kPathOff;
  r = Dos(r);
  if (Carry(r)) {
    if (r.ax != kErrInvalidFunction) return false;
    *out = std::string(1, letter) + ":\\";
    return true;
  }
  *out = std::string(1, letter) + ":\\" + ReadAsciiz(CurrentPsp(), kPathOff, 64);
  return true;
}

std::string Prompt() {
  std::string p = EnvValue(PeekW(CurrentPsp(), kPspEnv), "PROMPT");
  if (p.empty()) p = "$N$G";
  std::string out;
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] != '$' || i + 1 == p.size()) {
      out.push_back(p[i]);
      continue;
    }
    char c = char(std::toupper(static_cast<unsigned char>(p[++i])));
    std::string dir;
    switch (c) {
      case 'P': out += CurrentDirOf(0, &dir) ? dir : std::string(1, CurrentDriveLetter()) + ":"; break;
      case 'N': out.push_back(CurrentDriveLetter()); break;
      case 'G': out.push_back('>'); break;
      case 'L': out.push_back('<'); break;
      case 'B': out.push_back('|'); break;
      case 'Q': out.push_back('='); break;
      case '$': out.push_back('$'); break;
      case '_': out += "\r\n"; break;
      case 'E': out.push_back('\x1B'); break;
      case 'H': out.push_back('\b'); break;
      default: break;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// Redirection.
// ---------------------------------------------------------------------------
struct Redirect {
  std::string out, in;
  bool append = false;
};

// Takes > file, >> file and < file out of a line.
std::string SplitRedirects(const std::string& line, Redirect* rd) {
  std::string rest;
  bool quoted = false;
  for (size_t i = 0; i < line.size();) {
    char c = line[i];
    if (c == '"') quoted = !quoted;
    if (quoted || (c != '>' && c != '<')) {
      rest.push_back(c);
      ++i;
      continue;
    }
    // The blanks before a redirection go with it, so "PROG /U > NUL"
    // hands PROG the tail " /U".
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
    bool out = c == '>';
    bool append = out && i + 1 < line.size() && line[i + 1] == '>';
    i += append ? 2 : 1;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::string name;
    while (i < line.size() && !std::strchr(" \t<>|", line[i])) name.push_back(line[i++]);
    if (out) {
      rd->out = name;
      rd->append = append;
    } else {
      rd->in = name;
    }
  }
  return rest;
}

void CloseHandle(uint16_t h) {
  Regs c;
  c.ah = 0x3E;
  c.bx = h;
  Dos(c);
}

// Puts what handle `from` names on handle `to` and lets `from` go.
void MoveHandle(uint16_t from, uint16_t to) {
  Regs f;
  f.ah = 0x46;
  f.bx = from;
  f.cx = to;
  Dos(f);
  CloseHandle(from);
}

// Opens the target and puts it on a standard handle; the old handle is kept
// in *saved to put back. An empty message means it worked.
std::string Divert(const std::string& name, uint16_t std_handle, bool write, bool append,
                   uint16_t* saved) {
  if (name.empty() || !PutPath(name)) return "File not found";
  Regs r;
  uint16_t h = 0;
  if (write && !append) {
    r.ah = 0x3C;
    r.cx = 0;
  } else {
    r.ax = write ? 0x3D01 : 0x3D00;
  }
  r.ds = CurrentPsp();
  r.dx = kPathOff;
  r = Dos(r);
  if (Carry(r) && write && append && r.ax == kErrFileNotFound) {
    Regs c;
    c.ah = 0x3C;
    c.ds = CurrentPsp();
    c.dx = kPathOff;
    r = Dos(c);
  }
  if (Carry(r)) return write ? "File creation error" : "File not found";
  h = r.ax;
  if (write && append) {
    Regs s;
    s.ax = 0x4202;
    s.bx = h;
    Dos(s);
  }
  Regs d;
  d.ah = 0x45;
  d.bx = std_handle;
  d = Dos(d);
  if (Carry(d)) {
    CloseHandle(h);
    return "Too many files open";
  }
  *saved = d.ax;
  MoveHandle(h, std_handle);
  return "";
}

void Restore(uint16_t std_handle, uint16_t saved) { MoveHandle(saved, std_handle); }

// ---------------------------------------------------------------------------
// Host programs.
// ---------------------------------------------------------------------------
std::vector<std::string> SplitArgs(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false, any = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur.push_back(c);
      any = true;
    }
  }
  if (any) out.push_back(cur);
  return out;
}

// The host folder of the current drive and directory; "" when it has none.
std::string HostCwd() {
  std::string host;
  return HostFolderOf("", &host) ? host : std::string();
}

// Runs argv on the host in folder cwd; its output (stdout and stderr) goes
// to our standard output with DOS line ends. False when it cannot start.
bool RunHost(const std::vector<std::string>& argv, const std::string& cwd, int* status) {
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return false;
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    return false;
  }
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    // Close-on-exec: only the copy on handle 0 reaches the program.
    int devnull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (devnull >= 0) dup2(devnull, 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    int e = 0;
    if (chdir(cwd.c_str()) != 0) e = errno;
    if (!e) {
      execvp(args[0], args.data());
      e = errno;
    }
    ssize_t ignored = write(err[1], &e, sizeof e);
    (void)ignored;
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  std::string pending;
  char buf[4096];
  for (;;) {
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    std::string chunk;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == '\n' && (chunk.empty() ? pending != "\r" : chunk.back() != '\r'))
        chunk.push_back('\r');
      chunk.push_back(buf[i]);
    }
    pending = chunk.empty() ? pending : std::string(1, chunk.back());
    StdoutText(chunk);
  }
  close(out[0]);
  int e = 0;
  ssize_t got;
  do got = read(err[0], &e, sizeof e);
  while (got < 0 && errno == EINTR);
  close(err[0]);
  int st = 0;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  if (got == ssize_t(sizeof e)) return false;
  *status = WIFEXITED(st) ? WEXITSTATUS(st) : 255;
  return true;
}

// ---------------------------------------------------------------------------
// Commands.
// ---------------------------------------------------------------------------
int g_errorlevel = 0;

void SetVar(const std::string& arg) {
  size_t eq = arg.find('=');
  if (eq == std::string::npos || eq == 0) {
    Say("Syntax error");
    return;
  }
  std::string name = UpperText(Trim(arg.substr(0, eq)));
  std::string value = arg.substr(eq + 1);
  uint16_t psp = CurrentPsp();
  std::vector<std::string> vars = EnvStrings(PeekW(psp, kPspEnv));
  std::vector<std::string> next;
  for (const std::string& v : vars)
    if (v.compare(0, name.size() + 1, name + "=") != 0) next.push_back(v);
  if (!value.empty()) next.push_back(name + "=" + value);
  if (!WriteEnvironment(psp, next)) Say("Out of environment space");
}

void ChangeDir(const std::string& arg) {
  std::string a = Trim(arg);
  std::string dir;
  if (a.empty() || (a.size() == 2 && a[1] == ':')) {
    char d = a.empty() ? 0 : char(std::toupper(static_cast<unsigned char>(a[0])));
    if (CurrentDirOf(d, &dir))
      Say(dir);
    else
      Say("Invalid drive specification");
    return;
  }
  Regs r;
  r.ah = 0x3B;
  if (!PutPath(a)) return Say("Invalid directory");
  r.ds = CurrentPsp();
  r.dx = kPathOff;
  r = Dos(r);
  if (Carry(r)) Say("Invalid directory");
}

void ChangeDrive(char letter) {
  uint8_t d = uint8_t(std::toupper(static_cast<unsigned char>(letter)) - 'A');
  Regs r;
  r.ah = 0x0E;
  r.dl = d;
  Dos(r);
  if (CurrentDriveLetter() != char('A' + d)) Say("Invalid drive specification");
}

void ClearScreen() {
  Regs m;
  m.ah = 0x0F;
  Int(0x10, m);
  Regs s;
  s.ah = 0x00;
  s.al = uint8_t(m.al & 0x7F);
  Int(0x10, s);
}

// Starts a registered program through exec, as a child of the processor.
int RunProgram(const std::string& path, const std::string& tail) {
  std::string name = BaseProgramName(path);
  if (IsProgramRunning(name)) {
    Say(name + " is already running.");
    return 1;
  }
  uint16_t psp = CurrentPsp();
  if (!PutPath(path)) {
    Say("Bad command or file name");
    return 1;
  }
  std::string t = tail.substr(0, std::min<size_t>(tail.size(), kMaxTail));
  Poke(psp, kTailOff, uint8_t(t.size()));
  for (size_t i = 0; i < t.size(); ++i) Poke(psp, uint16_t(kTailOff + 1 + i), uint8_t(t[i]));
  Poke(psp, uint16_t(kTailOff + 1 + t.size()), 0x0D);
  for (uint16_t f = 0; f < 2; ++f) {
    uint16_t at = uint16_t(kFcbOff + 16 * f);
    Poke(psp, at, 0);
    for (uint16_t i = 1; i < 12; ++i) Poke(psp, uint16_t(at + i), ' ');
  }
  PokeW(psp, kParamOff, 0);   // the processor's own environment
  PokeFar(psp, kParamOff + 2, {psp, kTailOff});
  PokeFar(psp, kParamOff + 6, {psp, kFcbOff});
  PokeFar(psp, kParamOff + 10, {psp, uint16_t(kFcbOff + 16)});
  Regs r;
  r.ax = 0x4B00;
  r.ds = psp;
  r.dx = kPathOff;
  r.es = psp;
  r.bx = kParamOff;
  r = Dos(r);
  if (Carry(r)) {
    if (r.ax == kErrNoMemory)
      Say("Program too big to fit in memory");
    else if (r.ax == kErrAccessDenied)
      Say(name + " is already running.");
    else
      Say("Bad command or file name");
    return 1;
  }
  Regs c;
  c.ah = 0x4D;
  c = Dos(c);
  return c.al;
}

// The program a command word names ("" for none): a program of the machine
// or a host program of the configuration.
std::string ProgramNamed(const std::string& word) {
  std::string base = word.substr(word.find_last_of("\\:") == std::string::npos
                                     ? 0
                                     : word.find_last_of("\\:") + 1);
  size_t dot = base.find('.');
  if (dot != std::string::npos) {
    std::string ext = UpperText(base.substr(dot + 1));
    if (ext != "EXE" && ext != "COM") return "";
  }
  std::string name = BaseProgramName(word);
  if (name.empty()) return "";
  if (IsProgramRegistered(name) || CurrentConfig().host_programs.count(name)) return name;
  return "";
}

int RunExternal(const std::string& word, const std::string& tail) {
  std::string name = ProgramNamed(word);
  if (name.empty()) {
    Say("Bad command or file name");
    return 1;
  }
  if (IsProgramRegistered(name)) return RunProgram(word, tail);
  auto it = CurrentConfig().host_programs.find(name);
  std::vector<std::string> argv = SplitArgs(it->second);
  for (std::string& a : SplitArgs(tail)) argv.push_back(std::move(a));
  int status = 0;
  std::string cwd = HostCwd();
  files::SettleAllBuffers();   // the host program reads and writes the files itself
  bool ran = !argv.empty() && !cwd.empty() && RunHost(argv, cwd, &status);
  files::SettleAllBuffers();
  if (!ran) {
    Say("Bad command or file name");
    return 1;
  }
  return status;
}

// The commands RunLine carries out itself (up is the word upper-cased).
bool IsInternal(const std::string& up, const std::string& tail) {
  for (const char* w : {"EXIT", "CD", "CHDIR", "SET", "ECHO", "ECHO.", "CLS", "REM"})
    if (up == w) return true;
  return up.size() == 2 && up[1] == ':' && std::isalpha(static_cast<unsigned char>(up[0])) && Trim(tail).empty();
}

bool IsWordEnd(char c) { return std::strchr(" \t/,;=+", c) != nullptr; }

// Runs one command line; sets *leave for EXIT.
int RunLine(const std::string& raw, bool* leave) {
  Redirect rd;
  std::string line = SplitRedirects(raw, &rd);
  size_t i = line.find_first_not_of(" \t@");
  if (i == std::string::npos) return g_errorlevel;
  size_t j = i;
  while (j < line.size() && !IsWordEnd(line[j])) ++j;
  std::string word = line.substr(i, j - i);
  std::string tail = line.substr(j);
  std::string up = UpperText(word);
  // "CD\" and "CD.." need no blank.
  for (const char* cd : {"CHDIR", "CD"}) {
    size_t n = std::strlen(cd);
    if (up.size() > n && up.compare(0, n, cd) == 0 && (up[n] == '\\' || up[n] == '.')) {
      tail = word.substr(n) + tail;
      word = word.substr(0, n);
      up = cd;
      break;
    }
  }

  // A program that is not there is told on the console, before any
  // redirection makes or empties a file.
  if (!IsInternal(up, tail) && ProgramNamed(word).empty()) {
    Say("Bad command or file name");
    g_errorlevel = 1;
    return 1;
  }

  uint16_t saved_out = 0, saved_in = 0;
  bool out_diverted = false, in_diverted = false;
  if (!rd.in.empty()) {
    std::string why = Divert(rd.in, 0, false, false, &saved_in);
    if (!why.empty()) {
      Say(why);
      return 1;
    }
    in_diverted = true;
  }
  if (!rd.out.empty()) {
    std::string why = Divert(rd.out, 1, true, rd.append, &saved_out);
    if (!why.empty()) {
      if (in_diverted) Restore(0, saved_in);
      Say(why);
      return 1;
    }
    out_diverted = true;
  }

  int code = g_errorlevel;
  std::string arg = tail.empty() ? tail : tail.substr(1);
  if (up == "EXIT") {
    *leave = true;
  } else if (up == "CD" || up == "CHDIR") {
    ChangeDir(tail);
  } else if (up.size() == 2 && up[1] == ':' && std::isalpha(static_cast<unsigned char>(up[0])) &&
             Trim(tail).empty()) {
    ChangeDrive(up[0]);
  } else if (up == "SET") {
    if (Trim(tail).empty()) {
      for (const std::string& v : EnvStrings(PeekW(CurrentPsp(), kPspEnv))) Say(v);
    } else {
      SetVar(Trim(tail));
    }
  } else if (up == "ECHO" || up == "ECHO.") {
    if (up == "ECHO." )
      Say("");
    else if (Trim(tail).empty())
      Say("ECHO is on");
    else
      Say(arg);
  } else if (up == "CLS") {
    ClearScreen();
  } else if (up == "REM") {
  } else {
    code = RunExternal(word, tail);
    g_errorlevel = code;
  }

  if (out_diverted) Restore(1, saved_out);
  if (in_diverted) Restore(0, saved_in);
  return code;
}

}  // namespace

int CommandMain(const std::string& raw_tail) {
  g_errorlevel = 0;
  std::string tail = Trim(raw_tail);
  bool leave = false;
  if (tail.size() >= 2 && tail[0] == '/' && (tail[1] == 'C' || tail[1] == 'c'))
    return RunLine(tail.substr(2), &leave);
  if (tail.size() >= 2 && tail[0] == '/' && (tail[1] == 'K' || tail[1] == 'k'))
    RunLine(tail.substr(2), &leave);
  while (!leave) {
    StdoutText("\r\n" + Prompt());
    std::string line;
    try {
      if (!StdinLine(&line)) break;
    } catch (const CtrlCExit&) {
      continue;   // Ctrl-C at the prompt drops the line, not the processor
    }
    RunLine(line, &leave);
  }
  return g_errorlevel;
}

}  // namespace pc::dos::proc
