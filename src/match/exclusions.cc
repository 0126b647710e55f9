/*
 * Sorts the patterns once, by whether they hold a separator and whether they hold a wildcard, then
 * tests entries against the four groups. Patterns without wildcards are found by hash, the others
 * tried in turn. Both public queries end in excludes_parts, which takes a path as its parts; the
 * hash and equality for parts must agree with those for joined text, or lookups would miss.
 */
#include "match/exclusions.h"

#include "match/wildcard.h"
#include "support/ascii_case.h"

namespace {

bool has_wildcard(std::string_view pattern) { return pattern.find_first_of("*?") != std::string_view::npos; }

// FNV-1a over the folded bytes, fed piece by piece so a path's parts hash as
// their joined text does.
constexpr size_t FNV_OFFSET = sizeof(size_t) == 8 ? static_cast<size_t>(14695981039346656037ull) : 2166136261u;
constexpr size_t FNV_PRIME = sizeof(size_t) == 8 ? static_cast<size_t>(1099511628211ull) : 16777619u;

// Takes the hash so far, so that "a", "/" and "b" fed in turn give the hash of "a/b".
size_t folded_hash(size_t hash, std::string_view text) {
  for (char c : text) hash = (hash ^ static_cast<unsigned char>(ascii_lower(c))) * FNV_PRIME;
  return hash;
}

constexpr std::string_view JOINER = "/";

}  // namespace

size_t Exclusions::FoldedHash::operator()(std::string_view text) const { return folded_hash(FNV_OFFSET, text); }

size_t Exclusions::FoldedHash::operator()(Parts path) const {
  size_t hash = FNV_OFFSET;
  for (size_t i = 0; i < path.parts.size(); ++i) {
    if (i > 0) hash = folded_hash(hash, JOINER);
    hash = folded_hash(hash, path.parts[i]);
  }
  return hash;
}

bool Exclusions::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
  return ascii_equal_ignoring_case(a, b);
}

// Walks `joined` along the parts without building a string, so a lookup allocates no joined path.
bool Exclusions::FoldedEqual::operator()(std::string_view joined, Parts path) const {
  for (size_t i = 0; i < path.parts.size(); ++i) {
    if (i > 0) {
      if (!joined.starts_with(JOINER)) return false;
      joined.remove_prefix(JOINER.size());
    }
    const std::string_view part = path.parts[i];
    // substr stops at the end of `joined`, so a part longer than what is left compares unequal;
    // remove_prefix then never cuts too much.
    if (!ascii_equal_ignoring_case(joined.substr(0, part.size()), part)) return false;
    joined.remove_prefix(part.size());
  }
  // Text left over means a longer path: "a/b/c" is not the parts "a", "b".
  return joined.empty();
}

Exclusions::Exclusions(const std::vector<std::string>& patterns, PathStyle style) : style_(style) {
  // Leaves `patterns_` null, which is what empty() tests.
  if (patterns.empty()) return;
  auto made = std::make_shared<Patterns>();
  made->plain_names.reserve(patterns.size());
  for (const std::string& pattern : patterns) {
    bool has_separator = false;
    for (char c : pattern) has_separator = has_separator || is_separator(c, style_);
    if (!has_separator) {
      if (has_wildcard(pattern)) {
        made->wildcard_names.push_back(pattern);
      } else {
        made->plain_names.insert(pattern);
      }
      continue;
    }
    const std::vector<std::string_view> parts = path_components(pattern, style_);
    // A pattern of separators alone has no part, so it matches no entry.
    if (parts.empty()) continue;
    if (has_wildcard(pattern)) {
      made->wildcard_paths.emplace_back(parts.begin(), parts.end());
      continue;
    }
    std::string joined;
    // Joined by '/' whichever separator the pattern used, as the hash of the parts expects.
    for (std::string_view part : parts) joined.append(joined.empty() ? "" : JOINER).append(part);
    made->plain_paths.insert(std::move(joined));
  }
  patterns_ = std::move(made);
}

// Needs `patterns_` set and at least one part, since it reads parts.back(); the callers see to
// both.
bool Exclusions::excludes_parts(std::span<const std::string_view> parts) const {
  const Patterns& patterns = *patterns_;
  const std::string_view name = parts.back();
  if (patterns.plain_names.contains(name)) return true;
  for (const std::string& pattern : patterns.wildcard_names)
    if (wildcard_match(pattern, name)) return true;
  if (patterns.plain_paths.contains(Parts{parts})) return true;
  for (const std::vector<std::string>& pattern : patterns.wildcard_paths) {
    if (pattern.size() != parts.size()) continue;
    bool all = true;
    for (size_t i = 0; all && i < parts.size(); ++i) all = wildcard_match(pattern[i], parts[i]);
    if (all) return true;
  }
  return false;
}

bool Exclusions::excludes(std::string_view relative_directory, std::string_view name) const {
  if (empty()) return false;
  // With name patterns alone the directory can't matter, so it is not split for each entry.
  if (patterns_->plain_paths.empty() && patterns_->wildcard_paths.empty()) return excludes_parts({&name, 1});
  std::vector<std::string_view> parts = path_components(relative_directory, style_);
  parts.push_back(name);
  return excludes_parts(parts);
}

bool Exclusions::excludes_on_the_way(std::string_view relative_path) const {
  if (empty()) return false;
  const std::vector<std::string_view> parts = path_components(relative_path, style_);
  // Tries each leading path, for "a/b/c" first "a", then "a/b", then the whole. An empty path has
  // no parts and is not excluded.
  for (size_t count = 1; count <= parts.size(); ++count)
    if (excludes_parts(std::span(parts).first(count))) return true;
  return false;
}
