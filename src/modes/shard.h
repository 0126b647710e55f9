// One shard of a run that several processes share: each lists, checks or
// compares the files whose key falls to it, so the shards together do the
// whole run once. The key of a file is the CRC-32 (as zlib computes it) of
// its path below the directory the path argument names, with the letters A
// to Z lowercased and every separator written as '/', so a file falls to the
// same shard on every host, in every run, whatever the thread count.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "walk/walk_directory.h"

struct Shard {
  unsigned index = 0;
  unsigned count = 1;  ///< 1: the whole run

  /// Whether the file at `relative_path` (separators of `style`) is this shard's.
  bool holds(std::string_view relative_path, PathStyle style) const;
  /// Lines that name no file (directory messages, a check's malformed lines)
  /// come from the first shard alone, so a merge holds each once.
  bool prints_messages() const { return index == 0; }
};

/// The key of the file at `relative_path`: the CRC-32 of the path with ASCII
/// letters lowercased and every separator of `style` written as '/'.
uint32_t shard_key(std::string_view relative_path, PathStyle style);

/// Hands on to `consumer` the files of `shard` alone, and the directory
/// messages only where the shard prints them. Every name is still walked.
class ShardFilter final : public WalkConsumer {
 public:
  ShardFilter(WalkConsumer& consumer, Shard shard, PathStyle style)
      : consumer_(consumer), shard_(shard), style_(style) {}

  bool take_file(const FileRecord& record) override;
  bool directory_missing(std::string_view directory, SystemError error) override;
  bool nothing_matches(std::string_view pattern, std::string_view directory) override;

 private:
  WalkConsumer& consumer_;
  Shard shard_;
  PathStyle style_;
  std::string relative_;  ///< reused for each file's path below the start
};
