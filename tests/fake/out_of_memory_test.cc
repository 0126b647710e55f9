// Memory that runs out on a thread other than the writer's ends the run
// there: it waits for the writer to finish the text at hand, writes out
// what was written so far, whole lines in order, and the message, and ends
// the process with the status, while the writer would go on writing.
#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <string>
#include <thread>

#include "fake_platform.h"
#include "format/output.h"
#include "support/out_of_memory.h"

namespace {

// Lines "0\n", "1\n", ... from the first: what a writer cut short would break.
bool counts_from_zero(const std::string& text) {
  size_t expected = 0, position = 0;
  while (position < text.size()) {
    const std::string line = std::to_string(expected++) + "\n";
    if (text.compare(position, line.size(), line) != 0) return false;
    position += line.size();
  }
  return true;
}

void end_and_tell(void* context) {
  static_cast<OutputStream*>(context)->write_out_when_memory_ran_out("verlix: out of memory while testing\n");
  // The fake platform holds what was written; the test reads the real standard error.
  const bool whole = counts_from_zero(g_fake_file_system.output) && g_fake_file_system.output.size() > 0;
  std::fprintf(stderr, "%s%s", g_fake_file_system.errors.c_str(), whole ? "whole lines\n" : "cut lines\n");
  std::fflush(stderr);
}

TEST(OutOfMemoryDeathTest, EndsTheRunFromAnotherThreadWithWhatWasWritten) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        g_fake_file_system = {};
        OutputStream out(false);
        end_run_when_memory_runs_out(6, end_and_tell, &out);
        out.write("0\n");
        // As when operator new finds no memory on that thread.
        std::thread other([] { std::get_new_handler()(); });
        other.detach();
        for (size_t line = 1;; ++line) {
          out.write(std::to_string(line) + "\n");
          // Held for part of the time, as a sorted listing holds its lines.
          if (line % 1000 == 0) out.hold();
          if (line % 1000 == 500) out.write_held(out.take_held());
        }
      },
      testing::ExitedWithCode(6), "^verlix: out of memory while testing\nwhole lines\n$");
}

}  // namespace
