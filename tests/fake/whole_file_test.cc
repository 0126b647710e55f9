// Reading a pattern file whole, on the fake platform, whose reads can come up short
// or fail at a chosen point.
#include "support/whole_file.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "fake_platform.h"

namespace {

TEST(WholeFile, JoinsEveryReadAndClosesTheFile) {
  g_fake_file_system = {};
  const std::string contents(300 * 1024, 'x');
  g_fake_file_system.add_file("/list", contents + "end");
  g_fake_file_system.read_limit = 1000;
  std::string text = "kept ";
  EXPECT_EQ(read_whole_file("/list", text), 0);
  EXPECT_EQ(text, "kept " + contents + "end");
  EXPECT_EQ(g_fake_file_system.open_files, 0);
  g_fake_file_system = {};
}

TEST(WholeFile, ReportsTheErrorOfTheOpenOrOfAReadAndClosesTheFile) {
  g_fake_file_system = {};
  g_fake_file_system.add_file("/list", "a\nb\n");
  std::string text;
  EXPECT_EQ(read_whole_file("/missing", text), ENOENT);
  g_fake_file_system.read_fails_at["/list"] = 2;
  g_fake_file_system.read_limit = 2;
  EXPECT_EQ(read_whole_file("/list", text), EIO);
  EXPECT_EQ(g_fake_file_system.open_files, 0);
  g_fake_file_system = {};
}

}  // namespace
