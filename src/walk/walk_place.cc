#include "walk/walk_place.h"

#include "match/wildcard.h"
#include "support/ascii_case.h"
#include "support/path.h"
#include "walk/look_pool.h"

namespace {

bool has_wildcards(std::string_view pattern) { return pattern.find_first_of("*?") != std::string_view::npos; }

/// Collects the entries of a directory that match the place's pattern and
/// are not excluded.
class EntryCollector : public EntryVisitor {
 public:
  EntryCollector(const WalkRequest& request, const WalkPlace& place, const Directory& directory,
                 SelectedEntries& selected, LookPool* looks)
      : request_(request),
        place_(place),
        directory_(directory),
        selected_(selected),
        looks_(looks),
        relative_directory_(std::string_view(place.path).substr(place.start_length)) {}

  bool wants_file_stamps() const override { return request_.stamps_when_listed; }
  bool looks_later() const override { return looks_ != nullptr; }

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
    SelectedEntry pending{selected_.names.size(), entry.name.size(), entry.kind, entry.stamp_known, entry.stamp, {}};
    selected_.names.append(entry.name);
    if (entry.needs_look) {
      unlooked_.push_back(selected_.entries.size());
    } else {
      note_file_system(pending);
    }
    selected_.entries.push_back(pending);
    return true;
  }

  /// Looks at the entries the listing left unlooked, side by side, and
  /// drops those that have gone meanwhile.
  void look_at_the_rest() {
    if (unlooked_.empty()) return;
    std::vector<char> gone(unlooked_.size(), 0);
    looks_->run(unlooked_.size(), [&](size_t number) {
      SelectedEntry& selected = selected_.entries[unlooked_[number]];
      DirectoryEntry entry;
      entry.name = selected_.name_of(selected);
      if (!look_at_listed_entry(directory_, request_.stamps_when_listed, entry)) {
        gone[number] = 1;
        return;
      }
      selected.kind = entry.kind;
      selected.stamp = entry.stamp;
      selected.stamp_known = entry.stamp_known;
    });
    for (size_t number = 0; number < unlooked_.size(); ++number)
      if (!gone[number]) note_file_system(selected_.entries[unlooked_[number]]);
    size_t kept = unlooked_.front(), number = 0;
    for (size_t index = kept; index < selected_.entries.size(); ++index) {
      if (number < unlooked_.size() && unlooked_[number] == index && gone[number++]) continue;
      selected_.entries[kept++] = selected_.entries[index];
    }
    selected_.entries.resize(kept);
  }

  const Selection& selection() const { return selection_; }

 private:
  void note_file_system(SelectedEntry& entry) const {
    if (!request_.one_file_system || !is_directory(entry.kind)) return;
    // Unknown, it is entered as without the option, and fails there if it must.
    uint64_t file_system;
    if (entry_file_system(directory_, selected_.name_of(entry), file_system) == 0) entry.file_system = file_system;
  }

  const WalkRequest& request_;
  const WalkPlace& place_;
  const Directory& directory_;
  SelectedEntries& selected_;
  LookPool* looks_;
  std::vector<size_t> unlooked_;  ///< in `selected_.entries`, ascending
  std::string_view relative_directory_;
  Selection selection_;
};

}  // namespace

bool is_directory(EntryKind kind) { return kind == EntryKind::directory || kind == EntryKind::directory_link; }

WalkPlace starting_place(const WalkRequest& request) {
  const bool stands_for_all = request.pattern.empty() || request.pattern[0] == '.';
  return {request.directory, stands_for_all ? std::string("*.*") : request.pattern, true, request.directory.size(), {}};
}

Selection select_entries(const WalkRequest& request, WalkPlace& place, Directory& directory, SelectedEntries& selected,
                         LookPool* looks) {
  if (place.is_argument && request.one_file_system) {
    uint64_t own;
    if (entry_file_system(directory, ".", own) == 0) place.file_system = own;
  }
  EntryCollector collector(request, place, directory, selected, looks);
  if (place.is_argument && request.listed != nullptr && request.listed->holds(place.path, request.stamps_when_listed)) {
    request.listed->offer(place.pattern, collector);
  } else {
    read_directory(directory, collector);
  }
  collector.look_at_the_rest();
  return collector.selection();
}

std::optional<WalkPlace> sub_directory_place(const WalkRequest& request, const WalkPlace& place, std::string_view name,
                                             const SelectedEntry& entry) {
  // A plain pattern that equals a directory's name lists all of that directory.
  const bool named = !has_wildcards(place.pattern) && ascii_equal_ignoring_case(name, place.pattern);
  // Links met in the walk are neither entered nor listed, so no walk loops;
  // one that the path argument names is entered like the directory it leads to.
  if (entry.kind == EntryKind::directory_link && !(place.is_argument && named)) return std::nullopt;
  if (!request.recurse) return std::nullopt;
  WalkPlace sub{place.path, request.pattern_selects_directories || named ? std::string("*.*") : place.pattern, false,
                place.start_length, place.file_system};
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
