/*
 * Turns walked files into SFV lines. Unsorted, a file is queued for its checksum as it arrives;
 * sorted, files are collected and queued only in finish(), which must therefore follow the walk.
 * Messages pass through the same ordered queue as the lines, so each lands at its own place in the
 * order.
 */
#include "modes/sfv_listing.h"

#include <cinttypes>
#include <cstdio>

#include "modes/file_job.h"
#include "platform/platform.h"
#include "format/line_texts.h"
#include "format/escaped_line.h"
#include "format/report_line.h"

std::string sfv_header(std::string_view version) {
  return std::string(SFV_HEADER_PREFIX).append(version).append("\n");
}

SfvWriter::SfvWriter(OutputStream& out, OrderedChecksums& checksums, ChecksumMode mode, bool sorted,
                     std::string_view top)
    : out_(out), checksums_(checksums), mode_(mode), sorted_(sorted), top_(top) {}

bool SfvWriter::take_file(const FileRecord& record) {
  path_.assign(record.directory_path);
  path_.append(record.name);
  // The name is the path cut by the length of top_, so the path must begin with it: under "src/",
  // "src/a.c" is listed as "a.c".
  if (!sorted_) return write_file(file_job(record, path_, mode_), std::string_view(path_).substr(top_.size()));
  out_of_memory_ = !files_.add(path_, record);
  return !out_of_memory_;
}

bool SfvWriter::directory_missing(std::string_view directory) {
  incomplete_ = true;
  return tell(missing_directory_message(directory));
}

bool SfvWriter::nothing_matches(std::string_view pattern, std::string_view directory) {
  return tell(no_match_message(pattern, directory));
}

// checksums_.finish() stands first in its condition so that it runs even after a failed write, and
// before the collection is cleared.
bool SfvWriter::finish() {
  files_.order();
  bool writing = !out_.failed();
  for (size_t position = 0; writing && position < files_.count(); ++position) {
    const FileNode& node = files_.node(position);
    writing = write_file(SortedFileCollection::job_of(node, mode_), node.path_view().substr(top_.size()));
  }
  // The jobs hold copies of the paths, so the collection can go once they are queued.
  writing = checksums_.finish() && writing;
  files_.clear();
  return writing;
}

bool SfvWriter::tell(std::string text) {
  return checksums_.submit_action([this, text = std::move(text)] {
    out_.write_error(text);
    return true;
  });
}

bool SfvWriter::write_file(FileJob job, std::string_view name) {
  // A first ';' would make the line a comment, and a line end would split it.
  if (name.starts_with(SFV_COMMENT) || needs_escaping(name)) {
    incomplete_ = true;
    return tell(name_line("verlix: ", name,
                          name.starts_with(SFV_COMMENT) ? " can't be named in SFV: it begins with ';'"
                                                : " can't be named in SFV: it holds a control character"));
  }
  // The handler owns a copy of the name, because the view points into path_, which the next file
  // overwrites, or into a collected node.
  return checksums_.submit(
      std::move(job), [this, name = std::string(name)](const ChecksumResult& result) {
        if (result.outcome == CHECKSUM_OPEN_FAILED) {
          out_.write_error(unreadable_file_message(name));
          incomplete_ = true;
          return true;
        }
        // An empty file is listed with the CRC of nothing, as SFV tools list it.
        char crc[16];
        // Zeros fill the CRC to eight digits: 0xAB12 gives " 0000AB12" and a newline, 11 bytes
        // with the terminator, within the 16.
        std::snprintf(crc, sizeof crc, " %08" PRIX32 "\n", result.outcome == CHECKSUM_OK ? result.crc : 0u);
        out_.write(name + crc);
        return !out_.failed();
      });
}
