// SCROLLB: painters and polled controllers of the 3D scroll bars. The two
// controllers share one body that works along the bar's axis; each keeps its
// own state, so a form may hold a horizontal and a vertical bar at once. The
// module colours are shared by all painters.
#include "scrollb.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "basic/basic.h"
#include "formrt/garraysz.h"
#include "formrt/gfxops.h"
#include "formrt/settings.h"
#include "platform/pc.h"
#include "routines/devices.h"
#include "routines/egadraw.h"

namespace formrt {
namespace {

using routines::DrawBox;
using routines::DrawLine;
using routines::FillRectG;

// Extended key codes as the controllers see them (minus the scan code).
constexpr int kKeyLeft = -75, kKeyRight = -77, kKeyUp = -72, kKeyDown = -80;
constexpr int kKeyCtrlLeft = -115, kKeyCtrlRight = -116, kKeyCtrlUp = -141, kKeyCtrlDown = -145;
constexpr int kKeyPgUp = -73, kKeyPgDn = -81, kKeyEnd = -79, kKeyHome = -71;

constexpr int kArrow = 16;        // an arrow button along the axis
constexpr int kThumbSpan = 16;    // thumb from its leading edge to its far edge
constexpr int kBlinkTicks = 9;    // about half a second
constexpr int kRepeatDelay = 3;   // ticks before a held step repeats

constexpr int16_t kMouseHRange = 7, kMouseVRange = 8;

// RunBar's memory between polls. There is one for each orientation, so two horizontal bars polled
// in turn would share a press, a drag and a blink phase.
struct Controller {
  // Set by a press on an arrow, the trough or the thumb. The next poll with Button 0 sees it and
  // runs the release branch, which undoes what the press set up.
  bool held = false;
  int pressed = 0;       // arrow held down: 1 the low end, 2 the high end
  bool dragging = false;
  int drag_offset = 0;
  int repeat = 0;        // 0 none, 1 first step due, 2 repeating
  int32_t next_step = 0;
  // Which trough part is being paged through: below is the one towards the low end, above the one
  // towards the high end. The flag also tells ClearHighlights what to repaint.
  bool paging_below = false, paging_above = false;
  int32_t last_blink = 0;
  bool blink_due = true;
  bool blink_on = false;
};

struct Module {
  ScrollColours colours;
  Controller horizontal, vertical;
  // Starts at two bytes, under the four PlaceImage asks for, so a release with no earlier press
  // draws nothing. There is one buffer for arrows and pressed faces alike: a second press before
  // the first is released overwrites its picture.
  std::vector<uint8_t> image = std::vector<uint8_t>(2);  // saved glyph of a pressed arrow
};
pc::ProgramLocal<Module> g_module;

ScrollColours& Colours() { return g_module->colours; }

// Keeps the pointer out of the screen while we draw under it.
struct PointerHidden {
  // Tied to a scope so that the early returns of RunBar (Init, release, click outside) bring the
  // pointer back too. Copying is barred because a copy's destructor would show the pointer a
  // second time.
  PointerHidden() { routines::HideCursor(); }
  ~PointerHidden() { routines::ShowCursor(); }
  PointerHidden(const PointerHidden&) = delete;
  PointerHidden& operator=(const PointerHidden&) = delete;
};

// The screen as the program's settings know it, for the pointer's ranges.
int SettingsWidth() {
  int w = Settings()[slot::kScreenWidth];
  return w > 0 ? w : 640;
}
int SettingsHeight() {
  int h = Settings()[slot::kScreenHeight];
  return h > 0 ? h : 480;
}
bool OnScreen(int x, int y) { return x >= 0 && y >= 0 && x < ScreenWidth() && y < ScreenHeight(); }

// The tick count has gone past mark. The count starts again from 0 at
// midnight, so the difference is taken around the day.
bool TicksPassed(int32_t now, int32_t mark) {
  constexpr int64_t kDay = 0x1800B0;
  // Example across midnight: now 5 and mark 1573038 differ by -1573033, which is under minus half
  // a day, so a day of 1573040 is added and gives 7: passed. An equal count is not passed yet, so
  // a delay of 3 ends on the fourth tick.
  int64_t d = (int64_t(now) - mark) % kDay;
  if (d > kDay / 2) d -= kDay;
  if (d < -kDay / 2) d += kDay;
  return d > 0;
}

// Coordinates are computed as int and clipped here on their way to the 16-bit drawing calls; a
// plain cast would wrap a far-off value round to the other side.
int16_t Clamp16(int64_t v) {
  return int16_t(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(),
                                     std::numeric_limits<int16_t>::max()));
}
int32_t Clamp32(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()));
}

void Fill(int x1, int y1, int x2, int y2, int colour) {
  FillRectG(Clamp16(x1), Clamp16(y1), Clamp16(x2), Clamp16(y2), int16_t(colour));
}
void Line(int x1, int y1, int x2, int y2, int colour) {
  DrawLine(Clamp16(x1), Clamp16(y1), Clamp16(x2), Clamp16(y2), int16_t(colour));
}

