// Splits the command line into the run's settings, given by long options
// (arguments that begin with "--", anywhere on the line), and the arguments
// that form the groups of option letters and path arguments. The files that
// --exclude-from names are read here, so their patterns are settings too.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "checksum/checksum_file.h"
#include "format/listing_format.h"
#include "modes/shard.h"

/// What the run does: a listing, one of the other modes, or a text about verlix.
enum class Mode { listing, compare, check, merge, help, version };

struct Settings {
  unsigned threads = 0;  ///< checksumming threads; 0 lets the machine decide
  Mode mode = Mode::listing;
  OutputFormat format = OutputFormat::plain;
  std::string root;                     ///< --root: where the checked list's files are; empty: where it says
  bool quiet = false;                   ///< --quiet: a check prints only its problems
  bool progress = false;                ///< --progress: a status line on standard error when it is a terminal
  std::vector<std::string> exclusions;  ///< from --exclude and --exclude-from, in order
  bool one_file_system = false;         ///< --one-file-system
  bool new_files = false;               ///< --new: a check also reports the files its list does not name
  std::string new_pattern;              ///< --new-pattern: the files --new looks at; empty: every file
  bool ignore_missing = false;          ///< --ignore-missing: a check passes over files that are gone
  /// --shard: this process's share of the files, and each group of a listing
  /// opens with the shard's line; none: every file, no such lines.
  std::optional<Shard> shard;
  std::string reuse;  ///< --reuse: the earlier JSON listing whose CRCs files with unchanged stamps take; empty: none
  /// --files-from: the list of the files to list ("-": standard input), each
  /// a name, not a pattern, from the current directory; empty: none.
  std::string files_from;
  bool null_separated = false;  ///< --null: the names of --files-from end in NUL, not LF
  std::string output;           ///< --output: the file written in place of standard output, "{shard}" as given
  /// When files are read twice: those changed lately, from just before the
  /// run began; every file with --read-twice.
  ReadRules read_rules;
};

struct CommandLine {
  Settings settings;
  std::vector<std::string> group_arguments;  ///< every other argument, in order
  /// The message line about what is wrong with a long option, "verlix: ..."
  /// and a line end, a name in it escaped as a listing escapes it; empty when
  /// nothing is.
  std::string error;
};

CommandLine read_command_line(const std::vector<std::string>& arguments);
