// --format jsonl run on a real tree with hostile names: every line is parsed
// back with python3's json module and compared with the plain listing of the
// same tree, figure by figure and name by name.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <ctime>

#include "fixture.h"

namespace {

// Prints one line per object: its kind, then its figures and names, the
// names as the hex of their bytes (from NAME_bytes where given). Fails on
// anything that is not one JSON object per line with just the known keys,
// and, where the paths are the files' own (not lowercased: argument "times"),
// on a file whose times are not those the system gives it.
const char* const CANONICAL_FORM = R"(
import base64, json, os, sys, time
def name(o, key):
    if key + '_bytes' in o:
        return base64.b64decode(o[key + '_bytes'], validate=True).hex()
    return o[key].encode('utf-8').hex()
def utc(nanoseconds):
    return time.strftime('%Y-%m-%dT%H:%M:%S', time.gmtime(nanoseconds // 10**9)) + '.%09dZ' % (nanoseconds % 10**9)
for raw in open(sys.argv[1], 'rb').read().split(b'\n')[:-1]:
    o = json.loads(raw.decode('utf-8'))
    keys = set(k for k in o if not k.endswith('_bytes'))
    if keys == {'path', 'size', 'crc32', 'mtime', 'ctime'}:
        assert isinstance(o['size'], int) and len(o['crc32']) == 8
        if sys.argv[2] == 'times':
            status = os.stat(bytes.fromhex(name(o, 'path')))
            assert o['mtime'] == utc(status.st_mtime_ns), (o, status)
            assert o['ctime'] == utc(status.st_ctime_ns), (o, status)
        print('file', o['crc32'], o['size'], name(o, 'path'))
    elif keys == {'path', 'skipped'}:
        assert o['skipped'] == 'empty'
        print('empty', name(o, 'path'))
    elif keys == {'path', 'error'}:
        print('unreadable', name(o, 'path'), o['error'])
    elif keys == {'directory', 'error', 'pattern'}:
        print('no-match', name(o, 'pattern'), name(o, 'directory'))
    elif keys == {'directory', 'error'}:
        print('missing', name(o, 'directory'))
    else:
        raise SystemExit('unexpected object: %r' % o)
)";

// The time, as JSON lines write it.
std::string utc(const timespec& time) {
  std::tm parts{};
  gmtime_r(&time.tv_sec, &parts);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%09ldZ", parts.tm_year + 1900, parts.tm_mon + 1,
                parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, time.tv_nsec);
  return text;
}

// The "mtime" and "ctime" members of the file at `path`.
std::string times_of(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return "\"mtime\": \"" + utc(status.st_mtim) + "\", \"ctime\": \"" + utc(status.st_ctim) + "\"";
}

std::string hex(const std::string& bytes) {
  std::string text;
  char digits[3];
  for (char c : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
    text += digits;
  }
  return text;
}

// The plain line's names with their escapes undone, when the line begins with a backslash.
std::string unescaped(const std::string& text, bool escaped) {
  if (!escaped) return text;
  std::string name;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      name += text[i];
      continue;
    }
    char c = text[++i];
    if (c == 'n')
      name += '\n';
    else if (c == 'r')
      name += '\r';
    else if (c == 't')
      name += '\t';
    else if (c == 'x')
      name += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)), i += 2;
    else
      name += c;
  }
  return name;
}

// The plain listing in the canonical form. Unsorted file messages name the
// file alone, so for them it gives "/" and the name, the end of the full path.
std::vector<std::string> canonical_plain(const std::string& listing) {
  std::vector<std::string> lines;
  std::istringstream stream(listing.substr(std::string(HEADER).size()));
  for (std::string line; std::getline(stream, line);) {
    const bool escaped = line.starts_with('\\');
    if (escaped) line.erase(0, 1);
    const auto after = [&](const std::string& start, const std::string& end = "") {
      return unescaped(line.substr(start.size(), line.size() - start.size() - end.size()), escaped);
    };
    if (line.starts_with("Skipping file ")) {
      lines.push_back("empty " + after("Skipping file ", " - size is zero bytes in length"));
    } else if (line.starts_with("Error encountered reading the file ")) {
      lines.push_back("unreadable " + after("Error encountered reading the file "));
    } else if (line.starts_with("Unable to locate the directory: ")) {
      lines.push_back("missing " + hex(after("Unable to locate the directory: ")));
    } else if (const std::string start = "No files matching filespec '"; line.starts_with(start)) {
      const std::string middle = "' in directory ";
      size_t end = line.find(middle);
      lines.push_back("no-match " + hex(unescaped(line.substr(start.size(), end - start.size()), escaped)) + " " +
                      hex(unescaped(line.substr(end + middle.size()), escaped)));
    } else {
      std::string size = line.substr(9, 12);
      lines.push_back("file " + line.substr(0, 8) + " " + size.substr(size.find_first_not_of(' ')) + " " +
                      hex(unescaped(line.substr(24), escaped)));
    }
  }
  return lines;
}

