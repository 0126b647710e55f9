// The directory messages of a walk (a directory that could not be read, one
// where nothing matches), found by a walk of their own on a thread of their
// own that reads no file, so that a sorted listing can print them before its
// first file line while its files already stream in key order.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

#include "format/listing_format.h"
#include "walk/walk_directory.h"

class DirectoryMessages final : private WalkConsumer {
 public:
  /// Walks `walk` for its messages, as `format` words them: `beside` the
  /// listing, on a thread of its own (here at once when none can start), or
  /// else here and now.
  DirectoryMessages(const WalkRequest& walk, const ListingFormat& format, bool beside);
  /// Waits for the walk to end.
  ~DirectoryMessages();
  DirectoryMessages(const DirectoryMessages&) = delete;
  DirectoryMessages& operator=(const DirectoryMessages&) = delete;

  /// Whether the walk has ended.
  bool found() const { return found_.load(std::memory_order_acquire); }
  /// Waits for the walk to end; its messages, in walk order.
  const std::vector<FormattedLine>& lines();

 private:
  void find();
  bool take_file(const FileRecord&) override { return true; }
  bool directory_missing(std::string_view directory, SystemError error) override;
  bool nothing_matches(std::string_view pattern, std::string_view directory) override;

  WalkRequest request_;
  const ListingFormat& format_;
  std::vector<FormattedLine> lines_;
  bool beside_;  ///< walking on a thread of its own while the listing runs
  std::atomic<bool> found_{false};
  std::thread thread_;
};
