#include "modes/check.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "format/check_lines.h"
#include "format/line_texts.h"
#include "format/list_lines.h"
#include "format/list_reader.h"
#include "modes/case_twins.h"
#include "modes/list_survey.h"
#include "modes/listed_paths.h"
#include "modes/tree_audit.h"
#include "parallel/job_ring.h"
#include "parallel/ordered_checksums.h"
#include "parallel/thread_count.h"
#include "support/path.h"
#include "walk/case_blind_lookup.h"
#include "walk/folder_of_paths.h"

namespace {

bool is_blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

enum class Presence { there, gone, left_out };

/// What a verdict needs of a file's line besides its path.
struct ListedFacts {
  bool empty = false;  ///< listed as skipped for being empty
  uint32_t crc = 0;
  uint64_t size = 0;
  bool has_size = false;
  int64_t modified = 0;  ///< where a JSON listing gives it
  bool has_modified = false;

  explicit ListedFacts(const ListedLine& listed)
      : empty(listed.kind == ListedKind::empty_file),
        crc(empty ? 0 : listed.crc),
        size(empty ? 0 : listed.size),
        has_size(listed.has_size),
        modified(listed.modified),
        has_modified(listed.has_modified) {}
  ListedFacts() = default;
};

/// What the check keeps of each file in flight, for its verdict in its turn.
struct CheckedFile {
  std::string shown;  ///< the path its verdict shows
  ListedFacts listed;
};

/// A listed file that was not where the list says: missing, unless the audit finds it moved.
struct MissingFile {
  std::string shown;
  ListedFacts listed;
};

/// The lines of a lowercased listing whose path stands for several files
/// that differ only in case, and those files: checked as one group once the
/// list is read, since the lines of one such path need not be adjacent.
struct TwinGroup {
  std::vector<FoundFile> files;                            ///< none when too many
  bool too_many = false;                                   ///< more than MOST_CASE_TWINS: every line is AMBIGUOUS
  std::vector<TwinFile> contents;                          ///< beside `files`, as read
  std::vector<std::pair<std::string, ListedFacts>> lines;  ///< what each line shows, and says, in the list's order
};

/// Groups of case twins larger than this are not read: their lines are AMBIGUOUS.
constexpr size_t MOST_CASE_TWINS = 64;

/// A listed file that another shard checks, kept for the audit.
struct ElsewhereFile {
  ListedLine listed;
  size_t named;  ///< its number in the audit
};

/// What the reading of the lines counts, beside the verdicts.
struct LineCounts {
  uint64_t excluded = 0;
  uint64_t other_shards = 0;  ///< lines of files that other shards check
  uint64_t not_checkable = 0;
  uint64_t malformed = 0;
  bool incomplete = false;
};

class ListCheck final : public OutcomeHandler {
 public:
  ListCheck(const CheckRequest& request, LineStream& list, OutputStream& out)
      : request_(request),
        list_(list),
        out_(out),
        descriptors_(DescriptorBudget::spare_of_this_process()),
        directory_(descriptors_.reserve(1)),
        folders_(request.style, &descriptors_) {}

