// The listing's arguments: each group of an optional option argument and a
// path argument, read and resolved into a group of the listing mode's
// request, whose end becomes the exit status.
#include "cli/listing_arguments.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "checksum/text_tally.h"
#include "cli/listing_request.h"
#include "cli/mode_arguments.h"
#include "cli/options.h"
#include "cli/path_argument.h"
#include "cli/resolve_path.h"
#include "cli/version.h"
#include "format/line_texts.h"
#include "format/listing_format.h"
#include "match/exclusions.h"
#include "modes/old_listing.h"
#include "platform/platform.h"
#include "support/path.h"

namespace {

/// The letters of `argument`; the lines about letters it ignores go to `messages`.
OptionFlags read_option_argument(std::string_view argument, std::string& messages, const ListingFormat& format) {
  std::string ignored;
  const OptionFlags options = read_option_letters(argument, "adlrs", ignored);
  for (char letter : ignored)
    messages += format.message_line(std::string(INVALID_OPTION_PREFIX) + letter + std::string(INVALID_OPTION_SUFFIX));
  return options;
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

}  // namespace

ListingArguments read_listing_arguments(const std::vector<std::string>& arguments, const Settings& settings,
                                        LineStream* names, std::string current_directory,
                                        SystemError no_current_directory) {
  ListingArguments read;
  ListingGroups& request = read.request;
  // With no directory to resolve from, paths are taken from here.
  request.current_directory = no_current_directory == 0 ? std::move(current_directory) : std::string(".");
  request.no_current_directory = no_current_directory;
  request.format = settings.format;
  request.threads = settings.threads;
  request.read_rules = settings.read_rules;
  request.shard = settings.shard;
  if (settings.shard) request.fingerprint = run_fingerprint(arguments, settings);
  const ListingFormat& format = listing_format(settings.format);
  const Exclusions exclusions(settings.exclusions, native_path_style());
  OptionFlags options = 0;
  for (size_t position = 0; position < arguments.size(); ++position) {
    std::string messages;
    if (arguments[position].starts_with('-')) {
      options = read_option_argument(arguments[position], messages, format);
      ++position;
    }
    // The letters last on the line are those of the names --files-from gives.
    if (names != nullptr && position == arguments.size()) {
      request.named.emplace().said_before = std::move(messages);
      break;
    }
    const std::string* path = position < arguments.size() ? &arguments[position] : nullptr;
    if (PathArgumentProblem problem = check_path_argument(path); problem.status != EXIT_COMPLETE) {
      request.refusal = std::move(messages) + format.message_line(problem.message);
      read.refusal_status = problem.status;
      return read;
    }
    ResolvedPath resolved =
        resolve_path_argument(*path, request.current_directory, native_path_style(), get_drive_directory);
    // The names of a checksum file are relative to the directory its path argument names.
    ListingRequest listing =
        listing_request(format.names_below_top() ? enter_named_directory(resolved, native_path_style()) : resolved,
                        options, settings, exclusions);
    request.groups.push_back({.said_before = std::move(messages),
                              .directory = std::move(resolved.directory),
                              .listing = std::move(listing)});
  }
  if (names != nullptr) {
    // In the order given, so the letters s, d and r mean nothing there.
    NamedFilesGroup& named = request.named ? *request.named : request.named.emplace();
    ResolvedPath here{request.current_directory, "*.*"};
    end_with_separator(here.directory, native_path_style());
    named.listing =
        listing_request(here, static_cast<OptionFlags>(options & (OPT_ASCII | OPT_LOWERCASE)), settings, exclusions);
    named.names = names;
    named.list_name = settings.files_from;
  }
  return read;
}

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
  std::string current_directory;
  const SystemError no_current_directory = get_current_directory(current_directory);
  ListingArguments read =
      read_listing_arguments(arguments, settings, names.get(), std::move(current_directory), no_current_directory);
  read.request.version = VERLIX_VERSION;
  // --read-twice promises every file read: OLD is loaded (its faults are
  // still told) but gives no CRC.
  if (!settings.reuse.empty() && !settings.read_rules.always_twice) {
    read.request.old = &old;
    read.request.old_name = settings.reuse;
  }
  switch (list_groups(std::move(read.request), out, activity)) {
    case ListingEnd::complete: return EXIT_COMPLETE;
    case ListingEnd::incomplete: return EXIT_INCOMPLETE;
    case ListingEnd::refused: return read.refusal_status;
    case ListingEnd::output_failed: return EXIT_WRITE_ERROR;
    case ListingEnd::not_back_at_start: return EXIT_RESTORE_FAILED;
  }
  return EXIT_COMPLETE;
}
