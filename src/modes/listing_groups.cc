#include "modes/listing_groups.h"

#include <utility>

#include "checksum/text_tally.h"
#include "format/line_texts.h"
#include "format/listing_lines.h"
#include "format/part_lines.h"
#include "modes/count_ahead.h"
#include "modes/listing_run.h"
#include "walk/listed_directory.h"

namespace {

/// What a part's closing line says: the lines of the report written while it is tapped.
class PartTally final : public ReportTap {
 public:
  void take(std::string_view text) override { tally.add(text); }
  TextTally tally;
};

/// The groups of one request, listed one after another.
class GroupRun {
 public:
  /// `part`: the tally that closes a part; null without --shard.
  GroupRun(ListingGroups& request, const PartTally* part, OutputStream& out, Activity& activity, bool counted_ahead)
      : request_(request),
        format_(listing_format(request.format)),
        part_(part),
        out_(out),
        activity_(activity),
        listings_(request.threads, request.read_rules, counted_ahead) {}

  ListingEnd list_all() {
    std::vector<ListingGroup>& groups = request_.groups;
    for (size_t index = 0; index < groups.size(); ++index) {
      // A part opens each group with its shard's line; the lines that name no
      // file come from the first shard alone, so a merge holds each once.
      write_shard_line(static_cast<unsigned>(index + 1), groups[index].listing.sorted);
      if (prints_messages()) out_.write(groups[index].said_before);
      say_if_no_current_directory();
      const bool shared = index + 1 < groups.size() && groups[index + 1].directory == groups[index].directory;
      if (!list_group(groups[index], shared)) return ListingEnd::output_failed;
    }
    if (request_.refusal) {
      out_.write(*request_.refusal);
      return ListingEnd::refused;
    }
    if (request_.named) {
      if (prints_messages()) out_.write(request_.named->said_before);
      write_shard_line(static_cast<unsigned>(groups.size() + 1), false);
      say_if_no_current_directory();
      if (!list_named(*request_.named)) return ListingEnd::output_failed;
    }
    // Paths of another tree, or of other letters, or an OLD left empty (as
    // by a listing redirected onto it): nothing could be taken.
    if (request_.old != nullptr && named_in_old_ == 0) out_.write_error(unused_old_listing_line(request_.old_name));
    if (change_directory(request_.current_directory) != 0) return ListingEnd::not_back_at_start;
    out_.clear_progress();
    // Only a part that came to its end is closed, so the merge can tell one cut short.
    if (part_ != nullptr) {
      out_.tap(nullptr);
      out_.write(closing_line(request_.format, {.index = request_.shard->index,
                                                .count = request_.shard->count,
                                                .lines = part_->tally.lines(),
                                                .crc = part_->tally.crc()}));
    }
    return incomplete_ ? ListingEnd::incomplete : ListingEnd::complete;
  }

 private:
  void write_shard_line(unsigned group, bool sorted) {
    if (!request_.shard) return;
    out_.write(shard_line(request_.format, {.index = request_.shard->index,
                                            .count = request_.shard->count,
                                            .group = group,
                                            .sorted = sorted,
                                            .run = request_.fingerprint}));
  }

  /// The line on standard output goes to the shards that print messages; the reason to every one.
  void say_if_no_current_directory() {
    if (request_.no_current_directory == 0) return;
    if (prints_messages()) out_.write(format_.message_line(NO_CURRENT_DIRECTORY_MESSAGE));
    out_.write_error(no_current_directory_error_line(describe_error(request_.no_current_directory)));
  }

  /// Reads the directory where the walk of `request` starts once for the
  /// groups in a row that start there (`shared_with_next`: the next one does).
  void list_directory_once(WalkRequest& request, bool shared_with_next) {
    if (!listed_.holds(request.directory, request.stamps_when_listed)) {
      listed_.clear();
      if (!shared_with_next || listed_.read(request.directory, request.stamps_when_listed) != 0) return;
    }
    request.listed = &listed_;
  }

  /// False when the output failed.
  bool list_group(ListingGroup& group, bool shared_with_next) {
    activity_.enter_group(group.directory);
    ListingRequest& listing = group.listing;
    listing.old = request_.old;
    // A checksum file's walk starts in the directory its path argument names: that is read anew.
    list_directory_once(listing.walk, shared_with_next && listing.walk.directory == group.directory);
    const ListingTally tally = listings_.list(listing, group.directory, out_);
    incomplete_ = incomplete_ || tally.incomplete;
    named_in_old_ += tally.named_in_old;
    return !out_.failed();
  }

  /// False when the output failed.
  bool list_named(NamedFilesGroup& named) {
    activity_.enter_group(named.listing.walk.directory);
    named.listing.old = request_.old;
    const ListingTally tally =
        listings_.list_named(named.listing, *named.names, named.list_name, request_.current_directory, out_);
    // A name that could not be listed fails the run as a checksum file's missing file does.
    incomplete_ = incomplete_ || tally.incomplete || tally.unlisted;
    named_in_old_ += tally.named_in_old;
    return !out_.failed();
  }

  bool prints_messages() const { return !request_.shard || request_.shard->prints_messages(); }

  ListingGroups& request_;
  const ListingFormat& format_;
  const PartTally* part_;
  OutputStream& out_;
  Activity& activity_;
  ListingRun listings_;     ///< one pool for the whole run
  ListedDirectory listed_;  ///< where the walks of the groups in a row start, read once for them
  size_t named_in_old_ = 0;
  bool incomplete_ = false;  ///< a checksum file lacks a file
};

}  // namespace

ListingEnd list_groups(ListingGroups request, OutputStream& out, Activity& activity) {
  PartTally part;
  if (request.shard) out.tap(&part);
  out.write(listing_format(request.format).header(request.version));
  // The status line counts the files ahead of the run; a list of names is
  // read only once, so its files are not, and paths resolved from "." in
  // want of a current directory are not either.
  ProgressTotals totals;
  std::optional<CountAhead> count;
  if (out.shows_progress() && !request.named) {
    std::vector<ListingRequest> counted;
    if (request.no_current_directory == 0) {
      counted.reserve(request.groups.size());
      for (const ListingGroup& group : request.groups) counted.push_back(group.listing);
    }
    count.emplace(std::move(counted), totals);
    out.count_ahead(&totals);
  }
  // However the run ends, the line lets go of the totals before they go.
  struct LetGo {
    OutputStream& out;
    ~LetGo() { out.count_ahead(nullptr); }
  } let_go{out};
  const ListingEnd end =
      GroupRun(request, request.shard ? &part : nullptr, out, activity, count.has_value()).list_all();
  out.tap(nullptr);
  return end;
}
