#include "modes/merge.h"

#include <memory>
#include <optional>
#include <queue>
#include <unordered_map>

#include "checksum/text_tally.h"
#include "format/merge_lines.h"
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
      if (!part.ended) return refuse(more_groups_refusal(part.source->name, first_name())), refusal_;
    return refusal_;
  }

 private:
  bool refuse(std::string refusal) {
    refusal_ = std::move(refusal);
    return false;
  }

  const std::string& first_name() const { return parts_[0].source->name; }

  // Reads the next line of `part` and tells what it is; the part ends at its
  // closing line, which must be its last and tell its lines as they are.
  bool advance(Part& part) {
    std::string_view line;
    part.at_mark = part.names_path = false;
    if (!part.reader->next(line)) {
      if (part.reader->too_long())
        return refuse(too_long_part_line_refusal(part.source->name, part.reader->line_number()));
      part.ended = true;
      if (part.reader->error() != 0)
        return refuse(unreadable_part_refusal(part.source->name, describe_error(part.reader->error())));
      if (part.header_read) return refuse(unclosed_part_refusal(part.source->name));
      return true;
    }
    if (part.reader->last_line_unended()) return refuse(unended_part_refusal(part.source->name));
    const ListingFormat& format = listing_format(part.format);
    if (PartEnd end; part.header_read && format.read_closing_line(line, end)) return close(part, end);
    part.tally.add(line);
    part.tally.add("\n");
    part.line.assign(line);
    part.at_mark = format.read_shard_line(line, part.mark);
    if (!part.header_read || part.at_mark) return true;
    part.names_path = format.named_path(line, style_, part.path);
    if (!part.names_path && !format.is_part_message(line, style_))
      return refuse(foreign_line_refusal(part.source->name, part.reader->line_number()));
    return true;
  }

  // The part has come to its closing line `end`.
  bool close(Part& part, const PartEnd& end) {
    if (end.index != part.mark.index || end.count != part.mark.count)
      return refuse(closing_shard_refusal(part.source->name, end, part.mark));
    if (end.lines != part.tally.lines() || end.crc != part.tally.crc())
      return refuse(closing_tally_refusal(part.source->name, end, part.tally.lines(), part.tally.crc()));
    std::string_view after;
    if (part.reader->next(after)) return refuse(lines_after_closing_refusal(part.source->name));
    if (part.reader->error() != 0)
      return refuse(unreadable_part_refusal(part.source->name, describe_error(part.reader->error())));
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
        return refuse(unopenable_part_refusal(part.source->name, describe_error(error)));
      part.reader = std::make_unique<LineReader>(file);
      if (!advance(part)) return false;
      if (part.ended) return refuse(empty_part_refusal(part.source->name));
      std::string own_header;
      if (!read_header(part, own_header)) return false;
      if (position == 0) {
        header = std::move(own_header);
      } else if (part.format != parts_[0].format) {
        return refuse(other_format_refusal(part.source->name, part.format, first_name(), parts_[0].format));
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
        return refuse(headless_part_refusal(part.source->name));
      return refuse(unknown_part_refusal(part.source->name));
    }
    part.format = *format;
    const ListingFormat& lines = listing_format(part.format);
    for (size_t number = 0; number < lines.header_lines(); ++number) {
      if (number > 0 && (part.ended || !lines.is_header_line(number, part.line)))
        return refuse(cut_header_refusal(part.source->name));
      header += part.line + "\n";
      if (!advance(part)) return false;
    }
    // Without a header, the shard's line comes first.
    if (lines.header_lines() == 0) part.at_mark = lines.read_shard_line(part.line, part.mark);
    if (part.ended || !part.at_mark) return refuse(unsharded_part_refusal(part.source->name));
    part.header_read = true;
    return true;
  }

  // Every part is at the line that opens `group`, and the lines agree.
  bool check_marks(unsigned group) {
    const ShardMark& first = parts_[0].mark;
    for (size_t position = 0; position < parts_.size(); ++position) {
      Part& part = parts_[position];
      if (part.ended) return refuse(fewer_groups_refusal(part.source->name, first_name()));
      if (part.mark.count != parts_.size())
        return refuse(shard_count_refusal(part.source->name, part.mark, parts_.size()));
      if (part.mark.index != position) return refuse(shard_place_refusal(part.source->name, part.mark, position));
      if (part.mark.run != first.run)
        return refuse(other_run_refusal(part.source->name, part.mark, first_name(), first));
      if (part.mark.group != group || part.mark.sorted != first.sorted)
        return refuse(other_group_refusal(part.source->name, first_name()));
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
      return refuse(unsorted_line_refusal(part.source->name, part.reader->line_number()));
    return true;
  }

  bool repeated(const Part& part, const Part& other) {
    return refuse(repeated_path_refusal(part.source->name, part.path, other.source->name));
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
  if (parts.empty()) return no_parts_refusal();
  return Merge(parts, style, out).run();
}
