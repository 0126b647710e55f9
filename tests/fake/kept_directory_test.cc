// A kept directory's descriptor on the fake platform: opened on a permit of
// a reserve, it moves to one of the budget before files may keep it, files
// do without it where none is free, and every permit comes back as it closes.
#include "walk/kept_directory.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace {

TEST(KeptDirectory, FilesKeepItOnlyOnAPermitOfTheBudget) {
  g_fake_file_system = {};
  g_fake_file_system.add_directory("/a/");
  g_fake_file_system.add_directory("/b/");
  DescriptorBudget budget(3);
  DescriptorReserve& walk = budget.reserve(1);
  KeptDirectory current(&budget);
  ASSERT_EQ(current.open("/a/", &walk), 0);
  std::shared_ptr<Directory> kept = current.shared();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(current.shared(), kept);
  // The walk's permit is free again while the files hold the directory.
  ASSERT_EQ(current.open("/b/", &walk), 0);
  EXPECT_EQ(g_fake_file_system.open_directories, 2);
  std::shared_ptr<Directory> also_kept = current.shared();
  ASSERT_NE(also_kept, nullptr);
  // None left: the files of the next directory open by their full paths.
  ASSERT_EQ(current.open("/a/", &walk), 0);
  EXPECT_EQ(current.shared(), nullptr);
  EXPECT_FALSE(budget.try_take());
  kept.reset();
  EXPECT_TRUE(budget.try_take());
  budget.give_back();
  also_kept.reset();
  current.close();
  EXPECT_EQ(g_fake_file_system.open_directories, 0);
  EXPECT_EQ(budget.left(), 2u);
  g_fake_file_system = {};
}

TEST(KeptDirectory, AFolderOpensOnlyWhereAPermitIsFree) {
  g_fake_file_system = {};
  g_fake_file_system.add_directory("/a/");
  DescriptorBudget budget(1);
  KeptDirectory folder(&budget), other(&budget);
  ASSERT_TRUE(folder.open_if_free("/a/"));
  EXPECT_FALSE(other.open_if_free("/a/"));
  EXPECT_EQ(g_fake_file_system.open_directories, 1);
  folder.close();
  EXPECT_TRUE(other.open_if_free("/a/"));
  other.close();
  EXPECT_EQ(budget.left(), 1u);
  g_fake_file_system = {};
}

}  // namespace
