// --reuse on the fake platform, with 1 and 4 threads and with stamps from
// the listing (whole, as on POSIX, or the size alone, as on Windows) or from
// a look at each file: a file whose stamp equals its old
// line's takes the old CRC unopened; any difference, or a line its look does
// not back, has it read; a malformed old listing is read around, with a message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "fake_walk.h"
#include "format/utc_time.h"

namespace {

constexpr int64_t WRITTEN = 1798104601123456789;  // both times of every file, unless a case says otherwise
const std::string WRONG_CRC = "deadbeef";         // what no file here has: it comes back only unread

std::string time_text(int64_t nanoseconds) {
  std::string text;
  append_utc_time(text, nanoseconds);
  return text;
}

std::string old_line(const std::string& path, uint64_t size, int64_t modified, int64_t changed) {
  return "{\"path\": \"" + path + "\", \"size\": " + std::to_string(size) + ", \"crc32\": \"" + WRONG_CRC +
         "\", \"mtime\": \"" + time_text(modified) + "\", \"ctime\": \"" + time_text(changed) + "\"}\n";
}

struct ReuseCase {
  const char* name;
  std::string old_text;  ///< the old listing's lines for /r/f ("abc", both times WRITTEN)
  bool reused;
};

class Reuse : public FakeWalkTest {
 protected:
  void SetUp() override {
    FakeWalkTest::SetUp();
    format = OutputFormat::jsonl;
    fs.add_file("/r/f", "abc");
    fs.find("/r/f")->version = WRITTEN;
  }

  /// Loads `text` as the old listing through the platform, as the command line does.
  void load(const std::string& text) {
    fs.add_file("/old.jsonl", text);
    OutputStream out(false);
    SystemError error = 0;
    ASSERT_TRUE(listing_.load("/old.jsonl", "old.jsonl", out, error));
    out.flush();
    old = &listing_;
    forget_the_load();
  }

  /// The old listing was read on this thread: that is not the walk's reading.
  void forget_the_load() {
    fs.opened_files.clear();
    fs.reading_threads.clear();
    fs.files_read_by.clear();
  }

  bool opened(const std::string& path) const {
    return std::find(fs.opened_files.begin(), fs.opened_files.end(), path) != fs.opened_files.end();
  }

  OldListing listing_;
};

TEST_P(Reuse, TakesTheOldCrcOnlyWhileEveryPartOfTheStampHolds) {
  const std::string times = ", \"mtime\": \"" + time_text(WRITTEN) + "\", \"ctime\": \"" + time_text(WRITTEN) + "\"";
  const ReuseCase cases[] = {
      {"equal stamps", old_line("/r/f", 3, WRITTEN, WRITTEN), true},
      {"another size", old_line("/r/f", 4, WRITTEN, WRITTEN), false},
      {"another mtime", old_line("/r/f", 3, WRITTEN - 1, WRITTEN), false},
      {"another ctime", old_line("/r/f", 3, WRITTEN, WRITTEN + 1), false},
      {"another path", old_line("/r/F", 3, WRITTEN, WRITTEN), false},
      {"named twice", old_line("/r/f", 3, WRITTEN, WRITTEN) + old_line("/r/f", 3, WRITTEN, WRITTEN), false},
      {"not a file's line", "{\"path\": \"/r/f\", \"skipped\": \"empty\"}\n", false},
  };
  for (StampKnown listed : {StampKnown::everything, StampKnown::size, StampKnown::nothing}) {
    for (const ReuseCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", listed stamp " + std::to_string(static_cast<int>(listed)));
      reset();
      SetUp();
      fs.listing_stamps = listed;
      load(c.old_text);
      const std::string crc = c.reused ? WRONG_CRC : "352441c2";
      EXPECT_EQ(walk("/r/"), "{\"path\": \"/r/f\", \"size\": 3, \"crc32\": \"" + crc + "\"" + times +
                                 (c.reused ? ", \"reused\": true}\n" : "}\n"));
      EXPECT_EQ(opened("/r/f"), !c.reused);
      // A walk that listed the stamp needs no look of its own.
      if (listed == StampKnown::everything) {
        EXPECT_TRUE(fs.looked_at.empty());
      } else if (c.reused) {
        EXPECT_EQ(fs.looked_at, std::vector<std::string>{"/r/f"});
      } else if (listed == StampKnown::size && std::string(c.name) == "another size") {
        EXPECT_TRUE(fs.looked_at.empty());  // the listed size settles it
      }
    }
  }
}

