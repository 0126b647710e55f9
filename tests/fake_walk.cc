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
  OutputStream out(false);
  Checksummer checksummer;
  const WalkRequest request{.directory = directory,
                            .pattern = pattern,
                            .options = options,
                            .style = PathStyle::posix,
                            .exclusions = Exclusions(exclusions, PathStyle::posix),
                            .one_file_system = one_file_system};
  WalkOutcome outcome;
  std::optional<OrderedChecksums> parallel;
  if (threads_ > 1) parallel.emplace(out, threads_);
  OrderedChecksums* workers = parallel ? &*parallel : nullptr;
  if (options & OPT_SORT) {
    SortedReport sorted(out, checksummer, workers, options, *format);
    outcome.walked = walk_directory(request, sorted);
    if (outcome.walked) sorted.report_sorted();
  } else {
    UnsortedReport report(out, checksummer, workers, options, *format);
    outcome.walked = walk_directory(request, report);
    if (outcome.walked) report.finish();
  }
  parallel.reset();
  out.flush();
  outcome.output = fs.output;
  outcome.output_error = out.error();
  EXPECT_EQ(fs.open_files, 0);
  EXPECT_EQ(fs.open_directories, 0);
  if (threads_ == 1) {
    EXPECT_LE(fs.most_open_files, 1);
    EXPECT_LE(fs.most_open_directories, 1);
  }
  return outcome;
}
