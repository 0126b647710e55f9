// The arguments of --compare: the letters and the two path arguments,
// resolved as a listing resolves them, into the walks the compare mode
// (modes/compare.h) pairs; its tally becomes the exit status.
#include <utility>

#include "cli/listing_request.h"
#include "cli/mode_arguments.h"
#include "cli/path_argument.h"
#include "cli/resolve_path.h"
#include "modes/compare.h"
#include "platform/platform.h"

ExitStatus run_compare(const Settings& settings, const std::vector<std::string>& arguments, OutputStream& out) {
  const ModeSyntax syntax{
      .mode = "--compare", .letters = "adr", .paths = 2, .wrong_count = "--compare takes two path arguments"};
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
  CompareTally tally = compare_trees({.a = std::move(requests[0]),
                                      .b = std::move(requests[1]),
                                      .mode = checksum_mode_of(options),
                                      .threads = settings.threads,
                                      .read_rules = settings.read_rules,
                                      .shard = settings.shard.value_or(Shard{})},
                                     out);
  if (tally.not_found || tally.errors > 0) return EXIT_NOT_COMPARED;
  return tally.differ + tally.only_in_a + tally.only_in_b + tally.moved > 0 ? EXIT_DIFFERENT : EXIT_SAME;
}
