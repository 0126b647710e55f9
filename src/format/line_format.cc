/*
 * Words a listing as a plain report or as JSON lines behind one interface: a caller picks a format
 * through line_format and prints through the reference it gets. Both classes hand most of the
 * wording to functions declared elsewhere and supply little more than the header themselves.
 */
#include "format/line_format.h"

#include "format/json_line.h"
#include "format/report_line.h"

namespace {

class PlainListing final : public LineFormat {
 public:
  std::string header() const override {
    return " CRC 32     File Size   Filename\n"
           "-------------------------------------------------\n";
  }
  void file_line(const ChecksumResult& result, std::string_view path, std::string_view message_name,
                 std::string& line) const override {
    outcome_line(result, path, message_name, line);
  }
  std::string missing_directory_line(std::string_view directory) const override {
    return missing_directory_message(directory);
  }
  std::string no_match_line(std::string_view pattern, std::string_view directory) const override {
    return no_match_message(pattern, directory);
  }
  std::string message_line(std::string_view text) const override { return std::string(text) + "\n"; }
};

class JsonLines final : public LineFormat {
 public:
  std::string header() const override { return ""; }
  void file_line(const ChecksumResult& result, std::string_view path, std::string_view,
                 std::string& line) const override {
    // Replaces what the line held. The message name is not used, so the path is all that can name
    // the file here.
    line = json_file_line(result, path);
  }
  std::string missing_directory_line(std::string_view directory) const override {
    return json_missing_directory_line(directory);
  }
  std::string no_match_line(std::string_view pattern, std::string_view directory) const override {
    return json_no_match_line(pattern, directory);
  }
  std::string message_line(std::string_view text) const override { return json_message_line(text); }
};

// Both are constants without state, so one of each serves every thread.
const PlainListing PLAIN_LISTING{};
const JsonLines JSON_LINES{};

}  // namespace

// Refers to a constant that lasts until the program ends: callers may keep the reference and must
// not delete it.
const LineFormat& plain_listing_format() { return PLAIN_LISTING; }

const LineFormat& json_lines_format() { return JSON_LINES; }

const LineFormat& line_format(OutputFormat format) {
  // Both listing and sfv take the plain side, as would a format added to the enum without a test
  // here.
  return format == OutputFormat::jsonl ? json_lines_format() : plain_listing_format();
}
