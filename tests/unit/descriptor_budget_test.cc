// The run's descriptors: reserves set aside before optional holds take the
// rest, one permit at least for each reserve, and an open that must happen
// waiting for a permit of its reserve rather than failing.
#include "support/descriptor_budget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/platform.h"

namespace {

TEST(DescriptorBudget, ReservesComeFirstAndOptionalHoldsTakeWhatIsLeft) {
  DescriptorBudget budget(10);
  EXPECT_EQ(budget.reserve(1).permits(), 1u);
  EXPECT_EQ(budget.reserve(8).permits(), 8u);
  EXPECT_TRUE(budget.try_take());
  EXPECT_FALSE(budget.try_take());
  budget.give_back();
  EXPECT_TRUE(budget.try_take());
}

TEST(DescriptorBudget, EveryReserveHasOnePermitWhereNoneIsLeft) {
  DescriptorBudget budget(2);
  EXPECT_EQ(budget.reserve(8).permits(), 2u);
  EXPECT_EQ(budget.reserve(1).permits(), 1u);
  EXPECT_EQ(budget.reserve(4).permits(), 1u);
  EXPECT_FALSE(budget.try_take());
}

TEST(DescriptorBudget, AnOpenThatMustHappenWaitsForAPermitOfItsReserve) {
  DescriptorBudget budget(1);
  DescriptorReserve& reserve = budget.reserve(4);
  reserve.take();
  std::atomic<bool> taken{false};
  std::thread waiter([&] {
    reserve.take();
    taken = true;
    reserve.give_back();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(taken);
  reserve.give_back();
  waiter.join();
  EXPECT_TRUE(taken);
}

TEST(DescriptorBudget, ThisProcessHasTheDescriptorsItsLimitLeavesIt) {
  const size_t limit = descriptor_limit();
  ASSERT_GT(limit, 3u);
  DescriptorBudget budget(DescriptorBudget::spare_of_this_process());
  EXPECT_TRUE(budget.try_take());
}

}  // namespace