  CheckTally run() {
    if (!survey()) return tally_;
    format_ = survey_.format;
    paths_ = listed_paths(format_, request_.style, request_.list_folder, request_.root, survey_.common);
    // A listing's paths that `l` or `s` lowercased are found by their letters
    // alone where the system tells case apart.
    if (names_full_paths(format_) && request_.style == PathStyle::posix && survey_.lowercased)
      lookup_.emplace(&directory_);
    if (!find_directories()) return tally_;
    if (SystemError error = list_.start_over()) {
      write_read_error(error);
      return tally_;
    }
    // The first file's folder tells whether the files lie on a rotational disk.
    std::string first_folder;
    if (survey_.any_file && paths_.target_of(survey_.first_file.path, first_folder))
      first_folder.resize(directory_length(first_folder, request_.style));
    const unsigned threads = thread_count(request_.threads, first_folder.empty() ? request_.root : first_folder);
    // This thread opens its directories one at a time and waits for nothing
    // while one is open: where none is left, the files take turns with it.
    OrderedChecksums checksums(threads, request_.read_rules, &descriptors_.reserve_or_share(threads, directory_));
    checked_.emplace(checksums);
    std::optional<TreeAudit> tree;
    if (!audit_top_.empty()) tree.emplace(audit_request());
    check_lines(checksums, tree);
    check_twins(checksums);
    checksums.finish();
    tally_.excluded += counts_.excluded;
    tally_.other_shards += counts_.other_shards;
    tally_.not_checkable += counts_.not_checkable;
    tally_.malformed += counts_.malformed;
    tally_.list_incomplete = tally_.list_incomplete || counts_.incomplete;
    if (tree && !out_.failed() && !tally_.list_incomplete) audit(*tree, checksums);
    out_.clear_progress();
    if (!tally_.matches() || tally_.not_checkable + tally_.malformed + tally_.missing_ignored > 0 ||
        tally_.list_incomplete)
      write_summary();
    return tally_;
  }

 private:
  // Whether the check needs the directory that all of a listing's paths share.
  bool needs_top() const {
    return names_full_paths(format_) &&
           (!request_.root.empty() || !request_.exclusions.empty() || request_.new_files || request_.one_file_system);
  }

  // Reads the list ahead for what its first verdict depends on, reporting
  // its malformed lines as it goes, as far as it reads. A list that can be
  // read twice is read to its end, so that every malformed line is reported
  // before the first verdict; one that can't (and is kept in memory as far
  // as read) only as far as the answers need. False when it can't be read.
  bool survey() {
    ListSurvey& survey = survey_;
    size_t leading_blank_lines = 0;
    bool format_known = false;
    std::string_view line;
    while (true) {
      const LineStream::Next next = list_.next(line);
      if (next == LineStream::Next::end) {
        survey.whole = true;
        break;
      }
      if (next == LineStream::Next::failed) {
        write_read_error(list_.error());
        return false;
      }
      if (next == LineStream::Next::too_long) {
        write_too_long(list_.line_number());
        break;
      }
      ++survey.lines;
      if (!format_known) {
        if (is_blank(line)) {
          ++leading_blank_lines;
          continue;
        }
        const std::optional<ListForm> told = form_told_by(line, request_.style);
        if (!told) continue;
        format_ = survey.format = *told;
        format_known = true;
        // A listing has no blank lines: those before its first line are malformed.
        if (names_full_paths(format_))
          for (size_t number = 1; number <= leading_blank_lines; ++number) write_malformed(number);
      }
      const ListedLine listed = parse(line);
      if (listed.kind == ListedKind::malformed) write_malformed(list_.line_number());
      if (listed.kind == ListedKind::file || listed.kind == ListedKind::empty_file) survey_path(survey_, listed);
      if (!list_.can_read_twice() && survey_is_complete(survey_, needs_top(), request_.style)) break;
    }
    reported_through_ = list_.line_number();
    return true;
  }

  ListedLine parse(std::string_view line) const { return parse_list_line(line, format_, request_.style); }

