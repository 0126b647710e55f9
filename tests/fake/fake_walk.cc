#include "fake_walk.h"

#include <optional>

#include "cli/listing_request.h"
#include "format/output.h"
#include "modes/listing.h"

WalkOutcome FakeWalkTest::walk_with_outcome(const std::string& directory, const std::string& pattern,
                                            OptionFlags options) {
  fs.output.clear();
  // What ran before (a check of the last listing) does not count against the walk.
  fs.most_open_files = fs.open_files;
  fs.most_open_directories = fs.open_directories;
  OutputStream out(false);
  Settings settings;
  settings.format = format;
  settings.one_file_system = one_file_system;
  ListingRequest request =
      listing_request({directory, pattern}, options, settings, Exclusions(exclusions, PathStyle::posix));
  request.old = old;
  request.walk.walk_threads = walk_threads;
  fs.kinds_left_out = kinds_left_out;
  WalkOutcome outcome;
  // The run's descriptors, as a run of the tool sets them aside.
  ListingDescriptors descriptors(threads_, request.sorted);
  descriptors.count(request);
  std::optional<OrderedChecksums> checksums(std::in_place, threads_, read_rules, &descriptors.files());
  ListedFiles files(*checksums);
  outcome.walked = !list_files(request, *checksums, files, out).stopped;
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
