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
  const ModeSyntax syntax{.mode = "--compare", .letters = "adr", .paths = 2,
                          .wrong_count = "--compare takes two path arguments"};
  ModeArguments read;
  if (!read_mode_arguments(arguments, syntax, out, read)) return EXIT_NOT_COMPARED;
  const OptionFlags options = read.options;
  const std::string& current_directory = read.current_directory;
  const Exclusions exclusions(settings.exclusions, native_path_style());
  WalkRequest requests[2];
  for (size_t side = 0; side < 2; ++side) {
    const std::string& argument = read.paths[side];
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
  OrderedChecksums checksums(std::min(thread_count(settings.threads, requests[0].directory),
                                      thread_count(settings.threads, requests[1].directory)),
                             settings.read_rules);
  CompareTally tally = compare_trees(requests[0], requests[1], checksum_mode_of(options), out, checksums,
                                     settings.shard.value_or(Shard{}));
  if (tally.not_found || tally.errors > 0) return EXIT_NOT_COMPARED;
  return tally.differ + tally.only_in_a + tally.only_in_b + tally.moved > 0 ? EXIT_DIFFERENT : EXIT_SAME;
}
