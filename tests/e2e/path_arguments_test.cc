// Many path arguments in a row: the shell's expansion of a pattern gives one
// for each file of a folder, and a folder read once for all of them must
// list byte for byte what each argument lists alone, whatever lies between.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"

namespace {

TEST(PathArguments, ManyInOneFolderListWhatEachListsAlone) {
  ScratchTree tree;
  tree.file("p/Name1.txt", "a");
  tree.file("p/name1.TXT", "bb");
  tree.file("p/b.dat", "ccc");
  tree.file("p/empty", "");
  tree.file("p/.hidden", "d");
  tree.file("p/sub/x", "eeee");
  tree.file("p/sub/name1.txt", "fffff");
  tree.file("q/other", "g");
  const std::string p = tree.path("p/"), q = tree.path("q/");
  // Groups of an option argument (or none) and a path argument.
  const std::vector<std::vector<std::string>> groups = {
      {p + "name1.txt"}, {p + "B.DAT"},          {p + "missing"},   {p + "sub"},
      {p + "*.txt"},     {p + ".hidden"},        {p + "empty"},     {"-s", p + "NAME1.TXT"},
      {p + "b.dat"},     {q + "other"},          {p + "b.dat"},     {"-lr", p + "Name1.txt"},
      {p + "sub"},       {"-", p + "name1.txt"}, {p + "name1.txt"}, {p + "sub/x"},
  };
  for (const std::vector<std::string>& settings :
       {std::vector<std::string>{}, {"--format", "jsonl"}, {"--exclude", "b.dat"}, {"--one-file-system"}}) {
    const std::string header = settings.empty() || settings[0] != "--format" ? HEADER : "";
    std::vector<std::string> all = settings;
    std::string each_alone = header;
    std::string letters = "-";  // an option argument holds until the next
    for (const std::vector<std::string>& group : groups) {
      all.insert(all.end(), group.begin(), group.end());
      if (group.size() == 2) letters = group[0];
      std::vector<std::string> alone = settings;
      alone.insert(alone.end(), {letters, group.back()});
      const RunResult run = run_verlix(alone, tree.root());
      ASSERT_EQ(run.status, 0) << group.back();
      each_alone += run.output.substr(header.size());
    }
    const RunResult together = run_verlix(all, tree.root());
    EXPECT_EQ(together.output, each_alone) << (settings.empty() ? "" : settings[0]);
    EXPECT_EQ(together.status, 0);
  }
}

}  // namespace