// The glyph of a pressed arrow, pixel exact (it is not byte aligned), in the
// module's buffer. A rectangle off the screen saves an empty image, so the
// matching put draws nothing.
void GrabImage(int x1, int y1, int x2, int y2) {
  std::vector<uint8_t>& img = g_module->image;
  // Nothing on a screen is larger; a wild rectangle must not ask for gigabytes.
  constexpr int kMaxSide = 2048;
  // A reversed rectangle gives a side of 0 and so takes the empty-image path below.
  int w = std::clamp(x2 - x1 + 1, 0, kMaxSide), h = std::clamp(y2 - y1 + 1, 0, kMaxSide);
  int32_t size = GArraySize(Clamp16(x1), Clamp16(y1), Clamp16(x1 + w - 1), Clamp16(y1 + h - 1));
  // The larger of the two sizes is taken, and never under 4 bytes, so the header words cleared on
  // failure exist.
  img.assign(std::max(size_t(std::max<int32_t>(size, 4)), ImageBytes(w, h)), 0);
  if (w == 0 || h == 0 ||
      !GetImage(Clamp16(x1), Clamp16(y1), Clamp16(x1 + w - 1), Clamp16(y1 + h - 1), img))
    std::fill(img.begin(), img.begin() + 4, uint8_t(0));
}

void PlaceImage(int x, int y) {
  const std::vector<uint8_t>& img = g_module->image;
  // The first two words are the image's width and height; a zero in either marks the empty image
  // GrabImage leaves behind when it could not read the screen.
  if (img.size() < 4 || (img[0] | img[1]) == 0 || (img[2] | img[3]) == 0) return;
  PutImage(Clamp16(x), Clamp16(y), img, ImageAction::kPset);
}

// Line styles of the checkered blink: every second pixel, shifted by one.
constexpr int16_t kDotsEven = 0x5555, kDotsOdd = int16_t(0xAAAA);

void Styled(int x1, int y1, int x2, int y2, int colour, int16_t style) {
  StyledLine(Clamp16(x1), Clamp16(y1), Clamp16(x2), Clamp16(y2), int16_t(colour), style);
}

void SetMouseRange(int16_t function, int lo, int hi) {
  int16_t m1 = function, m2 = 0, m3 = Clamp16(lo), m4 = Clamp16(hi);
  routines::MouseCall(m1, m2, m3, m4);
}

// The thumb position that shows Value. A ratio of 0 (Min = Max) or one that
// does not divide to a finite number leaves the thumb at the low end.
int64_t ThumbFor(const ScrollBarInfo& bar, int low) {
  double ratio = bar.Ratio;
  // With Low 100, Min 0 and a Ratio of 2, a Value of 100 gives 50 + 100 + 16 = 166. The division
  // comes before the test for 0: in floating point it yields an infinity or a NaN, which is then
  // thrown away.
  double t = (double(bar.Value) - bar.Min) / ratio;
  if (ratio == 0 || !std::isfinite(t)) return low + kArrow;
  return basic::CLng(t + low + kArrow);
}

// One axis of a bar: "along" runs with the thumb, "across" is the other one.
struct Axis {
  // Lets RunBar be written once: a1 and a2 are the ends of the bar along its travel, c1 and c2 its
  // two long sides. The methods swap the pairs back into x and y for a vertical bar.
  bool vertical;
  int a1, a2, c1, c2;

  void FillPart(int along1, int across1, int along2, int across2, int colour) const {
    if (vertical)
      Fill(across1, along1, across2, along2, colour);
    else
      Fill(along1, across1, along2, across2, colour);
  }
  // The rectangles must stay the same as those DrawScrollBarWith passes to its arrow painters,
  // because the pressed glyph is lifted from the screen by position.
  void ArrowButton(int end, int state) const {
    if (vertical) {
      if (end == 1)
        ArrowButtonV(int16_t(c1 + 1), int16_t(a1), int16_t(c2 - 1), int16_t(a1 + 15), int16_t(state));
      else
        ArrowButtonV(int16_t(c1 + 1), int16_t(a2 - 16), int16_t(c2 - 1), int16_t(a2), int16_t(state));
    } else {
      if (end == 1)
        ArrowButtonH(int16_t(a1), int16_t(c1 + 1), int16_t(a1 + 15), int16_t(c2 - 1), int16_t(state));
      else
        ArrowButtonH(int16_t(a2 - 16), int16_t(c1 + 1), int16_t(a2), int16_t(c2 - 1), int16_t(state));
    }
  }
  // The inside of the thumb without its frame and bevel, the same area Draw3DFace fills for a
  // 17-pixel thumb. Painting it wipes out a half-finished blink.
  void ThumbFace(int thumb, int colour) const { FillPart(thumb + 2, c1 + 2, thumb + 13, c2 - 3, colour); }
  void MoveThumb(int new_pos, int old_pos) const {
    if (vertical)
      MoveThumbV(int16_t(c1), Clamp16(new_pos), int16_t(c2), Clamp16(old_pos));
    else
      MoveThumbH(Clamp16(new_pos), int16_t(c1), Clamp16(old_pos), int16_t(c2));
  }
  // Limits the pointer along and across the bar; equal bounds pin it in place. RunBar lifts the
  // limits again on release.
  void SetRange(int along_lo, int along_hi, int across_lo, int across_hi) const {
    SetMouseRange(vertical ? kMouseVRange : kMouseHRange, along_lo, along_hi);
    SetMouseRange(vertical ? kMouseHRange : kMouseVRange, across_lo, across_hi);
  }
};

