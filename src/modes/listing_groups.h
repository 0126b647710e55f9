// A listing's whole run: the header, then each group of the command line in
// order, with the lines that come before it (a part's shard line, what its
// letters said, that the current directory can't be had), and at the end the
// names of --files-from, a part's closing line and the way back to the
// starting directory. The groups come as values, resolved already.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checksum/checksum_file.h"
#include "format/activity.h"
#include "format/listing_format.h"
#include "format/output.h"
#include "modes/listing.h"
#include "modes/old_listing.h"
#include "modes/shard.h"
#include "platform/platform.h"
#include "support/line_stream.h"

/// One path argument with its letters.
struct ListingGroup {
  /// The lines its option argument says (about letters it ignores), in the
  /// run's format; written before its listing by the shards that print messages.
  std::string said_before;
  std::string directory;  ///< where its path argument lies, as resolved, ending in a separator
  ListingRequest listing;
};

/// The files --files-from names, from the current directory, as one group
/// more after the others: in the order given.
struct NamedFilesGroup {
  /// What the option argument last on the line said, which gave these names their letters.
  std::string said_before;
  ListingRequest listing;  ///< its walk's directory the current one, and its pattern "*.*"
  LineStream* names = nullptr;
  std::string_view list_name;  ///< as given, for the messages
};

struct ListingGroups {
  std::vector<ListingGroup> groups;
  /// The lines of the path argument the run refuses (its letters' too), which
  /// end it after the groups before it with nothing more: no names, no closing line.
  std::optional<std::string> refusal;
  std::optional<NamedFilesGroup> named;  ///< --files-from; none: no names

  std::string_view version;  ///< for the header
  OutputFormat format = OutputFormat::plain;
  unsigned threads = 0;  ///< checksumming threads; 0 lets the machine decide
  ReadRules read_rules;
  /// --shard: a part, whose groups each open with the shard's line and which
  /// a closing line ends; none: the whole run, and no such lines.
  std::optional<Shard> shard;
  uint32_t fingerprint = 0;  ///< of a sharded run, in each shard line
  /// --reuse: each group's files take their CRCs from it where their stamps
  /// hold; null: every file is read.
  const OldListing* old = nullptr;
  std::string_view old_name;  ///< as given, for the message when it names no file listed
  /// Where the path arguments were resolved from (without a separator at the
  /// end unless it is the root); the run enters it again at its end.
  std::string current_directory;
  /// Why the current directory could not be had, which each group then says
  /// before it is listed (and `current_directory` is "."); 0: it could.
  SystemError no_current_directory = 0;
};

/// How a run ended, in the order it checks them.
enum class ListingEnd {
  complete,
  incomplete,        ///< a checksum file lacks a file, or a name of --files-from could not be listed
  refused,           ///< at a path argument it does not take, after its lines
  output_failed,     ///< part-way
  not_back_at_start  ///< the current directory could not be entered again at the end
};

/// Writes the listing of `request` onto `out`, one group after another on
/// one pool of workers, saying to `activity` which group it lists.
ListingEnd list_groups(ListingGroups request, OutputStream& out, Activity& activity);
