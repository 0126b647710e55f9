// Runs the built verlix on trees that nobody curated: special files, odd
// names, paths beyond the system's limit, huge directories and files, and a
// reader that goes away. Every run is under the kill timeout of run_verlix.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include "fixture.h"

namespace {

std::string skipping(const std::string& name) { return "Skipping file " + name + " - size is zero bytes in length\n"; }
std::string error_reading(const std::string& name) { return "Error encountered reading the file " + name + "\n"; }

// The texts of a sorted listing: in the byte order of their keys.
std::string in_key_order(const std::map<std::string, std::string>& text_by_key) {
  std::string joined;
  for (const auto& [key, text] : text_by_key) joined += text;
  return joined;
}

TEST(Hostile, NeverOpensASocketOrWhatALinkLeadsToThatIsNoFile) {
  ScratchTree tree;
  tree.directory("s");
  ASSERT_EQ(mkfifo(tree.path("fifo").c_str(), 0644), 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socket_path = tree.path("s/sock");
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_path.c_str());
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  tree.symlink(socket_path, "s/to-sock");
  tree.symlink(tree.path("fifo"), "s/to-fifo");
  tree.symlink("/dev/zero", "s/to-zero");
  const std::string s = tree.path("s/");

  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"s/"}, {"-a", "s/"}}) {
    RunResult run = run_verlix(arguments, tree.root());
    EXPECT_EQ(run.output, HEADER + in_readdir_order(s, {{"sock", skipping("sock")},
                                                        {"to-sock", skipping("to-sock")},
                                                        {"to-fifo", skipping("to-fifo")},
                                                        {"to-zero", skipping("to-zero")}}));
    EXPECT_EQ(run.status, 0);
  }
  close(listener);
}

TEST(Hostile, NeverOpensACharacterDevice) {
  ScratchTree tree;
  tree.file("d/after", "abc");
  // The numbers of /dev/zero: reading it would never end.
  if (mknod(tree.path("d/zero").c_str(), S_IFCHR | 0644, makedev(1, 5)) != 0)
    GTEST_SKIP() << "this test can't make a device node: " << std::strerror(errno);
  const std::string d = tree.path("d/");
  RunResult run = run_verlix({"d/"}, tree.root());
  EXPECT_EQ(run.output,
            HEADER + in_readdir_order(d, {{"zero", skipping("zero")}, {"after", line("352441c2", 3, d + "after")}}));
  EXPECT_EQ(run.status, 0);
}

// Every byte but '/' and NUL fits in one name of 254 bytes.
std::string every_byte() {
  std::string name;
  for (int byte = 1; byte <= 0xFF; ++byte)
    if (byte != '/') name += static_cast<char>(byte);
  return name;
}

TEST(Hostile, PrintsNamesByteForByte) {
  ScratchTree tree;
  const std::string names[] = {
      every_byte(),
      "with  two spaces ",
      " leading space",
      "-rf",
      "--",
      "new\nline",
      "tab\there",
      "back\\slash",
      "\xff\xfe",      // never valid UTF-8
      "\xc3(",         // a lead byte without its continuation
      "\x80",          // a lone continuation byte
      "\xc0\xaf",      // an overlong form
      "\xed\xa0\x80",  // a surrogate
      "\xc3\xa9",      // one valid two-byte character
      "*",
      "?",
  };
  std::map<std::string, std::string> listed, lowered, single, sorted, ascii;
  const std::string n = tree.path("n/");
  for (const std::string& name : names) {
    tree.file("n/" + name, name);
    listed[name] = line(crc_hex(name), name.size(), n + name);
    lowered[name] = line(crc_hex(name), name.size(), lowercased(n + name));
    sorted[lowercased(n + name)] = lowered[name];
    // The name of every byte holds CR, LF and Ctrl-Z.
    ascii[name] = line(crc_hex(ascii_checksummed(name)), name.size(), n + name);
    // '?' is one character: one byte, or one valid UTF-8 sequence.
    bool one_character = name.size() == 1 || name == "\xc3\xa9";
    single[name] = one_character ? listed[name] : "";
  }

  const struct {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> text_by_name;
  } cases[] = {
      {{"n/"}, listed},
      {{"-l", "n/"}, lowered},
      {{"n/?"}, single},
      {{"-a", "n/"}, ascii},
  };
  for (const auto& c : cases) {
    RunResult run = run_verlix(c.arguments, tree.root());
    EXPECT_EQ(run.output, HEADER + in_readdir_order(n, c.text_by_name)) << c.arguments.back();
    EXPECT_EQ(run.status, 0);
  }
  EXPECT_EQ(run_verlix({"-s", "n/"}, tree.root()).output, HEADER + in_key_order(sorted));
}