  // Checks every line from the first, each queued in its turn as it is
  // read, until the list ends or the output fails.
  void check_lines(OrderedChecksums& checksums, std::optional<TreeAudit>& tree) {
    const std::string_view top = std::string_view(survey_.common).substr(0, paths_.top_length);
    std::string_view line;
    while (!stopped_ && !out_.failed()) {
      const LineStream::Next next = list_.next(line);
      if (next == LineStream::Next::end) return;
      const size_t number = list_.line_number();
      // A list that grew since it was read ahead is checked as it was then.
      if (survey_.whole && number > survey_.lines) return;
      if (next == LineStream::Next::failed) {
        counts_.incomplete = true;
        then(checksums, [this, error = list_.error()] {
          write_read_error(error);
          return true;
        });
        return;
      }
      if (next == LineStream::Next::too_long) {
        ++counts_.malformed;
        counts_.incomplete = true;
        if (number > reported_through_) {
          then(checksums, [this, number] {
            write_too_long(number);
            return true;
          });
        }
        return;
      }
      ListedLine listed = parse(line);
      switch (listed.kind) {
        case ListedKind::ignored: break;
        case ListedKind::not_checkable:
          // The lines that name no file to check belong to the first shard.
          if (request_.shard.prints_messages()) ++counts_.not_checkable;
          if (tree && !listed.path.empty()) name_anywhere(*tree, listed.path);
          break;
        case ListedKind::malformed:
          if (!request_.shard.prints_messages()) break;
          ++counts_.malformed;
          if (number > reported_through_) {
            then(checksums, [this, number] {
              write_malformed(number);
              return true;
            });
          }
          break;
        case ListedKind::file:
        case ListedKind::empty_file:
          // The directory the lines were read ahead for must still begin each.
          if (needs_top() && !listed.path.starts_with(top)) {
            counts_.incomplete = true;
            then(checksums, [this] {
              out_.write_error(changed_list_line(request_.list_name));
              return true;
            });
            return;
          }
          check(std::move(listed), checksums, tree ? name(*tree, listed) : TreeAudit::NOT_NAMED);
          break;
      }
    }
  }

  // Queues `action` to run in its turn.
  void then(OrderedChecksums& checksums, TurnAction action) {
    if (!checksums.submit_action(std::move(action))) stopped_ = true;
  }

  void write_malformed(size_t number) const {
    // The lines that name no file to check belong to the first shard.
    if (!request_.shard.prints_messages()) return;
    out_.write_error(malformed_list_line(request_.list_name, number));
  }

  // A line that long ends the reading: the list is taken for no list at all.
  void write_too_long(size_t number) {
    tally_.list_incomplete = true;
    out_.write_error(too_long_list_line(request_.list_name, number));
  }

  void write_read_error(SystemError error) {
    tally_.list_incomplete = true;
    out_.write_error(unreadable_list_line(request_.list_name, describe_error(error)));
  }

  // The root, the top of the tree the audit walks, and the directory whose
  // file system the files must lie on must be there: checked against a
  // directory that is not, every file would be missing.
  bool find_directories() {
    std::string same_file_system_as;
    if ((request_.new_files || request_.one_file_system) && survey_.any_file) {
      std::string top = paths_.tree_top(survey_.first_file.path);
      // A lowercased listing's top directory is found as its files are.
      if (lookup_ && request_.root.empty() && !top.empty()) {
        FoundFile found = lookup_->find(top, 1);
        if (found.outcome == LookupOutcome::found) top = std::move(found.path);
      }
      if (top.empty()) {
        out_.write_error(no_shared_directory_line(request_.list_name, request_.new_files.has_value()));
        tally_.directory_not_found = true;
        return false;
      }
      if (request_.new_files) audit_top_ = top;
      if (request_.one_file_system) same_file_system_as = top;
      // Found, not given: the audit can't see a file beside that directory.
      if (request_.new_files && request_.root.empty() && names_full_paths(format_) && request_.shard.prints_messages())
        out_.write_error(audit_top_line(top, request_.list_name));
    }
    if (!find_directory(request_.root) || !find_directory(audit_top_) || !find_directory(same_file_system_as))
      return false;
    // Unknown, files are checked as without the option.
    if (!same_file_system_as.empty()) top_file_system_ = file_system_of(same_file_system_as);
    return true;
  }

  // Whether `directory` (none when empty) can be opened; if not, says so.
  bool find_directory(const std::string& directory) {
    if (directory.empty()) return true;
    Directory* handle = nullptr;
    const ReservedDescriptor descriptor(&directory_);
    if (SystemError error = open_directory(directory, handle)) {
      out_.write_error(missing_directory_line(directory, describe_error(error)));
      tally_.directory_not_found = true;
      return false;
    }
    close_directory(handle);
    return true;
  }

