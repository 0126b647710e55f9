#include "modes/check.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "walk/case_blind_lookup.h"
#include "walk/folder_of_paths.h"
#include "format/list_reader.h"
#include "parallel/ordered_checksums.h"
#include "format/read_failure.h"
#include "format/escaped_line.h"
#include "modes/tree_audit.h"
#include "parallel/thread_count.h"
#include "support/path.h"
#include "support/text_lines.h"

namespace {

// A line to check, with its number in the list.
struct Entry {
  ListedLine listed;
  size_t line_number;
};

// The lines to check, and the files named by lines that can't be checked.
struct ListedFiles {
  std::vector<Entry> entries;
  std::vector<std::string> named_only;  ///< bare names, or full paths of files that could not be read
};

// Reads every line; reports and drops the malformed ones.
ListedFiles read_lines(const CheckRequest& request, ListForm form, CheckTally& tally, OutputStream& out) {
  ListedFiles files;
  // The lines that name no file to check belong to the first shard.
  CheckTally ignored;
  CheckTally& counts = request.shard.prints_messages() ? tally : ignored;
  std::string_view text = request.text;
  for (size_t number = 1; !text.empty(); ++number) {
    // A list written on Windows ends its lines in CR LF; a CR of a name is escaped.
    std::string_view line = take_line(text);
    ListedLine listed = parse_list_line(line, form, request.style);
    switch (listed.kind) {
      case ListedKind::ignored: break;
      case ListedKind::not_checkable:
        ++counts.not_checkable;
        if (!listed.path.empty()) files.named_only.push_back(std::move(listed.path));
        break;
      case ListedKind::malformed:
        ++counts.malformed;
        if (&counts == &tally)
          out.write_error(name_line("verlix: ", request.list_name, std::string(":").append(std::to_string(number)) + ": malformed line skipped"));
        break;
      case ListedKind::file:
      case ListedKind::empty_file: files.entries.push_back({std::move(listed), number}); break;
    }
  }
  return files;
}

// The longest directory prefix, up to its separator, that every path shares.
size_t common_directory_length(const std::vector<Entry>& entries, PathStyle style) {
  if (entries.empty()) return 0;
  std::string_view common = entries.front().listed.path;
  for (const Entry& entry : entries) {
    std::string_view path = entry.listed.path;
    size_t same = 0;
    while (same < common.size() && same < path.size() && common[same] == path[same]) ++same;
    common = common.substr(0, same);
  }
  return directory_length(common, style);
}

bool has_upper_case(std::string_view text) {
  for (char c : text)
    if (c >= 'A' && c <= 'Z') return true;
  return false;
}

enum class Verdict { ok, failed, missing, ambiguous, unreadable, outside_root };

/// A listed file that was not where the list says: missing, unless the audit finds it moved.
struct MissingFile {
  std::string shown;
  const ListedLine* listed;
};

class ListCheck {
 public:
  ListCheck(const CheckRequest& request, OutputStream& out)
      : request_(request), out_(out), folders_(request.style) {}

  CheckTally run() {
    form_ = detect_list_form(request_.text, request_.style);
    const ListedFiles files = read_lines(request_, form_, tally_, out_);
    const std::vector<Entry>& entries = files.entries;
    if (form_ == ListForm::plain) {
      top_length_ = common_directory_length(entries, request_.style);
      // Paths that `l` or `s` lowercased are found by their letters alone
      // where the system tells case apart.
      bool lowercased = request_.style == PathStyle::posix;
      for (const Entry& entry : entries) lowercased = lowercased && !has_upper_case(entry.listed.path);
      if (lowercased) lookup_.emplace();
    }
    if (!find_directories(entries)) return tally_;
    // The first file's folder tells whether the files lie on a rotational disk.
    std::string first_folder;
    if (!entries.empty() && target_of(entries.front().listed, first_folder))
      first_folder.resize(directory_length(first_folder, request_.style));
    OrderedChecksums checksums(thread_count(request_.threads, first_folder.empty() ? request_.root : first_folder));
    for (const Entry& entry : entries) {
      if (out_.failed()) break;
      check(entry.listed, checksums);
    }
    checksums.finish();
    if (!audit_top_.empty() && !out_.failed()) audit(files, checksums);
    out_.clear_progress();
    if (!tally_.matches() || tally_.not_checkable + tally_.malformed + tally_.missing_ignored > 0) write_summary();
    return tally_;
  }

