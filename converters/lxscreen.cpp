// Lumatext screens for LX2VLX: the .SCR and .LXL loaders, the run-length
// decoder, the display's row limit and text-mode switch, and the shadow.
// Nothing read from a file indexes anything before it has been checked
// against the file's own size; the transitions are in lxscreen_effects.cpp.
#include "converters/lxscreen.h"

#include <algorithm>
#include <vector>

#include "converters/texttool.h"
#include "platform/pc.h"
#include "routines/devices.h"
#include "routines/dosfile.h"

namespace converters {

namespace {

constexpr uint8_t kVideoInt = 0x10;
constexpr int16_t kShadowAttr = 8;
// Slot 0 holds the count and the signature; a slot i holds P, the length,
// the display word and the name.
constexpr int kSlotP = 0, kSlotLength = 2, kSlotDisplay = 4, kSlotName = 6;
constexpr int kLibSignatureOffset = 2;

struct Corners {
  int top, left, bottom, right;
};
Corners CornersOf(std::span<const int16_t> screen) {
  uint16_t a = uint16_t(screen[0]), b = uint16_t(screen[1]);
  return {a & 0xFF, a >> 8, b & 0xFF, b >> 8};
}

int Lo(int16_t w) { return uint16_t(w) & 0xFF; }
int Hi(int16_t w) { return uint16_t(w) >> 8; }

// The default extension goes on only when the file name itself (not a
// directory above it) has no ".".
std::string WithExtension(const std::string& name, const char* ext) {
  size_t base = name.find_last_of("\\:");
  base = base == std::string::npos ? 0 : base + 1;
  if (name.find('.', base) != std::string::npos) return name;
  return name + ext;
}

// Bytes of a file, -1 when it is not there.
int32_t SizeOf(const std::string& name) { return routines::FileSizeByName(name); }

// Reads n bytes from a file offset; false on any error, the file closed on
// every path.
bool ReadAt(const std::string& name, int32_t offset, std::span<uint8_t> dest) {
  int16_t handle = 0;
  routines::FileOpenRead(name, handle);
  if (routines::DOSError()) return false;
  bool ok = true;
  routines::FileSeekAbs(handle, offset);
  if (routines::DOSError()) ok = false;
  if (ok && !dest.empty()) {
    routines::FileReadVar(handle, dest, uint16_t(dest.size()));
    if (routines::DOSError()) ok = false;
  }
  routines::FileClose(handle);
  return ok;
}

std::vector<int16_t> WordsOf(const std::vector<uint8_t>& bytes) {
  std::vector<int16_t> words((bytes.size() + 1) / 2, 0);
  for (size_t i = 0; i < bytes.size(); ++i)
    words[i / 2] = int16_t(uint16_t(words[i / 2]) | uint16_t(bytes[i]) << (i % 2 ? 8 : 0));
  return words;
}

int Word(const std::vector<uint8_t>& bytes, size_t at) { return bytes[at] | bytes[at + 1] << 8; }

int CurrentTextRows() { return TextRows(); }

void BiosVideo(uint16_t ax, uint8_t bl) {
  pc::Regs r;
  r.ax = ax;
  r.bl = bl;
  pc::Int(kVideoInt, r);
}

bool VgaFamily(int16_t code) { return code == 6 || code == 7 || code == 11; }

// Steps 3 to 6 of showing a screen that has been read and checked: the rows
// allowed, the text mode, the transition and the shadow. False when the
// screen needs more rows than the display allows.
bool ShowChecked(std::span<const int16_t> screen, int16_t display, int16_t mode) {
  int16_t allowed = std::min<int16_t>(int16_t(Hi(display)), LxRowLimit(TextMonitorType()));
  Corners c = CornersOf(screen);
  if (c.bottom > allowed) return false;
  if (CurrentTextRows() < allowed) {
    LxSetTextRows(allowed);
    MouseTextWindow(1, 1, int16_t(CurrentTextRows()), 80);
  }
  ShowScreenEffect(screen, 0, mode, int16_t(Lo(display)));
  // The shadow falls right of the screen and below it; the characters stay.
  int last = CurrentTextRows();
  if (c.right < 79)
    TextColorBoxActive(int16_t(c.top + 1), int16_t(c.right + 1), int16_t(std::min(c.bottom + 1, last)),
                       int16_t(c.right + 2), kShadowAttr);
  if (c.bottom < last)
    TextColorBoxActive(int16_t(c.bottom + 1), int16_t(c.left + 2), int16_t(c.bottom + 1), int16_t(c.right),
                       kShadowAttr);
  return true;
}

// The name a slot must hold: trimmed of blanks, capitals, eight bytes padded
// with NULs.
std::string SlotName(const std::string& wanted) {
  size_t first = wanted.find_first_not_of(' ');
  size_t last = wanted.find_last_not_of(' ');
  std::string name = first == std::string::npos ? "" : wanted.substr(first, last - first + 1);
  for (char& ch : name)
    if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
  name.resize(kLxNameLen, '\0');
  return name;
}

// Slot i of a library whose bytes after the header are data (data_bytes of
// them in the file): its screen must lie inside those bytes.
bool SlotFits(const std::vector<uint8_t>& slots, int i, int64_t data_bytes) {
  size_t at = size_t(i) * kLxSlotBytes;
  int64_t p = Word(slots, at + kSlotP), length = Word(slots, at + kSlotLength);
  return length >= 4 && 2 * p + length <= data_bytes;
}

// The count of slots from the library's first four bytes, -1 for no
// library: a wrong signature, or slots that run past the file.
constexpr size_t kLibHeadBytes = 4;
int SlotCount(const std::vector<uint8_t>& head, int64_t data_bytes) {
  if (Word(head, kLibSignatureOffset) != kLxSignature) return -1;
  int count = int16_t(Word(head, 0));
  if (count < 0 || (count > 0 && int64_t(count + 1) * kLxSlotBytes > data_bytes)) return -1;
  return count;
}

}  // namespace

int16_t LxRowLimit(int16_t monitor_code) {
  if (VgaFamily(monitor_code)) return 50;
  if (monitor_code == 4 || monitor_code == 5) return 43;
  return 25;
}

void LxSetTextRows(int16_t rows) {
  int16_t code = TextMonitorType();
  int16_t limit = LxRowLimit(code);
  int want = rows <= 25 ? 25 : rows <= 43 ? 43 : 50;
  if (want > limit) want = limit;
  uint8_t mode = VideoSegment == 0xB000 ? 7 : 3;
  // A VGA shows 43 rows of the 8-dot font in 350 scan lines, 25 and 50 in 400.
  if (VgaFamily(code)) BiosVideo(want == 43 ? 0x1201 : 0x1202, 0x30);
  BiosVideo(mode, 0);
  if (want > 25) BiosVideo(0x1112, 0);
}

void DecodePackedScreen(std::span<const int16_t> screen, std::span<int16_t> cells) {
  if (screen.size() < 2) return;
  Corners c = CornersOf(screen);
  size_t next = 2;
  int16_t cell = 0;
  int repeat = 0;
  for (int row = c.top; row <= c.bottom; ++row)
    for (int col = c.left; col <= c.right; ++col) {
      if (repeat == 0) {
        if (next >= screen.size()) return;
        cell = screen[next++];
        repeat = 1;
        if (Lo(cell) == kLxRunMark) {
          if (next >= screen.size()) return;
          repeat = Hi(cell) + 1;
          cell = screen[next++];
        }
      }
      --repeat;
      if (col > kLxCellCols) continue;
      size_t at = size_t(row - 1) * kLxCellCols + size_t(col - 1);
      if (at < cells.size()) cells[at] = cell;
    }
}

bool LxScreenFits(std::span<const int16_t> screen) {
  if (screen.size() < 2) return false;
  Corners c = CornersOf(screen);
  if (c.top < 1 || c.left < 1 || c.bottom < c.top || c.right < c.left || c.right > kLxCellCols) return false;
  int64_t need = int64_t(c.bottom - c.top + 1) * (c.right - c.left + 1), got = 0;
  size_t next = 2;
  while (got < need) {
    if (next >= screen.size()) return false;
    if (Lo(screen[next]) == kLxRunMark) {
      if (next + 1 >= screen.size()) return false;
      got += Hi(screen[next]) + 1;
      next += 2;
    } else {
      ++got;
      ++next;
    }
  }
  return true;
}

void ShowPackedToBuffer(std::span<const int16_t> screen, std::span<int16_t> cells, const int16_t&) {
  if (!LxScreenFits(screen)) return;
  DecodePackedScreen(screen, cells);
}

// The decoder writes a cell buffer that stands for the active page; only the
// screen's own rectangle is then put on the page.
void ShowPackedScreen(std::span<const int16_t> screen, const int16_t&) {
  if (!LxScreenFits(screen)) return;
  Corners c = CornersOf(screen);
  std::vector<int16_t> cells(size_t(c.bottom) * kLxCellCols, 0);
  DecodePackedScreen(screen, cells);
  size_t first = size_t(c.top - 1) * kLxCellCols + size_t(c.left - 1);
  TextRestoreWide(int16_t(c.top), int16_t(c.left), int16_t(c.bottom), int16_t(c.right), kLxCellCols,
                  std::span<const int16_t>(cells).subspan(first));
}

int32_t LibWordCount(const std::string& name) {
  int32_t size = SizeOf(WithExtension(name, ".LXL"));
  return size > 8 ? (size - 8) / 2 : 0;
}

int32_t LoadImageFile(const std::string& name, std::span<uint8_t> dest) {
  int32_t size = SizeOf(name);
  if (size < 0) return 0;
  int32_t n = std::min<int32_t>({size - kLxBsaveHeader, int32_t(dest.size()), 65535});
  if (n < 0) n = 0;
  if (!ReadAt(name, kLxBsaveHeader, dest.first(size_t(n)))) return 0;
  return n;
}

void LoadScrFile(const std::string& name, const int16_t& mode, int16_t& display, int16_t& rows,
                 int16_t& status) {
  std::string file = WithExtension(name, ".SCR");
  int32_t size = SizeOf(file);
  if (size < 0) {
    status = kScrMissing;
    return;
  }
  int32_t words = size > 8 ? (size - 8) / 2 : 0;
  // Signature, display word and the two corner words at the least.
  if (words > kLxMaxScrWords || words < 4) {
    status = kScrNotScreen;
    return;
  }
  std::vector<uint8_t> bytes(size_t(words) * 2);
  if (LoadImageFile(file, bytes) != int32_t(bytes.size())) {
    status = kScrMissing;
    return;
  }
  std::vector<int16_t> data = WordsOf(bytes);
  std::span<const int16_t> screen = std::span<const int16_t>(data).subspan(2);
  if (Lo(data[0]) != kLxSignature || !LxScreenFits(screen)) {
    status = kScrNotScreen;
    return;
  }
  rows = int16_t(Hi(data[1]));
  if (!ShowChecked(screen, data[1], mode)) {
    status = kScrTooManyRows;
    return;
  }
  display = data[1];
  status = kScrShown;
}

void LoadLibScreen(std::string& lib_name, const std::string& screen_name, const int16_t& mode,
                   int16_t& display, int16_t& rows, int16_t& status) {
  lib_name = WithExtension(lib_name, ".LXL");
  status = kLibBad;
  int32_t size = SizeOf(lib_name);
  int64_t data_bytes = int64_t(size) - kLxBsaveHeader;
  if (data_bytes < int64_t(kLibHeadBytes)) return;
  std::vector<uint8_t> head(kLibHeadBytes);
  if (!ReadAt(lib_name, kLxBsaveHeader, head)) return;
  int count = SlotCount(head, data_bytes);
  if (count < 0) return;
  std::vector<uint8_t> slots(count ? size_t(count + 1) * kLxSlotBytes : 0);
  if (!ReadAt(lib_name, kLxBsaveHeader, slots)) return;
  std::string wanted = SlotName(screen_name);
  int found = 0;
  for (int i = 1; i <= count && !found; ++i)
    if (std::equal(wanted.begin(), wanted.end(), slots.begin() + i * kLxSlotBytes + kSlotName)) found = i;
  if (!found) {
    status = kLibNoSuchName;
    return;
  }
  if (!SlotFits(slots, found, data_bytes)) return;
  size_t at = size_t(found) * kLxSlotBytes;
  std::vector<uint8_t> bytes(size_t(Word(slots, at + kSlotLength)));
  if (!ReadAt(lib_name, kLxBsaveHeader + 2 * Word(slots, at + kSlotP), bytes)) return;
  std::vector<int16_t> screen = WordsOf(bytes);
  if (!LxScreenFits(screen)) return;
  int16_t slot_display = int16_t(Word(slots, at + kSlotDisplay));
  rows = int16_t(Hi(slot_display));
  if (!ShowChecked(screen, slot_display, mode)) {
    status = kLibTooManyRows;
    return;
  }
  display = slot_display;
  status = kLibShown;
}

void CheckLibFile(std::string& name, std::span<int16_t> buffer, int16_t& status) {
  name = WithExtension(name, ".LXL");
  int32_t size = SizeOf(name);
  if (size < 0) {
    status = kLibMissing;
    return;
  }
  status = kLibNotLibrary;
  int32_t words = LibWordCount(name);
  if (words < 2 || size_t(words) > buffer.size()) return;
  std::vector<uint8_t> bytes(size_t(words) * 2);
  if (!ReadAt(name, kLxBsaveHeader, bytes)) return;
  std::vector<int16_t> data = WordsOf(bytes);
  std::copy(data.begin(), data.end(), buffer.begin());
  // The screens may run to the file's last byte; the slots must be in the
  // words the caller gets.
  int64_t data_bytes = int64_t(size) - kLxBsaveHeader;
  int count = SlotCount(bytes, data_bytes);
  if (count < 0 || (count > 0 && size_t(count + 1) * kLxSlotBytes > bytes.size())) return;
  for (int i = 1; i <= count; ++i)
    if (!SlotFits(bytes, i, data_bytes)) return;
  status = kLibChecked;
}

}  // namespace converters
