#include "walk/kept_directory.h"

#include <string_view>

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

void FolderOfPaths::place(const std::string& path, std::shared_ptr<Directory>& directory, size_t& name_start) {
  const size_t end = path.rfind(separator_);
  if (directory != nullptr || end == std::string::npos) return;
  const std::string_view folder = std::string_view(path).substr(0, end + 1);
  if (folder != folder_) {
    folder_ = folder;
    // A folder that can't be opened leaves its files to be opened by their paths.
    opened_ = current_.open(folder_) == 0;
  }
  if (!opened_ || !current_.may_be_kept()) return;
  directory = current_.get();
  name_start = end + 1;
}