  // The file system `directory` lies on; none when it can't be opened or the system does not tell.
  std::optional<uint64_t> file_system_of(const std::string& directory) {
    Directory* handle = nullptr;
    const ReservedDescriptor descriptor(&directory_);
    if (open_directory(directory, handle) != 0) return std::nullopt;
    uint64_t file_system = 0;
    const bool known = entry_file_system(*handle, ".", file_system) == 0;
    close_directory(handle);
    return known ? std::optional(file_system) : std::nullopt;
  }

  // Finds the file the line names and queues its checksum, filling the job
  // in place; the verdict is given in the line's turn (take_outcome). With
  // an audit, the line's file is `named` in it.
  void check(ListedLine listed, OrderedChecksums& checksums, size_t named) {
    const bool excluded = is_excluded(listed.path);
    if (!request_.shard.holds(paths_.below_top(listed.path), request_.style)) {
      if (!excluded) {
        ++counts_.other_shards;
        look_elsewhere(std::move(listed), named);
      }
      return;
    }
    if (excluded) {
      ++counts_.excluded;
      return;
    }
    const ListedFacts facts(listed);
    // A listed path without a root is the file's: it is shown and looked up as it stands.
    const bool as_listed = names_full_paths(format_) && request_.root.empty();
    std::string target;
    const bool inside = as_listed || paths_.target_of(listed.path, target);
    std::string shown = paths_.shown_path(std::move(listed.path));
    if (!inside) {
      then(checksums, [this, shown = std::move(shown)] { return report(shown, CheckVerdict::outside_root, 0); });
      return;
    }
    FoundFile found;
    if (lookup_) {
      size_t exact = request_.root.empty() ? 1 : request_.root.size();
      found = lookup_->find(as_listed ? shown : target, exact);
      if (found.outcome == LookupOutcome::missing) {
        then(checksums, [this, shown = std::move(shown), facts] { return found_missing(shown, facts); });
        return;
      }
      if (found.outcome == LookupOutcome::ambiguous) {
        // Where the path stands for one file after all, it is checked as any.
        TwinGroup& group = twin_group(as_listed ? shown : target, exact);
        if (group.files.empty() && !group.too_many) {
          then(checksums, [this, shown = std::move(shown), facts] { return found_missing(shown, facts); });
          return;
        }
        if (group.files.size() != 1) {
          group.lines.emplace_back(std::move(shown), facts);
          return;
        }
        found = group.files[0];
      }
    }
    auto [job, number] = checksums.new_job();
    FileToRead& file = job.file;
    file.path.assign(lookup_ ? found.path : as_listed ? shown : target);
    file.kind = found.kind;
    // A job not submitted is handed out again.
    if (top_file_system_ && on_other_file_system(file.path)) {
      ++counts_.excluded;
      return;
    }
    // The size listed, where one is, tells the workers how to share the
    // files; the fresh look at the file gives the real one.
    file.stamp.size = facts.size;
    folders_.place(file.path, file.directory, file.name_start);
    job.mode = request_.mode;
    job.handler = this;
    // Kept first: with one thread the outcome is taken within submit_job().
    CheckedFile& checked = (*checked_)[number];
    checked.shown.assign(shown);
    checked.listed = facts;
    if (!checksums.submit_job()) stopped_ = true;
  }

  // The group of the case twins that the lowercased `path` stands for, made
  // the first time it is asked for.
  TwinGroup& twin_group(const std::string& path, size_t exact) {
    auto [known, added] = twin_groups_.try_emplace(path, twins_.size());
    if (!added) return twins_[known->second];
    TwinGroup& group = twins_.emplace_back();
    if (!lookup_->find_every(path, exact, MOST_CASE_TWINS, group.files)) {
      group.files.clear();
      group.too_many = true;
    }
    return group;
  }

