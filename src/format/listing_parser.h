// Reads back, one line at a time, the two kinds of checksum list the check
// mode takes: a listing verlix printed (any options, escaped names included)
// and a Simple File Verification (SFV) file. A line that fits neither form is
// malformed and never taken for a file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

enum class ListedKind {
  ignored,        ///< a header line, a comment or a blank line
  file,           ///< a file with its CRC (and, in verlix listings, its size)
  empty_file,     ///< a file listed as empty by its full path (sorted listings)
  not_checkable,  ///< a message naming a bare file name, a directory or the command line
  malformed,
};

struct ListedLine {
  ListedKind kind = ListedKind::malformed;
  std::string path;  ///< as listed, unescaped
  uint32_t crc = 0;
  uint64_t size = 0;
  bool has_size = false;  ///< false for SFV lines, which give no size
};

/// One line of a verlix listing, without its line end.
ListedLine parse_listing_line(std::string_view line, PathStyle style);

/// One line of an SFV file, without its line end: the last blank-separated
/// field is the CRC, the rest the name.
ListedLine parse_sfv_line(std::string_view line);

/// Undoes the escaping of a name on a line that began with a backslash:
/// false where the escapes are not the listing's.
bool unescape_listed_name(std::string_view text, std::string& name);

enum class ListFormat { verlix_listing, sfv };

/// Tells the two apart by the first line that is not blank: the listing's
/// header or a line of the listing's own forms says verlix; anything else SFV.
ListFormat detect_list_format(std::string_view text, PathStyle style);
