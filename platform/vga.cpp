// The display adapter as a whole: which card the profile is, power-on, the
// BIOS-style mode set, misc output, the status ports and the CGA/Hercules
// mode registers. The register groups live in vga_seq/gfx/attr/dac/crtc.cpp,
// the memory path in vga_memory.cpp and the picture in vga_render.cpp.
#include <cstring>

#include "pc.h"
#include "private/setup.h"
#include "private/vga_state.h"

namespace pc {

Vga g_vga;
VgaMemory g_vmem;

namespace {
// Never reset, not even by a power-on: a front end's last look stays older.
uint64_t g_video_changes = 1;
}  // namespace

uint64_t VideoChanges() { return g_video_changes; }
void NoteVideoChange() { ++g_video_changes; }

namespace {

// A program that polls the status port waits for the beam; the clock is told
// every so often, so a wait for retrace sees time pass while a detection loop of
// 32768 reads stays cheap.
constexpr uint32_t kStatusReadsPerIdle = 256;
// The beam as the status port shows it: the horizontal retrace bit flips on
// every read and the vertical retrace holds for the last reads of each frame.
constexpr uint32_t kStatusReadsPerFrame = 32;
constexpr uint32_t kStatusReadsInVerticalRetrace = 4;

struct Beam {
  bool horizontal, vertical;
};

Beam NextBeam() {
  uint32_t n = ++g_vga.status_reads;
  if (n % kStatusReadsPerIdle == 0) Idle(IdleKind::PortRead);
  bool vertical = n % kStatusReadsPerFrame >= kStatusReadsPerFrame - kStatusReadsInVerticalRetrace;
  return {(n & 1) != 0 || vertical, vertical};
}

// Input status 1 of EGA/VGA and the CGA status: bit 0 display disabled, bit 3
// vertical retrace. Reading it also resets the attribute controller's flip-flop.
uint8_t ReadColourStatus(uint16_t) {
  if (!ColourIo()) return 0xFF;
  Beam b = NextBeam();
  if (VgaClass(g_vga.card)) StatusReadReset();
  uint8_t v = uint8_t((b.horizontal ? 0x01 : 0) | (b.vertical ? 0x08 : 0));
  return g_vga.card == Card::Cga ? uint8_t(0xF0 | v) : v;
}

// 3BAh: on a Hercules card bit 7 is the vertical sync and changes; an MDA keeps
// it still, which is how programs tell the two apart.
uint8_t ReadMonoStatus(uint16_t) {
  Card c = g_vga.card;
  if (VgaClass(c) && ColourIo()) return 0xFF;
  Beam b = NextBeam();
  uint8_t v = uint8_t((b.horizontal ? 0x01 : 0) | (b.vertical ? 0x08 : 0));
  if (c == Card::Hercules) return uint8_t(v | (b.vertical ? 0 : 0x80));
  if (c == Card::Mda) return uint8_t(0xF0 | v);
  StatusReadReset();
  return v;
}

ModeInfo PowerOnMode() {
  ModeInfo m;
  Card c = g_vga.card;
  if (c == Card::Mda || c == Card::Hercules || ((c == Card::Vga || c == Card::Ega) && !ColourIo())) {
    m.mode = 7;
    m.segment = 0xB000;
    m.mono = true;
    m.cell_height = 14;
    m.height = 350;
  } else if (c == Card::Cga || g_vga.cga_monitor) {
    m.cell_height = 8;
    m.height = 200;
  } else if (c == Card::Ega) {
    m.cell_height = 14;
    m.height = 350;
  }
  m.mono = m.mono || g_vga.mono_display;
  return m;
}

// CGA and Hercules have no BIOS of their own for every mode, so a program that
// flips the mode register itself changes what is shown.
void ApplyCgaModeControl() {
  ModeInfo& m = g_vga.mode;
  uint8_t r = g_vga.cga_mode;
  ModeInfo n = m;
  if (r & 0x02) {
    n.layout = (r & 0x10) ? Layout::Cga2 : Layout::Cga4;
    n.width = (r & 0x10) ? 640 : 320;
    n.height = 200;
    n.mode = (r & 0x10) ? 6 : ((r & 0x04) ? 5 : 4);
    n.segment = 0xB800;
    n.page_bytes = 0x4000;
  } else {
    n.layout = Layout::Text;
    n.cols = (r & 0x01) ? 80 : 40;
    n.rows = 25;
    n.cell_height = 8;
    n.width = n.cols * 8;
    n.height = 200;
    n.mode = ((r & 0x01) ? 2 : 0) + ((r & 0x04) ? 0 : 1);
    n.segment = 0xB800;
    n.page_bytes = (r & 0x01) ? 0x1000 : 0x0800;
  }
  if (n.layout != m.layout || n.cols != m.cols || n.width != m.width) m = n;
}

void ApplyHerculesModeControl() {
  ModeInfo& m = g_vga.mode;
  bool graphics = (g_vga.mono_mode & 0x02) && (g_vga.herc_config & 0x01);
  if (graphics == (m.layout == Layout::Hercules)) return;
  ModeInfo n;
  n.mono = true;
  if (graphics) {
    n.mode = 0x7F;
    n.layout = Layout::Hercules;
    n.width = 720;
    n.height = 348;
    n.segment = 0xB000;
    n.page_bytes = 0x8000;
  } else {
    n.mode = 7;
    n.segment = 0xB000;
    n.cell_height = 14;
    n.height = 350;
  }
  m = n;
}

void SetupStatusAndModePorts() {
  RegisterPort(kPortColourStatus, ReadColourStatus, nullptr);
  Card c = g_vga.card;
  if (c != Card::Cga && c != Card::Mcga) RegisterPort(kPortMonoStatus, ReadMonoStatus, nullptr);
  if (VgaClass(c)) {
    RegisterPort(
        kPortMiscWrite, [](uint16_t) -> uint8_t { return 0x10; },
        [](uint16_t, uint8_t v) {
          g_vga.misc_output = v;
          DecodeDerive();
        });
    RegisterPort(kPortMiscRead, [](uint16_t) { return g_vga.misc_output; }, nullptr);
  }
  if (c == Card::Cga || c == Card::Mcga) {
    RegisterPort(
        kPortCgaMode, [](uint16_t) { return g_vga.cga_mode; },
        [](uint16_t, uint8_t v) {
          g_vga.cga_mode = v;
          if (g_vga.card == Card::Cga) ApplyCgaModeControl();
        });
    RegisterPort(
        kPortCgaColour, [](uint16_t) { return g_vga.cga_colour; },
        [](uint16_t, uint8_t v) { g_vga.cga_colour = v; });
  }
  if (c == Card::Mda || c == Card::Hercules) {
    RegisterPort(
        kPortMonoMode, nullptr, [](uint16_t, uint8_t v) {
          g_vga.mono_mode = v;
          if (g_vga.card == Card::Hercules) ApplyHerculesModeControl();
        });
  }
  if (c == Card::Hercules) {
    RegisterPort(kPortHercConfig, nullptr, [](uint16_t, uint8_t v) {
      g_vga.herc_config = v;
      DecodeDerive();
      ApplyHerculesModeControl();
    });
  }
}

void ProfileFromConfig(const Config& config) {
  Vga& v = g_vga;
  switch (config.adapter) {
    case Adapter::Vga: v.card = Card::Vga; break;
    case Adapter::VgaMono: v.card = Card::Vga; v.mono_display = true; v.misc_output = 0x66; break;
    case Adapter::VgaMonoColour: v.card = Card::Vga; v.mono_display = true; break;
    case Adapter::Ega: v.card = Card::Ega; break;
    case Adapter::EgaCgaMonitor: v.card = Card::Ega; v.cga_monitor = true; break;
    case Adapter::EgaMono: v.card = Card::Ega; v.mono_display = true; v.misc_output = 0x66; break;
    case Adapter::Mcga: v.card = Card::Mcga; break;
    case Adapter::McgaMono: v.card = Card::Mcga; v.mono_display = true; break;
    case Adapter::Cga: v.card = Card::Cga; break;
    case Adapter::Hercules: v.card = Card::Hercules; v.mono_display = true; v.herc_config = 0; break;
    case Adapter::Mda: v.card = Card::Mda; v.mono_display = true; break;
  }
  if (v.card == Card::Ega) v.plane_mask = uint16_t(config.ega_kb / 4 * 1024 - 1);
}

// Mode-set defaults of each register group, as a BIOS mode set leaves them.
void LoadModeRegisters(const ModeInfo& m) {
  Vga& v = g_vga;
  bool text = m.layout == Layout::Text;
  bool cga = m.layout == Layout::Cga4 || m.layout == Layout::Cga2;
  bool narrow = (text && m.cols <= 40) || (!text && m.width <= 320);

  v.seq.reset = 3;
  v.seq.clocking_mode = uint8_t((text && !narrow ? 0x00 : 0x01) | (narrow ? 0x08 : 0));
  if (text && v.card != Card::Vga) v.seq.clocking_mode |= 0x01;
  v.seq.map_mask = text ? 0x03 : 0x0F;
  v.seq.char_map_select = 0;
  v.seq.memory_mode = m.layout == Layout::Chain4 ? 0x0E : (m.layout == Layout::Planar ? 0x06 : 0x02);
  SeqDerive();

  v.gfx.set_reset = v.gfx.enable_set_reset = v.gfx.color_compare = 0;
  v.gfx.data_rotate = v.gfx.read_map_select = 0;
  v.gfx.mode = m.layout == Layout::Chain4 ? 0x40 : (text ? 0x10 : (m.layout == Layout::Cga4 ? 0x30 : 0x00));
  if (text)
    v.gfx.misc = m.segment == 0xB000 ? 0x0A : 0x0E;
  else if (cga)
    v.gfx.misc = m.layout == Layout::Cga4 ? 0x0F : 0x0D;
  else if (m.layout == Layout::Hercules)
    v.gfx.misc = 0x0B;
  else
    v.gfx.misc = 0x05;
  v.gfx.color_dont_care = text ? 0x00 : 0x0F;
  v.gfx.bit_mask = 0xFF;
  GfxDerive();

  v.attr.mode_control = text ? (m.mono ? 0x0E : 0x0C) : (m.layout == Layout::Chain4 ? 0x41 : 0x01);
  v.attr.overscan = 0;
  // Mode 0Fh shows planes 0 and 2 only: its palette is made for that.
  v.attr.color_plane_enable = m.mode == 0x0F ? 0x05 : 0x0F;
  v.attr.horiz_pel_panning = text && v.card == Card::Vga ? 0x08 : 0;
  v.attr.color_select = 0;
  v.attr.index = 0x20;
  v.attr.data_next = false;

  int lines = text ? m.cell_height : 1;
  v.crtc.reg[0x09] = uint8_t(lines - 1);
  v.crtc.reg[kCrtcCursorStart] = uint8_t(text ? lines - 2 : 0x20);
  v.crtc.reg[kCrtcCursorEnd] = uint8_t(text ? lines - 1 : 0);
  v.crtc.reg[kCrtcStartHigh] = v.crtc.reg[kCrtcStartLow] = 0;
  v.crtc.reg[kCrtcCursorHigh] = v.crtc.reg[kCrtcCursorLow] = 0;
  int row_bytes = text ? m.cols * 2 : (m.layout == Layout::Chain4 ? m.width : (m.width + 7) / 8);
  if (cga) row_bytes = 80;
  v.crtc.reg[kCrtcOffset] = uint8_t(row_bytes / (2 * CrtcUnit()));
  CrtcDerive();

  if (VgaClass(v.card)) {
    // The monochrome modes (text at B000h, graphics 0Fh) answer on 3B4h/3BAh.
    const bool mono_io = m.segment == 0xB000 || m.mode == 0x0F;
    v.misc_output = uint8_t((v.misc_output & ~1) | (mono_io ? 0 : 1));
    if (v.card == Card::Mcga) v.misc_output |= 1;
  }
  if (v.card == Card::Cga || v.card == Card::Mcga) {
    if (text)
      v.cga_mode = uint8_t(0x28 | (m.cols >= 80 ? 0x01 : 0) | (m.mode == 0 || m.mode == 2 ? 0x04 : 0));
    else
      v.cga_mode = uint8_t(0x0A | (m.layout == Layout::Cga2 ? 0x14 : 0) | (m.mode == 5 ? 0x04 : 0));
    v.cga_colour = m.layout == Layout::Cga2 ? 0x3F : 0x30;
  }
  if (v.card == Card::Hercules) {
    bool gr = m.layout == Layout::Hercules;
    v.herc_config = gr ? 0x03 : v.herc_config;
    v.mono_mode = gr ? 0x0A : 0x28;
  }
  if (v.card == Card::Mda) v.mono_mode = 0x29;
  DecodeDerive();
}

void ClearModeMemory(const ModeInfo& m) {
  switch (m.layout) {
    case Layout::Planar:
    case Layout::Chain4:
      std::memset(g_vmem.planes, 0, sizeof g_vmem.planes);
      break;
    case Layout::Text: {
      uint32_t first = m.segment == 0xB000 ? 0 : 0x8000;
      for (uint32_t i = first; i < first + 0x8000; i += 2) {
        g_vmem.bmem[i] = 0x20;
        g_vmem.bmem[i + 1] = 0x07;
      }
      break;
    }
    case Layout::Cga4:
    case Layout::Cga2:
      std::memset(g_vmem.bmem + 0x8000, 0, 0x8000);
      break;
    case Layout::Hercules:
      std::memset(g_vmem.bmem, 0, sizeof g_vmem.bmem);
      break;
  }
}

}  // namespace

int CrtcUnit() {
  switch (g_vga.mode.layout) {
    case Layout::Planar: return 1;
    case Layout::Chain4: return 4;
    default: return 2;
  }
}

int RowBytes() {
  const ModeInfo& m = g_vga.mode;
  if (!VgaClass(g_vga.card)) {
    if (m.layout == Layout::Text) return m.cols * 2;
    return m.layout == Layout::Hercules ? 90 : 80;
  }
  if (m.layout == Layout::Cga4 || m.layout == Layout::Cga2) return 80;
  if (m.layout == Layout::Hercules) return 90;
  return g_vga.crtc.reg[kCrtcOffset] * 2 * CrtcUnit();
}

void DecodeDerive() {
  Vga& v = g_vga;
  v.a_window = false;
  v.a_last = 0xAFFFF;
  v.b_first = 0xC0000;  // none
  v.b_last = 0;
  v.b_mirror = 0x7FFF;
  switch (v.card) {
    case Card::Vga:
    case Card::Ega:
    case Card::Mcga:
      switch (v.gfx.memory_map) {
        case 0: v.a_window = true; v.a_last = 0xBFFFF; break;
        case 1: v.a_window = true; break;
        case 2: v.b_first = 0xB0000; v.b_last = 0xB7FFF; break;
        default: v.b_first = 0xB8000; v.b_last = 0xBFFFF; break;
      }
      break;
    case Card::Cga:
      v.b_first = 0xB8000; v.b_last = 0xBFFFF; v.b_mirror = 0x3FFF;
      break;
    case Card::Mda:
      v.b_first = 0xB0000; v.b_last = 0xB7FFF; v.b_mirror = 0x0FFF;
      break;
    case Card::Hercules:
      v.b_first = 0xB0000;
      v.b_last = (v.herc_config & 0x02) ? 0xBFFFF : 0xB7FFF;
      v.b_mirror = 0xFFFF;
      break;
  }
}

void SetupVideo(const Config& config) {
  g_vga = Vga{};
  std::memset(&g_vmem, 0, sizeof g_vmem);
  ProfileFromConfig(config);
  SetupSeq();
  SetupGfx();
  SetupAttr();
  if (HasDac(g_vga.card)) SetupDac();
  SetupCrtc();
  SetupStatusAndModePorts();
  SetupVgaMemory();
  VgaSetMode(PowerOnMode(), true);
}

void VgaSetMode(const ModeInfo& mode, bool clear_memory) {
  ModeInfo m = mode;
  m.cols = m.cols < 1 ? 1 : (m.cols > 132 ? 132 : m.cols);
  m.rows = m.rows < 1 ? 1 : (m.rows > 60 ? 60 : m.rows);
  m.cell_height = m.cell_height < 1 ? 1 : (m.cell_height > 32 ? 32 : m.cell_height);
  m.width = m.width < 1 ? 1 : (m.width > 1024 ? 1024 : m.width);
  m.height = m.height < 1 ? 1 : (m.height > 768 ? 768 : m.height);
  g_vga.mode = m;
  NoteVideoChange();
  LoadModeRegisters(m);
  if (clear_memory) ClearModeMemory(m);
}

const ModeInfo& VgaMode() { return g_vga.mode; }

uint16_t VgaDisplayStart() { return uint16_t(g_vga.crtc.start_address * CrtcUnit()); }

void VgaSetDisplayStart(uint16_t byte_offset) {
  uint16_t units = uint16_t(byte_offset / CrtcUnit());
  g_vga.crtc.reg[kCrtcStartHigh] = uint8_t(units >> 8);
  g_vga.crtc.reg[kCrtcStartLow] = uint8_t(units);
  CrtcDerive();
  NoteVideoChange();
}

}  // namespace pc
