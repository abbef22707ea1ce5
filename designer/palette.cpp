// The drawing-tool palette: a floating window over the canvas with the 16
// colour cells, two rows of tool cells and the current-colour swatch. The
// screen under it waits in off-screen video memory while it is open; a tool
// picked closes it first, so every tool draws on the picture itself.
#include "designer/palette.h"

#include <algorithm>
#include <span>
#include <string>

#include "designer/blockops.h"
#include "designer/canvas.h"
#include "designer/gdialog.h"
#include "designer/painttools.h"
#include "designer/shapetools.h"
#include "designer/state.h"
#include "formrt/gfxops.h"
#include "formrt/settings.h"
#include "formrt/shapes.h"
#include "routines/devices.h"
#include "routines/dosfile.h"
#include "routines/egadraw.h"

namespace designer {

using formrt::Settings;
namespace slot = formrt::slot;

namespace {

constexpr uint16_t kPaletteSaveSeg = 0xAA00;
constexpr int16_t kXor14 = 0x180E, kXor15 = 0x180F;
constexpr int16_t kCmdBlock = 35;   // Settings(7) while a block is dragged
constexpr int16_t kFirstTool = 16, kSwatchCell = 31, kNoCell = 32;

struct PaletteState {
  bool icons_loaded = false;
  std::array<std::vector<uint8_t>, kPaletteIconFiles.size()> icons;
  PaletteCellTable cells{};
  // The event that picked a tool: where the tools that start at the pointer
  // begin.
  int16_t x = 0, y = 0;
};
PaletteState g;

// An icon file's picture: the graphics-image header must describe exactly
// the bytes the file is known to hold, or the picture would be drawn from
// garbage.
bool IconIsWhole(const std::vector<uint8_t>& image) {
  if (image.size() < 4) return false;
  int w = image[0] | image[1] << 8, h = image[2] | image[3] << 8;
  return w >= 1 && h >= 1 && w <= 64 && h <= 64 && formrt::ImageBytes(w, h) == image.size();
}

void IconsMissing() {
  std::vector<std::string> msg = {"File Access Error", "Cannot find the drawing palette's .GMP files",
                                  "Change the path settings in SetPaths dialog box."};
  int16_t style = 21;
  routines::ShowCursor();
  MsgBoxG(msg, style);
  routines::HideCursor();
}

void LoadIcons() {
  if (g.icons_loaded) return;
  std::string dir = IconPathStr;
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  if (!routines::FileExists(dir + kPaletteIconFiles[0].name)) dir = ProgramDir();
  std::array<int16_t, kPaletteIconFiles.size()> handles{};
  std::array<bool, kPaletteIconFiles.size()> open{};
  int failed = 0;
  for (size_t i = 0; i < kPaletteIconFiles.size(); ++i) {
    // The icons are only read: a read-only open serves a read-only install.
    routines::FileOpenRead(dir + kPaletteIconFiles[i].name, handles[i]);
    open[i] = routines::DOSError() == 0;
    if (!open[i]) ++failed;
  }
  if (!failed) {
    for (size_t i = 0; i < kPaletteIconFiles.size(); ++i) {
      std::vector<uint8_t>& image = g.icons[i];
      image.assign(kPaletteIconFiles[i].bytes, 0);
      routines::FileReadVar(handles[i], std::span<uint8_t>(image), kPaletteIconFiles[i].bytes);
      // A short or damaged file is refused like a missing one.
      if (routines::DOSError() || !IconIsWhole(image)) ++failed;
    }
  }
  for (size_t i = 0; i < kPaletteIconFiles.size(); ++i)
    if (open[i]) routines::FileClose(handles[i]);
  if (failed) {
    for (auto& image : g.icons) image.clear();
    IconsMissing();
    return;
  }
  g.icons_loaded = true;
}

// ---- Drawing ---------------------------------------------------------------------

struct Geometry {
  int16_t X, Y, W, H;
};

void SaveArea(const Geometry& p, int16_t restore) {
  routines::SaveRestoreVideoSeg(int16_t(p.X / 8 - 1), int16_t(p.Y - 12), int16_t(5 + p.W),
                                int16_t(5 * p.H + 26), kPaletteSaveSeg, restore);
}

void DrawSwatch(const Geometry& p) {
  routines::FillRectG(int16_t(p.X + 8 * p.W - 1), int16_t(p.Y + 5 * p.H - 1), int16_t(p.X + 7 * p.W + 1),
                      int16_t(p.Y + 3 * p.H + p.H / 2 + 1), Settings()[slot::kDrawColor]);
}

// Where each picture icon goes in its cell, by the order of the files.
struct ImageIcon {
  int16_t id, dx, dy;
};
constexpr ImageIcon kImageIcons[] = {{25, 4, 2}, {24, 3, 2}, {26, 7, 2}, {27, 5, 2}, {23, 9, 4}};

void DrawIcon(int16_t id, int16_t left, int16_t top, const Geometry& p) {
  auto& s = Settings();
  const int16_t cx = int16_t(left + p.W / 2 - 5), H = p.H;
  const int16_t x1 = int16_t(cx - 5), y1 = int16_t(top + 3), x2 = int16_t(cx + 5), y2 = int16_t(top + 3 + H);
  switch (id) {
    case 16: routines::DrawLine(x1, y1, x2, y2, 0); return;
    case 17: routines::DrawBox(x1, y1, x2, y2, 0); return;
    case 18: {
      int16_t keep = s[slot::kCornerRadius];
      s[slot::kCornerRadius] = 3;
      formrt::DrawRoundBox(x1, y1, x2, y2, 0);
      s[slot::kCornerRadius] = keep;
      return;
    }
    case 19: routines::FillRectG(x1, y1, x2, y2, 0); return;
    case 20: {
      // Broken rings: the arcs of the tool.
      constexpr float kArcs[5][3] = {{8, 1.7f, 3.0f}, {5, 1.7f, 3.0f}, {8, 0.2f, 1.4f},
                                     {5, 3.3f, 4.5f}, {8, 4.8f, 6.0f}};
      for (const auto& a : kArcs)
        formrt::CircleArc(int16_t(cx + 5), int16_t(top + 13), int16_t(a[0]), 0, a[1], a[2]);
      return;
    }
    case 21:
      formrt::CircleArc(int16_t(cx + 5), int16_t(top + 13), s[slot::kDisplayCode] == kDisplayEga ? 10 : 11, 0);
      return;
    case 22: {
      int16_t style = s[slot::kLineStyle], ratio = s[slot::kPolygonRatio], sides = 3;
      s[slot::kLineStyle] = -1;
      s[slot::kPolygonRatio] = s[slot::kDisplayCode] == kDisplayEga ? 835 : 1050;
      DrawPolygon(int16_t(cx + 5), int16_t(top + 15), sides, 10, 90, 3, 0);
      s[slot::kLineStyle] = style;
      s[slot::kPolygonRatio] = ratio;
      return;
    }
    case 28:
      routines::DrawBox(int16_t(left + 7), int16_t(top + 4), int16_t(left + p.W - 8),
                        int16_t(top + 2 * H - H / 2 - 6), 11);
      routines::DrawBox(int16_t(left + 11), int16_t(top + 8), int16_t(left + p.W - 12),
                        int16_t(top + 2 * H - H / 2 - 10), 11);
      return;
    case 29:
      // A block "T".
      routines::FillRectG(int16_t(cx - 4), int16_t(top + 4), int16_t(cx + 14), int16_t(top + 7), 0);
      routines::FillRectG(int16_t(cx + 3), int16_t(top + 8), int16_t(cx + 7), int16_t(top + 22), 0);
      return;
    case 30:
      formrt::Draw3DPanel(int16_t(cx - 5), int16_t(top + 5), int16_t(cx + 15), int16_t(top + 20), 2, 7, 8, 15);
      return;
    default: break;
  }
  if (!g.icons_loaded) return;
  for (size_t i = 0; i < std::size(kImageIcons); ++i)
    if (kImageIcons[i].id == id)
      formrt::PutImage(int16_t(left + kImageIcons[i].dx), int16_t(top + kImageIcons[i].dy), g.icons[i],
                       formrt::ImageAction::kPset);
}

void DrawWindow(const Geometry& p) {
  auto& s = Settings();
  const int16_t X = p.X, Y = p.Y, W = p.W, H = p.H;
  routines::FillRectG(X, int16_t(Y + 4), int16_t(X + 8 * W + 12), int16_t(Y + 5 * H + 12), 0);
  routines::FillRectG(int16_t(X - 6), int16_t(Y - 5), int16_t(X + 8 * W + 6), int16_t(Y + 5 * H + 6), 7);
  int16_t right = int16_t(X + 8 * W + 6);
  formrt::Draw3DFrame(int16_t(X - 6), int16_t(Y - 5), right, int16_t(Y + 5 * H + 7), -1);
  for (int16_t k = 0; k < 16; ++k) {
    int16_t r = k / 8, j = k % 8;
    routines::FillRectG(int16_t(X + j * W), int16_t(Y + r * H + 1), int16_t(X + j * W + W - 1),
                        int16_t(Y + r * H + H - 1), k);
    g.cells[size_t(k)] = {int16_t(X + j * W), int16_t(Y + r * H), int16_t(X + (j + 1) * W),
                          int16_t(Y + (r + 1) * H)};
  }
  for (int16_t id = kFirstTool; id <= kSwatchCell; ++id) {
    int16_t r = (id - kFirstTool) / 8, j = (id - kFirstTool) % 8;
    int16_t t = int16_t(Y + 2 * H + r * (H + H / 2));
    g.cells[size_t(id)] = {int16_t(X + j * W), t, int16_t(X + (j + 1) * W - 1), int16_t(t + 2 * H - H / 2 - 1)};
    if (id < kSwatchCell) DrawIcon(id, int16_t(X + j * W), t, p);
  }
  g.cells[kNoCell] = {0, 0, 0, 0};
  for (int k = 1; k <= 7; ++k)
    routines::DrawLine(int16_t(X + k * W), Y, int16_t(X + k * W), int16_t(Y + 5 * H), 0);
  routines::DrawBox(X, int16_t(Y + H), int16_t(X + 8 * W), int16_t(Y + 2 * H), 0);
  routines::DrawLine(X, int16_t(Y + 3 * H + H / 2), int16_t(X + 8 * W), int16_t(Y + 3 * H + H / 2), 0);
  int16_t inner = int16_t(X + 8 * W + 2);
  int16_t bottom = int16_t(Y + 5 * H + (s[slot::kDisplayCode] == kDisplayEga ? 1 : 2));
  formrt::Draw3DFrame(int16_t(X - 1), int16_t(Y - 1), inner, bottom, 0);
  routines::DrawBox(X, Y, int16_t(X + 8 * W), int16_t(Y + 5 * H), 0);
  DrawSwatch(p);
}

// ---- The tools --------------------------------------------------------------------

struct ToolRun {
  int16_t& tool_color;
  const Geometry& palette;
  std::vector<int16_t>& paste;
  std::vector<int16_t>& mask;
};

void RunBox(int16_t mode, int16_t op) {
  int16_t x1 = g.x, y1 = g.y, x2 = 0, y2 = 0, button = 0, flags = 0;
  BoxTool(x1, y1, x2, y2, mode, button, op, flags);
}

void RunLine(ToolRun&) { LineTool(kXor14); }
void RunBoxOutline(ToolRun&) { RunBox(kBoxOutline, kXor14); }
void RunRoundBox(ToolRun&) { RunBox(kBoxRounded, kXor14); }
void RunFilledBox(ToolRun&) { RunBox(kBoxFilled, kXor14); }
void RunArc(ToolRun&) { ArcTool(); }
void RunCircle(ToolRun& t) { CircleTool(g.x, g.y, t.tool_color); }
void RunPolygon(ToolRun&) {
  ScreenBackup(2);
  PolygonTool(g.x, g.y, kXor14);
}
void Run3DButton(ToolRun&) { RunBox(kBox3DButton, kXor15); }
void RunScribble(ToolRun&) { ScribbleTool(); }
void RunBrush(ToolRun&) {
  int16_t x = 16, y = 16;
  BrushTool(x, y);
}
void RunFill(ToolRun&) { FloodFill(""); }
// Selections until one is zoomed or the right button ends the loop.
void RunZoom(ToolRun& t) {
  for (;;) {
    ScreenBackup(2);
    t.tool_color = kXor14;
    int16_t x1 = g.x, y1 = g.y, x2 = 0, y2 = 0, button = 0, flags = 0, zoom = 8, done = 0;
    BoxTool(x1, y1, x2, y2, kBoxSelect, button, t.tool_color, flags);
    if (button == 2) return;
    ZoomTool(x1, y1, x2, y2, zoom, done);
    if (done) return;
  }
}
void RunColorSwap(ToolRun& t) {
  int16_t x = t.palette.X, y = t.palette.Y, w = t.palette.W, h = t.palette.H;
  SwapColorTool(x, y, w, h, t.tool_color);
}
void RunPrintText(ToolRun&) {
  ScreenBackup(2);
  PrintTextTool();
}

// A block selected here is picked up without the mask of an icon pasted
// before and dragged as the Edit menu's block commands do.
void RunSelectBlock(ToolRun& t) {
  t.tool_color = kXor14;
  int16_t x1 = g.x, y1 = g.y, x2 = 0, y2 = 0, button = 0, flags = 0;
  BoxTool(x1, y1, x2, y2, kBoxSelect, button, t.tool_color, flags);
  if (button == 2) return;
  PasteHasMask = 0;
  t.mask.assign(1, 0);
  Settings()[slot::kCommand] = kCmdBlock;
  int16_t extra_w = 0, extra_h = 0, mode = kDragPickUp;
  DragBlock(x1, y1, x2, y2, flags, extra_w, extra_h, mode, t.paste, t.mask);
}

// What each tool cell runs (ids 16 to 31); the swatch cell runs nothing.
using ToolFn = void (*)(ToolRun&);
constexpr ToolFn kTools[16] = {
    RunLine,  RunBoxOutline, RunRoundBox, RunFilledBox, RunArc,         RunCircle,    RunPolygon,  RunScribble,
    RunBrush, RunFill,       RunZoom,     RunColorSwap, RunSelectBlock, RunPrintText, Run3DButton, nullptr,
};

void Close(const Geometry& p, int16_t snap) {
  Settings()[slot::kSnapOn] = snap;
  routines::WaitMouseRelease();
  routines::HideCursor();
  SaveArea(p, -1);
  routines::ShowCursor();
}

int16_t HitCell(int16_t x, int16_t y) {
  for (int16_t i = 0; i <= kNoCell; ++i) {
    const auto& c = g.cells[size_t(i)];
    if (c[0] <= x && x <= c[2] && c[1] <= y && y <= c[3]) return i;
  }
  return -1;
}

}  // namespace

void DrawPalette(int16_t& X, int16_t& Y, int16_t& CellWidth, int16_t& CellHeight, int16_t& ToolColor,
                 std::vector<int16_t>& PasteBuf, std::vector<int16_t>& MaskBuf) {
  auto& s = Settings();
  const Geometry p{X, Y, CellWidth, CellHeight};
  LoadIcons();
  int16_t snap = s[slot::kSnapOn];
  s[slot::kSnapOn] = 0;
  routines::WaitMouseRelease();
  routines::HideCursor();
  SaveArea(p, 0);
  DrawWindow(p);
  routines::ShowCursor();
  for (;;) {
    int16_t colour = s[slot::kDrawColor], x = 0, y = 0, button = 0, key = 0;
    GetCanvasInput(x, y, button, key);
    if (s[slot::kDrawColor] != colour) {
      routines::HideCursor();
      DrawSwatch(p);
      routines::ShowCursor();
    }
    if (button == 2) {
      Close(p, snap);
      return;
    }
    if (button != 1) continue;
    int16_t id = HitCell(x, y);
    if (id < 0 || id == kNoCell) continue;
    if (id < kFirstTool) {
      s[slot::kDrawColor] = id;
      routines::HideCursor();
      DrawSwatch(p);
      if (s[slot::kStatusBox] && StatusBoxShown())
        routines::FillRectG(int16_t(s[slot::kStatusX] + 5), int16_t(s[slot::kStatusY] + 5),
                            int16_t(s[slot::kStatusX] + 45),
                            int16_t(s[slot::kStatusY] + s[slot::kCellHeight] + 4), id);
      routines::ShowCursor();
      ClearInput();
      routines::WaitMouseRelease();
      continue;
    }
    if (id == kSwatchCell) {
      Close(p, snap);
      return;
    }
    const auto& c = g.cells[size_t(id)];
    routines::HideCursor();
    routines::FillRectG(int16_t(c[0] + 1), int16_t(c[1] + 1), c[2], c[3], kXor15);
    routines::ShowCursor();
    Close(p, snap);
    ToolFn run = kTools[id - kFirstTool];
    if (!run) return;
    g.x = x;
    g.y = y;
    ScreenBackup(0);
    s[slot::kCommand] = id;
    ToolRun t{ToolColor, p, PasteBuf, MaskBuf};
    run(t);
    ScreenBackup(2);
    return;
  }
}

bool PaletteIconsLoaded() { return g.icons_loaded; }
const PaletteCellTable& PaletteCells() { return g.cells; }
void ResetPaletteState() { g = PaletteState{}; }

}  // namespace designer