int16_t KeptInBar(int64_t thumb, const Axis& ax) { return ThumbInTrough(thumb, ax.a1, ax.a2); }

// Takes the paging highlight off whichever trough part has it.
void ClearHighlights(Controller& s, const Axis& ax, int thumb) {
  int trough = Colours().Trough;
  if (s.paging_above) {
    s.paging_above = false;
    if (thumb + kThumbSpan < ax.a2 - 17) ax.FillPart(thumb + 17, ax.c1 + 1, ax.a2 - 17, ax.c2 - 1, trough);
  }
  if (s.paging_below) {
    s.paging_below = false;
    if (ax.a1 + kArrow < thumb) ax.FillPart(ax.a1 + kArrow, ax.c1 + 1, thumb - 1, ax.c2 - 1, trough);
  }
}

// Added in 64 bits and clipped, so a step at the end of the 32-bit range stops there and cannot
// wrap to the opposite sign.
int32_t AddValue(int32_t value, int64_t step) { return Clamp32(int64_t(value) + step); }

// One poll. Init, a release and a press outside each finish early; otherwise the mouse is turned
// into a key, a paging step or a drag, the Value is changed and clipped, and the thumb is then
// placed from the result and repainted if it moved.
void RunBar(Controller& s, const Axis& ax, int16_t& Button, int along, int across,
            const std::string& KeyStr, ScrollBarInfo& Bar, int16_t Init) {
  const ScrollColours& col = Colours();
  PointerHidden hidden;
  int32_t ticks = routines::BiosTicks();
  int low_key = ax.vertical ? kKeyUp : kKeyLeft, high_key = ax.vertical ? kKeyDown : kKeyRight;

  if (Init) {
    // The thumb is placed first, as the highlight parts are measured from it. Just the inside of
    // the thumb is painted here, so the bar and its thumb must already be on the screen at that
    // place.
    Bar.Thumb = KeptInBar(ThumbFor(Bar, ax.a1), ax);
    ClearHighlights(s, ax, Bar.Thumb);
    ax.ThumbFace(Bar.Thumb, col.Face);
    return;
  }
  if (Bar.State == 1) {
    Bar.State = 3;
    s.blink_due = true;
  }
  // The release poll does nothing but clean up: a key that arrives with it is not acted on. The
  // pointer gets the whole screen back, the arrow its raised look, and the repeat state returns to
  // 0 for the next press.
  if (Button == 0 && s.held) {
    s.repeat = 0;
    s.blink_due = true;
    SetMouseRange(kMouseHRange, 0, SettingsWidth() - 1);
    SetMouseRange(kMouseVRange, 0, SettingsHeight() - 1);
    s.dragging = s.held = false;
    if (s.pressed) ax.ArrowButton(s.pressed, 2);
    s.pressed = 0;
    ClearHighlights(s, ax, Bar.Thumb);
    return;
  }

  int old_thumb = Bar.Thumb;
  bool touched = false;
  int key = 0;
  // A single character becomes a positive code and an extended key the negative of its second
  // byte, so the letter H (72) cannot be taken for the up arrow (-72).
  if (KeyStr.size() == 1) key = uint8_t(KeyStr[0]);
  if (KeyStr.size() >= 2) key = -int(uint8_t(KeyStr[1]));

  if (Button == 1) {
    int x = ax.vertical ? across : along, y = ax.vertical ? along : across;
    // Button is the caller's variable: 1000 tells it that the press belongs to something else. The
    // thumb is left with a plain face, not in mid-blink.
    if (x < Bar.X1 || x > Bar.X2 || y < Bar.Y1 || y > Bar.Y2) {
      Button = kClickOutside;
      ax.ThumbFace(Bar.Thumb, col.Face);
      ClearHighlights(s, ax, Bar.Thumb);
      return;
    }
    if (across > ax.c1 && across < ax.c2 && !s.dragging) {
      int thumb = Bar.Thumb;
      // Runs once per press, guarded by s.pressed at both calls. A second run would lift the glyph
      // already shifted and move it further. Setting repeat to 1 makes small_step take the first
      // step at once and then start the delay.
      auto press_arrow = [&](int end) {
        s.held = true;
        s.pressed = end;
        ClearHighlights(s, ax, thumb);
        ax.SetRange(along, along, across, across);
        ax.ArrowButton(end, 1);
        s.repeat = 1;
      };
      auto page = [&](bool up) {
        // The Value that would put the thumb 8 pixels before the pointer, that is, centred under
        // it. With a1 100, Ratio 2, Min 0 and the pointer at 200, the target is 76 * 2 = 152, and
        // its thumb stands at 76 + 116 = 192.
        int32_t target = basic::CLng((along - ax.a1 - 24) * double(Bar.Ratio) + Bar.Min);
        auto step = [&] {
          // Paging stops at the target, so a large LargeChange does not carry the thumb past the
          // pointer.
          Bar.Value = up ? std::min(AddValue(Bar.Value, Bar.LargeChange), target)
                         : std::max(AddValue(Bar.Value, -int64_t(Bar.LargeChange)), target);
        };
        // If polled on every tick, a press at tick 100 pages at 100, then at 104, 105, 106: the
        // delay once, then one step a tick, since next_step is moved to the tick just used.
        if (s.repeat == 0) {
          s.next_step = ticks + kRepeatDelay;
          step();
          s.repeat = 1;
        } else if (TicksPassed(ticks, s.next_step)) {
          step();
          s.next_step = ticks;
        }
        (up ? s.paging_above : s.paging_below) = true;
        s.held = true;
        touched = true;
      };
      // The order of the tests matters only at the ends; the thumb cannot reach the arrow zones
      // because KeptInBar holds it between a1 + 16 and a2 - 33. A press exactly on the thumb's
      // first or last pixel does nothing.
      if (along < ax.a1 + kArrow) {
        key = low_key;
        if (!s.pressed) press_arrow(1);
      } else if (along > ax.a2 - 15) {
        key = high_key;
        if (!s.pressed) press_arrow(2);
      } else if (along > thumb && along < thumb + kThumbSpan) {
        // Also reached when paging has brought the thumb under a button still held down: the
        // highlight goes away and the press carries on as a drag.
        ClearHighlights(s, ax, thumb);
        s.held = s.dragging = true;
        s.drag_offset = along - thumb;
        // Keeps the thumb, not the pointer, within its travel. For a bar from 100 to 300 gripped 8
        // pixels in, the pointer may go from 124 to 275, which is a thumb from 116 to 267.
        ax.SetRange(ax.a1 + s.drag_offset + kArrow, ax.a2 + s.drag_offset - 33, across, across);
      } else if (along > thumb + kThumbSpan) {
        // The flag of the other direction blocks a reversal: if the pointer crosses the thumb
        // during one press, paging does not turn round until the button is released.
        if (!s.paging_below) page(true);
      } else if (along < thumb) {
        if (!s.paging_above) page(false);
      }
    }
  }

  // Serves keys and arrow buttons. A repeat of 0 means that no arrow is held, so each key poll
  // steps at once; 1 takes the first step of a held arrow and sets the delay; 2 steps once per
  // tick after it.
  auto small_step = [&](int sign) {
    if (s.repeat == 0) {
      Bar.Value = AddValue(Bar.Value, sign * int64_t(Bar.SmallChange));
    } else if (s.repeat == 1) {
      Bar.Value = AddValue(Bar.Value, sign * int64_t(Bar.SmallChange));
      s.next_step = ticks + kRepeatDelay;
      s.repeat = 2;
    } else if (TicksPassed(ticks, s.next_step)) {
      Bar.Value = AddValue(Bar.Value, sign * int64_t(Bar.SmallChange));
      s.next_step = ticks;
    }
  };
  if (key == low_key) {
    small_step(-1);
  } else if (key == high_key) {
    small_step(1);
  } else if (key == kKeyCtrlLeft || key == kKeyCtrlUp || key == kKeyPgUp) {
    Bar.Value = AddValue(Bar.Value, -int64_t(Bar.LargeChange));
  } else if (key == kKeyCtrlRight || key == kKeyCtrlDown || key == kKeyPgDn) {
    Bar.Value = AddValue(Bar.Value, Bar.LargeChange);
  } else if (key == kKeyEnd) {
    Bar.Value = 32767;
  } else if (key == kKeyHome) {
    Bar.Value = -32768;
  }

  // In a drag the thumb leads and Value follows, the reverse of the other cases.
  if (s.dragging) {
    Bar.Thumb = Clamp16(along - s.drag_offset);
    Bar.Value = basic::CLng((Bar.Thumb - ax.a1 - kArrow) * double(Bar.Ratio) + Bar.Min);
  }
  // Steps may overshoot and are cut back here, before the thumb is placed: 98 plus a step of 5
  // with a Max of 100 ends at 100. Min is tested last, so it wins if the two are the wrong way
  // round.
  if (Bar.Value > Bar.Max) Bar.Value = basic::CLng(Bar.Max);
  if (Bar.Value < Bar.Min) Bar.Value = basic::CLng(Bar.Min);

  // A dragged thumb is kept where the pointer put it. Working it out again from the rounded Value
  // would make it jump when one unit covers several pixels.
  Bar.Thumb = KeptInBar(s.dragging ? Bar.Thumb : ThumbFor(Bar, ax.a1), ax);

  if (!s.dragging) {
    // Painted again on each poll while paging, measured from the new thumb, so the highlight
    // shrinks as the thumb advances; MoveThumb then paints the ground it left in the trough
    // colour.
    if (s.paging_above && Bar.Thumb + kThumbSpan < ax.a2 - 17)
      ax.FillPart(Bar.Thumb + 17, ax.c1 + 1, ax.a2 - 17, ax.c2 - 1, col.Highlight);
    if (s.paging_below && ax.a1 + kArrow < Bar.Thumb)
      ax.FillPart(ax.a1 + kArrow, ax.c1 + 1, Bar.Thumb - 1, ax.c2 - 1, col.Highlight);
  }
  if (Bar.Thumb != old_thumb) {
    s.blink_due = true;
    // A thumb the caller never placed (or placed off the bar) is taken as
    // standing at the nearest end, so uncovering it paints only the trough.
    ax.MoveThumb(Bar.Thumb, KeptInBar(old_thumb, ax));
  }
  // Blinks only when idle: any press stops it. blink_due skips the wait after a move, a release or
  // a fresh State, so the focus shows at once.
  if (Bar.Focus && Button == 0 && !touched && (s.blink_due || TicksPassed(ticks, s.last_blink + kBlinkTicks))) {
    s.blink_due = false;
    s.last_blink = ticks;
    s.blink_on = !s.blink_on;
    int colour = s.blink_on ? col.Dark : col.Face;
    // Six pairs of lines cover the face from Thumb + 2 to Thumb + 13. The two styles are
    // complements, which makes a checkerboard; half the pixels switch between Dark and Face and
    // the rest keep the face colour.
    for (int k = Bar.Thumb + 2; k <= Bar.Thumb + 12; k += 2) {
      if (ax.vertical) {
        Styled(ax.c1 + 2, k, ax.c2 - 3, k, colour, kDotsEven);
        Styled(ax.c1 + 2, k + 1, ax.c2 - 3, k + 1, colour, kDotsOdd);
      } else {
        Styled(k, ax.c1 + 2, k, ax.c2 - 3, colour, kDotsEven);
        Styled(k + 1, ax.c1 + 2, k + 1, ax.c2 - 3, colour, kDotsOdd);
      }
    }
  }
}

