// The check's survey of a list and the resolution of its lines' paths, in both path styles.
#include <gtest/gtest.h>

#include <vector>

#include "modes/list_survey.h"
#include "modes/listed_paths.h"

namespace {

constexpr PathStyle P = PathStyle::posix;
constexpr PathStyle W = PathStyle::windows;

// Sets just the kind and the path, and leaves the other fields of the line at their defaults.
ListedLine file_line(const char* path) { return {.kind = ListedKind::file, .path = path}; }

// The common start is measured in bytes and not cut back to a separator: /data/Set1/x and
// /data/Set2/x share /data/Set. One letter from A to Z in any path, a drive letter included, makes
// lowercased false.
struct SurveyCase {
  std::vector<const char*> paths;
  const char* common;
  bool lowercased;
};

// The survey takes one path at a time and narrows its answers as it goes, while first_file stays
// with the path that came first. The last case shares only the byte C3, which shows that the
// common start may end inside a UTF-8 character.
TEST(ListSurvey, SharesTheLongestStartAndTellsCase) {
  const SurveyCase cases[] = {
      {{"/data/a/x", "/data/a/y", "/data/b"}, "/data/", true},
      {{"/data/Set1/x", "/data/Set2/x"}, "/data/Set", false},
      {{"/data/x"}, "/data/x", true},
      {{"/a/x", "/b/x"}, "/", true},
      {{"C:\\data\\a.txt", "C:\\data\\sub\\b.txt"}, "C:\\data\\", false},
      {{"c:\\data\\a.txt", "d:\\data\\a.txt"}, "", true},
      {{"a\xC3\x84.txt", "a\xC3\x84.TXT"}, "a\xC3\x84.", false},  // only A to Z are upper case
      {{"\xC3\x84", "\xC3\xA4"}, "\xC3", true},
  };
  for (const SurveyCase& c : cases) {
    // Each case needs a fresh survey, because survey_path adds to what earlier paths left in it.
    ListSurvey survey;
    for (const char* path : c.paths) survey_path(survey, file_line(path));
    EXPECT_TRUE(survey.any_file);
    EXPECT_EQ(survey.first_file.path, c.paths.front());
    EXPECT_EQ(survey.common, c.common) << c.paths.front();
    EXPECT_EQ(survey.lowercased, c.lowercased) << c.paths.front();
  }
}

// The answers move one way only: the common start can shrink but not grow, and lowercased can turn
// false but not back. The middle argument says whether the common start is wanted, so a survey is
// complete once neither answer that matters can still move.
TEST(ListSurvey, IsCompleteOnceNothingLaterCanChangeTheAnswers) {
  ListSurvey sfv{.format = ListForm::sfv};
  EXPECT_FALSE(survey_is_complete(sfv, false, P));  // no file yet
  survey_path(sfv, file_line("a.txt"));
  EXPECT_TRUE(survey_is_complete(sfv, true, P));  // names relative to a folder share no top

  ListSurvey listing{.format = ListForm::plain};
  survey_path(listing, file_line("/data/a.txt"));
  EXPECT_FALSE(survey_is_complete(listing, true, P));   // a later path may share less
  EXPECT_FALSE(survey_is_complete(listing, false, P));  // a later path may hold upper case
  EXPECT_TRUE(survey_is_complete(listing, false, W));   // Windows finds files regardless of case
  // The B settles the question of case for good, so the posix survey is complete where the common
  // start is not wanted. That start is now /data/ and a later path could still shorten it, so the
  // last check stays false.
  survey_path(listing, file_line("/data/B.txt"));
  EXPECT_TRUE(survey_is_complete(listing, false, P));
  EXPECT_FALSE(survey_is_complete(listing, true, W));
}

// An empty root means that the files are looked for where the list puts them: a listing's paths as
// they stand, a checksum file's relative names in the folder of the list.
struct TargetCase {
  ListForm form;
  PathStyle style;
  const char* root;
  const char* path;
  const char* target;  ///< none: leads out of the root
  const char* shown;
};

TEST(ListedPaths, FindTheFileOfEachLineAndShowIt) {
  // The listing's paths share /data/set/ (C:\data\set\); the list lies in /lists/ (C:\lists\).
  const TargetCase cases[] = {
      {ListForm::plain, P, "", "/data/set/a/x.txt", "/data/set/a/x.txt", "/data/set/a/x.txt"},
      {ListForm::plain, P, "/copy/", "/data/set/a/x.txt", "/copy/a/x.txt", "/copy/a/x.txt"},
      {ListForm::json_lines, P, "/copy/", "/data/set/a/../../x", nullptr, "/copy/a/../../x"},
      {ListForm::json_lines, P, "/copy/", "/data/set/a/./b//x", "/copy/a/b/x", "/copy/a/./b//x"},
      {ListForm::sfv, P, "", "a/x.txt", "/lists/a/x.txt", "a/x.txt"},
      {ListForm::sfv, P, "", "/abs/x.txt", "/abs/x.txt", "/abs/x.txt"},
      {ListForm::sfv, P, "/copy/", "a/x.txt", "/copy/a/x.txt", "a/x.txt"},
      {ListForm::checksum_first, P, "/copy/", "../x.txt", nullptr, "../x.txt"},
      {ListForm::checksum_first, P, "/copy/", "/abs/x.txt", nullptr, "/abs/x.txt"},
      {ListForm::plain, W, "", "C:\\data\\set\\a\\x.txt", "C:\\data\\set\\a\\x.txt", "C:\\data\\set\\a\\x.txt"},
      {ListForm::plain, W, "D:\\copy\\", "C:\\data\\set\\a\\x.txt", "D:\\copy\\a\\x.txt", "D:\\copy\\a\\x.txt"},
      {ListForm::plain, W, "D:\\copy\\", "C:\\data\\set\\a\\..\\..\\x", nullptr, "D:\\copy\\a\\..\\..\\x"},
      {ListForm::sfv, W, "", "a\\x.txt", "C:\\lists\\a\\x.txt", "a\\x.txt"},
      {ListForm::sfv, W, "", "a/x.txt", "C:\\lists\\a/x.txt", "a/x.txt"},
      {ListForm::sfv, W, "", "D:x.txt", "D:x.txt", "D:x.txt"},  // read as the system reads it
      {ListForm::sfv, W, "", "\\x.txt", "\\x.txt", "\\x.txt"},
      {ListForm::bsd_tags, W, "D:\\copy\\", "a/b\\x.txt", "D:\\copy\\a\\b\\x.txt", "a/b\\x.txt"},
      {ListForm::bsd_tags, W, "D:\\copy\\", "D:x.txt", nullptr, "D:x.txt"},
  };
  for (const TargetCase& c : cases) {
    const bool windows = c.style == W;
    // The common start ends in a name, not at a separator, so listed_paths has to cut it back to
    // /data/set/ before use. Without the cut, a/x.txt would lose its folder.
    const char* common = windows ? "C:\\data\\set\\a" : "/data/set/a";
    const ListedPaths paths = listed_paths(c.form, c.style, windows ? "C:\\lists\\" : "/lists/", c.root, common);
    std::string target;
    const bool inside = paths.target_of(c.path, target);
    EXPECT_EQ(inside, c.target != nullptr) << c.path << " under " << c.root;
    // The target is compared only where one is expected and given, since a null pointer cannot be
    // compared as a string. The shown path below is checked for refused lines too, because they
    // still have to be reported.
    if (inside && c.target) {
      EXPECT_EQ(target, c.target) << c.path << " under " << c.root;
    }
    EXPECT_EQ(paths.shown_path(c.path), c.shown) << c.path << " under " << c.root;
  }
}

// A root given by the caller wins over the shared top, and a checksum file without one covers the
// folder it lies in. Where the paths of a listing share nothing, as with an empty common start,
// there is no single top and the result is empty.
TEST(ListedPaths, TheTreeTheListCovers) {
  const std::string_view first = "/data/set/a/x.txt";
  EXPECT_EQ(listed_paths(ListForm::plain, P, "/lists/", "", "/data/set/a").tree_top(first), "/data/set/");
  EXPECT_EQ(listed_paths(ListForm::plain, P, "/lists/", "/copy/", "/data/set/a").tree_top(first), "/copy/");
  EXPECT_EQ(listed_paths(ListForm::sfv, P, "/lists/", "", "a/x.txt").tree_top("a/x.txt"), "/lists/");
  EXPECT_EQ(listed_paths(ListForm::json_lines, W, "C:\\lists\\", "", "").tree_top("C:\\x"), "");
  EXPECT_EQ(listed_paths(ListForm::json_lines, W, "C:\\lists\\", "", "C:\\data\\s").tree_top("C:\\data\\s\\x"),
            "C:\\data\\");
  const ListedPaths below = listed_paths(ListForm::json_lines, W, "C:\\lists\\", "", "C:\\data\\s");
  EXPECT_EQ(below.below_top("C:\\data\\s\\x"), "s\\x");
  // A name in a checksum file is already relative to its top, so it comes back whole even though
  // the common start s matches its first folder.
  EXPECT_EQ(listed_paths(ListForm::sfv, W, "C:\\lists\\", "", "s").below_top("s\\x"), "s\\x");
}

}  // namespace
