// Runs the built verlix with option a, unsorted and sorted, on trees of text
// files and compares its whole output with the listing of the text-mode views.
#include <gtest/gtest.h>

#include "fixture.h"

namespace {

TEST(AsciiMode, ListsTheChecksumsOfTheTextModeViews) {
  ScratchTree tree;
  tree.file("text/unix.txt", "one\ntwo\nthree\n");
  tree.file("text/dos.txt", "one\r\ntwo\r\nthree\r\n");
  tree.file("text/sub/mac.txt", "a\rb\r");
  tree.file("text/sub/stop.txt", "a\nb\n\x1a tail\n");
  tree.file("text/sub/only-ctrl-z", "\x1a");
  tree.file("text/sub/empty", "");
  // The CR ends the first 256 KiB read and its LF begins the next.
  tree.file("text/straddle", std::string(262143, 'x') + "\r\nend\n");
  const std::string text = tree.path("text/");
  const std::string sub = text + "sub/";

  auto listing = [&](bool ascii) {
    return in_readdir_order(
        text,
        {{"unix.txt", line(ascii ? "416c09cf" : "25e6d5b6", 14, text + "unix.txt")},
         {"dos.txt", line("416c09cf", 17, text + "dos.txt")},
         {"straddle", line(ascii ? "e7cb7ee0" : "e25d0281", 262149, text + "straddle")},
         {"sub", in_readdir_order(sub, {{"mac.txt", line("837ca9b1", 4, sub + "mac.txt")},
                                        {"stop.txt", line(ascii ? "fb6fd194" : "2bfbf0f2", 11, sub + "stop.txt")},
                                        // An empty view is the checksum of nothing, not a failure.
                                        {"only-ctrl-z", line(ascii ? "00000000" : "2f6016f7", 1, sub + "only-ctrl-z")},
                                        {"empty", "Skipping file empty - size is zero bytes in length\n"}})}});
  };
  RunResult run = run_verlix({"-a", "text/"}, tree.root());
  EXPECT_EQ(run.output, HEADER + listing(true));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run_verlix({"text/"}, tree.root()).output, HEADER + listing(false));
}

TEST(AsciiMode, ListsTheTextModeViewsSorted) {
  ScratchTree tree;
  tree.file("text/Unix.txt", "one\ntwo\nthree\n");
  tree.file("text/dos.txt", "one\r\ntwo\r\nthree\r\n");
  tree.file("text/sub/only-ctrl-z", "\x1a");
  tree.file("text/sub/empty", "");
  tree.file("text/sub/binary", std::string("\x00\xff\n", 3));
  // Keys and printed paths are lowercased; the files are found by their real names.
  const std::string key = lowercased(tree.path("text/"));
  RunResult run = run_verlix({"-sa", "text/"}, tree.root());
  EXPECT_EQ(run.output, HEADER + line("416c09cf", 17, key + "dos.txt") + line("caa77ca2", 3, key + "sub/binary") +
                            "Skipping file " + key + "sub/empty - size is zero bytes in length\n" +
                            line("00000000", 1, key + "sub/only-ctrl-z") + line("416c09cf", 14, key + "unix.txt"));
  EXPECT_EQ(run.status, 0);
  // The flags of each group select the mode: a plain -s group reads raw bytes.
  EXPECT_EQ(run_verlix({"-s", "text/sub/"}, tree.root()).output,
            HEADER + line("8cb0cd7e", 3, key + "sub/binary") + "Skipping file " + key +
                "sub/empty - size is zero bytes in length\n" + line("2f6016f7", 1, key + "sub/only-ctrl-z"));
}

}  // namespace
