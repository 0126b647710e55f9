// Turns the option letters of a group and the run's settings into the
// requests of named values that the modes take; only the command line knows
// the letters.
#pragma once

#include "checksum/checksum_file.h"
#include "cli/command_line.h"
#include "cli/options.h"
#include "cli/resolve_path.h"
#include "match/exclusions.h"
#include "modes/listing.h"
#include "walk/walk_directory.h"

/// The checksum mode the letters ask for: text with 'a'.
ChecksumMode checksum_mode_of(OptionFlags options);

/// The walk of `resolved` with what the letters and settings select. The
/// look at each file before its first byte is left to the open, whatever the
/// thread count: a look at the open file spares the lookup of its name that a
/// look while listing makes, which only a tree of mostly empty files (not
/// opened when listed empty) would make up for. With --reuse too, the thread
/// that takes a file makes its look, so the looks are spread over the threads.
WalkRequest walk_request(const ResolvedPath& resolved, OptionFlags options, const Settings& settings,
                         const Exclusions& exclusions);

/// The listing of one group.
ListingRequest listing_request(const ResolvedPath& resolved, OptionFlags options, const Settings& settings,
                               const Exclusions& exclusions);