void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

ScrollColours& ScrollColors() { return Colours(); }

// ---- The record -------------------------------------------------------------
std::array<uint8_t, kScrollBarInfoSize> PackScrollBarInfo(const ScrollBarInfo& b) {
  std::array<uint8_t, kScrollBarInfoSize> out{};
  uint8_t* p = out.data();
  for (int16_t v : {b.X1, b.Y1, b.X2, b.Y2, b.Thumb, b.LargeChange, b.SmallChange}) {
    Put16(p, uint16_t(v));
    p += 2;
  }
  uint32_t value = uint32_t(b.Value), ratio;
  // The floating-point fields travel as bit patterns, so a round trip changes nothing in them.
  std::memcpy(&ratio, &b.Ratio, 4);
  uint64_t mn, mx;
  std::memcpy(&mn, &b.Min, 8);
  std::memcpy(&mx, &b.Max, 8);
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(value >> (8 * i)), p[4 + i] = uint8_t(ratio >> (8 * i));
  for (int i = 0; i < 8; ++i) p[8 + i] = uint8_t(mn >> (8 * i)), p[16 + i] = uint8_t(mx >> (8 * i));
  p += 24;
  Put16(p, uint16_t(b.State));
  Put16(p + 2, uint16_t(b.Focus));
  return out;
}

