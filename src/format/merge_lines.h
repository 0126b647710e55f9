// The refusals of --merge: why the parts given are not the whole parts of one
// run. Each is "PART: why", PART a part's name as given on the command line,
// which puts "verlix: --merge: " before it; names stand in it as they are,
// and the words around them hold no backslash and no control byte, so that
// the whole refusal can be escaped as one name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "format/listing_format.h"
#include "format/part_lines.h"

/// "--merge takes the parts of a sharded run": no part is given.
std::string no_parts_refusal();

// What a part is, as its first lines tell:
/// "PART: can't be opened: REASON"
std::string unopenable_part_refusal(std::string_view part, std::string_view reason);
/// "PART: is empty: not a listing"
std::string empty_part_refusal(std::string_view part);
/// "PART: not a listing, an SFV file, BSD tags or JSON lines that verlix wrote"
std::string unknown_part_refusal(std::string_view part);
/// "PART: not a listing: it has no header": it begins with a shard line.
std::string headless_part_refusal(std::string_view part);
/// "PART: not a listing: its header is cut short"
std::string cut_header_refusal(std::string_view part);
/// "PART: has no shard line: not a part of a run with --shard"
std::string unsharded_part_refusal(std::string_view part);
/// "PART: an SFV part among parts of another format (FIRST is a listing part)", each format named by its part.
std::string other_format_refusal(std::string_view part, OutputFormat format, std::string_view first,
                                 OutputFormat first_format);

// Its lines as they are read:
/// "PART: can't be read: REASON"
std::string unreadable_part_refusal(std::string_view part, std::string_view reason);
/// "PART" and the reason that its line NUMBER, too long, ended the reading.
std::string too_long_part_line_refusal(std::string_view part, size_t number);
/// "PART: its last line has no line end: the part is cut short"
std::string unended_part_refusal(std::string_view part);
/// "PART: has no closing line: the part is cut short"
std::string unclosed_part_refusal(std::string_view part);
/// "PART: line NUMBER is not a line verlix writes: not a part as verlix wrote it"
std::string foreign_line_refusal(std::string_view part, size_t number);
/// "PART: line NUMBER is out of the sorted order: not a sorted part as verlix wrote it"
std::string unsorted_line_refusal(std::string_view part, size_t number);
/// "PART: its closing line is shard I/N's, its shard line I/N's"
std::string closing_shard_refusal(std::string_view part, const PartEnd& end, const ShardMark& mark);
/// "PART: its closing line tells L lines of CRC-32 X before it, but they are L lines of CRC-32 X: the part was
/// changed or cut", the second figures those of the lines read.
std::string closing_tally_refusal(std::string_view part, const PartEnd& end, uint64_t lines, uint32_t crc);
/// "PART: has lines after its closing line"
std::string lines_after_closing_refusal(std::string_view part);

// How it stands among the parts, FIRST the first of them:
/// "PART: holds more groups than FIRST"
std::string more_groups_refusal(std::string_view part, std::string_view first);
/// "PART: holds fewer groups than FIRST"
std::string fewer_groups_refusal(std::string_view part, std::string_view first);
/// "PART: is shard I/N, so the run has N parts, but GIVEN are given"
std::string shard_count_refusal(std::string_view part, const ShardMark& mark, size_t given);
/// "PART: is shard I/N but comes in place POSITION: give the parts in shard order, 0 first"
std::string shard_place_refusal(std::string_view part, const ShardMark& mark, size_t position);
/// "PART: is a part of another run than FIRST (run X, not Y): other path arguments, ...", by the runs' fingerprints.
std::string other_run_refusal(std::string_view part, const ShardMark& mark, std::string_view first,
                              const ShardMark& first_mark);
/// "PART: is not a part of the run FIRST is a part of": another group, or sorted where FIRST is not.
std::string other_group_refusal(std::string_view part, std::string_view first);
/// "PART: names PATH, which OTHER names too: a file is in one shard only"
std::string repeated_path_refusal(std::string_view part, std::string_view path, std::string_view other);
