/*
 * Compares a walked tree with the paths a list names, then pairs missing files with new ones by
 * content. name() and name_anywhere() must record the list's names before walk(), which marks the
 * named paths it meets and collects the rest through NewFileCollector. walked() and find_moves()
 * rest on what that walk left behind.
 */
#include "modes/tree_audit.h"

#include <functional>
#include <unordered_set>

#include "support/ascii_case.h"
#include "support/path.h"

namespace {

/// Keeps the files of the walk that the list does not name.
class NewFileCollector final : public WalkConsumer {
 public:
  using IsNamed = std::function<bool(std::string_view relative_path, std::string_view name)>;

  // Holds a view of `top` and a reference to `list`, so both must outlive the collector; walk()
  // passes parts of request_.
  NewFileCollector(std::string_view top, bool leave_out_special, const std::optional<ListItself>& list,
                   IsNamed is_named)
      : top_(top), leave_out_special_(leave_out_special), list_(list), is_named_(std::move(is_named)) {}

  bool take_file(const FileRecord& record) override {
    if (leave_out_special_ && record.kind == EntryKind::special) return true;
    std::string path(record.directory_path);
    path.append(record.name);
    // The names are asked first: that look-up also marks a listed path as walked, and it spares
    // named files the identity check. The cut at top_.size() relies on the record's directory path
    // beginning with the top.
    if (is_named_(std::string_view(path).substr(top_.size()), record.name) || is_the_list(record, path)) return true;
    findings.new_files.push_back(std::move(path));
    walked.push_back({record.kind, record.stamp, record.stamp_known});
    return true;
  }
  bool directory_missing(std::string_view directory, SystemError) override {
    findings.unreadable_directories.emplace_back(directory);
    return true;
  }
  bool nothing_matches(std::string_view, std::string_view) override { return true; }
  void entry_excluded() override { ++findings.excluded; }

  AuditFindings findings;
  std::vector<WalkedFile> walked;  ///< beside findings.new_files

 private:
  // Only an entry of the list's kind and size is asked for its identity.
  bool is_the_list(const FileRecord& record, const std::string& path) const {
    if (!list_) return false;
    // A regular entry whose stamp is unknown can't be ruled out by its size, so it is identified
    // as well.
    const bool may_be = list_->regular ? record.kind == EntryKind::file && (record.stamp_known == StampKnown::nothing ||
                                                                            record.stamp.size == list_->size)
                                       : record.kind == EntryKind::special;
    FileIdentity identity;
    return may_be && identify_file(path, identity) == 0 && identity == list_->identity;
  }

  std::string_view top_;
  bool leave_out_special_;
  const std::optional<ListItself>& list_;
  IsNamed is_named_;
};

}  // namespace

// Both sides of the comparison go through here, so a listed "./A.TXT" and a walked "a.txt" meet
// under the key "a.txt" when case is folded.
bool TreeAudit::key_of(std::string_view relative_path, std::string& key) const {
  if (!normalise_relative_path(relative_path, request_.walk.style, key)) return false;
  if (request_.fold_case) key = ascii_lowercased(key);
  return true;
}

size_t TreeAudit::name(std::string_view relative_path) {
  std::string key;
  if (!key_of(relative_path, key)) return NOT_NAMED;
  // The next number is the count of distinct paths so far, and a path named again keeps its first
  // one: naming a, b, a gives 0, 1, 0.
  auto [named, added] = named_.emplace(std::move(key), walked_names_.size());
  if (added) walked_names_.push_back(false);
  return named->second;
}

void TreeAudit::name_anywhere(std::string_view name) {
  names_anywhere_.insert(request_.fold_case ? ascii_lowercased(name) : std::string(name));
}

AuditFindings TreeAudit::walk() {
  std::string key;
  NewFileCollector collector(
      request_.walk.directory, request_.leave_out_special, request_.list,
      [&](std::string_view relative, std::string_view name) {
        if (key_of(relative, key)) {
          auto named = named_.find(key);
          if (named != named_.end()) {
            // Only a match by path is marked; a file matched by its name alone below is not new,
            // yet walked() reports nothing for it.
            walked_names_[named->second] = true;
            return true;
          }
        }
        if (names_anywhere_.empty()) return false;
        return names_anywhere_.contains(request_.fold_case ? ascii_lowercased(name) : std::string(name));
      });
  walk_directory(request_.walk, collector);
  // Entry i describes findings.new_files[i], so find_moves() needs the findings of the latest walk
  // with their new files in unchanged order.
  walked_new_files_ = std::move(collector.walked);
  return std::move(collector.findings);
}

void TreeAudit::find_moves(const std::vector<MoveEnd>& missing, OrderedChecksums& checksums, OutputStream& out,
                           AuditFindings& findings) const {
  if (missing.empty()) return;

  // Only a new file of a size some missing one has can be that one moved.
  std::unordered_set<uint64_t> sizes;
  bool any_size = false;
  for (const MoveEnd& end : missing) {
    if (end.has_size) {
      sizes.insert(end.size);
    } else {
      // One missing file without a size lifts the filter for all new files. Otherwise, with
      // missing sizes 10 and 20, a new file known to hold 15 bytes is not read, while one of
      // unknown size still is.
      any_size = true;
    }
  }
  std::vector<MoveEnd> came;
  std::vector<size_t> came_from;  ///< the index into findings.new_files of each of `came`
  for (size_t index = 0; index < findings.new_files.size(); ++index) {
    const WalkedFile& walked = walked_new_files_[index];
    if (walked.kind != EntryKind::file) continue;
    const bool size_known = walked.stamp_known != StampKnown::nothing;
    if (!any_size && size_known && !sizes.contains(walked.stamp.size)) continue;
    const std::string& path = findings.new_files[index];
    FileToRead file;
    file.path = path;
    file.kind = walked.kind;
    file.stamp = walked.stamp;
    file.stamp_known = walked.stamp_known;
    // The handler may run after this loop step, so it copies `index` but refers to `came` and
    // `came_from`, which outlive the finish() below.
    checksums.submit(std::move(file), request_.mode, [&, index](const ChecksumResult& result) {
      out.file_done(findings.new_files[index], result.size);
      if (result.outcome == CHECKSUM_OPEN_FAILED) return true;
      // An empty file has the CRC 0.
      const bool read = result.outcome == CHECKSUM_OK;
      came.push_back({findings.new_files[index], read ? result.crc : 0, read ? result.size : 0, true});
      came_from.push_back(index);
      return true;
    });
  }
  // The pairing needs every outcome, so the queued reads are completed first.
  checksums.finish();
  // pair_moves() numbers the arrivals by their place in `came`. If only new files 1 and 4 were
  // read, arrival 1 is turned back into new file 4.
  for (auto [gone, arrived] : pair_moves(missing, came)) findings.moves.emplace_back(gone, came_from[arrived]);
}
