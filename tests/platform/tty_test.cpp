// The tty front end: bytes typed on the terminal become the keys a program
// reads through the keyboard BIOS.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "frontend.h"
#include "pc.h"

namespace {

// Standard input replaced by a pipe holding what the user typed.
class TypedInput {
 public:
  explicit TypedInput(const std::string& text) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], text.data(), text.size()), ssize_t(text.size()));
    close(fds[1]);
    saved_ = dup(0);
    dup2(fds[0], 0);
    close(fds[0]);
  }
  ~TypedInput() {
    dup2(saved_, 0);
    close(saved_);
  }

 private:
  int saved_ = -1;
};

uint16_t ReadKey() {
  pc::Regs r;
  r.ah = 0x00;
  pc::Int(0x16, r);
  return r.ax;
}

TEST(Tty, TypedBytesBecomeKeysWithTheirShiftsAndControls) {
  TypedInput in("aA!\x1b[A\x01\r\x7f");
  pc::Config c;
  c.frontend = "tty";
  pc::Reset(c);
  const uint16_t want[] = {
      0x1E61,  // a
      0x1E41,  // A, typed with Shift
      0x0221,  // !, Shift+1
      0x4800,  // the terminal's Up arrow
      0x1E01,  // Ctrl+A
      0x1C0D,  // Enter
      0x0E08,  // Backspace (DEL from the terminal)
  };
  for (uint16_t w : want) EXPECT_EQ(ReadKey(), w);
  pc::TtyDetach();
}

}  // namespace