std::vector<std::string> canonical_json(const ScratchTree& tree, const std::string& listing, bool check_times,
                                        int& status) {
  std::ofstream(tree.path("form.py")) << CANONICAL_FORM;
  std::ofstream(tree.path("listing.jsonl"), std::ios::binary) << listing;
  std::string command = "python3 '" + tree.path("form.py") + "' '" + tree.path("listing.jsonl") + "' " +
                        (check_times ? "times" : "names");
  FILE* pipe = popen(command.c_str(), "r");
  std::vector<std::string> lines;
  char buffer[4096];
  while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    lines.emplace_back(buffer);
    lines.back().pop_back();
  }
  status = pipe == nullptr ? -1 : pclose(pipe);
  return lines;
}

TEST(JsonListing, ParsesBackToThePlainListingsFiguresAndNames) {
  if (std::system("python3 -c 'import json' 2>/dev/null") != 0) GTEST_SKIP() << "python3 is not installed";
  ScratchTree tree;
  const std::vector<std::string> names = {"abc",         "quote\"back\\slash", "ctl\n\t\x1b[1m\x7f",
                                          "bad\xff\xfe", "caf\xc3\xa9",        "Upper",
                                          "empty",       "sub/deep",           "x.c/inner"};
  for (const std::string& name : names) tree.file("j/" + name, name == "empty" ? "" : name);
  tree.symlink("nowhere", "j/broken");
  const std::vector<std::vector<std::string>> groups = {{"j/"},         {"-l", "j/"}, {"-s", "j/"},
                                                        {"-", "j/*.c"}, {"missing/"}, {"j/\xff*.c"}};
  for (const std::vector<std::string>& group : groups) {
    RunResult plain = run_verlix(group, tree.root());
    std::vector<std::string> arguments = group;
    arguments.insert(arguments.begin(), {"--format", "jsonl"});
    RunResult json = run_verlix(arguments, tree.root());
    EXPECT_EQ(json.status, plain.status);
    int parse_status;
    const bool lowercased = group[0] == "-l" || group[0] == "-s";
    std::vector<std::string> parsed = canonical_json(tree, json.output, !lowercased, parse_status);
    ASSERT_EQ(parse_status, 0) << json.output;
    std::vector<std::string> expected = canonical_plain(plain.output);
    ASSERT_EQ(parsed.size(), expected.size()) << json.output;
    for (size_t i = 0; i < parsed.size(); ++i) {
      const std::string& want = expected[i];
      if (want.starts_with("empty ") || want.starts_with("unreadable ")) {
        // The plain message names the file alone (unsorted) or by its full path (sorted).
        const std::string kind = want.substr(0, want.find(' ') + 1);
        const std::string name = want.substr(kind.size());
        const std::string tail = hex(group[0] == "-s" ? name : "/" + name);
        EXPECT_TRUE(parsed[i].starts_with(kind)) << parsed[i];
        EXPECT_NE(parsed[i].find(tail, kind.size()), std::string::npos) << parsed[i] << " " << want;
      } else {
        EXPECT_EQ(parsed[i], want);
      }
    }
  }
  // A few of the lines as they stand.
  RunResult json = run_verlix({"--format", "jsonl", "-r", "j/"}, tree.root());
  EXPECT_NE(json.output.find("{\"path\": \"" + tree.path("j/abc") + "\", \"size\": 3, \"crc32\": \"352441c2\", " +
                             times_of(tree.path("j/abc")) + "}\n"),
            std::string::npos);
  EXPECT_NE(json.output.find("{\"path\": \"" + tree.path("j/broken") + "\", \"error\": \"could not be opened: "),
            std::string::npos);
  EXPECT_NE(json.output.find("\"path_bytes\": \""), std::string::npos);
  EXPECT_EQ(json.output.find(" CRC 32"), std::string::npos);
  // A directory that can't be entered says why.
  RunResult missing = run_verlix({"--format", "jsonl", "missing/"}, tree.root());
  EXPECT_EQ(missing.output, "{\"directory\": \"" + tree.path("missing/") +
                                "\", \"error\": \"unable to locate the directory: " + std::strerror(ENOENT) + "\"}\n");
}

TEST(JsonListing, WritesTheCommandLineMessagesAsObjects) {
  ScratchTree tree;
  tree.file("abc", "abc");
  RunResult run = run_verlix({"--format", "jsonl", "-xl", "abc", "-a"}, tree.root());
  EXPECT_EQ(run.output, "{\"message\": \"Invalid option 'x' ignored\"}\n{\"path\": \"" + lowercased(tree.path("abc")) +
                            "\", \"size\": 3, \"crc32\": \"352441c2\", " + times_of(tree.path("abc")) +
                            "}\n{\"message\": \"Filepath argument missing.\"}\n");
  EXPECT_EQ(run.status, 4);
}

}  // namespace
