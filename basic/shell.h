// SHELL with no command: the command processor named by COMSPEC in the
// program's environment runs as a child until the user types EXIT.
#pragma once

#include <cstdint>

namespace basic {

// 0 when the command processor ran; otherwise the DOS error number (2 when
// there is no COMSPEC or the program it names is not there, 8 when there is
// no memory for it).
int16_t Shell();

}  // namespace basic