// The caller must supply kScrollBarInfoSize readable bytes; no length is passed to check against.
ScrollBarInfo UnpackScrollBarInfo(const uint8_t* bytes) {
  ScrollBarInfo b;
  const uint8_t* p = bytes;
  for (int16_t* v : {&b.X1, &b.Y1, &b.X2, &b.Y2, &b.Thumb, &b.LargeChange, &b.SmallChange}) {
    *v = int16_t(Get16(p));
    p += 2;
  }
  uint32_t value = 0, ratio = 0;
  uint64_t mn = 0, mx = 0;
  for (int i = 0; i < 4; ++i) value |= uint32_t(p[i]) << (8 * i), ratio |= uint32_t(p[4 + i]) << (8 * i);
  for (int i = 0; i < 8; ++i) mn |= uint64_t(p[8 + i]) << (8 * i), mx |= uint64_t(p[16 + i]) << (8 * i);
  b.Value = int32_t(value);
  std::memcpy(&b.Ratio, &ratio, 4);
  std::memcpy(&b.Min, &mn, 8);
  std::memcpy(&b.Max, &mx, 8);
  p += 24;
  b.State = int16_t(Get16(p));
  b.Focus = int16_t(Get16(p + 2));
  return b;
}

// ---- Controllers ----------------------------------------------------------------
void ScrollBarH(int16_t& Button, int16_t& MouseX, int16_t& MouseY, std::string& KeyStr,
                ScrollBarInfo& Bar, int16_t& Init) {
  Axis ax{false, Bar.X1, Bar.X2, Bar.Y1, Bar.Y2};
  RunBar(g_module->horizontal, ax, Button, MouseX, MouseY, KeyStr, Bar, Init);
}

void ScrollBarV(int16_t& Button, int16_t& MouseX, int16_t& MouseY, std::string& KeyStr,
                ScrollBarInfo& Bar, int16_t& Init) {
  // The vertical bar hands over its y pair as the travel axis and MouseY as the position along it.
  Axis ax{true, Bar.Y1, Bar.Y2, Bar.X1, Bar.X2};
  RunBar(g_module->vertical, ax, Button, MouseY, MouseX, KeyStr, Bar, Init);
}

int16_t ThumbInTrough(int64_t Thumb, int16_t Low, int16_t High) {
  // The low limit is applied last and so wins on a short bar: from 0 to 40 the high limit is 7,
  // yet the thumb stays at 16.
  return Clamp16(std::max<int64_t>(std::min<int64_t>(Thumb, High - 33), Low + kArrow));
}

