/*
 * Turns a path given in any letter case into the one the file system holds, going component by
 * component from the end of the exact prefix. Each step asks names_of() for the table of the
 * directory reached so far, which is read on first use, and probes it for the component. find()
 * stops at the first component with no match or several, while find_every() carries a set of
 * partial paths forward. Both share the kept tables, and find() also remembers the last folder it
 * resolved.
 */
#include "walk/case_blind_lookup.h"

#include <algorithm>

#include "support/ascii_case.h"
#include "support/path.h"

namespace {

// Directories whose names are kept: more than a path is deep, so a run of
// folders side by side finds its parents still there.
constexpr size_t MOST_DIRECTORIES_KEPT = 64;

class NameCollector : public EntryVisitor {
 public:
  explicit NameCollector(FoldedNames& names) : names_(names) {}

  // Both lookups deal with these two names before they ask for a table, so they need no entry.
  bool wants(std::string_view name) override { return name != "." && name != ".."; }

  bool take(const DirectoryEntry& entry) override {
    names_.add(entry.name, entry.kind);
    return true;
  }

 private:
  FoldedNames& names_;
};

}  // namespace

// The first spelling becomes the key and later ones are chained behind it. README, Readme, readme
// give README a count of 3 and next_twin 1; twins_[0] then leads on to 2 and twins_[1] ends the
// chain with 0. A full table takes no more names.
void FoldedNames::add(std::string_view name, EntryKind kind) {
  if (firsts_.full()) return;
  const auto [number, added] = firsts_.insert(name, {kind});
  if (added) return;
  twin_text_.append(name);
  twins_.push_back({{kind}, twin_text_.size()});
  // Taken after the push_back, which may move the twins. The walk ends at the chain's tail, which
  // keeps the order of adding.
  Named* last = &firsts_.value(number);
  ++last->count;
  while (last->next_twin != 0) last = &twins_[last->next_twin - 1].named;
  last->next_twin = static_cast<uint32_t>(twins_.size());
}

// Twin names lie end to end: after Readme and readme, twin 1 starts at 6, the end of twin 0, and
// ends at 12.
std::string_view FoldedNames::twin_name(uint32_t number) const {
  const size_t start = number == 0 ? 0 : twins_[number - 1].end;
  return std::string_view(twin_text_).substr(start, twins_[number].end - start);
}

std::optional<FoldedNames::Match> FoldedNames::find(std::string_view name) const {
  const std::optional<size_t> number = firsts_.find(name);
  if (!number) return std::nullopt;
  const Named& first = firsts_.value(*number);
  return Match{firsts_.key(*number), first.kind, first.count};
}

std::vector<FoldedNames::Match> FoldedNames::every(std::string_view name) const {
  std::vector<Match> matches;
  const std::optional<size_t> number = firsts_.find(name);
  if (!number) return matches;
  const Named& first = firsts_.value(*number);
  matches.push_back({firsts_.key(*number), first.kind, first.count});
  for (uint32_t next = first.next_twin; next != 0; next = twins_[next - 1].named.next_twin)
    matches.push_back({twin_name(next - 1), twins_[next - 1].named.kind, first.count});
  return matches;
}

// An unreadable directory is kept as well, with null names, so it isn't tried again until its
// place is reused. The tables are held by pointer, so one handed out survives growth of `known_`
// but not the reuse of its place.
const FoldedNames* CaseBlindLookup::names_of(const std::string& directory) {
  ++uses_;
  for (Known& known : known_) {
    if (known.path != directory) continue;
    known.last_used = uses_;
    return known.names.get();
  }
  Known* place = nullptr;
  if (known_.size() < MOST_DIRECTORIES_KEPT) {
    place = &known_.emplace_back();
  } else {
    place = &known_.front();
    for (Known& known : known_)
      if (known.last_used < place->last_used) place = &known;
    // The table about to be freed may be the one find() holds at hand; with the flag cleared,
    // find() asks again instead of following a dangling pointer.
    if (place->names.get() == last_folder_names_) last_folder_names_known_ = false;
  }
  place->path = directory;
  place->last_used = uses_;
  place->names.reset();
  Directory* handle = nullptr;
  const ReservedDescriptor descriptor(directories_);
  if (open_directory(directory, handle) == 0) {
    auto names = std::make_unique<FoldedNames>(seed_);
    NameCollector collector(*names);
    // A read that fails part-way leaves the names null, since a partial table would report
    // existing files as missing.
    if (read_directory(*handle, collector) == 0) place->names = std::move(names);
    close_directory(handle);
  }
  return place->names.get();
}

