/*
 * Picks the formatter for a format; a value that matches no enumerator also gets the plain one.
 */
#include "format/listing_format.h"

const ListingFormat& listing_format(OutputFormat format) {
  switch (format) {
    case OutputFormat::sfv: return sfv_format();
    case OutputFormat::jsonl: return json_lines_format();
    case OutputFormat::bsd: return bsd_tags_format();
    case OutputFormat::plain: break;
  }
  return plain_format();
}
