/*
 * Turns listed paths into file paths: listed_paths() fixes the shared directory's length once, and
 * the methods cut or prefix each path by it. The struct only views the folder and root strings,
 * which must outlive it.
 */
#include "modes/listed_paths.h"

#include "support/path.h"

ListedPaths listed_paths(ListForm form, PathStyle style, std::string_view list_folder, std::string_view root,
                         std::string_view common_prefix) {
  const bool full_paths = names_full_paths(form);
  return {.full_paths = full_paths,
          .style = style,
          .list_folder = list_folder,
          .root = root,
          .top_length = full_paths ? directory_length(common_prefix, style) : 0};
}

bool ListedPaths::target_of(std::string_view path, std::string& target) const {
  if (root.empty()) {
    // A name with a root or a drive ("C:x") is read as the system reads it.
    if (!full_paths && is_relative_path(path, style))
      target.assign(list_folder).append(path);
    else
      target.assign(path);
    return true;
  }
  std::string below;
  // With top "/a/" and root "/r/", "/a/b/c" is cut to "b/c" and gives "/r/b/c"; on false, `target`
  // is left untouched.
  if (!normalise_relative_path(below_top(path), style, below)) return false;
  target.assign(root).append(below);
  return true;
}

std::string ListedPaths::tree_top(std::string_view first_path) const {
  if (!root.empty()) return std::string(root);
  if (!full_paths) return std::string(list_folder);
  return std::string(first_path.substr(0, top_length));
}
