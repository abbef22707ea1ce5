// Lumatext screen and library loaders with their transitions (first cut:
// every loader reports failure until the readers land).
#include "converters/lxscreen.h"

namespace converters {

void LoadScrFile(const std::string&, const int16_t&, int16_t& display, int16_t& rows, int16_t& status) {
  display = 0;
  rows = 0;
  status = kScrMissing;
}

void LoadLibScreen(std::string&, const std::string&, const int16_t&, int16_t& display, int16_t& rows,
                   int16_t& status) {
  display = 0;
  rows = 0;
  status = kLibBad;
}

void CheckLibFile(std::string&, std::span<int16_t>, int16_t& status) { status = kLibMissing; }

int32_t LibWordCount(const std::string&) { return 0; }

void ShowScreenEffect(std::span<const int16_t>, const int16_t&, const int16_t&, const int16_t&) {}
void ShowPackedScreen(std::span<const int16_t>, const int16_t&) {}
void ShowPackedToBuffer(std::span<const int16_t>, std::span<int16_t>, const int16_t&) {}
void DecodePackedScreen(std::span<const int16_t>, const std::function<void(int, int, uint16_t)>&) {}
bool LxScreenFits(std::span<const int16_t>) { return false; }
int32_t LoadImageFile(const std::string&, std::span<uint8_t>) { return 0; }
int32_t LoopsPerTick() { return 0; }
void FineDelay(const int16_t&, const int32_t&) {}
int16_t LxRowLimit(int16_t) { return 25; }

}  // namespace converters
