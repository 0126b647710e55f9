/*
 * Maps an OutputFormat to its one format object, and finds a part's format by asking each format
 * in turn whether the line begins one of its parts.
 */
#include "format/listing_format.h"

#include "format/part_lines.h"

const ListingFormat& listing_format(OutputFormat format) {
  switch (format) {
    case OutputFormat::sfv: return sfv_format();
    case OutputFormat::jsonl: return json_lines_format();
    case OutputFormat::bsd: return bsd_tags_format();
    case OutputFormat::plain: break;
  }
  // Plain leaves the switch by break, so a value outside the enumerators ends here too.
  return plain_format();
}

bool ListingFormat::begins_part(std::string_view line) const {
  ShardMark mark;
  return header_lines() > 0 ? is_header_line(0, line) : read_shard_line(line, mark);
}

std::optional<OutputFormat> part_format(std::string_view line) {
  for (OutputFormat format : {OutputFormat::plain, OutputFormat::sfv, OutputFormat::bsd, OutputFormat::jsonl})
    if (listing_format(format).begins_part(line)) return format;
  return std::nullopt;
}
