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

int16_t CellHeight() {
  constexpr int16_t kMaxCellHeight = 32;
  int16_t cell = Settings()[slot::kCellHeight];
  if (cell >= 1 && cell <= kMaxCellHeight) return cell;
  int16_t bios = pc::Peek(pc::kBdaSeg, 0x85);
  return bios >= 1 && bios <= kMaxCellHeight ? bios : int16_t(8);
}
BevelProperties& Bevel() { return *g_bevel; }

}  // namespace formrt
