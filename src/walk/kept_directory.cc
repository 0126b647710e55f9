#include "walk/kept_directory.h"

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
