// The arguments of --compare: the letters and the two path arguments,
// resolved as a listing resolves them, into the walks the compare mode
// (modes/compare.h) pairs; its tally becomes the exit status.
#include <algorithm>

#include "cli/listing_request.h"
#include "cli/mode_arguments.h"
#include "cli/path_argument.h"
#include "cli/resolve_path.h"
#include "platform/platform.h"
#include "modes/compare.h"
#include "parallel/ordered_checksums.h"
#include "parallel/thread_count.h"

ExitStatus run_compare(const Settings& settings, const std::vector<std::string>& arguments, OutputStream& out) {
  OptionFlags options = 0;
  size_t first_path = 0;
  if (!arguments.empty() && arguments[0].starts_with('-') && arguments[0].size() > 1) {
    if (!read_mode_letters(arguments[0], "adr", "--compare", options, out)) return EXIT_NOT_COMPARED;
    first_path = 1;
  }
  if (arguments.size() - first_path != 2) {
    write_mode_error(out, "--compare takes two path arguments");
    return EXIT_NOT_COMPARED;
  }
  std::string current_directory;
  if (SystemError error = get_current_directory(current_directory)) {
    write_mode_error(out, "can't read the current directory: " + describe_error(error));
    return EXIT_NOT_COMPARED;
  }
  const Exclusions exclusions(settings.exclusions, native_path_style());
  WalkRequest requests[2];
  for (size_t side = 0; side < 2; ++side) {
    const std::string& argument = arguments[first_path + side];
    if (PathArgumentProblem problem = check_path_argument(&argument); problem.status != EXIT_COMPLETE) {
      write_mode_error(out, problem.message);
      return EXIT_NOT_COMPARED;
    }
    const PathStyle style = native_path_style();
    ResolvedPath resolved =
        enter_named_directory(resolve_path_argument(argument, current_directory, style, get_drive_directory), style);
    requests[side] = walk_request(resolved, options, settings, exclusions);
    // Files whose sizes differ are told apart unread, so the listing gives sizes.
    requests[side].stamps_when_listed = true;
  }
  // A tree on a rotational disk has the files read one at a time on both sides.
  const unsigned threads = thread_count(settings.threads, requests[0].directory, requests[1].directory);
  for (WalkRequest& request : requests) request.walk_threads = walk_thread_count(threads, request.directory);
  OrderedChecksums checksums(threads, settings.read_rules);
  CompareTally tally = compare_trees(requests[0], requests[1], checksum_mode_of(options), out, checksums,
                                     settings.shard.value_or(Shard{}));
  if (tally.not_found || tally.errors > 0) return EXIT_NOT_COMPARED;
  return tally.differ + tally.only_in_a + tally.only_in_b + tally.moved > 0 ? EXIT_DIFFERENT : EXIT_SAME;
}
