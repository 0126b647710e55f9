// A test fixture that walks the fake file system with the product's own
// consumers and checks, whatever the faults, that nothing stays open, that
// files are read one at a time and that at most one directory is open.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/options.h"
#include "fake_platform.h"

struct WalkOutcome {
  std::string output;
  bool walked = false;        ///< the walk ran to its end
  SystemError output_error = 0;
};

class FakeWalkTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  void reset() { g_fake_file_system = {}; }

  /// Lists `directory` with `pattern` as one group of the command line does;
  /// what it printed, header aside.
  std::string walk(const std::string& directory, const std::string& pattern = "*.*", OptionFlags options = 0) {
    return walk_with_outcome(directory, pattern, options).output;
  }
  WalkOutcome walk_with_outcome(const std::string& directory, const std::string& pattern, OptionFlags options);

  FakeFileSystem& fs = g_fake_file_system;
  /// What every walk of the test leaves out, and whether it stays on one file system.
  std::vector<std::string> exclusions;
  bool one_file_system = false;
};
