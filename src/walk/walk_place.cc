#include "walk/walk_place.h"

#include "support/ascii_case.h"
#include "support/path.h"
#include "match/wildcard.h"

namespace {

bool has_wildcards(std::string_view pattern) { return pattern.find_first_of("*?") != std::string_view::npos; }

/// Collects the entries of a directory that match the place's pattern and
/// are not excluded.
class EntryCollector : public EntryVisitor {
 public:
  EntryCollector(const WalkRequest& request, const WalkPlace& place, const Directory& directory, size_t source,
                 SelectedEntries& selected)
      : request_(request),
        place_(place),
        directory_(directory),
        source_(source),
        selected_(selected),
        relative_directory_(std::string_view(place.path).substr(place.start_length)) {}

  bool wants_file_stamps() const override { return request_.stamps_when_listed; }

  bool wants(std::string_view name) override {
    if (!wildcard_match(place_.pattern, name)) return false;
    // An excluded entry still matched: a directory left empty by exclusions
    // is not one where nothing matches.
    selection_.matched_any = true;
    // Names that begin with a dot, "." and ".." among them, are never listed or entered.
    if (name[0] == '.') return false;
    if (!request_.exclusions.excludes(relative_directory_, name)) return true;
    ++selection_.excluded;
    return false;
  }

  bool take(const DirectoryEntry& entry) override {
    SelectedEntry pending{selected_.names.size(), entry.name.size(), entry.kind, entry.stamp_known, entry.stamp, {},
                          source_};
    if (request_.one_file_system && is_directory(entry.kind)) {
      // Unknown, it is entered as without the option, and fails there if it must.
      uint64_t file_system;
      if (entry_file_system(directory_, entry.name, file_system) == 0) pending.file_system = file_system;
    }
    selected_.entries.push_back(pending);
    selected_.names.append(entry.name);
    return true;
  }

  const Selection& selection() const { return selection_; }

 private:
  const WalkRequest& request_;
  const WalkPlace& place_;
  const Directory& directory_;
  size_t source_;
  SelectedEntries& selected_;
  std::string_view relative_directory_;
  Selection selection_;
};

}  // namespace

bool is_directory(EntryKind kind) { return kind == EntryKind::directory || kind == EntryKind::directory_link; }

WalkPlace starting_place(const WalkRequest& request) {
  const bool stands_for_all = request.pattern.empty() || request.pattern[0] == '.';
  return {request.directory, stands_for_all ? std::string("*.*") : request.pattern, true, request.directory.size(), {}};
}

Selection select_entries(const WalkRequest& request, WalkPlace& place, Directory& directory, size_t source,
                         SelectedEntries& selected) {
  if (place.is_argument && request.one_file_system) {
    uint64_t own;
    if (entry_file_system(directory, ".", own) == 0) place.file_system = own;
  }
  EntryCollector collector(request, place, directory, source, selected);
  if (place.is_argument && request.listed != nullptr && request.listed->holds(place.path, request.stamps_when_listed)) {
    request.listed->offer(place.pattern, collector);
  } else {
    read_directory(directory, collector);
  }
  return collector.selection();
}

std::optional<WalkPlace> sub_directory_place(const WalkRequest& request, const WalkPlace& place,
                                             std::string_view name, const SelectedEntry& entry) {
  // A plain pattern that equals a directory's name lists all of that directory.
  const bool named = !has_wildcards(place.pattern) && ascii_equal_ignoring_case(name, place.pattern);
  // Links met in the walk are neither entered nor listed, so no walk loops;
  // one that the path argument names is entered like the directory it leads to.
  if (entry.kind == EntryKind::directory_link && !(place.is_argument && named)) return std::nullopt;
  if (!request.recurse) return std::nullopt;
  WalkPlace sub{place.path, request.pattern_selects_directories || named ? std::string("*.*") : place.pattern,
                false, place.start_length, place.file_system};
  sub.path.append(name);
  sub.path += separator_of(request.style);
  // A directory the argument names is where the walk in effect starts.
  if (place.is_argument && named) {
    sub.start_length = sub.path.size();
    sub.file_system = entry.file_system;
  } else if (entry.file_system && place.file_system && *place.file_system != *entry.file_system) {
    return std::nullopt;
  }
  return sub;
}
