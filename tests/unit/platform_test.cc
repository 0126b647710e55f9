// The platform interface on the real system, the same cases on every OS: what
// a listing delivers, files opened relative to their directory, the stamp of
// an open file, names outside ASCII and paths longer than 260 characters.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

/// A fresh directory below the system's temporary folder, removed afterwards.
class ScratchDirectory {
 public:
  // The random number in the name keeps tests running at the same time out of each other's files.
  // create_directories accepts a directory that already exists, so only the name separates them.
  ScratchDirectory() {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("verlix-platform-" + std::to_string(random()));
    fs::create_directories(root_);
  }
  // The overload taking an error_code reports failure instead of throwing. An exception leaving a
  // destructor would end the whole test program, while a folder left behind does not.
  ~ScratchDirectory() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  /// The UTF-8 path of `relative` (empty: the root itself) in the system's
  /// style, ending in a separator when `as_directory`.
  std::string path(const std::string& relative = "", bool as_directory = false) const {
    // Appending an empty path would add a separator, so the root is taken as it is; otherwise
    // path() would end in a separator even without `as_directory`.
    fs::path full = relative.empty() ? root_ : root_ / fs::path(as_utf8(relative));
    std::string text = from_utf8(full.u8string());
    if (as_directory && text.back() != fs::path::preferred_separator) text += fs::path::preferred_separator;
    return text;
  }

  // Creates missing parent folders and rewrites an existing file in place, so a handle opened
  // earlier sees the new contents. The stream is a temporary, closed at the end of its statement,
  // so the bytes are written out before the method returns.
  void file(const std::string& relative, const std::string& contents) const {
    fs::path target = root_ / fs::path(as_utf8(relative));
    fs::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary) << contents;
  }

  void directory(const std::string& relative) const { fs::create_directories(root_ / fs::path(as_utf8(relative))); }

  const fs::path& root() const { return root_; }

 private:
  // A path built from char8_t text is read as UTF-8 on every system; one built from a plain
  // std::string would be read in the native narrow encoding, which on Windows need not be UTF-8.
  static std::u8string as_utf8(const std::string& text) { return std::u8string(text.begin(), text.end()); }
  static std::string from_utf8(const std::u8string& text) { return std::string(text.begin(), text.end()); }

  fs::path root_;
};

// What the tests can predict about an entry; times are left out. The defaulted comparison lets
// whole maps be compared in one EXPECT_EQ.
struct Listed {
  EntryKind kind;
  uint64_t size;
  bool operator==(const Listed&) const = default;
};

/// Takes every entry but "." and "..", which it records as offered.
class CollectingVisitor : public EntryVisitor {
 public:
  bool wants(std::string_view name) override {
    if (name == "." || name == "..") {
      offered_dot_names.emplace(name);
      return false;
    }
    return name != skipped;
  }
  // Returning false ends the listing. With stop_after 2 the first entry gives 1 < 2 and goes on,
  // the second gives 2 < 2 and stops, so the entry that reaches the limit is still recorded.
  bool take(const DirectoryEntry& entry) override {
    entries[std::string(entry.name)] = {entry.kind, entry.stamp.size};
    // Directories are not noted here, so list() opens only files to learn a missing size.
    if (entry.kind == EntryKind::file && entry.stamp_known == StampKnown::nothing) told_only_kind.emplace(entry.name);
    return entries.size() < stop_after;
  }
  /// Files whose size the listing left to a look at open.
  std::set<std::string> told_only_kind;

  std::string skipped;
  size_t stop_after = SIZE_MAX;
  std::map<std::string, Listed> entries;
  std::set<std::string> offered_dot_names;
};

