#include "modes/check.h"

#include <cinttypes>
#include <cstdio>
#include <optional>
#include <vector>

#include "walk/case_blind_lookup.h"
#include "walk/kept_directory.h"
#include "format/listing_parser.h"
#include "parallel/ordered_checksums.h"
#include "format/read_failure.h"
#include "format/report_line.h"
#include "support/path.h"

namespace {

// A line to check, with its number in the list.
struct Entry {
  ListedLine listed;
  size_t line_number;
};

void write_error_text(const std::string& text) { write_standard_error(text.data(), text.size()); }

// Reads every line; reports and drops the malformed ones.
std::vector<Entry> read_lines(const CheckRequest& request, ListFormat format, CheckTally& tally) {
  std::vector<Entry> entries;
  std::string_view text = request.text;
  for (size_t number = 1; !text.empty(); ++number) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // A list written on Windows ends its lines in CR LF; a CR of a name is escaped.
    if (line.ends_with('\r')) line.remove_suffix(1);
    ListedLine listed = format == ListFormat::sfv ? parse_sfv_line(line) : parse_listing_line(line, request.style);
    switch (listed.kind) {
      case ListedKind::ignored: break;
      case ListedKind::not_checkable: ++tally.not_checkable; break;
      case ListedKind::malformed:
        ++tally.malformed;
        write_error_text(name_line("verlix: ", request.list_name, std::string(":").append(std::to_string(number)) + ": malformed line skipped"));
        break;
      case ListedKind::file:
      case ListedKind::empty_file: entries.push_back({std::move(listed), number}); break;
    }
  }
  return entries;
}

// The longest directory prefix, up to its separator, that every path shares.
size_t common_directory_length(const std::vector<Entry>& entries, char separator) {
  if (entries.empty()) return 0;
  std::string_view common = entries.front().listed.path;
  for (const Entry& entry : entries) {
    std::string_view path = entry.listed.path;
    size_t same = 0;
    while (same < common.size() && same < path.size() && common[same] == path[same]) ++same;
    common = common.substr(0, same);
  }
  size_t last = common.rfind(separator);
  return last == std::string_view::npos ? 0 : last + 1;
}

bool has_upper_case(std::string_view text) {
  for (char c : text)
    if (c >= 'A' && c <= 'Z') return true;
  return false;
}

enum class Verdict { ok, failed, missing, ambiguous, unreadable };

}  // namespace

class ListCheck::Checker final : private OutcomeHandler {
 public:
  Checker(const CheckRequest& request, OutputStream& out, ProgressLine& progress)
      : request_(request), out_(out), progress_(progress),
        folders_(request.style == PathStyle::windows ? '\\' : '/') {
    format_ = detect_list_format(request_.text, request_.style);
    entries_ = read_lines(request_, format_, tally_);
    const std::vector<Entry>& entries = entries_;
    const char separator = request_.style == PathStyle::windows ? '\\' : '/';
    if (format_ == ListFormat::verlix_listing) {
      if (!request_.root.empty() || !request_.exclusions.empty())
        top_length_ = common_directory_length(entries, separator);
      // Paths that `l` or `s` lowercased are found by their letters alone
      // where the system tells case apart.
      bool lowercased = request_.style == PathStyle::posix;
      for (const Entry& entry : entries) lowercased = lowercased && !has_upper_case(entry.listed.path);
      if (lowercased) lookup_.emplace();
    }
    if (!entries.empty()) {
      target_of(entries.front().listed, first_folder_);
      first_folder_.resize(first_folder_.rfind(separator) + 1);
    }
  }

  const std::string& first_folder() const { return first_folder_; }

  CheckTally run(OrderedChecksums& checksums) {
    for (size_t index = 0; index < entries_.size(); ++index) {
      if (out_.failed()) break;
      check(index, checksums);
    }
    checksums.finish();
    progress_.clear();
    if (!tally_.all_ok() || tally_.ambiguous + tally_.not_checkable + tally_.malformed > 0) write_summary();
    return tally_;
  }

 private:
  // Sets `target` to the path the list means, with --root in place.
  void target_of(const ListedLine& listed, std::string& target) const {
    const std::string_view path = listed.path;
    if (format_ == ListFormat::sfv) {
      if (is_absolute_path(path, request_.style)) {
        target.assign(path);
      } else {
        target.assign(request_.root.empty() ? request_.list_folder : request_.root).append(path);
      }
    } else if (request_.root.empty()) {
      target.assign(path);
    } else {
      target.assign(request_.root).append(path.substr(top_length_));
    }
  }

