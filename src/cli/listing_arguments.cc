// The listing's arguments: each group of an optional option argument and a
// path argument, read and resolved, becomes one walk of the listing mode.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checksum/text_tally.h"
#include "cli/exit_status.h"
#include "cli/listing_request.h"
#include "cli/mode_arguments.h"
#include "cli/options.h"
#include "cli/path_argument.h"
#include "cli/resolve_path.h"
#include "cli/version.h"
#include "format/escaped_line.h"
#include "format/line_texts.h"
#include "format/listing_format.h"
#include "format/part_lines.h"
#include "match/exclusions.h"
#include "modes/count_ahead.h"
#include "modes/listing.h"
#include "modes/listing_run.h"
#include "modes/old_listing.h"
#include "platform/platform.h"
#include "support/line_stream.h"
#include "support/path.h"
#include "walk/listed_directory.h"

namespace {

/// The letters of `argument`; the lines about letters it ignores go to `messages`.
OptionFlags read_option_argument(std::string_view argument, std::string& messages, const ListingFormat& format) {
  std::string ignored;
  const OptionFlags options = read_option_letters(argument, "adlrs", ignored);
  for (char letter : ignored)
    messages += format.message_line(std::string(INVALID_OPTION_PREFIX) + letter + std::string(INVALID_OPTION_SUFFIX));
  return options;
}

/// `print_message`: the line about a failure goes to `out` too, not only to standard error.
void capture_current_directory(std::string& captured, OutputStream& out, const ListingFormat& format,
                               bool print_message) {
  SystemError error = get_current_directory(captured);
  if (error == 0) return;
  if (print_message) out.write(format.message_line(NO_CURRENT_DIRECTORY_MESSAGE));
  out.write_error("Error encounterd with _getcwd: : " + describe_error(error) + "\n");
  // With no earlier directory to fall back on, paths are taken from here.
  if (captured.empty()) captured.assign(1, '.');
}

/// The listings of the groups of `arguments`, as Run makes them, up to the
/// first group it would refuse: what the count ahead walks. Letters it
/// ignores, and the current directory that can't be had, it leaves to Run
/// to report.
std::vector<ListingRequest> requests_of_groups(const std::vector<std::string>& arguments, const Settings& settings,
                                               const Exclusions& exclusions) {
  std::vector<ListingRequest> requests;
  std::string current_directory;
  if (get_current_directory(current_directory) != 0) return requests;
  const ListingFormat& format = listing_format(settings.format);
  OptionFlags options = 0;
  for (size_t position = 0; position < arguments.size(); ++position) {
    if (arguments[position].starts_with('-')) {
      std::string ignored;
      options = read_option_argument(arguments[position], ignored, format);
      ++position;
    }
    const std::string* path = position < arguments.size() ? &arguments[position] : nullptr;
    if (check_path_argument(path).status != EXIT_COMPLETE) break;
    const ResolvedPath resolved =
        resolve_path_argument(*path, current_directory, native_path_style(), get_drive_directory);
    requests.push_back(
        listing_request(format.names_below_top() ? enter_named_directory(resolved, native_path_style()) : resolved,
                        options, settings, exclusions));
  }
  return requests;
}

/// The fingerprint of a sharded run, which each shard line of its parts
/// carries so that the merge takes no part of another run: the CRC-32 of the
/// arguments as given (letters and path arguments), the format, what leaves
/// files out (--exclude, --exclude-from, --one-file-system) and N.
uint32_t run_fingerprint(const std::vector<std::string>& arguments, const Settings& settings) {
  TextTally tally;
  // Each string behind its length, so no two lists of them read alike.
  const auto add = [&tally](std::string_view text) {
    tally.add(std::to_string(text.size()));
    tally.add(":");
    tally.add(text);
  };
  add(std::to_string(settings.shard->count));
  add(std::to_string(static_cast<int>(settings.format)));
  add(settings.one_file_system ? "one file system" : "");
  add(std::to_string(arguments.size()));
  for (const std::string& argument : arguments) add(argument);
  for (const std::string& pattern : settings.exclusions) add(pattern);
  add(settings.files_from);
  return tally.crc();
}

/// What a part's closing line says: the lines of the report written while it is tapped.
class PartTally final : public ReportTap {
 public:
  void take(std::string_view text) override { tally.add(text); }
  TextTally tally;
};

/// The groups of the command line, walked one after another.
class Run {
 public:
  /// `part`: the tally of the part that a sharded run writes, which closes it; null without --shard.
  Run(const std::vector<std::string>& arguments, const Settings& settings, const OldListing* old, LineStream* names,
      const PartTally* part, OutputStream& out, Activity& activity)
      : arguments_(arguments),
        settings_(settings),
        format_(listing_format(settings.format)),
        exclusions_(settings.exclusions, native_path_style()),
        // --read-twice promises every file read: OLD is loaded (its faults
        // are still told) but gives no CRC.
        old_(settings.read_rules.always_twice ? nullptr : old),
        names_(names),
        part_(part),
        fingerprint_(settings.shard ? run_fingerprint(arguments, settings) : 0),
        out_(out),
        activity_(activity),
        listings_(settings.threads, settings.read_rules) {}