double ScrollRatio(int16_t Low, int16_t High, double Min, double Max) {
  // The 49 is the 16 before the travel plus the 33 after it, matching ThumbInTrough: a bar from
  // 100 to 300 has 267 - 116 = 151 pixels, so a range of 302 gives a ratio of 2.
  int travel = std::max(int(High) - int(Low) - 49, 1);
  return (Max - Min) / travel;
}

// ---- Painters ------------------------------------------------------------------
void DrawScrollBar(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t& Orient, int16_t Light,
                   int16_t Face, int16_t Dark, int16_t Trough) {
  DrawScrollBarWith(X1, Y1, X2, Y2, Orient, Light, Face, Dark, Trough, ArrowButtonH, ArrowButtonV);
}

void DrawScrollBarWith(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t& Orient, int16_t Light,
                       int16_t Face, int16_t Dark, int16_t Trough, ArrowPainter ArrowH, ArrowPainter ArrowV) {
  ScrollColours& col = Colours();
  // Stored before the arrows are drawn, since ArrowButtonH and ArrowButtonV take their colours
  // from the module. Trough is used for the fill alone; it is GetScrollColors that stores Trough
  // and Highlight, which the controllers need.
  col.Face = Face;
  col.Light = Light;
  col.Dark = Dark;
  Fill(X1, Y1, X2, Y2, Trough);
  DrawBox(X1, Y1, X2, Y2, 0);
  bool thumb = true;
  // 10 draws a horizontal bar without a thumb, 11 a vertical one; a vertical bar with its thumb
  // needs a negative value. As the caller's variable is changed, passing it again after 10 became
  // 0 draws the thumb too.
  if (Orient > 0) {
    Orient = int16_t(Orient - 10);
    thumb = false;
  }
  if (Orient == 0) {
    int half = (Y2 - Y1 + 1) / 2 + Y1 - 1;
    ArrowH(X1, int16_t(Y1 + 1), int16_t(X1 + 15), int16_t(Y2 - 1), 0);
    int16_t size = Clamp16(Y2 - Y1 + 1 - 12);
    DrawArrowGlyph(int16_t(X1 + 3), int16_t(half), size, 1);
    ArrowH(int16_t(X2 - 16), int16_t(Y1 + 1), X2, int16_t(Y2 - 1), 0);
    size = Clamp16(Y2 - Y1 + 1 - 12);
    DrawArrowGlyph(int16_t(X2 - 5), int16_t(half), size, 3);
    // The thumb starts at the low end, 17 pixels long, right after the arrow: the place ThumbFor
    // gives for Value = Min.
    if (thumb) Draw3DFace(int16_t(X1 + 16), Y1, int16_t(X1 + 32), Y2, 1, Face, Dark, Light);
  } else {
    int middle = (X2 - X1) / 2 + X1 - 1;
    ArrowV(int16_t(X1 + 1), Y1, int16_t(X2 - 1), int16_t(Y1 + 15), 0);
    int16_t size = Clamp16(X2 - X1 - 10);
    DrawArrowGlyph(int16_t(middle), int16_t(Y1 + 4), size, 2);
    ArrowV(int16_t(X1 + 1), int16_t(Y2 - 16), int16_t(X2 - 1), Y2, 0);
    size = Clamp16(X2 - X1 - 10);
    DrawArrowGlyph(int16_t(middle), int16_t(Y2 - 5), size, 4);
    if (thumb) Draw3DFace(X1, int16_t(Y1 + 16), X2, int16_t(Y1 + 32), 1, Face, Dark, Light);
  }
}

void GetScrollColors(ScrollBarInfo& Bar, int16_t Vertical) {
  ScrollColours& col = Colours();
  // Pixels are about to be read, and the pointer's own must not be among them.
  PointerHidden hidden;
  auto at = [](int x, int y) { return OnScreen(x, y) ? routines::GetPixelColor(int16_t(x), int16_t(y)) : int16_t(0); };
  if (Vertical) {
    int m = Bar.X1 + (Bar.X2 - Bar.X1 + 1) / 2;
    // The probes rely on the layout of released arrow buttons: light on the first line inside the
    // frame, face just before the glyph's tip, dark near the far edge. A probe off the screen
    // yields 0.
    col.Light = at(m, Bar.Y1 + 1);
    col.Face = at(m, Bar.Y1 + 3);
    col.Dark = at(m, Bar.Y2 - 2);
    // Bar.Thumb must be right by now. If the thumb leaves no gap after the low arrow, the trough
    // is read just before the high arrow instead.
    col.Trough = Bar.Y1 + 16 < Bar.Thumb ? at(m, Bar.Y1 + 16) : at(m, Bar.Y2 - 17);
  } else {
    // Two rows above the row of the glyph's tip, because the tip lies in column X1 + 3, where the
    // face is read.
    int r = (Bar.Y2 - Bar.Y1 + 1) / 2 + Bar.Y1 - 3;
    col.Light = at(Bar.X1 + 1, r);
    col.Face = at(Bar.X1 + 3, r);
    col.Dark = at(Bar.X2 - 1, r);
    col.Trough = Bar.X1 + 16 < Bar.Thumb ? at(Bar.X1 + 16, r) : at(Bar.X2 - 17, r);
  }
  int16_t h = Settings()[slot::kTroughPaging];
  // A setting of 1 to 15 is the colour itself; above 15 paging shows no highlight, and 0 or less
  // uses the dark colour.
  col.Highlight = h > 15 ? col.Trough : h <= 0 ? col.Dark : h;
}