std::map<std::string, Listed> list(const std::string& path, CollectingVisitor& visitor) {
  Directory* directory = nullptr;
  EXPECT_EQ(open_directory(path, directory), 0) << path;
  // EXPECT_EQ records a failure but carries on, and ASSERT_EQ cannot be used in a function that
  // returns a value, so this check keeps the null pointer from being dereferenced.
  if (directory == nullptr) return {};
  EXPECT_EQ(read_directory(*directory, visitor), 0) << path;
  // Where the listing told only the kind, the size is what the file says open.
  for (const std::string& name : visitor.told_only_kind) {
    FileHandle file;
    FileStamp stamp;
    bool regular = false;
    EXPECT_EQ(open_file(*directory, name, file), 0) << name;
    if (!file.is_open()) continue;
    EXPECT_EQ(look_at_file(file, stamp, regular), 0) << name;
    close_file(file);
    visitor.entries[name].size = stamp.size;
  }
  // Closed only after the loop, because open_file finds each name relative to this open directory.
  close_directory(directory);
  return visitor.entries;
}

// Appends each block to the std::string behind `context`; nothing is added up. The pointer is cast
// unchecked, so callers must pass the address of a std::string.
void sum_bytes(void* context, const uint8_t* bytes, size_t size) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes), size);
}

// Reads the file `name` of the directory at `path` in blocks of `block` bytes.
std::string read_entry(const std::string& path, const std::string& name, size_t block = 4) {
  Directory* directory = nullptr;
  // Failures come back as text in parentheses, so the caller's comparison with the expected
  // contents fails and shows the reason.
  if (open_directory(path, directory) != 0) return "(no directory)";
  FileHandle file;
  SystemError error = open_file(*directory, name, file);
  // Closing before the error check covers both outcomes, and it also requires the opened file to
  // stay readable once its directory is closed.
  close_directory(directory);
  if (error != 0) return "(not opened: " + describe_error(error) + ")";
  std::string contents;
  std::vector<uint8_t> buffer(block);
  uint64_t passed = 0;
  // The listed size is given as 0 whatever the file holds, so the whole contents must arrive
  // without help from a correct size.
  error = read_to_end(file, 0, buffer.data(), buffer.size(), sum_bytes, &contents, passed);
  close_file(file);
  if (error != 0) return "(read failed: " + describe_error(error) + ")";
  EXPECT_EQ(passed, contents.size());
  return contents;
}

TEST(Platform, ListsEveryEntryWithItsKindAndSize) {
  ScratchDirectory scratch;
  scratch.file("a.txt", "abc");
  scratch.file("Mixed Case.TXT", "0123456789");
  scratch.file("empty", "");
  scratch.directory("sub");
  // "inner" is missing from the expected map: a listing covers one level and does not descend into
  // "sub".
  scratch.file("sub/inner", "x");

  CollectingVisitor visitor;
  std::map<std::string, Listed> expected = {
      {"a.txt", {EntryKind::file, 3}},
      {"Mixed Case.TXT", {EntryKind::file, 10}},
      {"empty", {EntryKind::file, 0}},
      {"sub", {EntryKind::directory, 0}},
  };
  EXPECT_EQ(list(scratch.path("", true), visitor), expected);
  // Filled by the listing above, so this check has to follow it. Both dot names must be offered to
  // wants() on every system.
  EXPECT_EQ(visitor.offered_dot_names, (std::set<std::string>{".", ".."}));
}

TEST(Platform, TakesOnlyWantedEntriesAndStopsWhenTold) {
  ScratchDirectory scratch;
  for (const char* name : {"one", "two", "three", "four"}) scratch.file(name, name);

  CollectingVisitor skipping;
  skipping.skipped = "two";
  EXPECT_EQ(list(scratch.path("", true), skipping).size(), 3u);
  EXPECT_EQ(skipping.entries.count("two"), 0u);

  CollectingVisitor stopping;
  stopping.stop_after = 2;
  // The order of a listing is not fixed, so only the number of entries is checked, not which two
  // came first.
  EXPECT_EQ(list(scratch.path("", true), stopping).size(), 2u);
}