// The change time alone moved (a rename, a chmod, a write that set the
// modification time back): the file is read.
TEST_P(Reuse, ReadsAFileWhoseChangeTimeAloneMoved) {
  load(old_line("/r/f", 3, WRITTEN, WRITTEN));
  fs.find("/r/f")->change_lag = 1;
  EXPECT_NE(walk("/r/").find("352441c2"), std::string::npos);
  EXPECT_TRUE(opened("/r/f"));
}

// A line the file's look does not back is read again: what OLD lists as a
// file is now a FIFO, or has just been removed.
TEST_P(Reuse, ReadsWhatTheOldLineNoLongerDescribes) {
  fs.add_special("/r/pipe", EntryKind::special, 3);
  fs.find("/r/pipe")->version = WRITTEN;
  load(old_line("/r/pipe", 3, WRITTEN, WRITTEN));
  EXPECT_EQ(walk("/r/", "pipe"), "{\"path\": \"/r/pipe\", \"error\": \"not a regular file\"}\n");
  // Gone between the walk and the look.
  fs.listing_stamps = StampKnown::nothing;
  load(old_line("/r/f", 3, WRITTEN, WRITTEN));
  fs.after_listing["/r/f"] = [this] { fs.remove("/r/f"); };
  EXPECT_EQ(walk("/r/", "f").find("reused"), std::string::npos);
}

// Sorted and lowercased listings find a file by the path they show, and
// plain output says nothing of reuse.
TEST_P(Reuse, FindsFilesByThePathTheListingShows) {
  fs.add_file("/r/Upper", "abc");
  fs.find("/r/Upper")->version = WRITTEN;
  load(old_line("/r/upper", 3, WRITTEN, WRITTEN));
  EXPECT_NE(walk("/r/", "upper", OPT_SORT).find(WRONG_CRC), std::string::npos);
  EXPECT_NE(walk("/r/", "upper", OPT_LOWERCASE).find(WRONG_CRC), std::string::npos);
  EXPECT_EQ(walk("/r/", "upper").find(WRONG_CRC), std::string::npos);
  format = OutputFormat::plain;
  EXPECT_EQ(walk("/r/", "upper", OPT_SORT), WRONG_CRC + "            3   /r/upper\n");
  format = OutputFormat::sfv;
  EXPECT_EQ(walk("/r/", "upper", OPT_SORT), "Upper DEADBEEF\n");
}

// A malformed line is skipped with a message naming its number, and the
// lines around it still count; an old listing of another tree reuses nothing.
TEST_P(Reuse, ReadsAroundAMalformedOrForeignOldListing) {
  fs.add_file("/old.jsonl", "not json\n" + old_line("/r/f", 3, WRITTEN, WRITTEN) +
                                "{\"path\": \"/r/g\", \"size\": 3, \"crc32\": \"xyz\"}\n{\"message\": \"hi\"}\n");
  OutputStream out(false);
  SystemError error = 0;
  ASSERT_TRUE(listing_.load("/old.jsonl", "old.jsonl", out, error));
  out.flush();
  EXPECT_EQ(fs.errors, "verlix: old.jsonl:1: malformed line skipped\nverlix: old.jsonl:3: malformed line skipped\n");
  EXPECT_EQ(listing_.size(), 1u);
  old = &listing_;
  forget_the_load();
  EXPECT_NE(walk("/r/").find(WRONG_CRC), std::string::npos);

  fs.add_file("/elsewhere/f", "abc");
  fs.find("/elsewhere/f")->version = WRITTEN;
  fs.opened_files.clear();
  EXPECT_EQ(walk("/elsewhere/").find(WRONG_CRC), std::string::npos);
  EXPECT_TRUE(opened("/elsewhere/f"));

  OldListing missing;
  EXPECT_FALSE(missing.load("/none.jsonl", "none.jsonl", out, error));
  EXPECT_EQ(error, ENOENT);
}

INSTANTIATE_FOR_THREAD_COUNTS(Reuse);

}  // namespace