  // Reads the files of each group of case twins in turn and then judges its
  // lines, pairing them with the files by content.
  void check_twins(OrderedChecksums& checksums) {
    for (TwinGroup& group : twins_) {
      if (group.lines.empty()) continue;
      group.contents.resize(group.files.size());
      for (size_t index = 0; index < group.files.size() && !stopped_; ++index) {
        FileToRead file;
        file.path = group.files[index].path;
        file.kind = group.files[index].kind;
        if (!checksums.submit(std::move(file), request_.mode, [this, &group, index](const ChecksumResult& result) {
              group.contents[index] = twin_content(group.files[index].path, result);
              return !out_.failed();
            }))
          stopped_ = true;
      }
      then(checksums, [this, &group] { return judge_twins(group); });
      if (stopped_) return;
    }
  }

  // What a twin holds; the progress counts the group's lines as they are judged.
  TwinFile twin_content(const std::string& path, const ChecksumResult& result) {
    if (result.outcome != CHECKSUM_OPEN_FAILED)
      return {TwinFile::State::read, result.outcome == CHECKSUM_OK ? result.size : 0,
              result.outcome == CHECKSUM_OK ? result.crc : 0};
    if (result.failure == ReadFailure::not_regular && !is_directory(path)) return {TwinFile::State::special};
    write_reason(path, result);
    return {TwinFile::State::unreadable};
  }

  // False once output has failed, as for report().
  bool judge_twins(const TwinGroup& group) {
    if (group.too_many) {
      for (const auto& [shown, listed] : group.lines)
        if (!report(shown, CheckVerdict::ambiguous, 0)) return false;
      return true;
    }
    std::vector<TwinLine> lines;
    for (const auto& [shown, listed] : group.lines) lines.push_back({listed.empty, listed.size, listed.crc});
    const TwinPairing pairing = pair_case_twins(lines, group.contents);
    static constexpr CheckVerdict VERDICTS[] = {CheckVerdict::ok, CheckVerdict::failed, CheckVerdict::ambiguous,
                                                CheckVerdict::unreadable};
    for (size_t index = 0; index < lines.size(); ++index)
      if (!report(group.lines[index].first, VERDICTS[static_cast<int>(pairing.lines[index])], 0)) return false;
    // Where every line paired, a twin left over came since the list was
    // made; where one did not, the files left over are the ones its verdict is about.
    const bool all_paired = std::ranges::count(pairing.lines, TwinVerdict::ok) == std::ssize(lines);
    if (!audit_top_.empty() && all_paired)
      for (size_t index = 0; index < group.files.size(); ++index)
        if (!pairing.file_paired[index]) unnamed_twins_.push_back(group.files[index].path);
    return true;
  }

  // A line another shard checks. An audit must know whether its file is
  // gone, for the moves, which pair files of every shard (it looks after
  // its walk); the first shard, with --ignore-missing, whether any file of
  // the list is there at all.
  void look_elsewhere(ListedLine listed, size_t named) {
    if (!audit_top_.empty()) {
      elsewhere_.push_back({std::move(listed), named});
    } else if (request_.ignore_missing && request_.shard.prints_messages() && !tally_.found_in_other_shards) {
      tally_.found_in_other_shards = look_for(listed) == Presence::there;
    }
  }

  // What a check of the file of `listed` would find of it, told without
  // reading it: whether it is there, is gone, or lies on another file system
  // and is left out. A name out of the root, or that matches twice, is no
  // missing file: it is there.
  Presence look_for(const ListedLine& listed) {
    std::string target;
    if (!paths_.target_of(listed.path, target)) return Presence::there;
    std::string path = target;
    if (lookup_) {
      FoundFile found = lookup_->find(target, request_.root.empty() ? 1 : request_.root.size());
      if (found.outcome == LookupOutcome::missing) return Presence::gone;
      if (found.outcome == LookupOutcome::ambiguous) return Presence::there;
      path = std::move(found.path);
    }
    if (top_file_system_ && on_other_file_system(path)) return Presence::left_out;
    FileStamp stamp;
    bool regular = false;
    const SystemError error = look_at_entry(nullptr, path, stamp, regular);
    return error != 0 && is_not_found(error) ? Presence::gone : Presence::there;
  }

