// The printers LPT1-LPT3 and the BIOS printer service, INT 17h. Each printer
// writes what it accepts to a host file (appended) or to the standard input of
// a host program started without a shell; its state can be forced for tests.
// A plain file is written in blocks: a write per byte cost most of a listing's
// time. The block goes out when it is full, whenever the machine waits, when
// the printers close and before DOS looks at a file (FlushPrinters). A
// program, FIFO or socket still gets each byte as it is printed, so it can
// stream and make the printer busy.
#include "printer.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dos.h"
#include "pc.h"
#include "private/bda.h"
#include "private/setup.h"

namespace pc {
namespace {

constexpr int kPrinters = 3;
constexpr uint8_t kVectorPrinter = 0x17;
constexpr uint16_t kPortBases[kPrinters] = {0x378, 0x278, 0x3BC};

// Status bits as the BIOS returns them in AH.
constexpr uint8_t kNotBusy = 0x80;
constexpr uint8_t kPaperOut = 0x20;
constexpr uint8_t kSelected = 0x10;
constexpr uint8_t kIoError = 0x08;
constexpr uint8_t kTimeOut = 0x01;

// A printer program that does not end within this after its input closes is killed.
constexpr int kReapWaitMs = 2000;
// The BIOS's printer time-out counts (0040:0078, one per printer): how long a
// busy printer is waited for, here in tenths of a second.
constexpr uint16_t kBdaLptTimeout = 0x78;
constexpr uint8_t kDefaultTimeout = 20;
constexpr int kMsPerTimeoutCount = 100;
// A plain file's block is written out once it holds this much.
constexpr size_t kFileBlock = 4096;

struct Printer {
  PrinterState state = PrinterState::Ready;
  int left = 0;                 // FailAfter: bytes still accepted
  std::vector<uint8_t> bytes;   // every byte accepted
  int fd = -1;                  // the open output
  pid_t pid = -1;               // the printer program, if any
  bool broken = false;          // the host output failed; reported until closed
  bool pipe = false;            // the output can raise SIGPIPE (a program, a FIFO, a socket)
  bool blocks = false;          // the output is a plain file, written a block at a time
  std::vector<uint8_t> block;   // accepted, not yet written to the file
};

Printer g_lpt[kPrinters];
bool g_pending = false;  // some printer's block holds bytes

std::string LptName(int lpt) { return "LPT" + std::to_string(lpt + 1); }

std::vector<std::string> SplitBlanks(const std::string& s) {
  std::vector<std::string> out;
  std::string word;
  for (char ch : s) {
    if (ch == ' ' || ch == '\t') {
      if (!word.empty()) out.push_back(word);
      word.clear();
    } else {
      word.push_back(ch);
    }
  }
  if (!word.empty()) out.push_back(word);
  return out;
}

void Reap(pid_t pid) {
  for (int ms = 0; ms < kReapWaitMs; ++ms) {
    pid_t r = waitpid(pid, nullptr, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return;
    timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// Starts the program of a "|program args" setting with its standard input on
// a pipe. A program that cannot be started is reported here, through a second
// pipe the child writes its exec error to, rather than as a dead pipe later.
bool StartProgram(Printer& p, const std::string& command, int lpt) {
  std::vector<std::string> words = SplitBlanks(command);
  if (words.empty()) {
    Log(LptName(lpt) + ": no printer program named after |");
    return false;
  }
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int data[2], report[2];
  if (pipe2(data, O_CLOEXEC) != 0) return false;
  if (pipe2(report, O_CLOEXEC) != 0) {
    close(data[0]);
    close(data[1]);
    return false;
  }
  pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here on.
    if (dup2(data[0], 0) < 0) _exit(127);
    execvp(argv[0], argv.data());
    int e = errno;
    ssize_t ignored = write(report[1], &e, sizeof e);
    (void)ignored;
    _exit(127);
  }
  close(data[0]);
  close(report[1]);
  if (pid < 0) {
    close(data[1]);
    close(report[0]);
    Log(LptName(lpt) + ": cannot start " + words[0] + ": " + std::strerror(errno));
    return false;
  }
  int e = 0;
  ssize_t n;
  do {
    n = read(report[0], &e, sizeof e);
  } while (n < 0 && errno == EINTR);
  close(report[0]);
  if (n == ssize_t(sizeof e)) {
    close(data[1]);
    Reap(pid);
    Log(LptName(lpt) + ": cannot run " + words[0] + ": " + std::strerror(e));
    return false;
  }
  // A program that stops reading makes the printer busy, not the machine hang.
  fcntl(data[1], F_SETFL, fcntl(data[1], F_GETFL) | O_NONBLOCK);
  p.fd = data[1];
  p.pid = pid;
  p.pipe = true;
  return true;
}

// With no setting the printer writes LPTn.PRN in drive C:'s folder, a file
// the DOS programs share: it is reached only as DOS reaches its own files, so
// a link, FIFO or folder planted under that name takes no byte out of the
// drive and cannot hang the machine. The printer is then not ready.
bool OpenDefaultFile(Printer& p, int lpt) {
  const std::string file = LptName(lpt) + ".PRN";
  p.fd = dos::OpenRootFileToAppend('C', file);
  p.blocks = p.fd >= 0;
  if (p.fd >= 0) return true;
  int e = errno;
  std::string folder;
  std::string where = dos::HostFolderOf("C:\\", &folder)
                          ? folder + (folder.back() == '/' ? "" : "/") + file
                          : file + " in drive C:'s folder";
  std::string why = e == EEXIST || e == EISDIR || e == ELOOP
                        ? "a link, folder, pipe or device, not a plain file in drive C:"
                        : std::strerror(e);
  Log(LptName(lpt) + ": cannot use " + where + " (" + why + "); printer not ready; set PC_" +
      LptName(lpt) + " to choose another file");
  return false;
}

// A file the user named is the user's choice, links and all.
bool Open(Printer& p, int lpt) {
  if (p.fd >= 0) return true;
  if (p.broken) return false;
  const std::string& name = CurrentConfig().lpt[lpt];
  bool ok;
  if (name.empty()) {
    ok = OpenDefaultFile(p, lpt);
  } else if (name[0] == '|') {
    ok = StartProgram(p, name.substr(1), lpt);
  } else {
    p.fd = open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    ok = p.fd >= 0;
    if (!ok) Log(LptName(lpt) + ": cannot open " + name + ": " + std::strerror(errno));
    struct stat st;
    bool known = ok && fstat(p.fd, &st) == 0;
    p.pipe = ok && (!known || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
    p.blocks = known && S_ISREG(st.st_mode);
  }
  p.broken = !ok;
  return ok;
}

// The output is lost: said once, and every byte from now on fails until
// the printers are closed.
void Break(Printer& p, int lpt, int err) {
  Log(LptName(lpt) + ": output failed: " + std::strerror(err));
  if (p.fd >= 0) close(p.fd);
  p.fd = -1;
  p.broken = true;
  p.block.clear();
}

// Writes out a plain file's block; false (the printer broken) when the file
// takes it not whole.
bool Flush(Printer& p, int lpt) {
  size_t done = 0;
  while (done < p.block.size()) {
    ssize_t n = write(p.fd, p.block.data() + done, p.block.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Break(p, lpt, n < 0 ? errno : EIO);
      return false;
    }
    done += size_t(n);
  }
  p.block.clear();
  return true;
}

void Close(Printer& p, int lpt) {
  if (!p.block.empty()) Flush(p, lpt);
  if (p.fd >= 0) close(p.fd);
  p.fd = -1;
  if (p.pid > 0) Reap(p.pid);
  p.pid = -1;
  p.broken = false;
  p.pipe = false;
  p.blocks = false;
}

enum class Sent { kOk, kBusy, kFailed };

// Waits until a printer program takes input again, at most the BIOS's time-out.
bool WaitWritable(int fd, int lpt) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(
                                      Peek(kBdaSeg, uint16_t(kBdaLptTimeout + lpt)) * kMsPerTimeoutCount);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return false;
    pollfd w{fd, POLLOUT, 0};
    int r = poll(&w, 1, int(left));
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
}

// One byte to the host output. A printer program that has gone away gives
// EPIPE, not a SIGPIPE that would end the whole machine; one that does not
// read keeps the printer busy until the BIOS gives up.
Sent Send(Printer& p, int lpt, uint8_t byte) {
  if (!Open(p, lpt)) return Sent::kFailed;
  if (p.blocks) {
    p.block.push_back(byte);
    g_pending = true;
    return p.block.size() < kFileBlock || Flush(p, lpt) ? Sent::kOk : Sent::kFailed;
  }
  // Only a pipe or a socket can raise SIGPIPE; a plain file is written
  // without the two signal-mask calls around every byte.
  sigset_t pipe_set, old;
  sigemptyset(&pipe_set);
  sigemptyset(&old);
  if (p.pipe) {
    sigaddset(&pipe_set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_set, &old);
  }
  ssize_t n;
  for (;;) {
    n = write(p.fd, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && WaitWritable(p.fd, lpt)) continue;
    break;
  }
  int e = errno;
  if (p.pipe) {
    if (n < 0 && e == EPIPE) {
      timespec none{0, 0};
      sigtimedwait(&pipe_set, nullptr, &none);  // take the pending signal back
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  if (n == 1) return Sent::kOk;
  if (e == EAGAIN) return Sent::kBusy;
  Break(p, lpt, e);
  return Sent::kFailed;
}

uint8_t Status(const Printer& p) {
  if (p.broken) return kIoError;
  switch (p.state) {
    case PrinterState::Offline:
      return kIoError;                          // busy, not selected
    case PrinterState::PaperOut:
      return kPaperOut | kSelected | kIoError;  // busy
    case PrinterState::FailAfter:
      if (p.left <= 0) return kNotBusy | kSelected | kIoError;
      break;
    case PrinterState::Ready:
      break;
  }
  return kNotBusy | kSelected;
}

// INT 17h 00h. A printer that stays busy makes the BIOS give up waiting (time-out).
uint8_t Print(Printer& p, int lpt, uint8_t byte) {
  uint8_t st = Status(p);
  if (st != (kNotBusy | kSelected)) return (st & kNotBusy) ? st : uint8_t(st | kTimeOut);
  switch (Send(p, lpt, byte)) {
    case Sent::kOk: break;
    case Sent::kBusy: return uint8_t(kSelected | kTimeOut);
    case Sent::kFailed: return uint8_t(kIoError | kTimeOut);
  }
  p.bytes.push_back(byte);
  // The byte went out: its answer is good; a FailAfter printer that took
  // its last byte fails from the next one on.
  if (p.state == PrinterState::FailAfter) --p.left;
  return kNotBusy | kSelected;
}

void BiosPrinter(Regs& r) {
  if (r.dx >= kPrinters) {  // no such port: the BIOS answers time-out
    r.ah = kTimeOut;
    return;
  }
  Printer& p = g_lpt[r.dx];
  switch (r.ah) {
    case 0x00:
      r.ah = Print(p, r.dx, r.al);
      break;
    default:  // 01h initialise, 02h status, anything else: the status
      r.ah = Status(p);
      break;
  }
}

}  // namespace

void ClosePrinters() {
  for (int i = 0; i < kPrinters; ++i) Close(g_lpt[i], i);
  g_pending = false;
}

void FlushPrinters() {
  if (!g_pending) return;
  g_pending = false;
  for (int i = 0; i < kPrinters; ++i)
    if (!g_lpt[i].block.empty()) Flush(g_lpt[i], i);
}

void SetupPrinter(const Config&) {
  ClosePrinters();
  for (Printer& p : g_lpt) p = Printer{};
  for (int i = 0; i < kPrinters; ++i) {
    PokeW(kBdaSeg, uint16_t(kBdaLptBase + 2 * i), kPortBases[i]);
    Poke(kBdaSeg, uint16_t(kBdaLptTimeout + i), kDefaultTimeout);
  }
  uint16_t equipment = PeekW(kBdaSeg, kBdaEquipment);
  PokeW(kBdaSeg, kBdaEquipment, uint16_t((equipment & 0x3FFF) | kPrinters << 14));
  SetVector(kVectorPrinter, NewBiosHandler(BiosPrinter, "bios printer"));
}

void SetPrinterState(int lpt, PrinterState state, int after) {
  if (lpt < 0 || lpt >= kPrinters) return;
  g_lpt[lpt].state = state;
  g_lpt[lpt].left = after;
}

const std::vector<uint8_t>& PrinterBytes(int lpt) {
  static const std::vector<uint8_t> none;
  if (lpt < 0 || lpt >= kPrinters) return none;
  return g_lpt[lpt].bytes;
}

}  // namespace pc
