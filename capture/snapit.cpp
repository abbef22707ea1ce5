// SNAPIT: the start (install, report the resident copy, uninstall, usage),
// the pop-up with its name prompt over the top text row, and the capture with
// the writer of the screen's family. The data segment holds what must stay
// resident or be read by another copy: the banner that signs the copy, the
// screen buffers' segments, the video save pointer it replaced and the table
// and palette area the BIOS now writes into.
#include "snapit.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "kernel.h"
#include "pcxwriters.h"
#include "platform/pc.h"
#include "routines/dosfile_data.h"
#include "routines/pcx.h"
#include "snaprt.h"

namespace capture {
namespace {

// ---- The data segment ------------------------------------------------------
constexpr char kBannerText[] = "SNAPIT 1.10 Resident screen capture to PCX files";
constexpr uint16_t kBanner = kRuntimeBuffer + kRuntimeBufferBytes;
constexpr uint16_t kBannerBytes = sizeof(kBannerText) - 1;
constexpr uint16_t kPrevSavePtr = 0x100;       // far: 0040:00A8 as it was at install
constexpr uint16_t kPlaneBuffers = 0x104;      // four segments
constexpr uint16_t kSavePointerCopy = 0x110;   // the BIOS's seven far pointers
constexpr uint16_t kSavePointerBytes = 28;
constexpr uint16_t kPaletteSaveArea = 0x130;   // 256 bytes
constexpr uint16_t kPaletteSaveBytes = 256;
constexpr uint16_t kDataBytes = kPaletteSaveArea + kPaletteSaveBytes;
static_assert(kBanner + kBannerBytes <= kPrevSavePtr && kSavePointerCopy + kSavePointerBytes <= kPaletteSaveArea);
constexpr ProgramLayout kLayout{kDataBytes, 0x400, 0x40};
constexpr DataText kSignature{kBanner, kBannerBytes};

constexpr uint16_t kPlaneBufferBytes = 2560;
constexpr int kPlaneBufferCount = 4;
constexpr uint16_t kBdaSeg = 0x40;
constexpr uint16_t kBdaSavePtr = 0xA8;
constexpr uint16_t kHotKeyAltS = 0x081F;

constexpr uint16_t kPortSeqIndex = 0x3C4;
constexpr uint16_t kPortSeqData = 0x3C5;
constexpr uint16_t kPortGfxIndex = 0x3CE;
constexpr uint16_t kPortGfxData = 0x3CF;
constexpr uint8_t kSeqMapMask = 2;
constexpr uint8_t kGfxSetResetEnable = 1;
constexpr uint8_t kGfxFunction = 3;
constexpr uint8_t kGfxReadMap = 4;
constexpr uint8_t kGfxMode = 5;
constexpr uint8_t kGfxBitMask = 8;
constexpr int kGfxRegisters = 9;

constexpr char kPrompt[] = "Enter a name for the screen:  --------  ";
constexpr int kNameColumn = 31;
constexpr size_t kNameLength = 8;
constexpr int kEnter = 13, kEsc = 27, kBackspace = 8;

// ---- The families ------------------------------------------------------------
const SnapFamilyEntry kFamilies[] = {
    {0x04, 1, false, 0xB800, 0x2000, 2, 320, 3, SavePcxCga},
    {0x05, 1, false, 0xB800, 0x2000, 2, 320, 3, SavePcxCga},
    {0x06, 2, false, 0xB800, 0x2000, 2, 640, 1, SavePcxCga},
    {0x08, 3, false, 0xB000, 0x2000, 4, 360, 1, SavePcxHerc},
    {0x10, 9, true, 0xA000, 0, 4, 1120, 15, routines::SavePcxScreen},
    {0x0F, 10, true, 0xA000, 0, 4, 1120, 15, routines::SavePcxScreen},
    {0x11, 11, true, 0xA000, 0, 4, 1280, 15, routines::SavePcxScreen},
    {0x12, 12, true, 0xA000, 0, 4, 1280, 15, routines::SavePcxScreen},
    {0x13, 13, true, 0xA000, 0, 4, 2560, 15, SavePcx256},
};

// The pop-up's own state between its steps.
struct PopUpState {
  std::string ScreenName;
};
pc::ProgramLocal<PopUpState> g_popup;

pc::Regs Dos(pc::Regs r) {
  pc::Int(0x21, r);
  return r;
}

// ---- The adapter's registers around the pop-up ------------------------------
struct AdapterState {
  uint8_t gfx_index = 0, seq_index = 0, map_mask = 0;
  std::array<uint8_t, kGfxRegisters> gfx{};
};

AdapterState SaveAdapter() {
  AdapterState a;
  a.gfx_index = pc::In(kPortGfxIndex);
  for (int i = 0; i < kGfxRegisters; ++i) {
    pc::Out(kPortGfxIndex, uint8_t(i));
    a.gfx[size_t(i)] = pc::In(kPortGfxData);
  }
  a.seq_index = pc::In(kPortSeqIndex);
  pc::Out(kPortSeqIndex, kSeqMapMask);
  a.map_mask = pc::In(kPortSeqData);
  return a;
}

void RestoreAdapter(const AdapterState& a) {
  for (int i = 0; i < kGfxRegisters; ++i) {
    pc::Out(kPortGfxIndex, uint8_t(i));
    pc::Out(kPortGfxData, a.gfx[size_t(i)]);
  }
  pc::Out(kPortSeqIndex, kSeqMapMask);
  pc::Out(kPortSeqData, a.map_mask);
  pc::Out(kPortGfxIndex, a.gfx_index);
  pc::Out(kPortSeqIndex, a.seq_index);
}

void GfxWrite(uint8_t index, uint8_t value) {
  pc::Out(kPortGfxIndex, index);
  pc::Out(kPortGfxData, value);
}

// Plain reads and writes of each plane, whatever the program left set.
void PlainPlanes() {
  GfxWrite(kGfxSetResetEnable, 0);
  GfxWrite(kGfxFunction, 0);
  GfxWrite(kGfxMode, 0);
  GfxWrite(kGfxBitMask, 0xFF);
}

// ---- The area under the prompt ----------------------------------------------
uint16_t Buffer(uint16_t ds, int k) { return pc::PeekW(ds, uint16_t(kPlaneBuffers + 2 * k)); }

void CopyFar(uint16_t to_seg, uint16_t to_off, uint16_t from_seg, uint16_t from_off, uint16_t n) {
  std::vector<uint8_t> bytes(n);
  pc::ReadBlock(from_seg, from_off, bytes);
  pc::WriteBlock(to_seg, to_off, bytes);
}

void SaveArea(const SnapFamilyEntry& f, uint16_t ds) {
  for (int k = 0; k < f.banks; ++k) {
    if (f.planes) GfxWrite(kGfxReadMap, uint8_t(k));
    CopyFar(Buffer(ds, k), 0, f.seg, uint16_t(f.planes ? 0 : k * f.bank_step), f.bytes);
  }
  if (f.planes) GfxWrite(kGfxReadMap, 0);
}

void RestoreArea(const SnapFamilyEntry& f, uint16_t ds) {
  if (f.planes) PlainPlanes();
  for (int k = 0; k < f.banks; ++k) {
    if (f.planes) {
      pc::Out(kPortSeqIndex, kSeqMapMask);
      pc::Out(kPortSeqData, uint8_t(1 << k));
    }
    CopyFar(f.seg, uint16_t(f.planes ? 0 : k * f.bank_step), Buffer(ds, k), 0, f.bytes);
  }
  if (f.planes) {
    pc::Out(kPortSeqIndex, kSeqMapMask);
    pc::Out(kPortSeqData, 0x0F);
  }
}

// ---- The name prompt -------------------------------------------------------
void PrintAt(int col, char c, uint8_t colour) {
  Locate(1, col);
  BiosPrint(std::string(1, c), colour);
}

// The key that ended the entry: Enter or Esc.
int GetSnapName(uint8_t colour) {
  std::string& name = g_popup->ScreenName;
  Locate(1, kNameColumn);
  size_t p = 1;
  for (;;) {
    int16_t k = KeyNoWait();
    if (k == kEnter || k == kEsc) return k;
    if (k >= 33 && k <= 126) {
      if (p > kNameLength || !NameCharAllowed(k)) {
        Tone(kToneHz, kToneTicks);
        continue;
      }
      name[p - 1] = char(k);
      PrintAt(int(p) + kNameColumn - 1, char(k), colour);
      ++p;
    } else if (k == kBackspace && p > 1) {
      --p;
      name[p - 1] = ' ';
      PrintAt(int(p) + kNameColumn - 1, '-', colour);
      Locate(1, int(p) + kNameColumn - 1);
    }
  }
}

int SnapSave(const SnapFamilyEntry& f) {
  CursorState cursor = ReadCursor();
  Locate(1, 1);
  BiosPrint(kPrompt, f.colour);
  g_popup->ScreenName = std::string(kNameLength, ' ');
  int key = GetSnapName(f.colour);
  std::string& name = g_popup->ScreenName;
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
  RestoreCursor(cursor);
  return key;
}

// ---- The file ----------------------------------------------------------------
// The name as DOS text in the run time's buffer.
void PutName(uint16_t ds, const std::string& file) { pc::WriteAsciiz(ds, kRuntimeBuffer, file); }

// A DOS call on the file named (43h, 41h, 3Dh); its registers afterwards.
pc::Regs NameCall(uint16_t ds, const std::string& file, uint16_t ax) {
  PutName(ds, file);
  pc::Regs r;
  r.ax = ax;
  r.ds = ds;
  r.dx = kRuntimeBuffer;
  return Dos(r);
}

bool FileThere(uint16_t ds, const std::string& file) { return !pc::Carry(NameCall(ds, file, 0x4300)); }
void RemoveFile(uint16_t ds, const std::string& file) { NameCall(ds, file, 0x4100); }

// The 48 bytes of the colour map: the EGA's palette registers as the BIOS
// recorded them in our save area, or the VGA's first 16 DAC registers.
std::array<uint8_t, 48> ColourMap(int family, uint16_t ds) {
  std::array<uint8_t, 48> map{};
  for (int i = 0; i < 16; ++i) {
    uint8_t rgb[3];
    if (family <= 10) {
      uint8_t v = pc::Peek(ds, uint16_t(kPaletteSaveArea + i));
      auto level = [v](int high, int low) { return uint8_t(((2 * ((v >> high) & 1)) + ((v >> low) & 1)) * 64); };
      rgb[0] = level(2, 5);
      rgb[1] = level(1, 4);
      rgb[2] = level(0, 3);
    } else {
      pc::Regs r;
      r.ax = 0x1015;
      r.bx = uint16_t(i);
      pc::Int(0x10, r);
      rgb[0] = uint8_t(r.dh * 4);
      rgb[1] = uint8_t(r.ch * 4);
      rgb[2] = uint8_t(r.cl * 4);
    }
    for (int c = 0; c < 3; ++c) map[size_t(3 * i + c)] = rgb[c];
  }
  return map;
}

// Opens the file just written (never creating one), puts the colour map at
// offset 16 and closes it; false when any step fails.
bool RewriteColourMap(int family, uint16_t ds, const std::string& file) {
  std::array<uint8_t, 48> map = ColourMap(family, ds);
  pc::Regs r = NameCall(ds, file, 0x3D02);
  if (pc::Carry(r)) return false;
  uint16_t handle = r.ax;
  pc::WriteBlock(ds, kRuntimeBuffer, map);
  r = pc::Regs{};
  r.ax = 0x4200;
  r.bx = handle;
  r.dx = 16;
  bool ok = !pc::Carry(Dos(r));
  if (ok) {
    r = pc::Regs{};
    r.ah = 0x40;
    r.bx = handle;
    r.cx = uint16_t(map.size());
    r.ds = ds;
    r.dx = kRuntimeBuffer;
    r = Dos(r);
    ok = !pc::Carry(r) && r.ax == map.size();
  }
  r = pc::Regs{};
  r.ah = 0x3E;
  r.bx = handle;
  return !pc::Carry(Dos(r)) && ok;
}

// Writes NAME.PCX. A capture that fails leaves no file of its own behind
// (a writer that failed before replacing an older file leaves that one) and
// says so with a tone of its own.
void Capture(const SnapFamilyEntry& f, uint16_t ds, const std::string& name) {
  if (IsDeviceName(name)) {
    Tone(kFailHz, kFailTicks);
    return;
  }
  SetKernelError(0);
  HookCritErr();
  std::string file = name + ".PCX";
  bool existed = FileThere(ds, file);
  bool written = f.writer && f.writer(file) == 0 && KernelError() == 0;
  bool ok = written;
  if (ok && f.family >= 9 && f.family <= 12) ok = RewriteColourMap(f.family, ds, file) && KernelError() == 0;
  if (!ok) {
    if (written || !existed) RemoveFile(ds, file);
    Tone(kFailHz, kFailTicks);
  }
}

[[noreturn]] void SnapCancel() {
  UnhookCritErr();
  PopDown();
}

void SnapPopUp() {
  uint16_t ds = DataSegment();
  const SnapFamilyEntry* f = SnapFamilyOf(VideoMode());
  if (!f) {
    Tone(kToneHz, kToneTicks);
    SnapCancel();
  }
  // The registers the pop-up programs go back as the program left them.
  AdapterState adapter;
  if (f->planes) {
    adapter = SaveAdapter();
    PlainPlanes();
  }
  SaveArea(*f, ds);
  int key = SnapSave(*f);
  RestoreArea(*f, ds);
  const std::string& name = g_popup->ScreenName;
  if (key != kEsc && !name.empty() && name.find('.') == std::string::npos) Capture(*f, ds, name);
  if (f->planes) RestoreAdapter(adapter);
  SnapCancel();
}

// ---- Start ----------------------------------------------------------------------
bool AllocateBuffers(uint16_t ds) {
  bool ok = routines::data::Segment() != 0;
  for (int k = 0; k < kPlaneBufferCount; ++k) {
    uint16_t seg = AllocBytes(kPlaneBufferBytes);
    pc::PokeW(ds, uint16_t(kPlaneBuffers + 2 * k), seg);
    ok = ok && seg;
  }
  if (!ok)
    for (int k = 0; k < kPlaneBufferCount; ++k) FreeSegment(Buffer(ds, k));
  return ok;
}

bool Repointed(pc::FarPtr prev) { return prev.seg || prev.off; }

// From now on the BIOS records every palette change in our save area.
void TakeSavePointer(uint16_t ds) {
  pc::FarPtr prev = pc::PeekFar(kBdaSeg, kBdaSavePtr);
  pc::PokeFar(ds, kPrevSavePtr, prev);
  if (!Repointed(prev)) return;   // no EGA or VGA BIOS: nothing records palettes
  CopyFar(ds, kSavePointerCopy, prev.seg, prev.off, kSavePointerBytes);
  pc::PokeFar(ds, kSavePointerCopy + 4, {ds, kPaletteSaveArea});
  pc::PokeFar(kBdaSeg, kBdaSavePtr, {ds, kSavePointerCopy});
}

int Install(uint16_t ds) {
  if (!AllocateBuffers(ds)) {
    PrintLine("SNAPIT Cannot be Installed - Not Enough Memory");
    return 1;
  }
  TakeSavePointer(ds);
  PrintLine("SNAPIT is Resident in Memory");
  PrintLine("Press Alt-S to pop up.");
  if (InstallHooks(kHotKeyAltS, kSignature, SnapPopUp)) {
    pc::FarPtr prev = pc::PeekFar(ds, kPrevSavePtr);
    if (Repointed(prev)) pc::PokeFar(kBdaSeg, kBdaSavePtr, prev);
    return 1;
  }
  StayResident(kSignature);
}

// Nothing is put back unless everything can be: a program that hooked a
// vector or the save pointer after SNAPIT would lose its own otherwise.
int Uninstall(uint16_t resident) {
  pc::FarPtr prev = pc::PeekFar(resident, kPrevSavePtr);
  bool table_ours = pc::PeekFar(kBdaSeg, kBdaSavePtr) == pc::FarPtr{resident, kSavePointerCopy};
  if ((Repointed(prev) && !table_ours) || !HooksIntact(resident)) {
    PrintLine("Error Uninstalling - Please Reboot");
    return 0;
  }
  if (Repointed(prev)) pc::PokeFar(kBdaSeg, kBdaSavePtr, prev);
  bool removed = RemoveHooks(resident, kSignature);
  PrintLine(removed ? "SNAPIT Removed from Memory" : "Error Uninstalling - Please Reboot");
  return 0;
}

int SnapMain(const std::string& tail) {
  uint16_t ds = DataSegment();
  pc::WriteBlock(ds, kBanner,
                 std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(kBannerText), kBannerBytes));
  PrintLine(kBannerText);
  uint16_t resident = FindResident(kSignature);
  size_t first = tail.find_first_not_of(" \t");
  std::string arg = first == std::string::npos ? "" : tail.substr(first);
  for (char& c : arg) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (arg.empty()) {
    if (!resident) return Install(ds);
    PrintLine("SNAPIT is Already Installed");
    PrintLine("Use SNAPIT /U to Uninstall");
    PrintLine("Press Alt-S to pop up.");
    return 0;
  }
  if (arg == "/U") {
    if (resident) return Uninstall(resident);
    PrintLine("SNAPIT Is Not Resident and Cannot be Uninstalled");
    return 0;
  }
  PrintLine("SNAPIT - Usage:    Install - SNAPIT");
  PrintLine("                 UnInstall - SNAPIT /U");
  return 0;
}

}  // namespace

const SnapFamilyEntry* SnapFamilyOf(int mode) {
  for (const SnapFamilyEntry& f : kFamilies)
    if (f.mode == mode) return &f;
  return nullptr;
}

bool NameCharAllowed(int code) {
  if (code < 33 || code > 126) return false;
  if (std::isalnum(code)) return true;
  // The dot stays: a name with one ends the pop-up without a file.
  static const std::string kOthers = "!#$%&'()-@^_`{}~.";
  return kOthers.find(char(code)) != std::string::npos;
}

bool IsDeviceName(const std::string& name) {
  static const char* const kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "CLOCK$", "COM1", "COM2",
                                         "COM3", "COM4", "LPT1", "LPT2", "LPT3"};
  std::string up = name;
  for (char& c : up) c = char(std::toupper(static_cast<unsigned char>(c)));
  return std::any_of(std::begin(kDevices), std::end(kDevices), [&](const char* d) { return up == d; });
}

int SnapitProgram(const std::string& tail) {
  return RuntimeStart(kLayout, [&tail] { return SnapMain(tail); });
}

}  // namespace capture