  bool take_outcome(uint64_t number, const FileJob& job, const ChecksumResult& result) override {
    const CheckedFile& checked = (*checked_)[number];
    // Only a file listed as skipped can be found no regular file and still be OK.
    return judge(checked.listed, checked.shown, checked.listed.empty ? job.file.path : std::string(), result);
  }

  bool is_excluded(std::string_view path) const {
    return !request_.exclusions.empty() && request_.exclusions.excludes_on_the_way(paths_.below_top(path));
  }

  // Whether the folder of the file at `path` lies on another file system
  // than the top directory; a folder that can't be opened does not.
  bool on_other_file_system(const std::string& path) {
    const std::string_view folder = std::string_view(path).substr(0, directory_length(path, request_.style));
    if (folder != file_system_folder_) {
      file_system_folder_ = folder;
      const std::optional<uint64_t> file_system = file_system_of(file_system_folder_);
      folder_elsewhere_ = file_system && *file_system != *top_file_system_;
    }
    return folder_elsewhere_;
  }

  // False once output has failed, as for report().
  bool judge(const ListedFacts& listed, const std::string& shown, const std::string& opened,
             const ChecksumResult& result) {
    if (result.outcome == CHECKSUM_OPEN_FAILED) {
      if (result.failure == ReadFailure::open_failed && is_not_found(result.error)) return found_missing(shown, listed);
      // A FIFO, socket or device is listed as skipped, and checked as what
      // the listing says: still there, and still not a regular file.
      if (listed.empty && result.failure == ReadFailure::not_regular && !is_directory(opened))
        return report(shown, CheckVerdict::ok, 0);
      write_reason(shown, result);
      return report(shown, CheckVerdict::unreadable, 0);
    }
    // An empty file has the CRC 0.
    const uint32_t crc = result.outcome == CHECKSUM_OK ? result.crc : 0;
    const uint64_t size = result.outcome == CHECKSUM_OK ? result.size : 0;
    const bool same = crc == listed.crc && (!listed.has_size || size == listed.size);
    if (same) return report(shown, CheckVerdict::ok, size);
    // Other bytes under the stamp the file was listed with: no writer changed
    // them (a writer sets the time), the disk or a copy did.
    const bool stamp_kept = listed.has_modified && result.outcome == CHECKSUM_OK && size == listed.size &&
                            result.stamp.modified == listed.modified;
    return report(shown, stamp_kept ? CheckVerdict::corrupt : CheckVerdict::failed, size);
  }

  // Why the file at `path` could not be read, on standard error.
  void write_reason(const std::string& path, const ChecksumResult& result) const {
    out_.write_error(unreadable_file_line(path, result));
  }

  bool is_directory(const std::string& path) {
    Directory* handle = nullptr;
    const ReservedDescriptor descriptor(&directory_);
    if (open_directory(path, handle) != 0) return false;
    close_directory(handle);
    return true;
  }

  // A missing file's line waits for the audit, which may find it moved.
  bool found_missing(const std::string& shown, const ListedFacts& listed) {
    if (audit_top_.empty()) return report(shown, CheckVerdict::missing, 0);
    missing_.push_back({shown, listed});
    return true;
  }

  // Counts and prints the verdict; false once output has failed.
  bool report(const std::string& shown, CheckVerdict verdict, uint64_t bytes) {
    uint64_t* counts[] = {&tally_.ok,        &tally_.failed,     &tally_.corrupt,     &tally_.missing,
                          &tally_.ambiguous, &tally_.unreadable, &tally_.outside_root};
    out_.file_done(shown, bytes);
    if (verdict == CheckVerdict::missing && request_.ignore_missing) {
      ++tally_.missing_ignored;
      return true;
    }
    ++*counts[static_cast<int>(verdict)];
    if (!(request_.quiet && verdict == CheckVerdict::ok)) out_.write(verdict_line(shown, verdict));
    return !out_.failed();
  }

