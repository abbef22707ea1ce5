// FRE: far memory is what DOS could still allocate; string and stack space
// are the machine's settings.
#include <gtest/gtest.h>

#include "basic/basic.h"
#include "platform/dos.h"
#include "platform/pc.h"

namespace {

TEST(Fre, FarMemoryIsTheLargestFreeBlockAndTheOthersAreSettings) {
  pc::Config c;
  c.string_bytes = 1234;
  c.stack_bytes = 567;
  pc::Reset(c);
  int32_t far = basic::FreFar();
  EXPECT_GT(far, 300 * 1024);
  EXPECT_EQ(far, int32_t(pc::dos::LargestFreeBlock()) * 16);
  EXPECT_EQ(basic::FreString(), 1234);
  EXPECT_EQ(basic::FreStack(), 567);
  EXPECT_EQ(basic::FreFar(), far);  // asking gives nothing away

  pc::Regs r;  // a block taken from DOS is no longer free
  r.ah = 0x48;
  r.bx = 0x1000;
  pc::Int(0x21, r);
  ASSERT_FALSE(pc::Carry(r));
  EXPECT_EQ(basic::FreFar(), far - 0x10000 - 16);

  c.memory_kb = 256;  // a smaller machine reports less
  pc::Reset(c);
  EXPECT_LT(basic::FreFar(), 256 * 1024);
}

}  // namespace