 private:
  // Whether the list names its files relative to its folder, as every form
  // but the plain listing may.
  bool names_relative() const { return form_ != ListForm::plain; }

  // The root, and the top of the tree the audit walks, must be there: checked
  // against a directory that is not, every file would be missing.
  bool find_directories(const std::vector<Entry>& entries) {
    if (request_.new_files && !entries.empty()) {
      if (!request_.root.empty()) {
        audit_top_ = request_.root;
      } else if (names_relative()) {
        audit_top_ = request_.list_folder;
      } else {
        audit_top_ = entries.front().listed.path.substr(0, top_length_);
        // A lowercased listing's top directory is found as its files are.
        if (lookup_) {
          FoundFile found = lookup_->find(audit_top_, 1);
          if (found.outcome == LookupOutcome::found) audit_top_ = std::move(found.path);
        }
      }
      if (audit_top_.empty()) {
        out_.write_error(name_line("verlix: ", request_.list_name, ": its paths share no directory to walk; give --root"));
        tally_.directory_not_found = true;
        return false;
      }
    }
    for (const std::string& directory : {request_.root, audit_top_}) {
      if (directory.empty()) continue;
      Directory* handle = nullptr;
      if (SystemError error = open_directory(directory, handle)) {
        out_.write_error(name_line("verlix: can't find the directory ", directory, ": " + describe_error(error)));
        tally_.directory_not_found = true;
        return false;
      }
      close_directory(handle);
    }
    return true;
  }

  // The path the list means, with --root in place: false for a name that
  // leads out of the root, which is not read.
  bool target_of(const ListedLine& listed, std::string& target) const {
    if (request_.root.empty()) {
      // A name with a root or a drive ("C:x") is read as the system reads it.
      const bool relative = names_relative() && is_relative_path(listed.path, request_.style);
      target = relative ? request_.list_folder + listed.path : listed.path;
      return true;
    }
    std::string below;
    if (!normalise_relative_path(below_top(listed), request_.style, below)) return false;
    target = request_.root + below;
    return true;
  }

  // A listed path below the listing's top directory, an SFV name as written.
  std::string_view below_top(const ListedLine& listed) const {
    const std::string_view path = listed.path;
    return names_relative() ? path : path.substr(top_length_);
  }

  // Finds the file the line names and queues its checksum; the verdict is
  // given in the line's turn.
  void check(const ListedLine& listed, OrderedChecksums& checksums) {
    const bool excluded = is_excluded(listed);
    if (!request_.shard.holds(below_top(listed), request_.style)) {
      if (!excluded) ++tally_.other_shards;
      return;
    }
    if (excluded) {
      ++tally_.excluded;
      return;
    }
    // What the list shows: SFV names as written, listed paths under the root.
    std::string shown = names_relative() ? listed.path
                        : request_.root.empty()    ? listed.path
                                                   : request_.root + std::string(below_top(listed));
    FileJob job;
    if (!target_of(listed, job.name)) {
      checksums.submit_action([this, shown = std::move(shown)] { return report(shown, Verdict::outside_root, 0); });
      return;
    }
    job.mode = request_.mode;
    if (lookup_) {
      size_t exact = request_.root.empty() ? 1 : request_.root.size();
      FoundFile found = lookup_->find(job.name, exact);
      if (found.outcome == LookupOutcome::missing) {
        checksums.submit_action([this, shown = std::move(shown), &listed] { return found_missing(listed, shown); });
        return;
      }
      if (found.outcome == LookupOutcome::ambiguous) {
        checksums.submit_action([this, shown = std::move(shown)] { return report(shown, Verdict::ambiguous, 0); });
        return;
      }
      job.name = std::move(found.path);
      job.kind = found.kind;
    }
    // Any size but 0 has the file opened; the fresh look at it gives the real one.
    job.stamp.size = 1;
    std::string opened = job.name;
    folders_.place(job.directory, job.name);
    checksums.submit(std::move(job), [this, shown = std::move(shown), opened = std::move(opened),
                                      &listed](const ChecksumResult& result) {
      return judge(listed, shown, opened, result);
    });
  }