// A pattern byte that is only part of a character matches no part of a name's.
TEST(Hostile, MatchesWildcardsByWholeCharacters) {
  ScratchTree tree;
  const std::string accented = "\xc3\x89.txt", lone = "\xc3x.txt";  // É.txt; a lead byte alone
  tree.file("u/" + accented, "e");
  tree.file("u/" + lone, "lone");
  const std::string u = tree.path("u/");
  const std::string accented_line = line(crc_hex("e"), 1, u + accented), lone_line = line(crc_hex("lone"), 4, u + lone);
  const struct {
    std::string pattern;
    std::map<std::string, std::string> text_by_name;
  } cases[] = {
      {"\xc3*.Txt", {{accented, ""}, {lone, lone_line}}},     {"\xc3?.txt", {{accented, ""}, {lone, lone_line}}},
      {"\xc3\x89*", {{accented, accented_line}, {lone, ""}}}, {"?.TXT", {{accented, accented_line}, {lone, ""}}},
      {"??.txt", {{accented, ""}, {lone, lone_line}}},
  };
  for (const auto& c : cases) {
    RunResult run = run_verlix({"u/" + c.pattern}, tree.root());
    EXPECT_EQ(run.output, HEADER + in_readdir_order(u, c.text_by_name)) << c.pattern;
    EXPECT_EQ(run.status, 0) << c.pattern;
  }
}