  ExitStatus list_all() {
    OptionFlags options = 0;
    std::string captured_directory;
    unsigned group = 0;
    for (size_t position = 0; position < arguments_.size(); ++position) {
      std::string messages;
      if (arguments_[position].starts_with('-')) {
        options = read_option_argument(arguments_[position], messages, format_);
        ++position;
      }
      // The letters last on the line are those of the names --files-from gives.
      if (names_ != nullptr && position == arguments_.size()) {
        if (prints_messages()) out_.write(messages);
        break;
      }
      const std::string* path = position < arguments_.size() ? &arguments_[position] : nullptr;
      if (PathArgumentProblem problem = check_path_argument(path); problem.status != EXIT_COMPLETE) {
        out_.write(messages);
        out_.write(format_.message_line(problem.message));
        return problem.status;
      }
      // A part opens each group with its shard's line; the lines that name no
      // file come from the first shard alone, so a merge holds each once.
      if (settings_.shard)
        out_.write(shard_line(settings_.format, {.index = settings_.shard->index,
                                                 .count = settings_.shard->count,
                                                 .group = ++group,
                                                 .sorted = (options & OPT_SORT) != 0,
                                                 .run = fingerprint_}));
      if (prints_messages()) out_.write(messages);
      capture_current_directory(captured_directory, out_, format_, prints_messages());
      ResolvedPath resolved =
          resolve_path_argument(*path, captured_directory, native_path_style(), get_drive_directory);
      const bool shared = resolved.directory == directory_of_group_at(position + 1, captured_directory);
      if (ExitStatus status = list_group(resolved, options, shared); status != EXIT_COMPLETE) return status;
    }
    if (names_ != nullptr) {
      if (ExitStatus status = list_names(options, group + 1, captured_directory); status != EXIT_COMPLETE)
        return status;
    }
    // Paths of another tree, or of other letters, or an OLD left empty (as
    // by a listing redirected onto it): nothing could be taken.
    if (old_ != nullptr && named_in_old_ == 0)
      out_.write_error(name_line("verlix: ", settings_.reuse, " names none of the files listed; each was read"));
    if (change_directory(captured_directory) != 0) return EXIT_RESTORE_FAILED;
    out_.clear_progress();
    // Only a part that came to its end is closed, so the merge can tell one cut short.
    if (part_ != nullptr) {
      out_.tap(nullptr);
      out_.write(closing_line(settings_.format, {.index = settings_.shard->index,
                                                 .count = settings_.shard->count,
                                                 .lines = part_->tally.lines(),
                                                 .crc = part_->tally.crc()}));
    }
    return incomplete_ ? EXIT_INCOMPLETE : EXIT_COMPLETE;
  }

 private:
  // The files --files-from names, from the current directory, as one group
  // more: in the order given, so the letters s, d and r mean nothing there.
  ExitStatus list_names(OptionFlags options, unsigned group, std::string& captured_directory) {
    if (settings_.shard)
      out_.write(shard_line(
          settings_.format,
          {.index = settings_.shard->index, .count = settings_.shard->count, .group = group, .run = fingerprint_}));
    capture_current_directory(captured_directory, out_, format_, prints_messages());
    ResolvedPath here{captured_directory, "*.*"};
    end_with_separator(here.directory, native_path_style());
    activity_.enter_group(here.directory);
    ListingRequest request =
        listing_request(here, static_cast<OptionFlags>(options & (OPT_ASCII | OPT_LOWERCASE)), settings_, exclusions_);
    request.old = old_;
    const ListingTally tally = listings_.list_named(request, *names_, settings_.files_from, captured_directory, out_);
    // A name that could not be listed fails the run as a checksum file's missing file does.
    incomplete_ = incomplete_ || tally.incomplete || tally.unlisted;
    named_in_old_ += tally.named_in_old;
    return out_.failed() ? EXIT_WRITE_ERROR : EXIT_COMPLETE;
  }

