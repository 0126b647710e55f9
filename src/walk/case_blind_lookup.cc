#include "walk/case_blind_lookup.h"

#include "support/ascii_case.h"
#include "support/path.h"

namespace {

class NameCollector : public EntryVisitor {
 public:
  explicit NameCollector(CaseBlindLookup::Names& names) : names_(names) {}

  bool wants(std::string_view name) override { return name != "." && name != ".."; }

  bool take(const DirectoryEntry& entry) override {
    auto [place, added] = names_.try_emplace(ascii_lowercased(entry.name));
    if (added) place->second = {std::string(entry.name), entry.kind, 0};
    ++place->second.count;
    return true;
  }

 private:
  CaseBlindLookup::Names& names_;
};

}  // namespace

const CaseBlindLookup::Names* CaseBlindLookup::names_of(const std::string& directory) {
  auto [known, added] = directories_.try_emplace(directory);
  std::optional<Names>& names = known->second;
  if (added) {
    Directory* handle = nullptr;
    if (open_directory(directory, handle) == 0) {
      NameCollector collector(names.emplace());
      if (read_directory(*handle, collector) != 0) names.reset();
      close_directory(handle);
    }
  }
  return names ? &*names : nullptr;
}

FoundFile CaseBlindLookup::find(std::string_view path, size_t exact_length) {
  FoundFile found;
  size_t start = exact_length;
  // The components before the last are found as they were for the last path.
  const size_t folder_end = directory_length(path, PathStyle::posix);
  const bool has_folder = folder_end > exact_length && folder_end < path.size();
  if (has_folder && exact_length == last_exact_length_ && path.substr(0, folder_end) == last_folder_given_) {
    found.path = last_folder_found_;
    start = folder_end;
  } else {
    found.path.assign(path.substr(0, exact_length));
  }
  while (start < path.size()) {
    size_t end = path.find('/', start);
    const bool last = end == std::string_view::npos;
    std::string_view component = path.substr(start, last ? std::string_view::npos : end - start);
    // The empty part between two separators and "." change nothing; ".."
    // is left to the system, which resolves it as in the exact path. Where
    // one ends the path, the system says what it names when it is opened.
    const bool changes_nothing = component.empty() || component == ".";
    if (component == ".." || (changes_nothing && last)) {
      found.path += component;
      found.kind = EntryKind::file;
    } else if (!changes_nothing) {
      const Names* names = names_of(found.path);
      if (names == nullptr) {
        found.path += component;
        found.kind = EntryKind::file;
      } else {
        auto match = names->find(ascii_lowercased(component));
        if (match == names->end()) return found;
        if (match->second.count > 1) {
          found.outcome = LookupOutcome::ambiguous;
          return found;
        }
        found.path += match->second.name;
        found.kind = match->second.kind;
      }
    }
    if (last) break;
    if (!changes_nothing) found.path += '/';
    start = end + 1;
    if (has_folder && start == folder_end) {
      last_folder_given_.assign(path.substr(0, folder_end));
      last_folder_found_ = found.path;
      last_exact_length_ = exact_length;
    }
  }
  found.outcome = LookupOutcome::found;
  return found;
}
