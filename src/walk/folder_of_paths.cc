#include "walk/folder_of_paths.h"

#include <string_view>

#include "support/path.h"

void FolderOfPaths::place(const std::string& path, std::shared_ptr<Directory>& directory, size_t& name_start) {
  const size_t length = directory_length(path, style_);
  if (directory != nullptr || length == 0) return;
  const std::string_view folder = std::string_view(path).substr(0, length);
  if (folder != folder_) {
    folder_ = folder;
    // A folder that can't be opened leaves its files to be opened by their paths.
    opened_ = current_.open_if_free(folder_);
  }
  if (!opened_) return;
  directory = current_.shared();
  if (directory != nullptr) name_start = length;
}
