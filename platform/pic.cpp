// The 8259 interrupt controller: request, in-service and mask registers, fixed
// priority (IRQ0 highest), non-specific EOI through port 20h. Delivery happens
// only at safe points: the machine runs native code, so an interrupt cannot
// arrive between two instructions, but it does arrive whenever a program polls,
// waits or returns from an INT with interrupts enabled.
#include "pc.h"
#include "private/setup.h"

namespace pc {
namespace {

uint8_t g_irr = 0;      // interrupt request register
uint8_t g_isr = 0;      // in-service register
uint8_t g_imr = 0;      // interrupt mask register
int g_depth = 0;        // nested deliveries in progress
constexpr uint8_t kVectorBase = 0x08;
constexpr uint8_t kEoi = 0x20;
constexpr uint8_t kSpecificEoi = 0x60;   // plus the line number
constexpr int kMaxDepth = 8;

// The highest-priority request that may be delivered now, or -1.
int Deliverable() {
  for (int irq = 0; irq < 8; ++irq) {
    uint8_t bit = uint8_t(1u << irq);
    if (g_isr & bit) return -1;             // this or a higher line is in service
    if ((g_irr & bit) && !(g_imr & bit)) return irq;
  }
  return -1;
}

}  // namespace

void SetupPic(const Config&) {
  g_irr = g_isr = g_imr = 0;
  g_depth = 0;
  RegisterPort(kPortPicCommand, [](uint16_t) { return g_isr; },
               [](uint16_t, uint8_t v) {
                 if (v == kEoi) {   // the highest-priority line in service
                   for (int irq = 0; irq < 8; ++irq)
                     if (g_isr & (1u << irq)) {
                       g_isr &= uint8_t(~(1u << irq));
                       break;
                     }
                 } else if ((v & 0xF8) == kSpecificEoi) {   // the line named in the low bits
                   g_isr &= uint8_t(~(1u << (v & 7)));
                 }
               });
  RegisterPort(kPortPicMask, [](uint16_t) { return g_imr; }, [](uint16_t, uint8_t v) { g_imr = v; });
}

void RaiseIrq(int irq) {
  if (irq >= 0 && irq < 8) g_irr |= uint8_t(1u << irq);
}

bool IrqPending(int irq) { return irq >= 0 && irq < 8 && (g_irr & (1u << irq)); }
uint8_t PicInService() { return g_isr; }

void SafePoint() {
  if (g_depth >= kMaxDepth) return;
  ++g_depth;
  struct Leave {
    ~Leave() { --g_depth; }
  } leave;
  while (InterruptsEnabled()) {
    int irq = Deliverable();
    if (irq < 0) break;
    g_irr &= uint8_t(~(1u << irq));
    g_isr |= uint8_t(1u << irq);
    Regs r;
    CallFar(GetVector(uint8_t(kVectorBase + irq)), r);
    // A handler that never acknowledged leaves its line in service, as on a PC,
    // which blocks that line and the ones below it until someone sends EOI.
  }
}

}  // namespace pc
