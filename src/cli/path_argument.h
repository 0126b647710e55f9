// The checks every path argument passes before it is resolved, shared by the
// listing and the compare mode, and the top directory of a compare or a checksum file.
#pragma once

#include <string>
#include <string_view>

#include "cli/exit_status.h"
#include "cli/resolve_path.h"
#include "platform/platform.h"

struct PathArgumentProblem {
  ExitStatus status = EXIT_COMPLETE;  ///< EXIT_COMPLETE: the argument is acceptable
  std::string_view message;           ///< the message, without a line end
};

/// What, if anything, makes the path argument (null: missing) unacceptable.
PathArgumentProblem check_path_argument(const std::string* argument);

/// The walk of a path argument whose last part names a directory, with no
/// wildcard: that directory in full, so the paths below it are relative to
/// it. Any other argument stays as resolved.
ResolvedPath enter_named_directory(const ResolvedPath& resolved, PathStyle style);