void DrawArrowGlyph(int16_t X, int16_t Y, int16_t& Size, int16_t Direction) {
  if (Size < 7) Size = 7;
  // Size widens the arrow but does not lengthen it: it is always 7 pixels from tip to tail. At
  // size 7 the unit is 1, the shaft 4 pixels wide and the head up to 8; at 14 the shaft is 6 wide.
  int u = Size / 7, h = u / 2;
  // (along1, across1)-(along2, across2) relative to the tip, in glyph units.
  auto part = [&](int along1, int along2, int across1, int across2) {
    int sign = Direction == 3 || Direction == 4 ? -1 : 1;
    if (Direction == 1 || Direction == 3)
      Fill(X + sign * along1, Y + across1, X + sign * along2, Y + across2, 0);
    else
      Fill(X + across1, Y + sign * along1, X + across2, Y + sign * along2, 0);
  };
  if (Direction < 1 || Direction > 4) return;
  if (h == 0)
    part(0, 0, 0, 1);
  else
    part(0, 0, -h + 1, h);
  part(1, 6, -u, u + 1);
  part(2, 2, -2 * u, 2 * u + 1);
  part(3, 3, -3 * u, 3 * u + 1);
}

void Draw3DFace(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t Bevel, int16_t FaceColour,
                int16_t DarkColour, int16_t LightColour) {
  Fill(X1 + 2, Y1 + 2, X2 - 3, Y2 - 3, FaceColour);
  DrawBox(X1, Y1, X2, Y2, 0);
  // A bevel of 1 still casts a two-pixel shadow.
  int deep = Bevel == 1 ? 1 : 0;
  Fill(X1 + 1, Y2 - Bevel - deep, X2 - 1, Y2 - 1, DarkColour);
  Fill(X2 - Bevel - deep, Y1 + 1, X2 - 1, Y2 - 1, DarkColour);
  // The light edges come after the shadow on purpose: with a Bevel of 1 they run to X2 - 2 and Y2
  // - 2, over the first line of the two-pixel shadow at the corners.
  for (int i = 1; i <= Bevel; ++i) {
    Line(X1 + 1, Y1 + i, X2 - i - 1, Y1 + i, LightColour);
    Line(X1 + i, Y1 + 1, X1 + i, Y2 - i - 1, LightColour);
  }
}

namespace {
struct ButtonBands {
  int band, e;
};
// band sets the thickness of the dark side and e that of the light one, about half as much but at
// least 1. A size of 48 gives 4 and 2; under 12, band is 0.
ButtonBands BandsOf(int size) {
  int band = size / 12;
  int e = std::max<int>(basic::CInt(band / 2.0), 1);
  return {band, e};
}
}  // namespace

void ArrowButtonH(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t ButtonState) {
  const ScrollColours& col = Colours();
  PointerHidden hidden;
  int H = Y2 - Y1;
  const ButtonBands bands = BandsOf(H);
  const int band = bands.band, e = bands.e;
  auto bevel = [&] {
    if (H > 8) {
      Fill(X1 + 1, Y1 + 1, X2 - 1, Y1 + e, col.Light);
      Fill(X1 + 1, Y2 - band - 1, X2 - 1, Y2 - 1, col.Dark);
    }
    Fill(X1 + 1, Y1 + 1, X1 + 1, Y2 - e - 1, col.Light);
    Fill(X2 - 2, Y1 + e + 1, X2 - 1, Y2 - 1, col.Dark);
  };
  if (ButtonState == 0) {
    Fill(X1, Y1, X2, Y2, col.Face);
    DrawBox(X1, Y1, X2, Y2, 0);
    bevel();
  } else if (ButtonState == 1) {
    // The glyph must be lifted before the face is painted over it. It goes back two pixels right
    // and down, and the dark edges change sides, so the button looks pushed in.
    GrabImage(X1 + 2, Y1 + e + 1, X2 - 3, Y2 - band - 2);
    Fill(X1 + 1, Y1 + 1, X2 - 1, Y2 - 1, col.Face);
    Line(X1 + 1, Y1 + 1, X1 + 1, Y2 - 1, col.Dark);
    Fill(X1 + 1, Y1 + 1, X2 - 1, Y1 + e, col.Dark);
    PlaceImage(X1 + 4, Y1 + e + 3);
  } else if (ButtonState == 2) {
    // Needs the picture saved by state 1 on the same rectangle. Put back in its old place it
    // covers most of the shifted copy; the bevel, drawn after it, covers the strip sticking out.
    PlaceImage(X1 + 2, Y1 + e + 1);
    bevel();
  }
}

