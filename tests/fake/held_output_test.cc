// Output held back for a text that must come first: what was held comes out
// after it, whole and in order, across the blocks it was kept in, or, when
// memory runs out first, after what came before it.
#include <gtest/gtest.h>

#include <string>

#include "fake_platform.h"
#include "format/output.h"

namespace {

TEST(HeldOutput, ComesOutWholeAfterWhatIsWrittenFirst) {
  g_fake_file_system = {};
  const std::string large(3 * 1024 * 1024 + 17, 'x');
  OutputStream out(false);
  out.write("before\n");
  out.hold();
  out.write("a\n");
  out.write_error("first message\n");
  out.write(large);
  out.write_error("second message\n");
  out.write("b\n");
  EXPECT_EQ(out.held_size(), 4 + large.size());
  const HeldOutput held = out.take_held();
  out.write("written first\n");
  out.write_held(held);
  out.flush();
  EXPECT_EQ(g_fake_file_system.output, "before\nwritten first\na\n" + large + "b\n");
  EXPECT_EQ(g_fake_file_system.errors, "first message\nsecond message\n");
  g_fake_file_system = {};
}

// When memory runs out, what was written goes out as it was written, held
// output included, and the message last; the stream itself is left as it was.
TEST(HeldOutput, GoesOutWithWhatCameBeforeItWhenMemoryRunsOut) {
  g_fake_file_system = {};
  OutputStream out(false);
  out.write("header\n");
  out.hold();
  out.write("a\n");
  out.write_error("a message\n");
  out.write("b\n");
  out.write_out_when_memory_ran_out("verlix: out of memory while listing /t/\n");
  EXPECT_EQ(g_fake_file_system.output, "header\na\nb\n");
  EXPECT_EQ(g_fake_file_system.errors, "a message\nverlix: out of memory while listing /t/\n");
  EXPECT_EQ(out.held_size(), 4u);
  g_fake_file_system = {};
}

}  // namespace
