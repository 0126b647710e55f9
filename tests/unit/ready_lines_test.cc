// The hand-off of ready lines between the reading and the submitting thread:
// order kept, the reader held back when too many wait, and stopped when the
// taker wants no more.
#include "modes/ready_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<ReadyLine> batch_of(size_t first, size_t count) {
  std::vector<ReadyLine> batch(count);
  for (size_t i = 0; i < count; ++i) batch[i].file.path = std::to_string(first + i);
  return batch;
}

TEST(ReadyLineQueue, HandsOnEveryLineInOrderThenEnds) {
  ReadyLineQueue queue;
  const size_t batches = 100;
  std::thread reader([&] {
    for (size_t i = 0; i < batches; ++i) {
      std::vector<ReadyLine> batch = batch_of(i * ReadyLineQueue::BATCH, ReadyLineQueue::BATCH);
      ASSERT_TRUE(queue.put(batch, i + 1 == batches));
    }
  });
  size_t next = 0;
  std::vector<ReadyLine> taken;
  while (queue.take(taken)) {
    for (const ReadyLine& line : taken) EXPECT_EQ(line.file.path, std::to_string(next++));
    taken.clear();
  }
  reader.join();
  EXPECT_EQ(next, batches * ReadyLineQueue::BATCH);
}

TEST(ReadyLineQueue, AReaderHeldBackByAFullQueueIsStopped) {
  ReadyLineQueue queue;
  size_t put = 0;
  std::thread reader([&] {
    while (true) {
      std::vector<ReadyLine> batch = batch_of(0, ReadyLineQueue::BATCH);
      if (!queue.put(batch, false)) return;
      ++put;
    }
  });
  std::vector<ReadyLine> taken;
  ASSERT_TRUE(queue.take(taken));
  queue.stop();
  reader.join();
  // What waits is bounded: the reader was held back until stopped.
  EXPECT_LE(put * ReadyLineQueue::BATCH, 17 * ReadyLineQueue::BATCH + taken.size());
}

TEST(ReadyLineQueue, EndingGivesWhatIsLeftThenNothing) {
  ReadyLineQueue queue;
  std::vector<ReadyLine> batch = batch_of(0, 3);
  ASSERT_TRUE(queue.put(batch, false));
  queue.end();
  std::vector<ReadyLine> taken;
  ASSERT_TRUE(queue.take(taken));
  EXPECT_EQ(taken.size(), 3u);
  taken.clear();
  EXPECT_FALSE(queue.take(taken));
}

}  // namespace
