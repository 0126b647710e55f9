// Splits the command line into the run's settings, given by long options
// (arguments that begin with "--", anywhere on the line), and the arguments
// that form the groups of option letters and path arguments. The files that
// --exclude-from names are read here, so their patterns are settings too.
#pragma once

#include <string>
#include <vector>

#include "checksum/checksum_file.h"
#include "format/line_format.h"

/// What the run does: a listing, one of the other modes, or a text about verlix.
enum class Mode { listing, compare, check, help, version };


struct Settings {
  unsigned threads = 0;  ///< checksumming threads; 0 lets the machine decide
  Mode mode = Mode::listing;
  OutputFormat format = OutputFormat::listing;
  std::string root;       ///< --root: where the checked list's files are; empty: where it says
  bool quiet = false;     ///< --quiet: a check prints only its problems
  bool progress = false;  ///< --progress: a status line on standard error when it is a terminal
  std::vector<std::string> exclusions;  ///< from --exclude and --exclude-from, in order
  bool one_file_system = false;           ///< --one-file-system
  /// When files are read twice: those changed lately, from just before the
  /// run began; every file with --read-twice.
  ReadRules read_rules;
};

struct CommandLine {
  Settings settings;
  std::vector<std::string> group_arguments;  ///< every other argument, in order
  std::string error;  ///< what is wrong with a long option; empty when nothing is
};

CommandLine read_command_line(const std::vector<std::string>& arguments);