void ArrowButtonV(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t ButtonState) {
  const ScrollColours& col = Colours();
  PointerHidden hidden;
  int W = X2 - X1 + 1;
  const ButtonBands bands = BandsOf(W);
  const int band = bands.band, e = bands.e;
  auto bevel = [&] {
    Fill(X1 + 1, Y2 - 2, X2 - 1, Y2 - 1, col.Dark);
    if (W > 8) {
      Fill(X2 - band - 1, Y1 + 1, X2 - 1, Y2 - 1, col.Dark);
      Fill(X1 + 1, Y1 + 2, X1 + e, Y2 - 2, col.Light);
    }
    Line(X1 + 1, Y1 + 1, basic::CInt(X2 - 2 - band / 2.0), Y1 + 1, col.Light);
  };
  if (ButtonState == 0) {
    Fill(X1, Y1, X2, Y2, col.Face);
    DrawBox(X1, Y1, X2, Y2, 0);
    bevel();
  } else if (ButtonState == 1) {
    GrabImage(X1 + e + 2, Y1 + 2, X2 - band - 2, Y2 - 3);
    Fill(X1 + 1, Y1 + 1, X2 - 1, Y2 - 1, col.Face);
    Fill(X1 + 1, Y1 + 1, X1 + e, Y2 - 1, col.Dark);
    Line(X1 + 1, Y1 + 1, X2 - 1, Y1 + 1, col.Dark);
    PlaceImage(X1 + e + 4, Y1 + 4);
  } else if (ButtonState == 2) {
    // Here the whole face is cleared first, then the glyph saved by state 1 is put back and the
    // bevel drawn round it.
    Fill(X1 + 1, Y1 + 1, X2 - 1, Y2 - 1, col.Face);
    PlaceImage(X1 + e + 2, Y1 + 2);
    bevel();
  }
}

void MoveThumbH(int16_t NewX, int16_t Y1, int16_t OldX, int16_t Y2) {
  const ScrollColours& col = Colours();
  PointerHidden hidden;
  // Only the ground the thumb leaves is painted, inside the frame lines. From 100 to 110 that is
  // 100 to 109; back again it is 117 to 126. A longer jump fills the whole way between, which also
  // wipes any highlight there.
  if (NewX > OldX)
    Fill(OldX, Y1 + 1, NewX - 1, Y2 - 1, col.Trough);
  else if (NewX < OldX)
    Fill(NewX + 17, Y1 + 1, OldX + 16, Y2 - 1, col.Trough);
  Draw3DFace(NewX, Y1, Clamp16(NewX + 16), Y2, 1, col.Face, col.Dark, col.Light);
}

void MoveThumbV(int16_t X1, int16_t NewY, int16_t X2, int16_t OldY) {
  const ScrollColours& col = Colours();
  PointerHidden hidden;
  if (NewY < OldY)
    Fill(X1 + 1, NewY + 17, X2 - 1, OldY + 16, col.Trough);
  else if (NewY > OldY)
    Fill(X1 + 1, OldY, X2 - 1, NewY - 1, col.Trough);
  Draw3DFace(X1, NewY, X2, Clamp16(NewY + 16), 1, col.Face, col.Dark, col.Light);
}

void DrawPressedFace(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2) {
  PointerHidden hidden;
  // The colours are read from the button on the screen, which must still be raised, and replace
  // the module's colours for all painters.
  int face = routines::GetPixelColor(int16_t(X1 + 3), int16_t(Y1 + 3));
  int dark = routines::GetPixelColor(int16_t(X2 - 1), int16_t(Y2 - 1));
  ScrollColours& col = Colours();
  col.Face = int16_t(face);
  col.Dark = int16_t(dark);
  col.Light = routines::GetPixelColor(int16_t(X1 + 1), int16_t(Y1 + 1));
  GrabImage(X1 + 3, Y1 + 3, X2 - 3, Y2 - 3);
  PlaceImage(X1 + 5, Y1 + 5);
  Line(X1 + 1, Y1 + 1, X2 - 2, Y1 + 1, dark);
  Line(X1 + 1, Y1 + 1, X1 + 1, Y2 - 1, dark);
  // The picture moved by two pixels; these two fills cover the strip it left at the top and on the
  // left.
  Fill(X1 + 2, Y1 + 2, X2 - 1, Y1 + 4, face);
  Fill(X1 + 2, Y1 + 3, X1 + 4, Y2 - 1, face);
}

// Undoes DrawPressedFace: the saved picture returns to its old place, with light edges at the top
// and left and dark ones opposite. It must follow that call on the same rectangle, with no other
// press between, as both the picture and the colours come from the module.
void DrawSunkenFace(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2) {
  const ScrollColours& col = Colours();
  PointerHidden hidden;
  PlaceImage(X1 + 3, Y1 + 3);
  Fill(X1 + 1, Y2 - 2, X2 - 1, Y2 - 1, col.Dark);
  Fill(X2 - 2, Y1 + 1, X2 - 1, Y2 - 1, col.Dark);
  for (int k = 1; k <= 2; ++k) {
    Line(X1 + 1, Y1 + k, X2 - 3, Y1 + k, col.Light);
    Line(X1 + k, Y1 + 1, X1 + k, Y2 - 3, col.Light);
  }
}

void WaitTicks(int16_t N) {
  // Counted as elapsed ticks, so a wait across midnight still ends.
  int32_t start = routines::BiosTicks();
  // Runs until more than N ticks have gone by, because the wait may start late in a tick; N = 0
  // waits for the next tick.
  while (routines::TicksElapsed(start, routines::BiosTicks()) <= N) {
  }
}

}  // namespace formrt
