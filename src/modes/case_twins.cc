#include "modes/case_twins.h"

namespace {

bool holds(const TwinFile& file, const TwinLine& line) {
  if (line.empty)
    return file.state == TwinFile::State::special || (file.state == TwinFile::State::read && file.size == 0);
  return file.state == TwinFile::State::read && file.size == line.size && file.crc == line.crc;
}

// Whether `file` may be the one `line` was listed for, its content changed since.
bool may_be(const TwinFile& file, const TwinLine& line) {
  if (file.state == TwinFile::State::unreadable) return true;
  if (line.empty) return file.state == TwinFile::State::special || file.size == 0;
  return file.state == TwinFile::State::read && file.size == line.size;
}

}  // namespace

TwinPairing pair_case_twins(const std::vector<TwinLine>& lines, const std::vector<TwinFile>& files) {
  TwinPairing pairing{std::vector<TwinVerdict>(lines.size(), TwinVerdict::failed),
                      std::vector<bool>(files.size(), false)};
  // Equal contents are one class, so pairing each line with the first free
  // file that holds its content pairs as many as any pairing could.
  std::vector<bool> line_paired(lines.size(), false);
  for (size_t line = 0; line < lines.size(); ++line) {
    for (size_t file = 0; file < files.size(); ++file) {
      if (pairing.file_paired[file] || !holds(files[file], lines[line])) continue;
      pairing.file_paired[file] = line_paired[line] = true;
      pairing.lines[line] = TwinVerdict::ok;
      break;
    }
  }
  for (size_t line = 0; line < lines.size(); ++line) {
    if (line_paired[line]) continue;
    size_t candidates = 0;
    bool unreadable = false;
    for (size_t file = 0; file < files.size(); ++file) {
      if (pairing.file_paired[file] || !may_be(files[file], lines[line])) continue;
      ++candidates;
      unreadable = files[file].state == TwinFile::State::unreadable;
    }
    if (candidates >= 2) {
      pairing.lines[line] = TwinVerdict::ambiguous;
    } else if (candidates == 1 && unreadable) {
      pairing.lines[line] = TwinVerdict::unreadable;
    }
  }
  return pairing;
}
