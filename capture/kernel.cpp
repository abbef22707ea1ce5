// The resident kernel: hooks, the hot key, the safe pop-up, the search for
// the resident copy and its removal. The state is bytes of the program's data
// segment; the module itself keeps only where that segment is, per program.
#include "kernel.h"

#include "platform/dos.h"

namespace capture {
namespace {

constexpr uint16_t kPortKbdData = 0x60;
constexpr uint16_t kPortSystemB = 0x61;
constexpr uint16_t kPortPic = 0x20;
constexpr uint8_t kPicEoi = 0x20;
constexpr uint8_t kKbdAckBit = 0x80;
constexpr uint8_t kFlagSet = 0xFF;
constexpr uint16_t kNoVector = 0xFFFF;
constexpr uint16_t kPspParagraphs = 0x10;
constexpr uint16_t kFrameBytes = 20;   // the ten registers of pc::Regs

struct KernelLocal {
  uint16_t ds = 0;
};
pc::ProgramLocal<KernelLocal> g_kernel;

// PopDown leaves the pop-up routine by unwinding to the dispatcher.
struct PopDownUnwind {};

pc::Regs Dos(pc::Regs r) {
  pc::Int(0x21, r);
  return r;
}

int SlotOf(uint8_t n) {
  for (int i = 0; i < kHooks; ++i)
    if (kHookOrder[i] == n) return i;
  return -1;
}

pc::FarPtr Saved(uint16_t ds, uint8_t n) { return pc::PeekFar(ds, uint16_t(kSavedVector + 4 * SlotOf(n))); }
void Chain(uint16_t ds, uint8_t n, pc::Regs& r) { pc::CallFar(Saved(ds, n), r); }

uint8_t CritErrByte(uint16_t ds) {
  return pc::Peek(pc::PeekW(ds, kInDosFlag + 2), pc::PeekW(ds, kCritErrFlag));
}
uint8_t InDosByte(uint16_t ds) { return pc::Peek(pc::PeekFar(ds, kInDosFlag)); }

// Under DOS 2 a PSP call is made with the critical-error byte raised, so
// that DOS takes it on the stack that is safe at that moment.
pc::Regs PspCall(uint16_t ds, pc::Regs r) {
  bool dos2 = (pc::PeekW(ds, kDosVersion) & 0xFF) == 2;
  pc::FarPtr crit{pc::PeekW(ds, kInDosFlag + 2), pc::PeekW(ds, kCritErrFlag)};
  if (dos2) pc::Poke(crit, uint8_t(pc::Peek(crit) + 1));
  r = Dos(r);
  if (dos2) pc::Poke(crit, uint8_t(pc::Peek(crit) - 1));
  return r;
}

void BiosBusy(uint16_t ds, int delta) { pc::Poke(ds, kBiosBusy, uint8_t(pc::Peek(ds, kBiosBusy) + delta)); }

// ---- The pop-up ------------------------------------------------------------

void WriteFrame(uint16_t seg, uint16_t off, const pc::Regs& r) {
  const uint16_t words[10] = {r.ax, r.bx, r.cx, r.dx, r.si, r.di, r.bp, r.ds, r.es, r.flags};
  for (int i = 0; i < 10; ++i) pc::PokeW(seg, uint16_t(off + 2 * i), words[i]);
}
void ReadFrame(uint16_t seg, uint16_t off, pc::Regs& r) {
  uint16_t* words[10] = {&r.ax, &r.bx, &r.cx, &r.dx, &r.si, &r.di, &r.bp, &r.ds, &r.es, &r.flags};
  for (int i = 0; i < 10; ++i) *words[i] = pc::PeekW(seg, uint16_t(off + 2 * i));
}

void SwapInPsp(uint16_t ds) {
  if (pc::PeekW(ds, kForegroundPsp)) return;
  pc::Regs q;
  q.ah = 0x2F;
  q = Dos(q);
  pc::PokeFar(ds, kSavedDta, {q.es, q.bx});
  q = pc::Regs{};
  q.ah = 0x51;
  q = PspCall(ds, q);
  pc::PokeW(ds, kForegroundPsp, q.bx);
  q = pc::Regs{};
  q.ah = 0x50;
  q.bx = pc::PeekW(ds, kOwnPsp);
  PspCall(ds, q);
}

void SwapOutPsp(uint16_t ds) {
  uint16_t fg = pc::PeekW(ds, kForegroundPsp);
  if (!fg) return;
  pc::Regs q;
  q.ah = 0x50;
  q.bx = fg;
  PspCall(ds, q);
  pc::PokeW(ds, kForegroundPsp, 0);
  pc::FarPtr dta = pc::PeekFar(ds, kSavedDta);
  q = pc::Regs{};
  q.ah = 0x1A;
  q.ds = dta.seg;
  q.dx = dta.off;
  Dos(q);
}

// Runs the pop-up routine over the interrupted program whose registers are r
// and gives them back as they were.
void PopUpDispatch(uint16_t ds, pc::Regs& r) {
  pc::Poke(ds, kPopUpActive, kFlagSet);
  pc::Sti();
  if (!pc::PeekW(ds, kResidentMark)) {
    pc::Poke(ds, kPopUpActive, 0);
    return;
  }
  pc::Cli();
  bool switched = pc::PeekW(ds, kOwnStackInUse) != kOwnStackMark;
  pc::Regs kept = r;
  if (switched) {
    uint16_t frame = uint16_t(pc::PeekW(ds, kPopUpStackTop) - kFrameBytes);
    WriteFrame(ds, frame, r);
    pc::PokeFar(ds, kInterruptedStack, {ds, frame});
    pc::PokeW(ds, kOwnStackInUse, kOwnStackMark);
  }
  pc::Sti();
  SwapInPsp(ds);
  if (uint16_t done = pc::PeekW(ds, kRequestDone)) pc::PokeW(ds, done, 0xFFFF);
  try {
    pc::Regs entry;
    entry.ds = ds;
    pc::CallFar(pc::PeekFar(ds, kPopUpEntry), entry);
  } catch (const PopDownUnwind&) {
  }
  // PopDown: the foreground's process, its stack and its registers.
  SwapOutPsp(ds);
  if (pc::PeekW(ds, kOwnStackInUse) == kOwnStackMark && switched) {
    pc::FarPtr frame = pc::PeekFar(ds, kInterruptedStack);
    ReadFrame(frame.seg, frame.off, r);
    pc::PokeW(ds, kOwnStackInUse, 0);
  } else {
    r = kept;
  }
  pc::Poke(ds, kPopUpActive, 0);
}

// ---- The hooks -------------------------------------------------------------

void AckKeyboard() {
  uint8_t v = pc::In(kPortSystemB);
  pc::Out(kPortSystemB, uint8_t(v | kKbdAckBit));
  pc::Out(kPortSystemB, v);
  pc::Cli();
  pc::Out(kPortPic, kPicEoi);
}

void KeyboardHook(pc::Regs& r) {
  uint16_t ds = DataSegment();
  pc::Sti();
  uint8_t code = pc::In(kPortKbdData);
  if (code == pc::Peek(ds, kHotScan)) {
    pc::Regs q;
    q.ah = 0x02;
    pc::Int(0x16, q);
    if ((q.al & 0x0F) == pc::Peek(ds, kHotShift)) {
      AckKeyboard();
      pc::PokeW(ds, kRequestTicks, kTicksPerRequest);
      pc::PokeW(ds, kRequestDone, 0);
      return;
    }
  }
  Chain(ds, 0x09, r);
}

void CountDown(uint16_t ds) { pc::PokeW(ds, kRequestTicks, uint16_t(pc::PeekW(ds, kRequestTicks) - 1)); }

void TimerHook(pc::Regs& r) {
  uint16_t ds = DataSegment();
  if (!pc::PeekW(ds, kRequestTicks)) return Chain(ds, 0x08, r);
  if (pc::Peek(ds, kPopUpActive)) {
    if (!pc::PeekW(ds, kRequestDone)) pc::PokeW(ds, kRequestTicks, 0);
    return Chain(ds, 0x08, r);
  }
  if (pc::Peek(ds, kBiosBusy)) return Chain(ds, 0x08, r);
  if (CritErrByte(ds)) {
    CountDown(ds);
    return Chain(ds, 0x08, r);
  }
  // Inside a console function DOS waits for the user and may be entered
  // again; without a known critical-error byte it is never safe.
  bool console = pc::Peek(ds, kDosConsoleBusy) == kFlagSet && !pc::Peek(ds, kCritErrUnknown);
  if (InDosByte(ds) && !console) {
    CountDown(ds);
    return Chain(ds, 0x08, r);
  }
  pc::PokeW(ds, kRequestTicks, 0);
  Chain(ds, 0x08, r);
  PopUpDispatch(ds, r);
}

// DOS calls INT 28h while it waits, with InDOS set; the BIOS may be busy in
// a program that issued INT 28h from its own hook, so that is tested here.
void IdleHook(pc::Regs& r) {
  uint16_t ds = DataSegment();
  if (!pc::PeekW(ds, kRequestTicks) || pc::Peek(ds, kPopUpActive) || CritErrByte(ds) ||
      pc::Peek(ds, kBiosBusy) || (pc::Peek(ds, kCritErrUnknown) && InDosByte(ds)))
    return Chain(ds, 0x28, r);
  pc::PokeW(ds, kRequestTicks, 0);
  Chain(ds, 0x28, r);
  PopUpDispatch(ds, r);
}

void BusyChain(uint16_t ds, uint8_t n, pc::Regs& r) {
  BiosBusy(ds, +1);
  Chain(ds, n, r);
  BiosBusy(ds, -1);
}

// A wait for a key becomes a poll that issues INT 28h, so that the idle hook
// gets its chance while a program waits at the keyboard.
void KeyServiceHook(pc::Regs& r) {
  uint16_t ds = DataSegment();
  if (r.ah == 0x00 || r.ah == 0x10) {
    for (;;) {
      pc::Sti();
      pc::Regs idle;
      pc::Int(0x28, idle);
      pc::Regs q;
      q.ah = uint8_t(r.ah + 1);
      BusyChain(ds, 0x16, q);
      if (!(q.flags & pc::kFlagZF)) break;
    }
  }
  BusyChain(ds, 0x16, r);
}

// The BIOS services and absolute disk access: counted, so that no pop-up
// starts inside one. (25h and 26h leave their flags on the caller's stack on
// DOS; our registers carry them either way.)
template <uint8_t N>
void BiosServiceHook(pc::Regs& r) {
  uint16_t ds = DataSegment();
  BusyChain(ds, N, r);
  pc::Sti();
}

void DosHook(pc::Regs& r) {
  uint16_t ds = DataSegment();
  if (r.ah == 0x00) {
    pc::Poke(ds, kDosConsoleBusy, 0);
    r.ah = 0x4C;
    return Chain(ds, 0x21, r);
  }
  if (r.ah > 0x0C) {
    pc::Poke(ds, kDosConsoleBusy, 0);
    return Chain(ds, 0x21, r);
  }
  pc::Poke(ds, kDosConsoleBusy, kFlagSet);
  pc::Sti();
  Chain(ds, 0x21, r);
  pc::Poke(ds, kDosConsoleBusy, 0);
}

// A critical error during the pop-up's file work fails the call: the write
// that met it fails and says so, instead of going on as if it had worked.
void PopUpCritErr(pc::Regs& r) {
  SetKernelError(kErrCritical);
  r.al = 3;
}

struct HookEntry {
  uint8_t n;
  pc::Handler fn;
  const char* name;
};

const HookEntry kHandlers[kHooks] = {
    {0x08, TimerHook, "resident timer hook"},
    {0x09, KeyboardHook, "resident keyboard hook"},
    {0x10, BiosServiceHook<0x10>, "resident video hook"},
    {0x13, BiosServiceHook<0x13>, "resident disk hook"},
    {0x14, BiosServiceHook<0x14>, "resident serial hook"},
    {0x16, KeyServiceHook, "resident keyboard-service hook"},
    {0x17, BiosServiceHook<0x17>, "resident printer hook"},
    {0x21, DosHook, "resident DOS hook"},
    {0x25, BiosServiceHook<0x25>, "resident disk read hook"},
    {0x26, BiosServiceHook<0x26>, "resident disk write hook"},
    {0x28, IdleHook, "resident idle hook"},
};

// The interrupts in the order they are hooked: the keyboard last, so that
// no hot key is seen before every other hook is in place.
constexpr uint8_t kInstallOrder[kHooks] = {0x08, 0x10, 0x13, 0x14, 0x16, 0x17,
                                           0x21, 0x25, 0x26, 0x28, 0x09};
constexpr uint8_t kRemoveOrder[kHooks] = {0x09, 0x08, 0x10, 0x13, 0x14, 0x16,
                                          0x17, 0x21, 0x25, 0x26, 0x28};

void ComplementSignature(uint16_t seg, const DataText& sig) {
  for (uint16_t i = 0; i < 2 && i < sig.len; ++i)
    pc::Poke(seg, uint16_t(sig.off + i), uint8_t(~pc::Peek(seg, uint16_t(sig.off + i))));
}

uint16_t FirstMcb() {
  pc::Regs q;
  q.ah = 0x52;
  q = Dos(q);
  return pc::PeekW(q.es, uint16_t(q.bx - 2));
}

pc::FarPtr GetVectorDos(uint8_t n) {
  pc::Regs q;
  q.ah = 0x35;
  q.al = n;
  q = Dos(q);
  return {q.es, q.bx};
}

void SetVectorDos(uint8_t n, pc::FarPtr where) {
  pc::Regs q;
  q.ah = 0x25;
  q.al = n;
  q.ds = where.seg;
  q.dx = where.off;
  Dos(q);
}

bool SlotHooked(uint16_t seg, int slot) { return pc::PeekW(seg, uint16_t(kSavedVector + 4 * slot)) != kNoVector; }

pc::FarPtr HandlerOf(uint16_t seg, int slot) {
  return {pc::PeekW(seg, kResidentCode), pc::PeekW(seg, uint16_t(kHandlerAt + 2 * slot))};
}

}  // namespace

uint16_t DataSegment() { return g_kernel->ds; }

int16_t KernelError() { return int16_t(pc::PeekW(DataSegment(), kKernelError)); }
void SetKernelError(int16_t code) { pc::PokeW(DataSegment(), kKernelError, uint16_t(code)); }

bool SearchCritErrFlag(uint16_t dos_seg, uint16_t& offset) {
  for (uint32_t p = 7; p + 1 < 0x10000; ++p) {
    if (pc::Peek(dos_seg, uint16_t(p)) != 0xCD || pc::Peek(dos_seg, uint16_t(p + 1)) != 0x28) continue;
    if (pc::Peek(dos_seg, uint16_t(p - 7)) != 0x80 || pc::Peek(dos_seg, uint16_t(p - 6)) != 0x3E) continue;
    offset = pc::PeekW(dos_seg, uint16_t(p - 5));
    return true;
  }
  return false;
}

int RuntimeStart(const ProgramLayout& layout, const std::function<int()>& program) {
  pc::Regs q;
  q.ah = 0x51;
  q = Dos(q);
  uint16_t psp = q.bx;
  uint16_t ds = uint16_t(psp + kPspParagraphs);
  uint32_t bytes = uint32_t(layout.data_bytes) + layout.stack_bytes;
  if (layout.data_bytes < kKernelBytes || bytes > 0xFFF0 || layout.frame_bytes + kFrameBytes > layout.stack_bytes)
    return 1;
  uint16_t paragraphs = uint16_t(kPspParagraphs + (bytes + 15) / 16);
  // The block shrinks to end at the top of the stack; a block too small for
  // the program is an image that cannot run.
  q = pc::Regs{};
  q.ah = 0x4A;
  q.es = psp;
  q.bx = paragraphs;
  q = Dos(q);
  if (pc::Carry(q)) return 1;
  g_kernel->ds = ds;
  for (uint32_t i = 0; i < bytes; ++i) pc::Poke(ds, uint16_t(i), 0);
  // The program file's values: no interrupt hooked.
  for (int i = 0; i < kHooks; ++i) pc::PokeFar(ds, uint16_t(kSavedVector + 4 * i), {kNoVector, kNoVector});
  pc::PokeW(ds, kOwnPsp, psp);

  q = pc::Regs{};
  q.ah = 0x30;
  q = Dos(q);
  pc::PokeW(ds, kDosVersion, q.ax);
  int major = q.al, minor = q.ah;
  q = pc::Regs{};
  q.ah = 0x34;
  q = Dos(q);
  pc::PokeFar(ds, kInDosFlag, {q.es, q.bx});
  // From DOS 3.10 on the critical-error byte stands just before InDOS.
  uint16_t crit = uint16_t(q.bx - 1);
  bool old_dos = major < 3 || (major == 3 && minor < 10);
  if (old_dos && !SearchCritErrFlag(q.es, crit)) {
    crit = 0;
    pc::Poke(ds, kCritErrUnknown, kFlagSet);
  }
  pc::PokeW(ds, kCritErrFlag, crit);
  pc::PokeW(ds, kPopUpStackTop, uint16_t(bytes - layout.frame_bytes));
  return program();
}

int16_t InstallHooks(const uint16_t& HotKey, const DataText& Signature, void (*popup)()) {
  uint16_t ds = DataSegment();
  if (pc::PeekW(ds, uint16_t(kSavedVector + 4 * SlotOf(0x21) + 2)) != kNoVector) {
    SetKernelError(kErrAlreadyHooked);
    return kErrAlreadyHooked;
  }
  if (FindResident(Signature)) {
    SetKernelError(kErrResidentFound);
    return kErrResidentFound;
  }
  pc::Poke(ds, kHotScan, uint8_t(HotKey));
  pc::Poke(ds, kHotShift, uint8_t(HotKey >> 8));
  pc::PokeFar(ds, kPopUpEntry, pc::NewHandler([popup](pc::Regs&) {
                pc::Sti();
                popup();
              }, "resident pop-up"));
  pc::Regs q;
  q.ah = 0x34;
  q = Dos(q);
  pc::PokeFar(ds, kInDosFlag, {q.es, q.bx});
  pc::PokeFar(ds, kCritHandler, pc::NewHandler(PopUpCritErr, "resident critical-error handler"));
  pc::FarPtr at[kHooks];
  for (int i = 0; i < kHooks; ++i) at[i] = pc::NewHandler(kHandlers[i].fn, kHandlers[i].name);
  // Native handlers all stand in one code segment, as the kernel's did.
  pc::PokeW(ds, kResidentCode, at[0].seg);
  for (int i = 0; i < kHooks; ++i) pc::PokeW(ds, uint16_t(kHandlerAt + 2 * i), at[i].off);
  for (uint8_t n : kInstallOrder) {
    int slot = SlotOf(n);
    pc::PokeFar(ds, uint16_t(kSavedVector + 4 * slot), GetVectorDos(n));
    SetVectorDos(n, at[slot]);
  }
  SetKernelError(0);
  return 0;
}

void StayResident(const DataText& Signature) {
  uint16_t ds = DataSegment();
  ComplementSignature(ds, Signature);
  pc::PokeW(ds, kResidentMark, 1);
  uint16_t psp = pc::PeekW(ds, kOwnPsp);
  pc::Regs q;
  q.ax = 0x3100;
  q.dx = pc::PeekW(uint16_t(psp - 1), 3);   // the block's size as it stands
  pc::Int(0x21, q);
  throw pc::dos::StayResident{0, q.dx};     // DOS does not come back from 31h
}

uint16_t FindResident(const DataText& Signature) {
  uint16_t ds = DataSegment();
  bool resident = pc::PeekW(ds, kResidentMark) != 0;
  if (!resident) ComplementSignature(ds, Signature);
  uint16_t found = 0;
  const uint8_t* arena = pc::RawArena();
  uint32_t own = pc::Linear(ds, Signature.off);
  for (uint32_t seg = uint32_t(FirstMcb()) + 1; seg < ds && !found; ++seg) {
    uint32_t at = seg * 16 + Signature.off;
    // Only plain memory is compared: nothing at or above the video aperture.
    if (at + Signature.len > 0xA0000) break;
    bool same = true;
    for (uint16_t i = 0; i < Signature.len && same; ++i) same = arena[at + i] == arena[own + i];
    if (same) found = uint16_t(seg);
  }
  if (!resident) ComplementSignature(ds, Signature);
  return found;
}

int16_t HooksIntact(const uint16_t& ResidentSeg) {
  for (int slot = 0; slot < kHooks; ++slot)
    if (SlotHooked(ResidentSeg, slot) && !(GetVectorDos(kHookOrder[slot]) == HandlerOf(ResidentSeg, slot)))
      return 0;
  return -1;
}

int16_t RemoveHooks(const uint16_t& ResidentSeg, const DataText& Signature) {
  // A vector another program took over after the copy stays as it is, and
  // so do all the others: putting back some of them would cut that program
  // out of half its chains.
  if (!HooksIntact(ResidentSeg)) return 0;
  pc::FarPtr handlers[kHooks];
  for (uint8_t n : kRemoveOrder) {
    int slot = SlotOf(n);
    handlers[slot] = HandlerOf(ResidentSeg, slot);
    if (!SlotHooked(ResidentSeg, slot)) continue;
    bool was = pc::InterruptsEnabled();
    pc::Cli();
    pc::SetVector(n, pc::PeekFar(ResidentSeg, uint16_t(kSavedVector + 4 * slot)));
    pc::PokeFar(ResidentSeg, uint16_t(kSavedVector + 4 * slot), {kNoVector, kNoVector});
    if (was) pc::Sti();
  }
  pc::FarPtr popup = pc::PeekFar(ResidentSeg, kPopUpEntry);
  pc::FarPtr crit = pc::PeekFar(ResidentSeg, kCritHandler);
  if (!FreeResident(ResidentSeg, Signature)) return 0;
  // The copy's code goes with its memory.
  for (const pc::FarPtr& h : handlers) pc::FreeHandler(h);
  pc::FreeHandler(popup);
  pc::FreeHandler(crit);
  return -1;
}

int16_t FreeResident(const uint16_t& ResidentSeg, const DataText& Signature) {
  uint16_t own = pc::PeekW(ResidentSeg, kOwnPsp);
  pc::Regs q;
  q.ah = 0x51;
  q = Dos(q);
  uint16_t saved = q.bx;
  q = pc::Regs{};
  q.ah = 0x50;
  q.bx = own;
  Dos(q);
  int16_t result = -1;
  // Freeing merges free neighbours, so each pass walks the chain afresh.
  for (bool freed = true; freed && result;) {
    freed = false;
    for (uint16_t mcb = FirstMcb();;) {
      uint8_t kind = pc::Peek(mcb, 0);
      if (kind != 'M' && kind != 'Z') {
        result = 0;
        break;
      }
      if (pc::PeekW(mcb, 1) == own) {
        pc::Regs f;
        f.ah = 0x49;
        f.es = uint16_t(mcb + 1);
        f = Dos(f);
        if (pc::Carry(f)) result = 0;
        freed = true;
        break;
      }
      if (kind == 'Z') break;
      mcb = uint16_t(mcb + pc::PeekW(mcb, 3) + 1);
    }
  }
  if (result) ComplementSignature(ResidentSeg, Signature);
  q = pc::Regs{};
  q.ah = 0x50;
  q.bx = saved;
  Dos(q);
  return result;
}

void PopDown() { throw PopDownUnwind{}; }

void HookCritErr() {
  uint16_t ds = DataSegment();
  if (pc::PeekW(ds, kSavedCritErrVector)) return;
  pc::FarPtr old = GetVectorDos(0x24);
  bool was = pc::InterruptsEnabled();
  pc::Cli();
  pc::PokeFar(ds, kSavedCritErrVector, old);
  pc::SetVector(0x24, pc::PeekFar(ds, kCritHandler));
  if (was) pc::Sti();
}

void UnhookCritErr() {
  uint16_t ds = DataSegment();
  if (!pc::PeekW(ds, kSavedCritErrVector)) return;
  bool was = pc::InterruptsEnabled();
  pc::Cli();
  pc::SetVector(0x24, pc::PeekFar(ds, kSavedCritErrVector));
  pc::PokeFar(ds, kSavedCritErrVector, {0, 0});
  if (was) pc::Sti();
}

int16_t RequestPopUp(const uint16_t& Ticks, const uint16_t& Done) {
  uint16_t ds = DataSegment();
  if (pc::PeekW(ds, kRequestTicks)) return 0;
  pc::PokeW(ds, Done, 0);
  pc::PokeW(ds, kRequestDone, Done);
  pc::PokeW(ds, kRequestTicks, Ticks);
  return -1;
}

}  // namespace capture
