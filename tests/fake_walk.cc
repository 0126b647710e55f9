/*
 * Runs one walk over the fake file system and returns what it printed. The request goes to
 * walk_directory with a sorted or an unsorted report, picked by OPT_SORT, and both reports are
 * built on the same output stream and checksums. The peaks of open files and directories are
 * checked once the output has been collected.
 */
#include "fake_walk.h"

#include <optional>

#include "checksum/checksum_file.h"
#include "walk/listing.h"
#include "walk/output.h"
#include "walk/sorted_files.h"
#include "walk/walk_directory.h"

WalkOutcome FakeWalkTest::walk_with_outcome(const std::string& directory, const std::string& pattern,
                                            OptionFlags options) {
  fs.output.clear();
  // What ran before (a check of the last listing) does not count against the walk.
  fs.most_open_files = fs.open_files;
  fs.most_open_directories = fs.open_directories;
  OutputStream out(false);
  const WalkRequest request{.directory = directory,
                            .pattern = pattern,
                            .options = options,
                            .style = PathStyle::posix,
                            .exclusions = Exclusions(exclusions, PathStyle::posix),
                            .one_file_system = one_file_system};
  WalkOutcome outcome;
  std::optional<OrderedChecksums> checksums(std::in_place, out, threads_);
  if (options & OPT_SORT) {
    SortedReport sorted(out, *checksums, options, *format);
    outcome.walked = walk_directory(request, sorted);
    if (outcome.walked) sorted.report_sorted();
  } else {
    UnsortedReport report(out, *checksums, options, *format);
    outcome.walked = walk_directory(request, report);
    if (outcome.walked) report.finish();
  }
  // Destroyed here and not at scope end, so that whatever its destructor still does comes before
  // the flush and the copy of fs.output.
  checksums.reset();
  out.flush();
  outcome.output = fs.output;
  outcome.output_error = out.error();
  expect_files_read_as_the_count_says();
  if (threads_ == 1) {
    EXPECT_LE(fs.most_open_files, 1);
    EXPECT_LE(fs.most_open_directories, 1);
  }
  return outcome;
}
