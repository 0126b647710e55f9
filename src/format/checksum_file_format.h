// What the checksum files that other tools check (SFV, BSD tags) share: the
// files are named below the walk's top directory with their case kept, and a
// file that can't be read and the walk's messages go to standard error, so
// the file holds nothing but its entries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "format/list_reader.h"
#include "format/listing_format.h"

class ChecksumFileFormat : public ListingFormat {
 public:
  bool names_below_top() const final { return true; }
  void file_line(const ChecksumResult& result, std::string_view name, std::string_view,
                 FormattedLine& line) const final;
  FormattedLine missing_directory_line(std::string_view directory, SystemError) const final;
  FormattedLine no_match_line(std::string_view pattern, std::string_view directory) const final;
  /// A comment line naming it, for it can't be checked as a file.
  std::optional<FormattedLine> special_file_line(std::string_view name) const final;
  /// The plain listing's, on standard output as there.
  std::string message_line(std::string_view text) const final { return std::string(text) + "\n"; }
  /// Refuses a name that the format's readers would read back as another
  /// name or as no name at all.
  std::string refusal(std::string_view name, PathStyle style) const final;

  /// A part's own lines are comments, behind the comment mark and a blank.
  std::string shard_line(const ShardMark& mark) const final;
  bool read_shard_line(std::string_view line, ShardMark& mark) const final;
  std::string closing_line(const PartEnd& end) const final;
  bool read_closing_line(std::string_view line, PartEnd& end) const final;
  /// A checksum file holds the messages about the command line as they are.
  bool is_part_message(std::string_view line, PathStyle style) const final;
  /// An entry's name, or that of a FIFO, socket or device in its comment.
  bool named_path(std::string_view line, PathStyle style, std::string& path) const final;

 protected:
  ~ChecksumFileFormat() = default;
  /// What begins a comment line for the format's readers.
  virtual char comment_mark() const = 0;
  /// The format as its refusals name it.
  virtual std::string_view title() const = 0;
  /// Whether an entry's line begins with the name, so that a name that
  /// begins with a comment mark makes the line a comment.
  virtual bool line_begins_with_name() const = 0;
  /// Appends the entry of a file read to its end, with its line end; an empty file has the CRC 0.
  virtual void append_entry(std::string& line, std::string_view name, uint32_t crc) const = 0;
  /// Reads an entry's line, as the check's list reader does.
  virtual ListedLine parse_entry(std::string_view line) const = 0;

 private:
  std::string comment_prefix() const { return {comment_mark(), ' '}; }
};
