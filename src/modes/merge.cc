#include "modes/merge.h"

#include <memory>
#include <optional>
#include <queue>
#include <unordered_map>

#include "checksum/text_tally.h"
#include "format/figures.h"
#include "format/part_lines.h"
#include "support/ascii_case.h"
#include "support/line_reader.h"

namespace {

/// One part as it is read: the line at hand and what it is.
struct Part {
  const MergePart* source = nullptr;
  std::unique_ptr<LineReader> reader;
  OutputFormat format = OutputFormat::plain;
  std::string line;         ///< the line at hand, without its line end
  bool ended = false;       ///< no line is at hand: the part is read
  bool at_mark = false;     ///< the line opens the next group
  ShardMark mark;           ///< what that line says
  bool names_path = false;  ///< the line names a file, by `path`
  std::string path;
  std::string key;           ///< in a sorted group, `path` lowercased: its place in the order
  bool header_read = false;  ///< the format is known, and what each line is can be told
  TextTally tally;           ///< of the lines read, for the closing line to prove
};

class Merge {
 public:
  Merge(const std::vector<MergePart>& sources, PathStyle style, OutputStream& out) : style_(style), out_(out) {
    parts_.resize(sources.size());
    for (size_t i = 0; i < sources.size(); ++i) parts_[i].source = &sources[i];
  }

  /// Empty, or why a part is refused.
  std::string run() {
    if (!open_parts()) return refusal_;
    for (unsigned group = 1; !parts_[0].ended; ++group) {
      const bool merged = check_marks(group) && (parts_[0].mark.sorted ? merge_sorted() : merge_unsorted());
      // Once output has failed, the front end reports that.
      if (!merged || out_.failed()) return refusal_;
    }
    for (const Part& part : parts_)
      if (!part.ended) return refuse(part, "holds more groups than " + parts_[0].source->name), refusal_;
    return refusal_;
  }

 private:
  bool refuse(const Part& part, const std::string& why) {
    refusal_ = part.source->name + ": " + why;
    return false;
  }

  // Reads the next line of `part` and tells what it is; the part ends at its
  // closing line, which must be its last and tell its lines as they are.
  bool advance(Part& part) {
    std::string_view line;
    part.at_mark = part.names_path = false;
    if (!part.reader->next(line)) {
      if (part.reader->too_long()) {
        refusal_ = part.source->name + too_long_line_text(part.reader->line_number());
        return false;
      }
      part.ended = true;
      if (part.reader->error() != 0) return refuse(part, "can't be read: " + describe_error(part.reader->error()));
      if (part.header_read) return refuse(part, "has no closing line: the part is cut short");
      return true;
    }
    if (part.reader->last_line_unended()) return refuse(part, "its last line has no line end: the part is cut short");
    const ListingFormat& format = listing_format(part.format);
    if (PartEnd end; part.header_read && format.read_closing_line(line, end)) return close(part, end);
    part.tally.add(line);
    part.tally.add("\n");
    part.line.assign(line);
    part.at_mark = format.read_shard_line(line, part.mark);
    if (!part.header_read || part.at_mark) return true;
    part.names_path = format.named_path(line, style_, part.path);
    if (!part.names_path && !format.is_part_message(line, style_))
      return refuse(part, "line " + std::to_string(part.reader->line_number()) +
                              " is not a line verlix writes: not a part as verlix wrote it");
    return true;
  }

  // The part has come to its closing line `end`.
  bool close(Part& part, const PartEnd& end) {
    if (end.index != part.mark.index || end.count != part.mark.count)
      return refuse(part, "its closing line is shard " + std::to_string(end.index) + "/" + std::to_string(end.count) +
                              "'s, its shard line " + std::to_string(part.mark.index) + "/" +
                              std::to_string(part.mark.count) + "'s");
    if (end.lines != part.tally.lines() || end.crc != part.tally.crc())
      return refuse(part, "its closing line tells " + std::to_string(end.lines) + " lines of CRC-32 " +
                              std::string(crc_digits(end.crc, HexCase::lower)) + " before it, but they are " +
                              std::to_string(part.tally.lines()) + " lines of CRC-32 " +
                              std::string(crc_digits(part.tally.crc(), HexCase::lower)) +
                              ": the part was changed or cut");
    std::string_view after;
    if (part.reader->next(after)) return refuse(part, "has lines after its closing line");
    if (part.reader->error() != 0) return refuse(part, "can't be read: " + describe_error(part.reader->error()));
    part.at_mark = part.names_path = false;
    part.ended = true;
    return true;
  }

  // Opens every part, reads its header and comes to its first group's line;
  // writes the header once.
  bool open_parts() {
    std::string header;
    for (size_t position = 0; position < parts_.size(); ++position) {
      Part& part = parts_[position];
      FileHandle file;
      if (SystemError error = open_file_at_path(part.source->path, file))
        return refuse(part, "can't be opened: " + describe_error(error));
      part.reader = std::make_unique<LineReader>(file);
      if (!advance(part)) return false;
      if (part.ended) return refuse(part, "is empty: not a listing");
      std::string own_header;
      if (!read_header(part, own_header)) return false;
      if (position == 0) {
        header = std::move(own_header);
      } else if (part.format != parts_[0].format) {
        const std::string_view first_name = listing_format(parts_[0].format).part_name();
        return refuse(part, std::string(listing_format(part.format).part_name()) + " among parts of another format (" +
                                parts_[0].source->name + " is " + std::string(first_name) + ")");
      }
    }
    out_.write(header);
    return true;
  }