  bool is_excluded(const ListedLine& listed) const {
    return !request_.exclusions.empty() && request_.exclusions.excludes_on_the_way(below_top(listed));
  }

  // False once output has failed, as for report().
  bool judge(const ListedLine& listed, const std::string& shown, const std::string& opened,
             const ChecksumResult& result) {
    if (result.outcome == CHECKSUM_OPEN_FAILED) {
      if (result.failure == ReadFailure::open_failed && is_not_found(result.error)) return found_missing(listed, shown);
      // A FIFO, socket or device is listed as skipped, and checked as what
      // the listing says: still there, and still not a regular file.
      if (listed.kind == ListedKind::empty_file && result.failure == ReadFailure::not_regular && !is_directory(opened))
        return report(shown, Verdict::ok, 0);
      out_.write_error(name_line("verlix: ", shown, std::string(": ").append(read_failure_text(result, FailureWording::reason))));
      return report(shown, Verdict::unreadable, 0);
    }
    // An empty file has the CRC 0.
    const uint32_t crc = result.outcome == CHECKSUM_OK ? result.crc : 0;
    const uint64_t size = result.outcome == CHECKSUM_OK ? result.size : 0;
    const uint32_t listed_crc = listed.kind == ListedKind::empty_file ? 0 : listed.crc;
    const bool same = crc == listed_crc && (!listed.has_size || size == listed.size);
    return report(shown, same ? Verdict::ok : Verdict::failed, size);
  }

  static bool is_directory(const std::string& path) {
    Directory* handle = nullptr;
    if (open_directory(path, handle) != 0) return false;
    close_directory(handle);
    return true;
  }

  // A missing file's line waits for the audit, which may find it moved.
  bool found_missing(const ListedLine& listed, const std::string& shown) {
    if (audit_top_.empty()) return report(shown, Verdict::missing, 0);
    missing_.push_back({shown, &listed});
    return true;
  }

  // Counts and prints the verdict; false once output has failed.
  bool report(const std::string& shown, Verdict verdict, uint64_t bytes) {
    static constexpr std::string_view WORDS[] = {": OK",        ": FAILED",     ": MISSING",
                                                 ": AMBIGUOUS", ": UNREADABLE", ": OUTSIDE ROOT"};
    uint64_t* counts[] = {&tally_.ok,        &tally_.failed,     &tally_.missing,
                          &tally_.ambiguous, &tally_.unreadable, &tally_.outside_root};
    out_.file_done(shown, bytes);
    if (verdict == Verdict::missing && request_.ignore_missing) {
      ++tally_.missing_ignored;
      return true;
    }
    ++*counts[static_cast<int>(verdict)];
    if (!(request_.quiet && verdict == Verdict::ok)) out_.write(name_line("", shown, WORDS[static_cast<int>(verdict)]));
    return !out_.failed();
  }

