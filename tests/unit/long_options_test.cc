#include "cli/long_options.h"

#include <gtest/gtest.h>

#include <string>

#include "cli/command_line.h"

namespace {

// The command line reads every name of the table, a value with those that
// take one and none with the others, so --help describes what it reads.
TEST(LongOptions, TheCommandLineReadsEachAsTheTableSays) {
  for (const LongOption& option : long_options()) {
    if (option.name.empty()) continue;
    const std::string name(option.name);
    const std::string alone = read_command_line({name}).error;
    EXPECT_EQ(alone.find("unknown option"), std::string::npos) << name << ": " << alone;
    const std::string with_value = read_command_line({name + "=1/2"}).error;
    if (option.takes_value) {
      EXPECT_EQ(with_value.find("takes no value"), std::string::npos) << name << ": " << with_value;
    } else {
      EXPECT_NE(with_value.find("takes no value"), std::string::npos) << name << ": " << with_value;
    }
  }
}

}  // namespace
