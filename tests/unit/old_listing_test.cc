// The index of an old listing against paths crafted to collide: each run
// hashes with a seed of its own, so paths made to share one hash for a
// fixed function spread over the index, and a million lines load in linear
// time. The test's time limit catches the quadratic load.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "modes/old_listing.h"

namespace {

constexpr uint64_t MULTIPLIER = 0x9e3779b97f4a7c15u;

uint64_t step(uint64_t hash, uint64_t word) {
  hash = (hash ^ word) * MULTIPLIER;
  return hash ^ (hash >> 29);
}

// Paths of 16 bytes that an index hashing eight bytes a step, without a
// seed, takes for one: the second word undoes what the first did.
std::vector<std::string> colliding_paths(size_t count) {
  std::vector<std::string> paths;
  for (uint64_t n = 0; n < count; ++n) {
    uint64_t first = 0x2f61000000000000u | n;  // "/a" and a number
    const uint64_t second = step(16 * MULTIPLIER, first) ^ 0x0123456789abcdefu;
    std::string path(16, '\0');
    std::memcpy(path.data(), &first, 8);
    std::memcpy(path.data() + 8, &second, 8);
    paths.push_back(std::move(path));
  }
  return paths;
}

TEST(OldListing, PathsMadeToCollideForAFixedHashLoadInLinearTime) {
  const std::vector<std::string> paths = colliding_paths(300000);
  OldListing listing;
  for (size_t n = 0; n < paths.size(); ++n)
    listing.add(paths[n], {{.size = n + 1, .modified = 1, .changed = 1}, static_cast<uint32_t>(n)});
  ASSERT_EQ(listing.size(), paths.size());
  for (size_t n : {size_t{0}, size_t{12345}, paths.size() - 1}) {
    const RecordedFile* found = listing.find(paths[n]);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->crc, n);
  }
  EXPECT_EQ(listing.find(std::string(16, 'x')), nullptr);
}

}  // namespace
