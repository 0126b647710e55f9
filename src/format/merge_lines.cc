/*
 * Words the reasons for which a merge turns down the parts it was given. Nearly every function
 * passes the part's name and a reason to refusal(), which joins them; shard numbers and CRCs go
 * through shard_of() and crc_text() first, so that they look alike in every message. The functions
 * check nothing themselves: the caller has found the mismatch and passes the figures that show it.
 */
#include "format/merge_lines.h"

#include "format/figures.h"
#include "support/line_stream.h"

namespace {

// Copies both views into a new string, so callers may pass a `why` built as a temporary within the
// call.
std::string refusal(std::string_view part, std::string_view why) { return std::string(part).append(": ").append(why); }

// The index counts from 0: the last of 4 shards reads 3/4.
std::string shard_of(unsigned index, unsigned count) { return std::to_string(index) + "/" + std::to_string(count); }

// Lower case whatever the format of the parts, SFV included; also used for a run's fingerprint.
std::string crc_text(uint32_t crc) { return std::string(crc_digits(crc, HexCase::lower)); }

}  // namespace

std::string no_parts_refusal() { return "--merge takes the parts of a sharded run"; }

std::string unopenable_part_refusal(std::string_view part, std::string_view reason) {
  return refusal(part, std::string("can't be opened: ").append(reason));
}

std::string empty_part_refusal(std::string_view part) { return refusal(part, "is empty: not a listing"); }

std::string unknown_part_refusal(std::string_view part) {
  return refusal(part, "not a listing, an SFV file, BSD tags or JSON lines that verlix wrote");
}

std::string headless_part_refusal(std::string_view part) { return refusal(part, "not a listing: it has no header"); }

std::string cut_header_refusal(std::string_view part) {
  return refusal(part, "not a listing: its header is cut short");
}

std::string unsharded_part_refusal(std::string_view part) {
  return refusal(part, "has no shard line: not a part of a run with --shard");
}

std::string other_format_refusal(std::string_view part, OutputFormat format, std::string_view first,
                                 OutputFormat first_format) {
  // part_name() brings its own article ("an SFV part"), so none is written before it.
  return refusal(part, std::string(listing_format(format).part_name())
                           .append(" among parts of another format (")
                           .append(first)
                           .append(" is ")
                           .append(listing_format(first_format).part_name())
                           .append(")"));
}

std::string unreadable_part_refusal(std::string_view part, std::string_view reason) {
  return refusal(part, std::string("can't be read: ").append(reason));
}

std::string too_long_part_line_refusal(std::string_view part, size_t number) {
  // Bypasses refusal(): the text is put straight after the name, so too_long_line_text() has to
  // bring its own separator.
  return std::string(part).append(too_long_line_text(number));
}

std::string unended_part_refusal(std::string_view part) {
  return refusal(part, "its last line has no line end: the part is cut short");
}

std::string unclosed_part_refusal(std::string_view part) {
  return refusal(part, "has no closing line: the part is cut short");
}

std::string foreign_line_refusal(std::string_view part, size_t number) {
  return refusal(part,
                 "line " + std::to_string(number) + " is not a line verlix writes: not a part as verlix wrote it");
}

std::string unsorted_line_refusal(std::string_view part, size_t number) {
  return refusal(
      part, "line " + std::to_string(number) + " is out of the sorted order: not a sorted part as verlix wrote it");
}

std::string closing_shard_refusal(std::string_view part, const PartEnd& end, const ShardMark& mark) {
  return refusal(part, "its closing line is shard " + shard_of(end.index, end.count) + "'s, its shard line " +
                           shard_of(mark.index, mark.count) + "'s");
}

// `end` holds what the closing line claims, `lines` and `crc` what was found on reading. Both
// pairs are printed even where only one figure differs: a claim of 12 lines against 11 read shows
// both CRCs as well.
std::string closing_tally_refusal(std::string_view part, const PartEnd& end, uint64_t lines, uint32_t crc) {
  return refusal(part, "its closing line tells " + std::to_string(end.lines) + " lines of CRC-32 " + crc_text(end.crc) +
                           " before it, but they are " + std::to_string(lines) + " lines of CRC-32 " + crc_text(crc) +
                           ": the part was changed or cut");
}

std::string lines_after_closing_refusal(std::string_view part) {
  return refusal(part, "has lines after its closing line");
}

std::string more_groups_refusal(std::string_view part, std::string_view first) {
  return refusal(part, std::string("holds more groups than ").append(first));
}

std::string fewer_groups_refusal(std::string_view part, std::string_view first) {
  return refusal(part, std::string("holds fewer groups than ").append(first));
}

std::string shard_count_refusal(std::string_view part, const ShardMark& mark, size_t given) {
  // The size of the run is taken from the part's own mark: shard 2/4 among three parts reads "so
  // the run has 4 parts, but 3 are given".
  return refusal(part, "is shard " + shard_of(mark.index, mark.count) + ", so the run has " +
                           std::to_string(mark.count) + " parts, but " + std::to_string(given) + " are given");
}

std::string shard_place_refusal(std::string_view part, const ShardMark& mark, size_t position) {
  // `position` is printed as passed, next to an index that starts at 0, so the caller has to count
  // places from 0 for the two to compare.
  return refusal(part, "is shard " + shard_of(mark.index, mark.count) + " but comes in place " +
                           std::to_string(position) + ": give the parts in shard order, 0 first");
}

std::string other_run_refusal(std::string_view part, const ShardMark& mark, std::string_view first,
                              const ShardMark& first_mark) {
  // Fingerprints tell that two runs differ but not in what, so the message lists the possible
  // causes. The part's own run comes first and that of `first` after "not".
  return refusal(part, "is a part of another run than " + std::string(first) + " (run " + crc_text(mark.run) +
                           ", not " + crc_text(first_mark.run) +
                           "): other path arguments, letters, format, exclusions or count of shards");
}

std::string other_group_refusal(std::string_view part, std::string_view first) {
  return refusal(part, "is not a part of the run " + std::string(first) + " is a part of");
}

std::string repeated_path_refusal(std::string_view part, std::string_view path, std::string_view other) {
  // `path` goes in unescaped like the names, since escaping the whole refusal later would
  // otherwise escape it twice.
  return refusal(
      part, "names " + std::string(path) + ", which " + std::string(other) + " names too: a file is in one shard only");
}
