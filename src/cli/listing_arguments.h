// The listing's arguments: each group of an optional option argument and a
// path argument, read and resolved into the request of the listing mode
// (modes/listing_groups.h), with the lines each says before it is listed.
#pragma once

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "modes/listing_groups.h"
#include "support/line_stream.h"

struct ListingArguments {
  ListingGroups request;
  ExitStatus refusal_status = EXIT_COMPLETE;  ///< what the run ends with at the refused path argument, if any
};

/// The groups of `arguments` in the run's `settings`, their paths resolved
/// from `current_directory` (empty when it can't be had: `no_current_directory`
/// says why), up to the first path argument refused. A group without letters
/// takes those of the group before it; with `names` (--files-from), the
/// letters last on the line are its names' and need no path argument. The
/// request's old listing and version are left for the caller.
ListingArguments read_listing_arguments(const std::vector<std::string>& arguments, const Settings& settings,
                                        LineStream* names, std::string current_directory,
                                        SystemError no_current_directory);