FoundFile CaseBlindLookup::find(std::string_view path, size_t exact_length) {
  FoundFile found;
  // Names found ignoring case are as long as those given.
  found.path.reserve(path.size());
  size_t start = exact_length;
  // The components before the last are found as they were for the last path.
  const size_t folder_end = directory_length(path, PathStyle::posix);
  const bool has_folder = folder_end > exact_length && folder_end < path.size();
  if (has_folder && last_folder_known_ && exact_length == last_exact_length_ &&
      path.substr(0, folder_end) == last_folder_given_) {
    found.path = last_folder_found_;
    start = folder_end;
  } else {
    found.path.assign(path.substr(0, exact_length));
    // Set again only once the whole folder is resolved, so an early return leaves no half-resolved
    // folder behind.
    last_folder_known_ = false;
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
      // The last folder's names are kept at hand for the next file in it.
      const bool in_last_folder = last_folder_known_ && start == folder_end;
      if (in_last_folder && !last_folder_names_known_) {
        last_folder_names_ = names_of(found.path);
        last_folder_names_known_ = true;
      }
      const FoldedNames* names = in_last_folder ? last_folder_names_ : names_of(found.path);
      if (names == nullptr) {
        found.path += component;
        found.kind = EntryKind::file;
      } else {
        const std::optional<FoldedNames::Match> match = names->find(component);
        // The outcome is still `missing` here, and the path holds just the part resolved so far.
        if (!match) return found;
        if (match->count > 1) {
          found.outcome = LookupOutcome::ambiguous;
          return found;
        }
        found.path += match->name;
        found.kind = match->kind;
      }
    }
    if (last) break;
    // Skipped parts add no separator, so lib//a.txt becomes lib/a.txt.
    if (!changes_nothing) found.path += '/';
    start = end + 1;
    if (has_folder && start == folder_end && !last_folder_known_) {
      last_folder_given_.assign(path.substr(0, folder_end));
      last_folder_found_ = found.path;
      last_exact_length_ = exact_length;
      last_folder_known_ = true;
      last_folder_names_known_ = false;
    }
  }
  found.outcome = LookupOutcome::found;
  return found;
}

// Works breadth first: if Lib and lib both hold a.txt, the set grows from one partial path to two
// at lib and stays at two for a.txt. A partial path without a match drops out, so the result may
// be true with `found` empty.
bool CaseBlindLookup::find_every(std::string_view path, size_t exact_length, size_t most,
                                 std::vector<FoundFile>& found) {
  found.assign(1, FoundFile{LookupOutcome::found, std::string(path.substr(0, exact_length)), EntryKind::file});
  for (size_t start = exact_length; start < path.size();) {
    const size_t end = std::min(path.find('/', start), path.size());
    const bool last = end == path.size();
    const std::string_view component = path.substr(start, end - start);
    // As in find(): the system resolves "..", and "." or an empty part changes nothing.
    const bool changes_nothing = component.empty() || component == ".";
    std::vector<FoundFile> next;
    for (FoundFile& partial : found) {
      const FoldedNames* names = changes_nothing || component == ".." ? nullptr : names_of(partial.path);
      if (names == nullptr) {
        if (!changes_nothing || last) partial.path += component;
        if (!changes_nothing && !last) partial.path += '/';
        partial.kind = EntryKind::file;
        next.push_back(std::move(partial));
        continue;
      }
      for (const FoldedNames::Match& match : names->every(component)) {
        // Partial paths count towards the limit too, so this can end the search before the last
        // component. `found` then holds leftovers of the previous step and is of no use to the
        // caller.
        if (next.size() == most) return false;
        next.push_back({LookupOutcome::found, partial.path + std::string(match.name) + (last ? "" : "/"), match.kind});
      }
    }
    found = std::move(next);
    start = end + 1;
  }
  return true;
}
