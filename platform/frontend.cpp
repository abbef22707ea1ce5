// The entry every executable shares: settings, the choice of front end, the
// programs a machine can run, and the DOS command line built from argv.
#include "frontend.h"

#include <filesystem>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "dos.h"
#include "pc.h"
#include "printer.h"
#include "private/dos_layout.h"
#include "private/frontend_parts.h"
#include "private/setup.h"

namespace pc {
namespace {

std::vector<void (*)()>& Registrars() {
  static std::vector<void (*)()> list;
  return list;
}

std::string g_frontend;

bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

// Returns "" and prints why when no front end can run: the one asked for
// cannot, or there is neither a display nor a script. Nothing is run then
// (no shot is left behind by a run no one asked to be headless).
std::string ChooseFrontEnd(const Config& c, const ProgramStart& start) {
  std::string why;
  if (!c.frontend.empty()) {
    if (c.frontend == "sdl" && !SdlAvailable(why)) {
      std::fprintf(stderr, "pc: PC_FRONTEND=sdl but no window can be opened (%s).\n", why.c_str());
      return "";
    }
    return c.frontend;
  }
  if (start.console && isatty(0) && isatty(1)) return "tty";
  if (HasDisplay()) {
    if (SdlAvailable(why)) return "sdl";
  } else {
    why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
  }
  if (!c.script.empty()) return "headless";
  std::fprintf(stderr,
               "pc: there is no display to open a window on (%s).\n"
               "pc: Run from a desktop session (or set DISPLAY) to get a window, or run headless\n"
               "pc: with a script: PC_FRONTEND=headless PC_SCRIPT=steps.txt (see --help).\n",
               why.c_str());
  return "";
}

// Settings that name something on the host are checked before the program
// starts: a run on a folder that is not there would only fail later, and
// quietly. False with the reason.
bool CheckSettings(const Config& c, std::string& why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The programs' own directory (VLX.CNF, the shipped assets) is made on the first run.
  fs::create_directories(c.program_dir, ec);
  if (ec || !fs::is_directory(c.program_dir, ec)) {
    why = "cannot make the programs' folder " + c.program_dir +
          (ec ? ": " + ec.message() : std::string(": something else has that name")) +
          " (PC_PROGRAM_DIR chooses another)";
    return false;
  }
  for (const auto& [letter, folder] : c.drives) {
    if (fs::is_directory(folder, ec)) continue;
    why = std::string("PC_DRIVE_") + letter + "=" + folder + ": " +
          (fs::exists(folder, ec) ? "is not a folder" : "no such folder");
    return false;
  }
  if (!c.script.empty() && fs::is_directory(c.script, ec)) {
    why = "PC_SCRIPT=" + c.script + " is a folder; it must name a script file";
    return false;
  }
  return true;
}

// -h or --help as the only argument: no DOS command line is either (DOS
// switches start with '/').
bool AsksForHelp(int argc, char** argv) {
  if (argc != 2 || !argv || !argv[1]) return false;
  return std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
}

void PrintUsage(const ProgramStart& start) {
  std::string exe = start.name;
  for (char& ch : exe) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  std::printf(
      "Usage: %s [DOS command line]\n"
      "       %s --help | -h\n"
      "\n"
      "Runs %s on an emulated PC. The folder it is started in is drive C:.\n"
      "Settings are environment variables:\n"
      "  PC_FRONTEND       sdl (a window), headless (a script) or tty (a terminal)\n"
      "  PC_ADAPTER        vga (default), vga-mono, vga-mono-colour, ega, ega-cgamonitor,\n"
      "                    ega-mono, mcga, mcga-mono, cga, hercules, mda\n"
      "  PC_EGA_KB         EGA memory: 64, 128 or 256 (default)\n"
      "  PC_MOUSE          1 a mouse (default), 0 none\n"
      "  PC_DRIVE_A ... PC_DRIVE_Z   host folder of a drive (C: is the starting folder)\n"
      "  PC_PROGRAM_DIR    the programs' own folder, VLX.CNF (default ~/.local/share/vlx)\n"
      "  PC_MEMORY_KB, PC_PROGRAM_KB, PC_STRING_BYTES, PC_STACK_BYTES   memory sizes\n"
      "  PC_LPT1 ... PC_LPT3   printer output: a file, or |program args (default LPTn.PRN in C:)\n"
      "  PC_HOST_<NAME>    host program that stands for DOS program NAME\n"
      "  PC_SCRIPT         headless script: one step a line (press, type, click, wait, shot)\n"
      "  PC_SHOTS          folder for the script's shots (default the starting folder)\n"
      "  PC_SCALE          window scale 1-16 (default fits the screen)\n"
      "\n"
      "Exit status: the program's own (1 when it failed); 2 a bad setting or script;\n"
      "3 the script was used up or the run made no progress.\n"
      "The manual, docs/manual.md in the source, describes all of it.\n",
      exe.c_str(), exe.c_str(), start.name.c_str());
}

// What a DOS user would read at the prompt once the program has ended: the
// non-blank rows of a final text screen.
void PrintFinalTextScreen() {
  int mode = 0;
  std::vector<std::string> rows = TextScreenRows(&mode);
  std::string out;
  for (const std::string& row : rows)
    if (!row.empty() && row.find_first_not_of(' ') != std::string::npos) out += Cp437ToUtf8(row) + "\n";
  if (out.empty()) return;
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

void AddProgramRegistrar(void (*registrar)()) {
  if (!registrar) return;
  for (auto* r : Registrars())
    if (r == registrar) return;
  Registrars().push_back(registrar);
}

void RegisterPrograms() {
  for (auto* r : Registrars()) r();
}

const std::string& FrontEndName() { return g_frontend; }

void SetupFrontEnd(const Config& c) {
  g_frontend = c.frontend;
  DetachHeadless();
  if (c.frontend == "headless")
    AttachHeadless(c);
  else if (c.frontend == "sdl")
    AttachSdl(c);
  else if (c.frontend == "tty")
    TtyAttach();
}

int Main(int argc, char** argv, const ProgramStart& start) {
  if (AsksForHelp(argc, argv)) {
    PrintUsage(start);
    return 0;
  }
  Config config = ConfigFromEnv();
  // The front end first: a run that cannot show anything makes no folder either.
  config.frontend = ChooseFrontEnd(config, start);
  if (config.frontend.empty()) return 2;
  std::string why;
  if (!CheckSettings(config, why)) {
    Log(why);
    return 2;
  }
  config.virtual_time = config.frontend == "headless";
  if (start.prepare) start.prepare();

  SetSdlTitle(start.name);
  Reset(config);
  if (!ScriptLoadError().empty()) {
    std::fprintf(stderr, "%s\n", ScriptLoadError().c_str());
    return 2;
  }
  RegisterPrograms();

  // COMMAND hands a program its arguments after one blank, each separated by one.
  std::string tail;
  for (int i = 1; i < argc && argv && argv[i]; ++i) tail += std::string(" ") + argv[i];
  if (tail.size() > size_t(dos::kMaxTail)) {
    Log("the command line is longer than DOS allows; cut to " + std::to_string(dos::kMaxTail) +
        " characters");
    tail.resize(size_t(dos::kMaxTail));
  }

  int status;
  bool ended = false;   // the program ended by itself (not the front end stopping it)
  try {
    uint16_t error = 0;
    int code = dos::Exec(start.name, tail, &error);
    if (code < 0) {
      Log("cannot start " + start.name + " (DOS error " + std::to_string(error) + ")");
      status = 1;
    } else {
      status = code & 0xFF;
      ended = true;
    }
  } catch (const MachineStop& stop) {
    if (!stop.why.empty()) Log(stop.why);
    status = stop.status;
  }
  // A printer program gets the end of its input and is waited for, so what
  // it makes of the pages is there once the run is over.
  ClosePrinters();
  // The tty front end has shown the screen as it went.
  if (ended && config.frontend != "tty") PrintFinalTextScreen();
  if (config.frontend == "sdl") DetachSdl();
  if (config.frontend == "tty") TtyDetach();
  return status;
}

}  // namespace pc