  // Tells the format by the first line, reads the header lines and expects
  // the first group's line after them.
  bool read_header(Part& part, std::string& header) {
    const std::optional<OutputFormat> format = part_format(part.line);
    if (!format) {
      if (ShardMark mark; plain_format().read_shard_line(part.line, mark))
        return refuse(part, "not a listing: it has no header");
      return refuse(part, "not a listing, an SFV file, BSD tags or JSON lines that verlix wrote");
    }
    part.format = *format;
    const ListingFormat& lines = listing_format(part.format);
    for (size_t number = 0; number < lines.header_lines(); ++number) {
      if (number > 0 && (part.ended || !lines.is_header_line(number, part.line)))
        return refuse(part, "not a listing: its header is cut short");
      header += part.line + "\n";
      if (!advance(part)) return false;
    }
    // Without a header, the shard's line comes first.
    if (lines.header_lines() == 0) part.at_mark = lines.read_shard_line(part.line, part.mark);
    if (part.ended || !part.at_mark) return refuse(part, "has no shard line: not a part of a run with --shard");
    part.header_read = true;
    return true;
  }

  // Every part is at the line that opens `group`, and the lines agree.
  bool check_marks(unsigned group) {
    const ShardMark& first = parts_[0].mark;
    for (size_t position = 0; position < parts_.size(); ++position) {
      Part& part = parts_[position];
      if (part.ended) return refuse(part, "holds fewer groups than " + parts_[0].source->name);
      const std::string shard = std::to_string(part.mark.index) + "/" + std::to_string(part.mark.count);
      if (part.mark.count != parts_.size())
        return refuse(part, "is shard " + shard + ", so the run has " + std::to_string(part.mark.count) +
                                " parts, but " + std::to_string(parts_.size()) + " are given");
      if (part.mark.index != position)
        return refuse(part, "is shard " + shard + " but comes in place " + std::to_string(position) +
                                ": give the parts in shard order, 0 first");
      if (part.mark.run != first.run)
        return refuse(part, "is a part of another run than " + parts_[0].source->name + " (run " +
                                std::string(crc_digits(part.mark.run, HexCase::lower)) + ", not " +
                                std::string(crc_digits(first.run, HexCase::lower)) +
                                "): other path arguments, letters, format, exclusions or count of shards");
      if (part.mark.group != group || part.mark.sorted != first.sorted)
        return refuse(part, "is not a part of the run " + parts_[0].source->name + " is a part of");
    }
    return true;
  }

  // Each part's lines of the group in part order.
  bool merge_unsorted() {
    seen_.clear();
    for (size_t position = 0; position < parts_.size(); ++position) {
      Part& part = parts_[position];
      while (true) {
        if (!advance(part)) return false;
        if (part.ended || part.at_mark) break;
        if (part.names_path) {
          auto [found, added] = seen_.try_emplace(part.path, position);
          if (!added && found->second != position) return repeated(part, parts_[found->second]);
        }
        write_line(part);
      }
    }
    return true;
  }

  // The files of the group in the order of their keys; the lines that name
  // none, which the first part alone holds before its files, first.
  bool merge_sorted() {
    const auto later = [this](size_t a, size_t b) {
      const int order = parts_[a].key.compare(parts_[b].key);
      return order != 0 ? order > 0 : a > b;
    };
    std::priority_queue<size_t, std::vector<size_t>, decltype(later)> heads(later);
    for (size_t position = 0; position < parts_.size(); ++position) {
      if (!advance_to_file(parts_[position], nullptr)) return false;
      if (parts_[position].names_path) heads.push(position);
    }
    size_t last_part = SIZE_MAX;
    std::string last_key;
    while (!heads.empty()) {
      const size_t position = heads.top();
      heads.pop();
      Part& part = parts_[position];
      if (last_part != SIZE_MAX && last_part != position && part.key == last_key)
        return repeated(part, parts_[last_part]);
      write_line(part);
      last_key.swap(part.key);
      last_part = position;
      if (!advance_to_file(part, &last_key)) return false;
      if (part.names_path) heads.push(position);
    }
    return true;
  }

  // Reads on to the next line that names a file, writing the others; a key
  // below `previous` (the part's last one) is out of the sorted order.
  bool advance_to_file(Part& part, const std::string* previous) {
    while (true) {
      if (!advance(part)) return false;
      if (part.ended || part.at_mark) return true;
      if (part.names_path) break;
      write_line(part);
    }
    part.key = ascii_lowercased(part.path);
    if (previous != nullptr && part.key < *previous)
      return refuse(part, "line " + std::to_string(part.reader->line_number()) +
                              " is out of the sorted order: not a sorted part as verlix wrote it");
    return true;
  }

  bool repeated(const Part& part, const Part& other) {
    return refuse(part,
                  "names " + part.path + ", which " + other.source->name + " names too: a file is in one shard only");
  }

  void write_line(const Part& part) {
    out_.write(part.line);
    out_.write("\n");
  }

  PathStyle style_;
  OutputStream& out_;
  std::vector<Part> parts_;
  std::unordered_map<std::string, size_t> seen_;  ///< an unsorted group's paths, and the part of each
  std::string refusal_;
};

}  // namespace

std::string merge_parts(const std::vector<MergePart>& parts, PathStyle style, OutputStream& out) {
  if (parts.empty()) return "--merge takes the parts of a sharded run";
  return Merge(parts, style, out).run();
}