  /// The directory the path argument of the group at `position` resolves
  /// to; empty where no acceptable one comes there.
  std::string directory_of_group_at(size_t position, const std::string& captured_directory) const {
    if (position < arguments_.size() && arguments_[position].starts_with('-')) ++position;
    if (position >= arguments_.size() || check_path_argument(&arguments_[position]).status != EXIT_COMPLETE) return {};
    return resolve_path_argument(arguments_[position], captured_directory, native_path_style(), get_drive_directory)
        .directory;
  }

  /// Reads the directory where the walk of `request` starts once for the
  /// groups in a row that start there (`shared_with_next`: the next one does).
  void list_directory_once(WalkRequest& request, bool shared_with_next) {
    if (!listed_.holds(request.directory, request.stamps_when_listed)) {
      listed_.clear();
      if (!shared_with_next || listed_.read(request.directory, request.stamps_when_listed) != 0) return;
    }
    request.listed = &listed_;
  }

  ExitStatus list_group(const ResolvedPath& resolved, OptionFlags options, bool shared_with_next) {
    activity_.enter_group(resolved.directory);
    // The names of a checksum file are relative to the directory its path argument names.
    ListingRequest request =
        listing_request(format_.names_below_top() ? enter_named_directory(resolved, native_path_style()) : resolved,
                        options, settings_, exclusions_);
    request.old = old_;
    list_directory_once(request.walk, shared_with_next && request.walk.directory == resolved.directory);
    const ListingTally tally = listings_.list(request, resolved.directory, out_);
    incomplete_ = incomplete_ || tally.incomplete;
    named_in_old_ += tally.named_in_old;
    return out_.failed() ? EXIT_WRITE_ERROR : EXIT_COMPLETE;
  }

  bool prints_messages() const { return !settings_.shard || settings_.shard->prints_messages(); }

  const std::vector<std::string>& arguments_;
  const Settings& settings_;
  const ListingFormat& format_;
  const Exclusions exclusions_;
  const OldListing* old_;  ///< --reuse; null: every file is read
  LineStream* names_;      ///< --files-from; null: none
  size_t named_in_old_ = 0;
  const PartTally* part_;
  const uint32_t fingerprint_;  ///< of the run, in each shard line
  OutputStream& out_;
  Activity& activity_;
  ListingRun listings_;      ///< one pool for the whole run
  ListedDirectory listed_;   ///< where the walks of the groups in a row start, read once for them
  bool incomplete_ = false;  ///< a checksum file lacks a file
};

}  // namespace

ExitStatus run_listing(const Settings& settings, const std::vector<std::string>& arguments, OutputStream& out,
                       Activity& activity) {
  OldListing old;
  if (!settings.reuse.empty()) {
    activity.enter("reading the old listing");
    std::string current_directory;
    SystemError error = get_current_directory(current_directory);
    const std::string path = make_absolute(settings.reuse, current_directory, native_path_style(), get_drive_directory);
    if (error != 0 || !old.load(path, settings.reuse, out, error)) {
      if (error != 0)
        write_mode_error(out, "can't read the old listing ", settings.reuse, ": " + describe_error(error));
      return EXIT_BAD_LONG_OPTION;
    }
  }
  std::unique_ptr<LineStream> names;
  if (!settings.files_from.empty()) {
    std::string current_directory;
    SystemError error = get_current_directory(current_directory);
    const std::string path = settings.files_from == "-" ? settings.files_from
                                                        : make_absolute(settings.files_from, current_directory,
                                                                        native_path_style(), get_drive_directory);
    if (error != 0 || (error = LineStream::open(path, names)) != 0) {
      write_mode_error(out, "can't read the list of files ", settings.files_from, ": " + describe_error(error));
      return EXIT_BAD_LONG_OPTION;
    }
    names->read_once();
    if (settings.null_separated) names->end_lines_with('\0');
  }
  PartTally part;
  if (settings.shard) out.tap(&part);
  out.write(listing_format(settings.format).header(VERLIX_VERSION));
  // The status line counts the files ahead of the run; a list of names is
  // read only once, so its files are not.
  ProgressTotals totals;
  std::optional<CountAhead> count;
  if (out.shows_progress() && names == nullptr) {
    count.emplace(requests_of_groups(arguments, settings, Exclusions(settings.exclusions, native_path_style())),
                  totals);
    out.count_ahead(&totals);
  }
  // However the run ends, the line lets go of the totals before they go.
  struct LetGo {
    OutputStream& out;
    ~LetGo() { out.count_ahead(nullptr); }
  } let_go{out};
  const ExitStatus status = Run(arguments, settings, settings.reuse.empty() ? nullptr : &old, names.get(),
                                settings.shard ? &part : nullptr, out, activity)
                                .list_all();
  out.tap(nullptr);
  return status;
}
