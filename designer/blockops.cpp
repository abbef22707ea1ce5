// Block operations: the drag engine behind Copy Block, Move Block, Paste, the
// palette's block selection and the field-block commands; the mirror flips;
// the tile paste. The drag keeps its grab geometry between calls, so a
// paste of the last picked-up block and a continued field-block drag start
// where the last one stopped. The block under the pointer is shown XOR, so
// drawing it twice at one place leaves the screen as it was.
#include "designer/blockops.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <span>

#include "basic/basic.h"
#include "basic/machine.h"
#include "designer/canvas.h"
#include "designer/shapetools.h"
#include "designer/state.h"
#include "formrt/garraysz.h"
#include "formrt/gfxops.h"
#include "formrt/settings.h"
#include "routines/devices.h"
#include "routines/egadraw.h"

namespace designer {

static_assert(std::endian::native == std::endian::little,
              "image arrays are drawn as the bytes of their words");

namespace {

using formrt::ImageAction;
using formrt::Settings;
namespace slot = formrt::slot;

constexpr int16_t kKeyF10 = -68;
constexpr int16_t kXor14 = 0x180E;   // the selection's rubber box
constexpr int16_t kPasteFromFile = 1, kPastePickedUp = 2;
constexpr int32_t kPickUpWordsMost = 32000;

struct DragState {
  int16_t ox = 0, oy = 0;                        // pointer to the block's top-left corner
  int16_t minx = 0, maxx = 0, miny = 0, maxy = 0;  // pointer limits
  int16_t lx = 0, ly = 0;                        // last drawn position
  bool drawn = false;                            // the XOR image is on the screen at (lx, ly)
};
DragState g;

int16_t ScreenW() { return Settings()[slot::kScreenWidth]; }
int16_t ScreenH() { return Settings()[slot::kScreenHeight]; }

std::span<const uint8_t> Bytes(const std::vector<int16_t>& image) {
  return {reinterpret_cast<const uint8_t*>(image.data()), image.size() * 2};
}
std::span<uint8_t> Bytes(std::vector<int16_t>& image) {
  return {reinterpret_cast<uint8_t*>(image.data()), image.size() * 2};
}
int16_t ImageW(const std::vector<int16_t>& image) { return image.size() >= 2 ? image[0] : int16_t(0); }
int16_t ImageH(const std::vector<int16_t>& image) { return image.size() >= 2 ? image[1] : int16_t(0); }

void Put(int16_t x, int16_t y, const std::vector<int16_t>& image, ImageAction action) {
  formrt::PutImage(x, y, Bytes(image), action);
}

// Mouse functions 7 and 8: the pointer's range, which also moves it inside.
void MouseRange(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  int16_t m1 = 7, m2 = 0, m3 = x1, m4 = x2;
  routines::MouseCall(m1, m2, m3, m4);
  m1 = 8, m2 = 0, m3 = y1, m4 = y2;
  routines::MouseCall(m1, m2, m3, m4);
}

// Presses of either button since the last call: 1 left, 2 right, 0 none.
int16_t Presses() {
  int16_t status = 0, count = 0, x = 0, y = 0, pressed = 0;
  for (int16_t button : {int16_t(2), int16_t(1)}) {
    routines::MouseButtonPresses(button, status, count, x, y);
    if (count > 0) pressed = button;
  }
  return pressed;
}

// Picks the rectangle up into the paste buffer with the grab geometry of its
// corner; false (a beep, nothing changed) when the buffer cannot hold it.
bool PickUp(int16_t& X1, int16_t& Y1, int16_t& X2, int16_t& Y2, int16_t Corner, int16_t ExtraW,
            int16_t ExtraH, std::vector<int16_t>& PasteBuf, std::vector<int16_t>& MaskBuf) {
  auto& s = Settings();
  ResetMouseRange();
  routines::HideCursor();
  const int16_t w = int16_t(std::abs(X2 - X1) + ExtraW), h = int16_t(std::abs(Y2 - Y1) + ExtraH);
  const int16_t right = int16_t(ScreenW() - 1), bottom = int16_t(ScreenH() - 1);
  DragState d;
  // The pointer sits at the selection's second corner: the block hangs off it
  // towards the first, and the pointer stops where the block meets an edge.
  const bool left_edge = Corner & 1, top_edge = Corner & 2;
  d.ox = left_edge ? ExtraW : int16_t(-w);
  d.minx = left_edge ? int16_t(0) : w;
  d.maxx = left_edge ? int16_t(right - w) : right;
  d.oy = top_edge ? ExtraH : int16_t(-h);
  d.miny = top_edge ? int16_t(0) : h;
  d.maxy = top_edge ? int16_t(bottom - h) : bottom;
  MouseRange(d.minx, d.miny, d.maxx, d.maxy);

  const int32_t words = formrt::GArraySize(X1, Y1, X2, Y2) / 2;
  X2 = std::min(X2, right);
  Y2 = std::min(Y2, bottom);
  X1 = std::max<int16_t>(X1, 0);
  Y1 = std::max<int16_t>(Y1, 0);
  std::vector<int16_t> image;
  bool fits = basic::FreFar() / 2 >= words && words <= kPickUpWordsMost;
  if (fits) {
    image.assign(size_t(words) + 1, 0);
    fits = formrt::GetImage(X1, Y1, X2, Y2, Bytes(image));
  }
  if (!fits) {
    basic::BeepStmt();
    routines::ShowCursor();
    ResetMouseRange();
    return false;
  }
  PasteBuf = std::move(image);
  // A picked-up block has no mask: the one of an icon pasted before must not
  // cut holes into it.
  PasteHasMask = 0;
  MaskBuf.assign(1, 0);
  s[slot::kPasteIsImage] = -1;
  s[slot::kPasteLoaded] = kPastePickedUp;
  s[slot::kPasteIsTile] = 0;
  d.lx = X1;
  d.ly = Y1;
  g = d;
  routines::ShowCursor();
  routines::WaitMouseRelease();
  return true;
}

// Puts the buffer under the pointer for a paste: an image read from a file
// starts at the top-left corner with the pointer at its lower right, the
// last picked-up block where it was last drawn.
void StartPaste(const std::vector<int16_t>& PasteBuf) {
  auto& s = Settings();
  routines::HideCursor();
  if (s[slot::kPasteLoaded] == kPasteFromFile) {
    const int16_t W = ImageW(PasteBuf), H = ImageH(PasteBuf);
    MouseRange(W, H, W, H);
    ResetMouseRange();
    s[slot::kPasteIsImage] = -1;
    g.minx = W;
    g.maxx = int16_t(ScreenW() - 1);
    g.miny = H;
    g.maxy = int16_t(ScreenH() - 1);
    g.ox = int16_t(-W);
    g.oy = int16_t(-H);
    g.lx = 0;
    g.ly = 0;
  }
  Put(g.lx, g.ly, PasteBuf, ImageAction::kXor);
  g.drawn = true;
  routines::ShowCursor();
}

}  // namespace

void ResetBlockState() { g = DragState{}; }

void DragBlock(int16_t& X1, int16_t& Y1, int16_t& X2, int16_t& Y2, int16_t& Corner, int16_t& ExtraW,
               int16_t& ExtraH, int16_t& Mode, std::vector<int16_t>& PasteBuf, std::vector<int16_t>& MaskBuf) {
  auto& s = Settings();
  Presses();
  // Until the block first moves after a pick-up its source is still on the
  // screen as it was; the first move decides what is left behind.
  bool fresh = false;
  if (Mode == kDragPaste) {
    StartPaste(PasteBuf);
  } else if (Mode < kDragOn) {
    if (!PickUp(X1, Y1, X2, Y2, Corner, ExtraW, ExtraH, PasteBuf, MaskBuf)) return;
    fresh = true;
  }
  const bool copy = s[slot::kBlockCopy] == -1;
  const int16_t W = ImageW(PasteBuf), H = ImageH(PasteBuf);

  for (;;) {
    // A click shorter than one turn shows only in the press counters. They
    // are read before the pointer, so a click that came after a move is
    // taken where the move went.
    int16_t pressed = Presses();
    int16_t x, y, button, key;
    GetCanvasInput(x, y, button, key);
    if (button == 0) button = pressed;
    x = std::clamp(x, g.minx, std::max(g.minx, g.maxx));
    y = std::clamp(y, g.miny, std::max(g.miny, g.maxy));
    int16_t px = int16_t(x + g.ox), py = int16_t(y + g.oy);

    // F10 has put the screen back as it was before the command, taking the
    // XOR image with it (with no copy held nothing was restored): it is
    // drawn again where it was, and the move below takes it to the pointer.
    if (key == kKeyF10 && ScreenBackupKind() != 0 && g.drawn) {
      routines::HideCursor();
      Put(g.lx, g.ly, PasteBuf, ImageAction::kXor);
      routines::ShowCursor();
    }
    if (key == 'H' || key == 'h') {
      px = int16_t(ScreenW() / 2 - W / 2);
      int16_t m1 = 7, m2 = 0, m3 = int16_t(px - g.ox), m4 = m3;
      routines::MouseCall(m1, m2, m3, m4);
      m1 = 7, m3 = g.minx, m4 = g.maxx;
      routines::MouseCall(m1, m2, m3, m4);
    } else if (key == 'V' || key == 'v') {
      py = int16_t(ScreenH() / 2 - H / 2);
      int16_t m1 = 8, m2 = 0, m3 = int16_t(py - g.oy), m4 = m3;
      routines::MouseCall(m1, m2, m3, m4);
      m1 = 8, m3 = g.miny, m4 = g.maxy;
      routines::MouseCall(m1, m2, m3, m4);
    }

    px = std::clamp<int16_t>(px, 0, std::max<int16_t>(0, int16_t(ScreenW() - W)));
    py = std::clamp<int16_t>(py, 0, std::max<int16_t>(0, int16_t(ScreenH() - H)));
    if (px != g.lx || py != g.ly) {
      routines::HideCursor();
      if (g.drawn) Put(g.lx, g.ly, PasteBuf, ImageAction::kXor);
      if (fresh) {
        if (copy)
          Put(X1, Y1, PasteBuf, ImageAction::kPset);
        else
          routines::FillRectG(X1, Y1, X2, Y2, int16_t(s[slot::kBlockBackground] & 15));
        fresh = false;
      }
      Put(px, py, PasteBuf, ImageAction::kXor);
      g.lx = px;
      g.ly = py;
      g.drawn = true;
      routines::ShowCursor();
    }

    if (button == 2) {
      routines::HideCursor();
      if (g.drawn) Put(g.lx, g.ly, PasteBuf, ImageAction::kXor);
      g.drawn = false;
      if (!copy) Put(X1, Y1, PasteBuf, ImageAction::kPset);
      routines::ShowCursor();
      ResetMouseRange();
      // A right button still held would open the drawing palette at once.
      routines::WaitMouseRelease();
      if (Mode > 0) Mode = kDragCancelled;
      return;
    }
    if (button == 1) {
      routines::HideCursor();
      const bool masked = PasteHasMask && ImageW(MaskBuf) == W && ImageH(MaskBuf) == H;
      if (masked) {
        Put(g.lx, g.ly, MaskBuf, ImageAction::kAnd);
        Put(g.lx, g.ly, PasteBuf, ImageAction::kXor);
      } else if (s[slot::kXorOn] != -1) {
        Put(g.lx, g.ly, PasteBuf, ImageAction::kPset);
      }
      g.drawn = false;
      fresh = false;
      s[slot::kDrawingChanged] = -1;
      routines::ShowCursor();
      // A click made while the button was let go counts at the next turn.
      routines::WaitMouseRelease();
      ClearInput();
      if (!copy) {
        ResetMouseRange();
        X1 = g.lx;
        Y1 = g.ly;
        return;
      }
      routines::HideCursor();
      Put(g.lx, g.ly, PasteBuf, ImageAction::kXor);
      g.drawn = true;
      routines::ShowCursor();
      if (Mode > 0) {
        Mode = kDragPlaced;
        X1 = g.lx;
        Y1 = g.ly;
        return;
      }
    }
  }
}

namespace {

// The rectangle ordered and kept on the screen; false when nothing of it is.
bool OnScreen(int16_t& X1, int16_t& Y1, int16_t& X2, int16_t& Y2) {
  if (X1 > X2) std::swap(X1, X2);
  if (Y1 > Y2) std::swap(Y1, Y2);
  X1 = std::max<int16_t>(X1, 0);
  Y1 = std::max<int16_t>(Y1, 0);
  X2 = std::min<int16_t>(X2, int16_t(ScreenW() - 1));
  Y2 = std::min<int16_t>(Y2, int16_t(ScreenH() - 1));
  return X1 <= X2 && Y1 <= Y2;
}

// Exchanges the single columns (or rows) i and n - i from both ends inwards;
// the middle one of an odd count stays where it is.
void Mirror(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, bool columns) {
  if (!OnScreen(X1, Y1, X2, Y2)) return;
  const int n = columns ? X2 - X1 : Y2 - Y1;
  auto strip = [&](int i, int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2) {
    x1 = columns ? int16_t(X1 + i) : X1;
    x2 = columns ? x1 : X2;
    y1 = columns ? Y1 : int16_t(Y1 + i);
    y2 = columns ? Y2 : y1;
  };
  int16_t x1, y1, x2, y2, u1, v1, u2, v2;
  strip(0, x1, y1, x2, y2);
  std::vector<uint8_t> a(size_t(formrt::GArraySize(x1, y1, x2, y2))), b(a.size());
  routines::HideCursor();
  for (int i = 0; i <= n / 2; ++i) {
    strip(i, x1, y1, x2, y2);
    strip(n - i, u1, v1, u2, v2);
    if (!formrt::GetImage(x1, y1, x2, y2, a) || !formrt::GetImage(u1, v1, u2, v2, b)) break;
    formrt::PutImage(x1, y1, b, ImageAction::kPset);
    formrt::PutImage(u1, v1, a, ImageAction::kPset);
  }
  routines::ShowCursor();
  Settings()[slot::kDrawingChanged] = -1;
}

}  // namespace

void MirrorColumns(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2) { Mirror(X1, Y1, X2, Y2, true); }
void MirrorRows(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2) { Mirror(X1, Y1, X2, Y2, false); }

namespace {

void SelectAndMirror(bool columns) {
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, button = 0, flags = 0;
  BoxTool(x1, y1, x2, y2, kBoxSelect, button, kXor14, flags);
  if (button != 2) Mirror(x1, y1, x2, y2, columns);
}

}  // namespace

void FlipHorizontal() { SelectAndMirror(true); }
void FlipVertical() { SelectAndMirror(false); }

void TilePasteImage(int16_t& X1, int16_t& Y1, int16_t& X2, int16_t& Y2, std::vector<int16_t>& PasteBuf) {
  const int a = X2 - X1 + 1, b = Y2 - Y1 + 1;
  const int W = ImageW(PasteBuf), H = ImageH(PasteBuf);
  if (W < 1 || H < 1 || b < H || a < W) {
    basic::BeepStmt();
    return;
  }
  const int nx = a / W, ny = b / H, rx = a % W, ry = b % H;
  // A cut copy is the image with a smaller height word: only its top rows
  // are drawn.
  auto put_rows = [](int x, int y, std::vector<int16_t>& image, int rows) {
    int16_t keep = image[1];
    image[1] = int16_t(rows);
    Put(int16_t(x), int16_t(y), image, ImageAction::kPset);
    image[1] = keep;
  };
  for (int i = 0; i < nx; ++i) {
    const int x = X1 + i * W;
    for (int j = 0; j < ny; ++j) Put(int16_t(x), int16_t(Y1 + j * H), PasteBuf, ImageAction::kPset);
    if (ry > 0) put_rows(x, Y1 + ny * H, PasteBuf, ry);
  }
  if (rx > 0) {
    // The strip at the right is the left part of the copy already drawn.
    std::vector<int16_t> strip(size_t(formrt::GArraySize(X1, Y1, int16_t(X1 + rx - 1), int16_t(Y1 + H - 1)) / 2) + 1);
    if (formrt::GetImage(X1, Y1, int16_t(X1 + rx - 1), int16_t(Y1 + H - 1), Bytes(strip))) {
      const int x = X1 + nx * W;
      for (int j = 0; j < ny; ++j) Put(int16_t(x), int16_t(Y1 + j * H), strip, ImageAction::kPset);
      if (ry > 0) put_rows(x, Y1 + ny * H, strip, ry);
    }
  }
  Settings()[slot::kDrawingChanged] = -1;
}

}  // namespace designer