TEST(Hostile, GoesOnPastPathsLongerThanTheSystemTakes) {
  ScratchTree tree;
  tree.file("after/abc", "abc");
  tree.directory("deep");
  const std::string step = "dddddddddd";
  const int levels = 2000;

  // The directory string of each level, and the first one the system rejects.
  std::vector<std::string> directory{tree.path("deep/")};
  while (static_cast<int>(directory.size()) <= levels) directory.push_back(directory.back() + step + "/");
  size_t rejected = 0;
  while (directory[rejected].size() < PATH_MAX) ++rejected;
  ASSERT_GE(rejected, 2u);
  // In the last level that opens, a file whose path is one byte too long.
  const size_t last = rejected - 1;
  const std::string too_long(PATH_MAX - directory[last].size(), 'f');

  // Paths this deep can only be made one level at a time, by descriptor.
  int fd = open(directory[0].c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (size_t level = 0; level < static_cast<size_t>(levels); ++level) {
    const char* file = level == last - 1 ? "near" : level == last ? too_long.c_str() : nullptr;
    if (file != nullptr) {
      int out = openat(fd, file, O_WRONLY | O_CREAT, 0644);
      ASSERT_EQ(write(out, "abc", 3), 3);
      close(out);
    }
    ASSERT_EQ(mkdirat(fd, step.c_str(), 0755), 0);
    int next = openat(fd, step.c_str(), O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
    ASSERT_GE(fd, 0);
  }
  close(fd);

  std::string deepest =
      in_readdir_order(directory[last], {{too_long, "Error encountered reading the file " + too_long + "\n"},
                                         {step, "Unable to locate the directory: " + directory[rejected] + "\n"}});
  std::string expected = in_readdir_order(
      directory[last - 1], {{"near", line("352441c2", 3, directory[last - 1] + "near")}, {step, deepest}});
  RunResult run = run_verlix({"deep/", "after/"}, tree.root());
  EXPECT_EQ(run.output, HEADER + expected + line("352441c2", 3, tree.path("after/abc")));
  EXPECT_EQ(run.status, 0);

  // Sorted, the file is collected by its full path and fails when opened.
  const std::string near = lowercased(directory[last - 1] + "near"), far = lowercased(directory[last] + too_long);
  std::string sorted = "Unable to locate the directory: " + directory[rejected] + "\n" +
                       in_key_order({{near, line("352441c2", 3, near)}, {far, error_reading(far)}});
  run = run_verlix({"-s", "deep/", "after/"}, tree.root());
  EXPECT_EQ(run.output, HEADER + sorted + line("352441c2", 3, lowercased(tree.path("after/abc"))));
  EXPECT_EQ(run.status, 0);
}

TEST(Hostile, SortedListingAccountsForEveryEntryItCanNotRead) {
  ScratchTree tree;
  chmod(tree.root().c_str(), 0755);
  ASSERT_EQ(mkfifo(tree.path("fifo").c_str(), 0644), 0);
  tree.file("h/Name.TXT", "abc");
  tree.file("h/new\nline", "x");
  tree.file("h/secret", "abc");
  tree.file("h/listed/file", "abc");
  tree.file("h/closed/inside", "abc");
  tree.symlink(tree.path("fifo"), "h/to-fifo");
  tree.symlink(tree.path("missing"), "h/broken");
  chmod(tree.path("h/secret").c_str(), 0);
  chmod(tree.path("h/listed").c_str(), 0444);
  chmod(tree.path("h/closed").c_str(), 0);
  const std::string h = tree.path("h/");
  const auto key = [&](const std::string& name) { return lowercased(h + name); };

  // The contents hold no CR, LF or Ctrl-Z, so ASCII mode lists the same.
  for (const char* options : {"-s", "-sa"}) {
    RunResult run = run_verlix({options, "h/"}, tree.root(), {.as_nobody = true});
    EXPECT_EQ(run.output, std::string(HEADER) + "Unable to locate the directory: " + h + "closed/\n" +
                              in_key_order({{key("Name.TXT"), line("352441c2", 3, key("Name.TXT"))},
                                            {key("new\nline"), line("8cdc1683", 1, key("new\nline"))},
                                            {key("secret"), error_reading(key("secret"))},
                                            {key("listed/file"), error_reading(key("listed/file"))},
                                            {key("to-fifo"), skipping(key("to-fifo"))},
                                            {key("broken"), error_reading(key("broken"))}}))
        << options;
    EXPECT_EQ(run.status, 0);
  }
}

TEST(Hostile, ListsADirectoryOfAHundredThousandEntries) {
  ScratchTree tree;
  tree.directory("big");
  const std::string big = tree.path("big/");
  std::map<std::string, std::string> text_by_name;
  for (int i = 0; i < 100000; ++i) {
    char name[16];
    snprintf(name, sizeof name, "f%06d", i);
    // A third each: empty, one letter, the file's own name.
    std::string contents = i % 3 == 0 ? "" : i % 3 == 1 ? std::string(1, static_cast<char>('a' + i % 26)) : name;
    int out = open((big + name).c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(out, 0);
    ASSERT_EQ(write(out, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
    close(out);
    text_by_name[name] = contents.empty() ? skipping(name) : line(crc_hex(contents), contents.size(), big + name);
  }
  RunResult run = run_verlix({"big/"}, tree.root());
  EXPECT_EQ(run.output, HEADER + in_readdir_order(big, text_by_name));
  EXPECT_EQ(run.status, 0);
}

TEST(Hostile, ChecksumsAFileOfExactly4GiB) {
  ScratchTree tree;
  tree.file("big/sparse", "");
  ASSERT_EQ(truncate(tree.path("big/sparse").c_str(), 4ll << 30), 0);
  // python3 -c 'import zlib; print("%08x" % zlib.crc32(bytes(4 << 30)))'
  // Zeros are their own text-mode view, so ASCII mode gives the same line.
  for (const char* options : {"-", "-a"}) {
    RunResult run = run_verlix({options, "big/"}, tree.root());
    EXPECT_EQ(run.output, HEADER + line("d202ef8d", 4294967296ull, tree.path("big/sparse"))) << options;
    EXPECT_EQ(run.status, 0);
  }
}

TEST(Hostile, EndsQuietlyWhenTheReaderGoesAway) {
  ScratchTree tree;
  // Several times what the output buffer and the pipe hold together.
  for (int i = 0; i < 5000; ++i) tree.file("many/f" + std::to_string(i), "a");
  const struct {
    bool ignore_sigpipe;
    int status;
  } cases[] = {
      {false, 128 + SIGPIPE},  // as under `| head -1`
      {true, 5},               // a failed write, but nothing said about it
  };
  for (const auto& c : cases) {
    RunResult run = run_verlix({"many/"}, tree.root(), {.first_line_only = true, .ignore_sigpipe = c.ignore_sigpipe});
    EXPECT_EQ(run.output, " CRC 32     File Size   Filename\n");
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.status, c.status) << c.ignore_sigpipe;
  }
}

}  // namespace
