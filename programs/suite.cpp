// Registers the suite's programs with the machine's DOS.
#include "programs/suite.h"

#include "capture/snapit.h"
#include "converters/lxform.h"
#include "converters/vbdosform.h"
#include "designer/vlx.h"
#include "libtools/vlxlib.h"
#include "libtools/libforge.h"
#include "platform/dos.h"

// Ties program names to the C++ entry functions that run them, so that DOS can start any of them
// by name; the mains pass it to pc::AddProgramRegistrar before they call pc::Main.
void RegisterSuite() {
  pc::dos::RegisterProgram("VLX", designer::VlxProgram);
  pc::dos::RegisterProgram("VLXLIB", libtools::VlxLibProgram);
  pc::dos::RegisterProgram("LIBFORGE", libtools::LibforgeProgram);
  pc::dos::RegisterProgram("LX2VLX", converters::Lx2VlxProgram);
  pc::dos::RegisterProgram("VBDOSVLX", converters::VbdosvlxProgram);
  pc::dos::RegisterProgram("SNAPIT", capture::SnapitProgram);
}
