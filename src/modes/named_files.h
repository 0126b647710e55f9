// The listing of the files a list names, one a line, in the order given:
// each name a file, not a pattern, taken from the current directory, with
// no recursion, through the same workers, formats, exclusions and shards as
// a path argument's walk.
#pragma once

#include <string>
#include <string_view>

#include "format/output.h"
#include "modes/listing.h"
#include "parallel/ordered_checksums.h"
#include "support/line_stream.h"

/// Lists each file `names` names through `checksums` onto `out`, as
/// `request` says; its walk's directory is `current_directory` (absolute,
/// as get_current_directory gives it) with a separator, and its pattern and
/// recursion mean nothing here; `files`, made for `checksums`, keeps what each line needs. A name that is missing, no
/// file or can't be read gets the message a path argument naming it would get, and the tally says some were unlisted;
/// so does a list that can't be read to its end, `list_name` naming it in the message.
ListingTally list_named_files(const ListingRequest& request, LineStream& names, std::string_view list_name,
                              const std::string& current_directory, OrderedChecksums& checksums, ListedFiles& files,
                              OutputStream& out);