  // Finds the file that line `index` names and queues its checksum; the
  // verdict is given in the line's turn.
  void check(size_t index, OrderedChecksums& checksums) {
    const ListedLine& listed = entries_[index].listed;
    if (is_excluded(listed)) {
      ++tally_.excluded;
      return;
    }
    FileJob& job = checksums.new_job();
    FileToRead& file = job.file;
    target_of(listed, file.path);
    // What the list shows: SFV names as written, listed paths under the root.
    job.shown.assign(format_ == ListFormat::sfv ? std::string_view(listed.path) : std::string_view(file.path));
    if (lookup_) {
      size_t exact = request_.root.empty() ? 1 : request_.root.size();
      FoundFile found = lookup_->find(file.path, exact);
      if (found.outcome != LookupOutcome::found) {
        const Verdict verdict = found.outcome == LookupOutcome::missing ? Verdict::missing : Verdict::ambiguous;
        checksums.submit_action([this, shown = job.shown, verdict] { return report(shown, verdict, 0); });
        return;
      }
      file.path = std::move(found.path);
      file.kind = found.kind;
    }
    // Any size but 0 has the file opened; the fresh look at it gives the real one.
    file.stamp.size = 1;
    folders_.place(file.path, file.directory, file.name_start);
    job.mode = request_.mode;
    job.handler = this;
    job.item = index;
    checksums.submit_job();
  }

  bool take_outcome(const FileJob& job, const ChecksumResult& result) override {
    return judge(entries_[job.item].listed, job.shown, result);
  }

  // A listed path below the listing's top directory, an SFV name as written.
  bool is_excluded(const ListedLine& listed) const {
    if (request_.exclusions.empty()) return false;
    const std::string_view path = listed.path;
    return request_.exclusions.excludes_on_the_way(format_ == ListFormat::sfv ? path : path.substr(top_length_));
  }

  // False once output has failed, as for report().
  bool judge(const ListedLine& listed, const std::string& shown, const ChecksumResult& result) {
    if (result.outcome == CHECKSUM_OPEN_FAILED) {
      if (result.failure == ReadFailure::open_failed && is_not_found(result.error))
        return report(shown, Verdict::missing, 0);
      write_error_text(name_line("verlix: ", shown, std::string(": ").append(read_failure_reason(result))));
      return report(shown, Verdict::unreadable, 0);
    }
    // An empty file has the CRC 0.
    const uint32_t crc = result.outcome == CHECKSUM_OK ? result.crc : 0;
    const uint64_t size = result.outcome == CHECKSUM_OK ? result.size : 0;
    const uint32_t listed_crc = listed.kind == ListedKind::empty_file ? 0 : listed.crc;
    const bool same = crc == listed_crc && (!listed.has_size || size == listed.size);
    return report(shown, same ? Verdict::ok : Verdict::failed, size);
  }

  // Counts and prints the verdict; false once output has failed.
  bool report(const std::string& shown, Verdict verdict, uint64_t bytes) {
    static constexpr std::string_view WORDS[] = {": OK", ": FAILED", ": MISSING", ": AMBIGUOUS", ": UNREADABLE"};
    uint64_t* counts[] = {&tally_.ok, &tally_.failed, &tally_.missing, &tally_.ambiguous, &tally_.unreadable};
    ++*counts[static_cast<int>(verdict)];
    progress_.file_done(shown, bytes);
    if (!(request_.quiet && verdict == Verdict::ok)) out_.write(name_line("", shown, WORDS[static_cast<int>(verdict)]));
    return !out_.failed();
  }

  void write_summary() const {
    char text[320];
    std::snprintf(text, sizeof text,
                  "verlix: %" PRIu64 " of %" PRIu64 " files OK, %" PRIu64 " FAILED, %" PRIu64 " MISSING, %" PRIu64
                  " UNREADABLE; %" PRIu64 " lines not checked (%" PRIu64 " AMBIGUOUS), %" PRIu64 " malformed, %" PRIu64
                  " excluded\n",
                  tally_.ok, tally_.checked(), tally_.failed, tally_.missing, tally_.unreadable,
                  tally_.not_checkable + tally_.ambiguous, tally_.ambiguous, tally_.malformed, tally_.excluded);
    write_error_text(text);
  }

  const CheckRequest& request_;
  OutputStream& out_;
  ProgressLine& progress_;
  ListFormat format_ = ListFormat::sfv;
  std::vector<Entry> entries_;
  size_t top_length_ = 0;  ///< of the directory all of a listing's paths share, where needed
  std::optional<CaseBlindLookup> lookup_;
  FolderOfPaths folders_;  ///< lines in a row mostly name files of one folder
  std::string first_folder_;
  CheckTally tally_;
};

ListCheck::ListCheck(const CheckRequest& request, OutputStream& out, ProgressLine& progress)
    : checker_(std::make_unique<Checker>(request, out, progress)) {}

ListCheck::~ListCheck() = default;

const std::string& ListCheck::first_folder() const { return checker_->first_folder(); }

CheckTally ListCheck::run(OrderedChecksums& checksums) { return checker_->run(checksums); }
