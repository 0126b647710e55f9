// Case twins: on a system that tells case apart, a lowercased listing names
// `abc.txt` and `ABC.txt` by one path. The lines that fold to one path are
// paired with the files that fold to it by content, never by a guess at
// which name a line once had.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// What a listed line of a group says its file held.
struct TwinLine {
  bool empty = false;  ///< listed as skipped: an empty file, or a FIFO, socket or device
  uint64_t size = 0;
  uint32_t crc = 0;
};

/// What a file of the group holds, as read now.
struct TwinFile {
  enum class State { read, special, unreadable };
  State state = State::read;  ///< special: no regular file, as the listing skips; unreadable: can't tell
  uint64_t size = 0;
  uint32_t crc = 0;
};

enum class TwinVerdict { ok, failed, ambiguous, unreadable };

struct TwinPairing {
  std::vector<TwinVerdict> lines;  ///< beside the lines given
  std::vector<bool> file_paired;   ///< beside the files given
};

/// Pairs the lines with the files one to one by content (size and CRC; a
/// line listed as skipped with an empty or special file): a paired line is
/// OK. An unpaired line is AMBIGUOUS where two or more of the unpaired files
/// could be its file (of its size, or unreadable), UNREADABLE where the one
/// that could is unreadable, and FAILED where none or one of its size could.
TwinPairing pair_case_twins(const std::vector<TwinLine>& lines, const std::vector<TwinFile>& files);
