#include "walk/kept_directory.h"

#include <string_view>

#include "support/path.h"

namespace {

constexpr unsigned MOST_DIRECTORIES_KEPT_OPEN = 16;

}  // namespace

bool KeptDirectory::may_be_kept() const {
  return open_count_->load(std::memory_order_relaxed) <= MOST_DIRECTORIES_KEPT_OPEN;
}

SystemError KeptDirectory::open(const std::string& path) {
  close();
  Directory* directory = nullptr;
  SystemError error = open_directory(path, directory);
  if (error != 0) return error;
  open_count_->fetch_add(1, std::memory_order_relaxed);
  handle_.reset(directory, [count = open_count_](Directory* opened) {
    close_directory(opened);
    count->fetch_sub(1, std::memory_order_relaxed);
  });
  return 0;
}

void FolderOfPaths::place(std::shared_ptr<Directory>& directory, std::string& name) {
  const size_t length = directory_length(name, style_);
  if (directory != nullptr || length == 0) return;
  const std::string_view folder = std::string_view(name).substr(0, length);
  if (folder != folder_) {
    folder_ = folder;
    // A folder that can't be opened leaves its files to be opened by their paths.
    opened_ = current_.open(folder_) == 0;
  }
  if (!opened_ || !current_.may_be_kept()) return;
  directory = current_.get();
  name.erase(0, length);
}