  AuditRequest audit_request() {
    const NewFileSearch& search = *request_.new_files;
    return {.walk = {.directory = audit_top_,
                     .pattern = search.pattern,
                     .recurse = search.recurse,
                     .pattern_selects_directories = search.pattern_selects_directories,
                     .style = request_.style,
                     .stamps_when_listed = true,
                     .exclusions = request_.exclusions,
                     .one_file_system = request_.one_file_system,
                     .descriptors = &descriptors_,
                     .directory_reserve = &directory_},
            .mode = request_.mode,
            .fold_case = request_.style == PathStyle::windows || lookup_.has_value(),
            .leave_out_special = !names_full_paths(format_),
            .list = request_.list_itself};
  }

  // Tells the audit that the list names the file of `listed`; its number there.
  size_t name(TreeAudit& tree, const ListedLine& listed) const {
    const std::string_view path = listed.path;
    if (names_full_paths(format_) || !request_.root.empty() || !is_absolute_path(path, request_.style))
      return tree.name(paths_.below_top(path));
    if (path.starts_with(audit_top_)) return tree.name(path.substr(audit_top_.size()));
    return TreeAudit::NOT_NAMED;
  }

  // Tells the audit of a file a line names that can't be checked.
  void name_anywhere(TreeAudit& tree, std::string_view path) const {
    const std::string_view listing_top = std::string_view(survey_.common).substr(0, paths_.top_length);
    if (!is_absolute_path(path, request_.style)) {
      tree.name_anywhere(path);
    } else if (names_full_paths(format_) && path.starts_with(listing_top)) {
      tree.name(path.substr(paths_.top_length));
    }
  }

  // Walks the tree the list covers; prints its missing, moved and new files
  // and the directories of it that can't be read, in path order.
  void audit(TreeAudit& tree, OrderedChecksums& checksums) {
    std::vector<MoveEnd> gone;
    for (const MissingFile& file : missing_)
      gone.push_back({file.shown, file.listed.crc, file.listed.size, file.listed.has_size});
    // The files other shards check and find gone may have moved to a file
    // this shard reports, or this shard's to one of theirs: every shard
    // pairs all of them, as the single audit does, and reports its own.
    // A file the walk came upon is there.
    AuditFindings found = tree.walk();
    for (ElsewhereFile& file : elsewhere_) {
      const Presence presence = tree.walked(file.named) ? Presence::there : look_for(file.listed);
      if (presence == Presence::there) tally_.found_in_other_shards = true;
      if (presence != Presence::gone) continue;
      const ListedFacts facts(file.listed);
      std::string shown = paths_.shown_path(std::move(file.listed.path));  // what the pairing orders by
      file.listed.path = std::move(shown);
      gone.push_back({file.listed.path, facts.crc, facts.size, facts.has_size});
    }
    tree.find_moves(gone, checksums, out_, found);
    tally_.excluded_from_walk = found.excluded;

    // SFV names are relative to the top, so the new files' paths are too.
    const size_t shown_from = !names_full_paths(format_) ? audit_top_.size() : 0;
    struct Line {
      std::string_view path;
      std::string text;
    };
    std::vector<Line> lines;
    std::vector<bool> moved(missing_.size(), false);
    std::vector<bool> arrived(found.new_files.size(), false);
    for (auto [gone_index, new_index] : found.moves) {
      arrived[new_index] = true;
      if (gone_index >= missing_.size()) continue;  // another shard's move
      moved[gone_index] = true;
      ++tally_.moved;
      const std::string_view path = std::string_view(found.new_files[new_index]).substr(shown_from);
      lines.push_back({path, moved_file_line(path, missing_[gone_index].shown)});
    }
    for (size_t index = 0; index < missing_.size(); ++index) {
      if (moved[index]) continue;
      if (request_.ignore_missing) {
        ++tally_.missing_ignored;
        continue;
      }
      ++tally_.missing;
      lines.push_back({missing_[index].shown, verdict_line(missing_[index].shown, CheckVerdict::missing)});
    }
    for (size_t index = 0; index < found.new_files.size(); ++index) {
      const std::string_view relative = std::string_view(found.new_files[index]).substr(audit_top_.size());
      if (arrived[index] || !request_.shard.holds(relative, request_.style)) continue;
      ++tally_.new_files;
      const std::string_view path = std::string_view(found.new_files[index]).substr(shown_from);
      lines.push_back({path, new_file_line(path)});
    }
    for (const std::string& path : unnamed_twins_) {
      ++tally_.new_files;
      lines.push_back({path, new_file_line(path)});
    }
    // The directories that can't be read belong to the first shard, as the walk's messages do.
    for (const std::string& directory : found.unreadable_directories) {
      if (!request_.shard.prints_messages()) break;
      ++tally_.unreadable;
      lines.push_back({directory, verdict_line(directory, CheckVerdict::unreadable)});
    }
    std::stable_sort(lines.begin(), lines.end(), [](const Line& x, const Line& y) { return x.path < y.path; });
    for (const Line& line : lines) {
      if (out_.failed()) break;
      out_.write(line.text);
    }
  }