/// Takes every entry but "." and "..", with the looks the listing leaves for later kept for later.
class LaterLookVisitor : public EntryVisitor {
 public:
  bool wants(std::string_view name) override { return name != "." && name != ".."; }
  bool take(const DirectoryEntry& entry) override {
    taken.push_back(entry);
    names.emplace_back(entry.name);
    return true;
  }
  bool wants_file_stamps() const override { return true; }
  bool looks_later() const override { return true; }

  std::vector<DirectoryEntry> taken;
  std::vector<std::string> names;  ///< `taken`'s names, kept past the call
};

// What a listing leaves for a look is, once looked at, what a listing that
// looked at once would have given; an entry gone meanwhile says so.
TEST(Platform, EntriesLeftForALookAreDescribedAsTheListingWouldHave) {
  ScratchDirectory scratch;
  scratch.file("a.txt", "abc");
  scratch.file("ten", "0123456789");
  scratch.file("goes", "soon gone");
  scratch.directory("sub");

  struct StampingVisitor : CollectingVisitor {
    bool wants_file_stamps() const override { return true; }
  } at_once;
  const std::map<std::string, Listed> expected = list(scratch.path("", true), at_once);

  Directory* directory = nullptr;
  ASSERT_EQ(open_directory(scratch.path("", true), directory), 0);
  LaterLookVisitor later;
  EXPECT_EQ(read_directory(*directory, later), 0);
  fs::remove(scratch.root() / "goes");
  std::map<std::string, Listed> looked;
  for (size_t i = 0; i < later.taken.size(); ++i) {
    DirectoryEntry& entry = later.taken[i];
    entry.name = later.names[i];
    const bool left_for_a_look = entry.needs_look;
    if (left_for_a_look && !look_at_listed_entry(*directory, true, entry)) {
      EXPECT_EQ(entry.name, "goes");
      continue;
    }
    EXPECT_FALSE(entry.needs_look);
    // Where the listing itself gave it, the one that went is still listed.
    if (entry.name == "goes") {
      EXPECT_FALSE(left_for_a_look);
    }
    looked[later.names[i]] = {entry.kind, entry.stamp.size};
  }
  close_directory(directory);
  std::map<std::string, Listed> still_there = expected;
  if (!looked.contains("goes")) still_there.erase("goes");
  EXPECT_EQ(looked, still_there);
}

TEST(Platform, RefusesToOpenWhatIsNoDirectory) {
  ScratchDirectory scratch;
  scratch.file("plain", "x");
  // One path names nothing, the other an existing file with a separator after it; both must be
  // refused.
  for (const std::string& path : {scratch.path("missing", true), scratch.path("plain", true)}) {
    Directory* directory = nullptr;
    EXPECT_NE(open_directory(path, directory), 0) << path;
  }
}

// A directory that took a file's place opens, and the look at it says what it
// is, so it is reported as no regular file rather than as a file denied.
TEST(Platform, ADirectoryOpenedAsAFileIsNoRegularFile) {
  ScratchDirectory scratch;
  scratch.directory("sub/inner");
  Directory* directory = nullptr;
  ASSERT_EQ(open_directory(scratch.path("sub", true), directory), 0);
  FileHandle file;
  EXPECT_EQ(open_file(*directory, "inner", file), 0);
  close_directory(directory);
  FileHandle by_path;
  EXPECT_EQ(open_file_at_path(scratch.path("sub/inner"), by_path), 0);
  // The list holds copies of the handles. Closing `opened` closes the file behind `file` or
  // `by_path` as well, so neither may be used or closed after the loop.
  for (FileHandle opened : {file, by_path}) {
    if (!opened.is_open()) continue;
    FileStamp stamp;
    // Starts as the wrong answer, so the check below passes only if look_at_file really sets it.
    bool regular = true;
    EXPECT_EQ(look_at_file(opened, stamp, regular), 0);
    EXPECT_FALSE(regular);
    close_file(opened);
  }
}

