// The entry every executable shares: settings, the choice of front end, the
// programs a machine can run, and the DOS command line built from argv.
#include "frontend.h"

#include <filesystem>

#include <cstdio>
#include <cstdlib>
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

// Returns "" and prints why when the front end asked for cannot run.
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
  std::fprintf(stderr,
               "pc: no window (%s); running headless. To get a window, run from a desktop "
               "session or set DISPLAY; PC_FRONTEND=headless with PC_SCRIPT runs a script.\n",
               why.c_str());
  return "headless";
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
  Config config = ConfigFromEnv();
  // The programs' own directory (VLX.CNF, later the shipped icons, tiles and
  // fonts) is made on the first run.
  std::error_code made;
  std::filesystem::create_directories(config.program_dir, made);
  if (made) Log("cannot make the program directory " + config.program_dir + ": " + made.message());
  config.frontend = ChooseFrontEnd(config, start);
  if (config.frontend.empty()) return 1;
  config.virtual_time = config.frontend == "headless";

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
  try {
    uint16_t error = 0;
    int code = dos::Exec(start.name, tail, &error);
    if (code < 0) {
      Log("cannot start " + start.name + " (DOS error " + std::to_string(error) + ")");
      status = 1;
    } else {
      status = code & 0xFF;
    }
  } catch (const MachineStop& stop) {
    if (!stop.why.empty()) Log(stop.why);
    status = stop.status;
  }
  // A printer program gets the end of its input and is waited for, so what
  // it makes of the pages is there once the run is over.
  ClosePrinters();
  if (config.frontend == "sdl") DetachSdl();
  if (config.frontend == "tty") TtyDetach();
  return status;
}

}  // namespace pc