  // Walks the tree the list covers; prints its missing, moved and new files
  // and the directories of it that can't be read, in path order.
  void audit(const ListedFiles& files, OrderedChecksums& checksums) {
    const NewFileSearch& search = *request_.new_files;
    TreeAudit tree({.walk = {.directory = audit_top_,
                             .pattern = search.pattern,
                             .recurse = search.recurse,
                             .pattern_selects_directories = search.pattern_selects_directories,
                             .style = request_.style,
                             .stamps_when_listed = true,
                             .exclusions = request_.exclusions,
                             .one_file_system = search.one_file_system},
                    .mode = request_.mode,
                    .fold_case = request_.style == PathStyle::windows || lookup_.has_value(),
                    .leave_out_special = names_relative()});
    const bool below_audit_top = form_ == ListForm::plain || !request_.root.empty();
    for (const Entry& entry : files.entries) {
      const std::string_view path = entry.listed.path;
      if (below_audit_top || !is_absolute_path(path, request_.style)) {
        tree.name(below_top(entry.listed));
      } else if (path.starts_with(audit_top_)) {
        tree.name(path.substr(audit_top_.size()));
      }
    }
    const std::string_view listing_top = std::string_view(files.entries.front().listed.path).substr(0, top_length_);
    for (const std::string& path : files.named_only) {
      if (!is_absolute_path(path, request_.style)) {
        tree.name_anywhere(path);
      } else if (form_ == ListForm::plain && path.starts_with(listing_top)) {
        tree.name(std::string_view(path).substr(top_length_));
      }
    }
    if (std::string_view(request_.list_path).starts_with(audit_top_))
      tree.name(std::string_view(request_.list_path).substr(audit_top_.size()));

    std::vector<MoveEnd> gone;
    for (const MissingFile& file : missing_) {
      const ListedLine& listed = *file.listed;
      const bool empty = listed.kind == ListedKind::empty_file;
      gone.push_back({file.shown, empty ? 0 : listed.crc, empty ? 0 : listed.size, listed.has_size});
    }
    const AuditFindings found = tree.run(gone, checksums, out_);
    tally_.excluded_from_walk = found.excluded;

    // SFV names are relative to the top, so the new files' paths are too.
    const size_t shown_from = names_relative() ? audit_top_.size() : 0;
    struct Line {
      std::string_view path;
      std::string text;
    };
    std::vector<Line> lines;
    std::vector<bool> moved(missing_.size(), false);
    std::vector<bool> arrived(found.new_files.size(), false);
    for (auto [gone_index, new_index] : found.moves) {
      moved[gone_index] = arrived[new_index] = true;
      ++tally_.moved;
      const std::string_view path = std::string_view(found.new_files[new_index]).substr(shown_from);
      lines.push_back({path, two_name_line("", path, ": MOVED from ", missing_[gone_index].shown)});
    }
    for (size_t index = 0; index < missing_.size(); ++index) {
      if (moved[index]) continue;
      if (request_.ignore_missing) {
        ++tally_.missing_ignored;
        continue;
      }
      ++tally_.missing;
      lines.push_back({missing_[index].shown, name_line("", missing_[index].shown, ": MISSING")});
    }
    for (size_t index = 0; index < found.new_files.size(); ++index) {
      if (arrived[index]) continue;
      ++tally_.new_files;
      const std::string_view path = std::string_view(found.new_files[index]).substr(shown_from);
      lines.push_back({path, name_line("", path, ": NEW")});
    }
    for (const std::string& directory : found.unreadable_directories) {
      ++tally_.unreadable;
      lines.push_back({directory, name_line("", directory, ": UNREADABLE")});
    }
    std::stable_sort(lines.begin(), lines.end(), [](const Line& x, const Line& y) { return x.path < y.path; });
    for (const Line& line : lines) {
      if (out_.failed()) break;
      out_.write(line.text);
    }
  }

  void write_summary() const {
    std::string text = "verlix: " + std::to_string(tally_.ok) + " of " + std::to_string(tally_.checked()) +
                       " files OK, " + std::to_string(tally_.failed) + " FAILED, " +
                       std::to_string(tally_.missing + tally_.missing_ignored) + " MISSING" +
                       (request_.ignore_missing ? " (ignored), " : ", ") + std::to_string(tally_.unreadable) +
                       " UNREADABLE";
    // Counts of what only a root or an audit can find.
    if (!request_.root.empty()) text += ", " + std::to_string(tally_.outside_root) + " OUTSIDE ROOT";
    if (request_.new_files)
      text += ", " + std::to_string(tally_.new_files) + " NEW, " + std::to_string(tally_.moved) + " MOVED";
    text += "; " + std::to_string(tally_.not_checkable + tally_.ambiguous) + " lines not checked (" +
            std::to_string(tally_.ambiguous) + " AMBIGUOUS), " + std::to_string(tally_.malformed) + " malformed, " +
            std::to_string(tally_.excluded) + " excluded";
    if (request_.new_files) text += ", " + std::to_string(tally_.excluded_from_walk) + " excluded from the walk";
    out_.write_error(text + "\n");
  }

  const CheckRequest& request_;
  OutputStream& out_;
  ListForm form_ = ListForm::sfv;
  size_t top_length_ = 0;  ///< of the directory all of a listing's paths share
  std::optional<CaseBlindLookup> lookup_;
  FolderOfPaths folders_;  ///< lines in a row mostly name files of one folder
  std::string audit_top_;  ///< the tree the audit walks; empty: no audit
  std::vector<MissingFile> missing_;  ///< with an audit, in the list's order
  CheckTally tally_;
};

}  // namespace

CheckTally check_list(const CheckRequest& request, OutputStream& out) {
  return ListCheck(request, out).run();
}
