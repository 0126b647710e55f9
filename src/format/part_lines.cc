/*
 * Writes the lines that open a group and close a part, as text behind a prefix or as JSON, and
 * reads them back. Each reader works on its own view of the line: small helpers cut pieces off its
 * front, chained with && so that the first mismatch ends the reading. Nothing may be left over at
 * the end, so a writer's wording and its reader must change together. The functions that take an
 * OutputFormat pass the call to that format's object.
 */
#include "format/part_lines.h"

#include <charconv>

#include "format/figures.h"
#include "format/line_texts.h"

namespace {

// Reads a whole number at the front of `text` and moves past it.
bool take_number(std::string_view& text, unsigned& number) {
  // from_chars() skips no blanks and takes no sign here, so " 3" and "+3" fail, as does a number
  // too large for the type. From "3/8" it reads 3 and leaves "/8".
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return true;
}

// On a mismatch `text` stays whole, so a caller can try another wording at the same place.
bool take(std::string_view& text, std::string_view expected) {
  if (!text.starts_with(expected)) return false;
  text.remove_prefix(expected.size());
  return true;
}

// "I/N" with I below N.
bool take_shard(std::string_view& text, ShardMark& mark) {
  // The last test also refuses a count of 0: "2/4" passes, "4/4" and "0/0" do not.
  return take_number(text, mark.index) && take(text, "/") && take_number(text, mark.count) && mark.index < mark.count;
}

// Eight lower-case hex digits, as crc_digits() writes them.
bool take_crc(std::string_view& text, uint32_t& crc) {
  // Must come first, because the parse below is given eight bytes whatever the view holds.
  if (text.size() < 8) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + 8, crc, 16);
  // from_chars() also accepts upper-case digits, so the value is written again and compared:
  // "00AB12CD" parses but comes back as "00ab12cd" and is refused.
  const Digits digits = crc_digits(crc, HexCase::lower);
  if (error != std::errc() || end != text.data() + 8 || text.substr(0, 8) != std::string_view(digits)) return false;
  text.remove_prefix(8);
  return true;
}

bool take_count(std::string_view& text, uint64_t& number) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return true;
}

std::string shard_text(unsigned index, unsigned count) { return std::to_string(index) + "/" + std::to_string(count); }

}  // namespace

std::string comment_shard_line(std::string_view prefix, const ShardMark& mark) {
  return std::string(prefix) + "Shard " + shard_text(mark.index, mark.count) + ", group " + std::to_string(mark.group) +
         (mark.sorted ? ", sorted" : ", unsorted") + ", run " + std::string(crc_digits(mark.run, HexCase::lower)) +
         "\n";
}

bool read_comment_shard_line(std::string_view line, std::string_view prefix, ShardMark& mark) {
  // A failure part way leaves the fields read so far in `mark`, so its content counts only after
  // true.
  if (!take(line, prefix) || !take(line, "Shard ") || !take_shard(line, mark) || !take(line, ", group ") ||
      !take_number(line, mark.group))
    return false;
  // At ", unsorted" this take fails and consumes nothing, so the next line can still match the
  // other word.
  mark.sorted = take(line, ", sorted");
  return (mark.sorted || take(line, ", unsorted")) && take(line, ", run ") && take_crc(line, mark.run) && line.empty();
}

std::string comment_closing_line(std::string_view prefix, const PartEnd& end) {
  return std::string(prefix) + "End of shard " + shard_text(end.index, end.count) + ": " +
         std::string(decimal_digits(end.lines)) + " lines, CRC-32 " + std::string(crc_digits(end.crc, HexCase::lower)) +
         "\n";
}

bool read_comment_closing_line(std::string_view line, std::string_view prefix, PartEnd& end) {
  // take_shard() fills a ShardMark, so the shard goes into a local one and is copied once the
  // whole line has matched; `end.lines` and `end.crc` may change even on failure.
  ShardMark shard;
  if (!take(line, prefix) || !take(line, "End of shard ") || !take_shard(line, shard) || !take(line, ": ") ||
      !take_count(line, end.lines) || !take(line, " lines, CRC-32 ") || !take_crc(line, end.crc) || !line.empty())
    return false;
  end.index = shard.index;
  end.count = shard.count;
  return true;
}

std::string json_shard_line(const ShardMark& mark) {
  return "{\"shard\": \"" + shard_text(mark.index, mark.count) + "\", \"group\": " + std::to_string(mark.group) +
         ", \"sorted\": " + (mark.sorted ? "true" : "false") + ", \"run\": \"" +
         std::string(crc_digits(mark.run, HexCase::lower)) + "\"}\n";
}

bool read_json_shard_line(std::string_view line, ShardMark& mark) {
  // Compares literal text and parses no JSON: the same object with other spacing or key order is
  // refused.
  if (!take(line, "{\"shard\": \"") || !take_shard(line, mark) || !take(line, "\", \"group\": ") ||
      !take_number(line, mark.group) || !take(line, ", \"sorted\": "))
    return false;
  mark.sorted = take(line, "true");
  return (mark.sorted || take(line, "false")) && take(line, ", \"run\": \"") && take_crc(line, mark.run) &&
         line == "\"}";
}

std::string json_closing_line(const PartEnd& end) {
  return "{\"shard\": \"" + shard_text(end.index, end.count) +
         "\", \"lines\": " + std::string(decimal_digits(end.lines)) + ", \"crc32\": \"" +
         std::string(crc_digits(end.crc, HexCase::lower)) + "\"}\n";
}

bool read_json_closing_line(std::string_view line, PartEnd& end) {
  ShardMark shard;
  // Begins like a group's line; the key after the shard, "lines" here and "group" there, tells the
  // two apart.
  if (!take(line, "{\"shard\": \"") || !take_shard(line, shard) || !take(line, "\", \"lines\": ") ||
      !take_count(line, end.lines) || !take(line, ", \"crc32\": \"") || !take_crc(line, end.crc) || line != "\"}")
    return false;
  end.index = shard.index;
  end.count = shard.count;
  return true;
}

bool is_command_line_message(std::string_view line) {
  for (std::string_view prefix : PLAIN_MESSAGE_PREFIXES)
    if (line.starts_with(prefix)) return true;
  return false;
}

std::string shard_line(OutputFormat format, const ShardMark& mark) { return listing_format(format).shard_line(mark); }

bool read_shard_line(std::string_view line, OutputFormat format, ShardMark& mark) {
  return listing_format(format).read_shard_line(line, mark);
}

std::string closing_line(OutputFormat format, const PartEnd& end) { return listing_format(format).closing_line(end); }

bool read_closing_line(std::string_view line, OutputFormat format, PartEnd& end) {
  return listing_format(format).read_closing_line(line, end);
}

bool is_part_message(std::string_view line, OutputFormat format, PathStyle style) {
  return listing_format(format).is_part_message(line, style);
}

bool named_path(std::string_view line, OutputFormat format, PathStyle style, std::string& path) {
  return listing_format(format).named_path(line, style, path);
}
