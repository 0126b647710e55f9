// Splits the command line into the run's settings, given by long options
// (arguments that begin with "--", anywhere on the line), and the arguments
// that form the groups of option letters and path arguments.
#pragma once

#include <string>
#include <vector>

struct Settings {
  unsigned threads = 0;  ///< checksumming threads; 0 lets the machine decide
};

struct CommandLine {
  Settings settings;
  std::vector<std::string> group_arguments;  ///< every other argument, in order
  std::string error;  ///< what is wrong with a long option; empty when nothing is
};

CommandLine read_command_line(const std::vector<std::string>& arguments);
