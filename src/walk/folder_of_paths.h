// Opens the folders of files named by their full paths, one folder for each
// run of paths that share it, so that the files open by their names alone.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "walk/kept_directory.h"

/// For files named by their full paths one after another, as a list or a
/// sorted tree gives them: the folder of each is opened once for the run of
/// paths that share it.
class FolderOfPaths {
 public:
  /// Holds each folder open on a permit of `descriptors` where one is free
  /// (null: none counted); otherwise the files open by their full paths.
  FolderOfPaths(PathStyle style, DescriptorBudget* descriptors) : style_(style), current_(descriptors) {}

  /// For a file named by its full `path` (with `directory` null): sets
  /// `directory` to its folder, opened, and `name_start` to where its name
  /// begins in `path`, where the folder opens and may be kept; otherwise
  /// leaves both as they are.
  void place(const std::string& path, std::shared_ptr<Directory>& directory, size_t& name_start);

 private:
  PathStyle style_;
  std::string folder_;  ///< the one `current_` was asked to open
  bool opened_ = false;
  KeptDirectory current_;
};
