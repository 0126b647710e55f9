// The long options, one row each as --help describes them. --help prints this
// table; the man page and the shell completions are checked against what it
// prints (scripts/check-completions.sh), and the command line's reading of
// each name against the table (tests/unit/long_options_test.cc).
#pragma once

#include <span>
#include <string>
#include <string_view>

struct LongOption {
  std::string_view name;       ///< "--root"; empty: the row goes on describing the option above
  std::string_view arguments;  ///< what follows the name in --help: "DIR"
  bool takes_value;            ///< the next argument, or the text after '=', is the option's value
  std::string_view text;       ///< what it does
};

/// Every long option, in the order --help lists them; an option with several
/// forms has a row for each.
std::span<const LongOption> long_options();

/// The text after the usage that --help prints: a heading, then a line for each row.
std::string long_options_help();