TEST(Platform, ReadsFilesRelativeToTheirDirectoryInAnyBlockSize) {
  ScratchDirectory scratch;
  std::string contents;
  for (int i = 0; i < 1000; ++i) contents += static_cast<char>(i * 7);
  scratch.file("sub/data.bin", contents);
  for (size_t block : {size_t{1}, size_t{3}, size_t{4096}})
    EXPECT_EQ(read_entry(scratch.path("sub", true), "data.bin", block), contents);

  FileHandle file;
  ASSERT_EQ(open_file_at_path(scratch.path("sub/data.bin"), file), 0);
  uint8_t buffer[16];
  size_t got = 0;
  EXPECT_EQ(read_file(file, buffer, sizeof buffer, got), 0);
  EXPECT_EQ(got, sizeof buffer);
  EXPECT_EQ(rewind_file(file), 0);
  std::string again;
  uint64_t passed = 0;
  EXPECT_EQ(read_to_end(file, contents.size(), buffer, sizeof buffer, sum_bytes, &again, passed), 0);
  EXPECT_EQ(again, contents);
  close_file(file);

  FileHandle missing;
  EXPECT_NE(open_file_at_path(scratch.path("sub/none"), missing), 0);
}

TEST(Platform, StampOfAnOpenFileChangesWithItsContents) {
  ScratchDirectory scratch;
  scratch.file("f", "first");
  FileHandle file;
  ASSERT_EQ(open_file_at_path(scratch.path("f"), file), 0);
  FileStamp before;
  bool regular = false;
  ASSERT_EQ(look_at_file(file, before, regular), 0);
  EXPECT_TRUE(regular);
  EXPECT_EQ(before.size, 5u);
  // The times count nanoseconds since 1970 on every system.
  const int64_t now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  constexpr int64_t MINUTE = 60'000'000'000;
  EXPECT_LT(std::llabs(before.modified - now), MINUTE) << before.modified << " " << now;
  EXPECT_LT(std::llabs(before.changed - now), MINUTE) << before.changed << " " << now;

  FileStamp same;
  ASSERT_EQ(look_at_file(file, same, regular), 0);
  EXPECT_EQ(same, before);

  scratch.file("f", "second version");
  FileStamp after;
  ASSERT_EQ(look_at_file(file, after, regular), 0);
  EXPECT_EQ(after.size, 14u);
  EXPECT_NE(after, before);
  close_file(file);
}

TEST(Platform, NamesOutsideAsciiListAndOpenAsUtf8) {
  ScratchDirectory scratch;
  // Latin, Greek, CJK and a character outside the Basic Multilingual Plane.
  const std::string names[] = {"\xC3\x89lan.txt", "\xCE\xB1\xCE\xB2\xCE\xB3", "\xE6\xBC\xA2\xE5\xAD\x97",
                               "\xF0\x9F\x8E\xB5.mp3"};
  // Each file contains its own name, so opening the wrong one shows up in the contents.
  for (const std::string& name : names) scratch.file("u/" + name, name);
  CollectingVisitor visitor;
  std::map<std::string, Listed> listed = list(scratch.path("u", true), visitor);
  for (const std::string& name : names) {
    // The lookup compares exact bytes, so a name returned in another encoding or normal form would
    // not be found.
    EXPECT_EQ(listed.count(name), 1u) << name;
    EXPECT_EQ(read_entry(scratch.path("u", true), name), name);
  }
}

