// Reads back, one line at a time, the forms of checksum list the check mode
// takes: the plain listing verlix prints (any options, escaped names
// included), its JSON listing, a Simple File Verification (SFV) file, and the two forms of
// coreutils' tools, a checksum first or a BSD tag. A line that fits none of
// its list's form, or holds a NUL byte (raw or escaped), is malformed and
// never taken for a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

enum class ListedKind {
  ignored,        ///< a header line, a comment or a blank line
  file,           ///< a file with its CRC (and, in plain listings, its size)
  empty_file,     ///< a file listed as empty by its full path (sorted listings)
  not_checkable,  ///< a message naming a bare file name, a directory or the command line
                  ///< (`path` holds the file it names, if any, as the message gives it)
  malformed,
};

struct ListedLine {
  ListedKind kind = ListedKind::malformed;
  std::string path;  ///< as listed, unescaped
  uint32_t crc = 0;
  uint64_t size = 0;
  bool has_size = false;  ///< true only in listings, plain or JSON: the other forms give no size
  /// A JSON listing's file lines give the file's modification time when it
  /// was read, in nanoseconds since 1970-01-01 00:00 UTC; the other forms none.
  int64_t modified = 0;
  bool has_modified = false;
};

/// One line of a plain listing, without its line end.
ListedLine parse_plain_line(std::string_view line, PathStyle style);

/// One line of an SFV file, without its line end: the last blank-separated
/// field is the CRC, the rest the name.
ListedLine parse_sfv_line(std::string_view line);

/// One line in the checksum-first form of coreutils' tools, without its line
/// end: eight hex digits, a blank, then a blank or '*' (binary mode) and the
/// name. A first backslash says the name is escaped; '#' begins a comment.
ListedLine parse_checksum_first_line(std::string_view line);

/// One BSD tag, without its line end: "CRC32 (NAME) = CRC", the name running
/// to the last ") = ". A first backslash says the name is escaped; '#' begins
/// a comment.
ListedLine parse_bsd_line(std::string_view line);

/// One line of a JSON listing (--format jsonl), without its line end: a
/// file's line gives its path, size and CRC; the line of an empty file and
/// of one that could not be read are read as a sorted plain listing's
/// messages for them; the other objects name no file, and the shard's line
/// is passed over. A path must be absolute, as in a plain listing.
ListedLine parse_json_line(std::string_view line, PathStyle style);

/// The form of a checksum list.
enum class ListForm { plain, json_lines, sfv, checksum_first, bsd_tags };

/// Whether a list in `form` names files by their full paths, as verlix's
/// listings do; the other forms' names are relative to the list's folder.
inline bool names_full_paths(ListForm form) { return form == ListForm::plain || form == ListForm::json_lines; }

/// One line of a list in `form`.
ListedLine parse_list_line(std::string_view line, ListForm form, PathStyle style);

/// The form of list that `line` tells, or none where it tells none: a blank
/// line or a '#' comment, or a checksum-first line whose name reads as an SFV
/// line's CRC too, which a later line decides. The listing's header or a line
/// of the listing's own forms says plain; a JSON object says JSON lines; a BSD
/// tag says BSD tags; a checksum-first line that can't be an SFV line says
/// checksum first; anything else says SFV.
std::optional<ListForm> form_told_by(std::string_view line, PathStyle style);

/// The form that the first line of `text` that tells one tells; SFV where none does.
ListForm detect_list_form(std::string_view text, PathStyle style);
