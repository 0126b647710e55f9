// Every exit status of verlix and what it means.
#pragma once

enum ExitStatus : int {
  EXIT_COMPLETE = 0,          ///< the run is complete (unreadable files are in the listing)
  EXIT_USAGE = 1,             ///< the usage text was shown
  EXIT_DOUBLE_BACKSLASH = 2,  ///< a path argument ends in two backslashes
  EXIT_RELATIVE_PATH = 3,     ///< a path argument begins with '.'
  EXIT_MISSING_PATH = 4,      ///< an option argument has no path argument after it
  EXIT_WRITE_ERROR = 5,       ///< writing to standard output failed
  EXIT_OUT_OF_MEMORY = 6,     ///< memory ran out; what was listed until then was written
  EXIT_BAD_LONG_OPTION = 7,   ///< a long option is unknown or its value is not acceptable
  /// --format sfv or bsd: a file could not be read or named, so the checksum
  /// file lacks it; --files-from: a file it names is missing, no file or unreadable
  EXIT_INCOMPLETE = 8,
  EXIT_MERGE_REFUSED = 9,    ///< --merge: a part can't be read or is not one of one run's parts
  EXIT_RESTORE_FAILED = -1,  ///< the starting directory could not be entered again (255)

  // --compare and --check, as diff and cmp report.
  EXIT_SAME = 0,          ///< the trees agree; every checked file matches
  EXIT_DIFFERENT = 1,     ///< the trees differ; a checked file differs, is missing or can't be read
  EXIT_NOT_COMPARED = 2,  ///< something could not be compared, or the list can't be read or checks nothing
};
