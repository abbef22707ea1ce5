// One Settings array and one set of bevel properties per program, so a
// resident program never sees another's.
#include "settings.h"

#include "platform/pc.h"

namespace formrt {
namespace {
pc::ProgramLocal<SettingsArray> g_settings;
pc::ProgramLocal<BevelProperties> g_bevel;
}  // namespace

SettingsArray& Settings() { return *g_settings; }
BevelProperties& Bevel() { return *g_bevel; }

}  // namespace formrt
