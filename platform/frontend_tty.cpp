// Placeholder until the tty front end is built: a tty machine answers input
// polls with nothing, as a bare machine does.
#include "frontend.h"

namespace pc {
void TtyAttach() {}
void TtyDetach() {}
}  // namespace pc