TEST(Platform, PathsLongerThan260CharactersWork) {
  ScratchDirectory scratch;
  std::string relative;
  // Six levels of 60 letters and a slash make 366 characters before the root is added, while each
  // single name stays short enough for common file systems.
  for (int level = 0; level < 6; ++level) relative += std::string(60, static_cast<char>('a' + level)) + "/";
  scratch.file(relative + "deep.txt", "deep");
  std::string directory = scratch.path(relative, true);
  ASSERT_GT(directory.size(), 360u);

  CollectingVisitor visitor;
  EXPECT_EQ(list(directory, visitor), (std::map<std::string, Listed>{{"deep.txt", {EntryKind::file, 4}}}));
  EXPECT_EQ(read_entry(directory, "deep.txt"), "deep");
  FileHandle file;
  ASSERT_EQ(open_file_at_path(directory + "deep.txt", file), 0);
  close_file(file);
}

TEST(Platform, CurrentDirectoryCanBeReadAndSet) {
  ScratchDirectory scratch;
  std::string start;
  // The current directory belongs to the whole process, so it is saved here and restored before
  // the scratch folder is removed.
  ASSERT_EQ(get_current_directory(start), 0);
  ASSERT_EQ(change_directory(scratch.path()), 0);
  std::string now;
  EXPECT_EQ(get_current_directory(now), 0);
  // Compares the directories themselves, not their spelling: the temporary folder may be reached
  // through a symbolic link.
  EXPECT_TRUE(fs::equivalent(fs::path(std::u8string(now.begin(), now.end())), scratch.root())) << now;
  EXPECT_EQ(change_directory(start), 0);
  EXPECT_NE(change_directory(scratch.path("missing")), 0);
}

TEST(Platform, ReadsTheEnvironmentAndRemovesFiles) {
  std::string value = "kept";
  EXPECT_FALSE(environment_variable("VERLIX_SURELY_NOT_SET_ANYWHERE", value));
  // A variable that is not set must leave the caller's string untouched.
  EXPECT_EQ(value, "kept");
  // Every test runner, Wine's included, starts its programs with a search path.
  ASSERT_TRUE(environment_variable("PATH", value));
  EXPECT_FALSE(value.empty());
  ScratchDirectory scratch;
  scratch.file("gone", "x");
  EXPECT_EQ(remove_file(scratch.path("gone")), 0);
  EXPECT_FALSE(fs::exists(scratch.root() / "gone"));
  EXPECT_NE(remove_file(scratch.path("gone")), 0);
}

// The file --output writes first is created only under a name that nothing
// holds, never through a link; a taken name leaves standard output as it is.
TEST(Platform, CreatesTheOutputFileOnlyUnderAFreeName) {
  ScratchDirectory scratch;
  scratch.file("target", "kept");
  fs::create_directory(scratch.root() / "folder");
  std::vector<std::string> taken = {"target", "folder"};
  std::error_code no_links;  // Windows lets only some users make links
  fs::create_symlink(scratch.root() / "target", scratch.root() / "link", no_links);
  if (!no_links) fs::create_symlink(scratch.root() / "nowhere", scratch.root() / "dangling", no_links);
  if (!no_links) taken.insert(taken.end(), {"link", "dangling"});
  for (const std::string& name : taken) {
    const SystemError error = redirect_standard_output_to_new_file(scratch.path(name));
    EXPECT_TRUE(is_name_taken(error)) << name << ": " << describe_error(error);
  }
  std::ifstream target(scratch.root() / "target");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), "kept");
  EXPECT_FALSE(fs::exists(scratch.root() / "nowhere"));
  // Names drawn from the system's randomness.
  uint64_t first = 0, second = 0;
  ASSERT_EQ(random_bytes(&first, sizeof first), 0);
  ASSERT_EQ(random_bytes(&second, sizeof second), 0);
  EXPECT_NE(first, second);
}

TEST(Platform, DescribesErrorsInWords) {
  ScratchDirectory scratch;
  FileHandle file;
  SystemError error = open_file_at_path(scratch.path("missing"), file);
  ASSERT_NE(error, 0);
  std::string text = describe_error(error);
  EXPECT_FALSE(text.empty());
  // Windows ends its own system messages with a line break, which must not reach the caller.
  EXPECT_NE(text.back(), '\n');
}

}  // namespace
