// Reading a whole file through the platform layer: the mapped and the copied
// path, files that changed size since they were listed, special files that
// took a file's place, and whether a file's pages are in memory.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fixture.h"
#include "platform/platform.h"

namespace {

void append(void* collected, const uint8_t* bytes, size_t size) {
  static_cast<std::string*>(collected)->append(reinterpret_cast<const char*>(bytes), size);
}

std::string random_text(size_t size) {
  std::mt19937 generator(7);
  std::string text(size, '\0');
  for (char& c : text) c = static_cast<char>(generator());
  return text;
}

// Reads `path` with the listed size given; the bytes delivered, or "failed".
std::string read_all(const std::string& path, uint64_t listed_size, size_t buffer_size = 4096) {
  FileHandle file;
  if (open_file_at_path(path, file) != 0) return "not opened";
  std::vector<uint8_t> buffer(buffer_size);
  std::string collected;
  uint64_t count = 0;
  SystemError error = read_to_end(file, listed_size, buffer.data(), buffer.size(), append, &collected, count);
  close_file(file);
  if (error != 0) return "failed";
  EXPECT_EQ(count, collected.size());
  return collected;
}

TEST(ReadToEnd, DeliversEveryByteWhateverTheListedSize) {
  ScratchTree tree;
  // Small files are copied; large ones mapped in windows, with a tail that is not a whole page.
  for (size_t size : {size_t{1}, size_t{4095}, size_t{4096}, size_t{4097}, size_t{100000}, (size_t{5} << 20) + 17}) {
    const std::string contents = random_text(size);
    tree.file("f", contents);
    // Listed as it is, listed before it grew (so not mapped), listed larger than it is now.
    for (uint64_t listed : {uint64_t{size}, uint64_t{size / 2}, uint64_t{size + 1}, uint64_t{3} << 20}) {
      EXPECT_EQ(read_all(tree.path("f"), listed), contents) << "size " << size << " listed " << listed;
    }
  }
}

TEST(ReadToEnd, FailsOnSpecialFilesThatTookAFilesPlace) {
  ScratchTree tree;
  ASSERT_EQ(mkfifo(tree.path("fifo").c_str(), 0644), 0);
  // Neither blocks nor runs forever.
  EXPECT_EQ(read_all(tree.path("fifo"), 10), "failed");
  EXPECT_EQ(read_all("/dev/zero", 10), "failed");
  EXPECT_EQ(read_all("/dev/zero", 8 << 20), "failed");
  EXPECT_EQ(read_all("/dev/null", 10), "failed");
}

struct Shrinker {
  std::string path;
  uint64_t sum = 0;
};

// Cuts the file short while its first window is mapped, then touches every byte of it.
void shrink_then_touch(void* context, const uint8_t* bytes, size_t size) {
  auto* shrinker = static_cast<Shrinker*>(context);
  if (!shrinker->path.empty()) {
    ASSERT_EQ(truncate(shrinker->path.c_str(), 4096), 0);
  }
  shrinker->path.clear();
  for (size_t i = 0; i < size; ++i) shrinker->sum += bytes[i];
}

TEST(ReadToEnd, FailsWhenAMappedFileShrinks) {
  ScratchTree tree;
  tree.file("f", random_text(5 << 20));
  Shrinker shrinker{tree.path("f")};
  FileHandle file;
  ASSERT_EQ(open_file_at_path(tree.path("f"), file), 0);
  uint8_t buffer[4096];
  uint64_t count = 0;
  EXPECT_NE(read_to_end(file, 5 << 20, buffer, sizeof buffer, shrink_then_touch, &shrinker, count), 0);
  close_file(file);
  // The next file maps and reads as usual.
  tree.file("g", random_text(3 << 20));
  EXPECT_EQ(read_all(tree.path("g"), 3 << 20), random_text(3 << 20));
}

// Drops the pages of [offset, offset + length) of the file at `path` from
// memory; false where the file system keeps its files only there (tmpfs).
bool evict(const std::string& path, off_t offset = 0, off_t length = 0) {
  struct statfs info;
  constexpr long TMPFS_MAGIC = 0x01021994, RAMFS_MAGIC = 0x858458F6;
  if (statfs(path.c_str(), &info) != 0 || info.f_type == TMPFS_MAGIC || info.f_type == RAMFS_MAGIC) return false;
  const int fd = open(path.c_str(), O_RDONLY);
  const bool dropped = fd >= 0 && fdatasync(fd) == 0 && posix_fadvise(fd, offset, length, POSIX_FADV_DONTNEED) == 0;
  if (fd >= 0) close(fd);
  return dropped;
}

TEST(ReadToEnd, DeliversEveryByteOfAFileThatIsNotInMemory) {
  ScratchTree tree;
  for (size_t size : {size_t{100000}, size_t{300000}, (size_t{5} << 20) + 17}) {
    const std::string contents = random_text(size);
    tree.file("f", contents);
    if (!evict(tree.path("f"))) GTEST_SKIP() << "the scratch folder's file system keeps files in memory";
    EXPECT_EQ(read_all(tree.path("f"), size), contents) << size;
  }
}

// Goes through the states of the file at `path` (4 MiB) and asks is_cached
// in each; the steps whose answer was wrong, one bit a step.
int wrong_answers(const std::string& path) {
  constexpr uint64_t SIZE = 4 << 20;
  FileHandle file;
  if (!evict(path) || open_file_at_path(path, file) != 0) return 1;
  int wrong = 0;
  auto expect = [&](bool answer, bool right) { wrong = wrong << 1 | (answer != right); };
  expect(is_cached(file, 0, SIZE), false);
  expect(read_all(path, SIZE).size() == SIZE, true);
  expect(is_cached(file, 0, SIZE), true);
  // A few pages missing still count as cached; half of them do not.
  expect(evict(path, 0, 64 << 10), true);
  expect(is_cached(file, 0, SIZE), true);
  expect(evict(path, SIZE / 2, SIZE / 2), true);
  expect(is_cached(file, 64 << 10, SIZE / 2 - (64 << 10)), true);
  expect(is_cached(file, 0, SIZE), false);
  expect(is_cached(file, SIZE / 2 + 1, 10), false);
  expect(is_cached(file, 0, 0), true);
  close_file(file);
  return wrong;
}

TEST(IsCached, SaysWhetherNearlyAllOfARangeIsInMemory) {
  ScratchTree tree;
  tree.file("f", random_text(4 << 20));
  if (!evict(tree.path("f"))) GTEST_SKIP() << "the scratch folder's file system keeps files in memory";
  EXPECT_EQ(wrong_answers(tree.path("f")), 0);
  // The system may tell only a file's owner, and those who may write it,
  // which of its pages are in memory; the others get an answer too.
  if (geteuid() != 0) return;
  ASSERT_EQ(chmod(tree.root().c_str(), 0755), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(setgid(65534) == 0 && setuid(65534) == 0 ? wrong_answers(tree.path("f")) : 255);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "as a user who may not write the file";
}

}  // namespace
