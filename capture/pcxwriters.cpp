// PCX writers for CGA, Hercules and 256-colour screens.
#include "pcxwriters.h"