  void write_summary() const {
    out_.write_error(check_summary_line({.ok = tally_.ok,
                                         .checked = tally_.checked(),
                                         .failed = tally_.failed,
                                         .corrupt = tally_.corrupt,
                                         .missing = tally_.missing + tally_.missing_ignored,
                                         .unreadable = tally_.unreadable,
                                         .outside_root = tally_.outside_root,
                                         .new_files = tally_.new_files,
                                         .moved = tally_.moved,
                                         .not_checked = tally_.not_checkable + tally_.ambiguous,
                                         .ambiguous = tally_.ambiguous,
                                         .malformed = tally_.malformed,
                                         .excluded = tally_.excluded,
                                         .excluded_from_walk = tally_.excluded_from_walk,
                                         .tells_corrupt = format_ == ListForm::json_lines,
                                         .missing_ignored = request_.ignore_missing,
                                         .has_root = !request_.root.empty(),
                                         .audit = request_.new_files.has_value()}));
  }

  const CheckRequest& request_;
  LineStream& list_;
  OutputStream& out_;
  // The run's descriptors: the one directory its own thread opens at a time
  // (the audit's walk among them), then each worker's file; the rest for the
  // folders kept open. Before all that keeps them.
  DescriptorBudget descriptors_;
  DescriptorReserve& directory_;
  ListSurvey survey_;
  size_t reported_through_ = 0;  ///< the malformed lines up to this one were reported when read ahead
  // Below, up to `missing_`: what the reading of the lines uses.
  ListForm format_ = ListForm::sfv;
  ListedPaths paths_;  ///< where the files of the lines are
  std::optional<CaseBlindLookup> lookup_;
  FolderOfPaths folders_;                    ///< lines in a row mostly name files of one folder
  std::string audit_top_;                    ///< the tree the audit walks; empty: no audit
  std::optional<uint64_t> top_file_system_;  ///< with it, files are checked only where their folders lie on it
  std::string file_system_folder_;           ///< the last folder whose file system was asked for
  bool folder_elsewhere_ = false;            ///< whether it lies on another one
  LineCounts counts_;
  bool stopped_ = false;  ///< the pool took no more: the output failed
  // What the outcomes are handed to, on the submitting thread.
  std::vector<MissingFile> missing_;                     ///< with an audit, in the list's order
  std::optional<JobRing<CheckedFile>> checked_;          ///< made with the run's pool
  std::vector<TwinGroup> twins_;                         ///< in the order of their first lines
  std::unordered_map<std::string, size_t> twin_groups_;  ///< into `twins_`, by the path looked up
  std::vector<std::string> unnamed_twins_;  ///< with an audit, files of groups whose every line paired with another
  std::vector<ElsewhereFile> elsewhere_;    ///< with an audit in shards, in the list's order
  CheckTally tally_;
};

}  // namespace

CheckTally check_list(const CheckRequest& request, LineStream& list, OutputStream& out) {
  return ListCheck(request, list, out).run();
}
