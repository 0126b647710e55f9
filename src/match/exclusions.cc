#include "match/exclusions.h"

#include "match/wildcard.h"

Exclusions::Exclusions(const std::vector<std::string>& patterns, PathStyle style) : style_(style) {
  for (const std::string& pattern : patterns) {
    bool has_separator = false;
    for (char c : pattern) has_separator = has_separator || is_separator(c, style_);
    if (!has_separator) {
      name_patterns_.push_back(pattern);
      continue;
    }
    std::vector<std::string> parts;
    for (std::string_view part : path_components(pattern, style_)) parts.emplace_back(part);
    // A pattern of separators alone has no part, so it matches no entry.
    path_patterns_.push_back(std::move(parts));
  }
}

bool Exclusions::excludes_parts(const std::vector<std::string_view>& parts) const {
  for (const std::string& pattern : name_patterns_)
    if (wildcard_match(pattern, parts.back())) return true;
  for (const std::vector<std::string>& pattern : path_patterns_) {
    if (pattern.size() != parts.size() || pattern.empty()) continue;
    bool all = true;
    for (size_t i = 0; all && i < parts.size(); ++i) all = wildcard_match(pattern[i], parts[i]);
    if (all) return true;
  }
  return false;
}

bool Exclusions::excludes(std::string_view relative_directory, std::string_view name) const {
  if (empty()) return false;
  std::vector<std::string_view> parts;
  if (!path_patterns_.empty()) parts = path_components(relative_directory, style_);
  parts.push_back(name);
  return excludes_parts(parts);
}

bool Exclusions::excludes_on_the_way(std::string_view relative_path) const {
  std::vector<std::string_view> parts = path_components(relative_path, style_);
  std::vector<std::string_view> leading;
  for (std::string_view part : parts) {
    leading.push_back(part);
    if (excludes_parts(leading)) return true;
  }
  return false;
}
