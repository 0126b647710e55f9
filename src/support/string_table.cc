/*
 * Joins two draws of random_device into a 64-bit seed, or takes the steady clock's count when the
 * device throws.
 */
#include "support/string_table.h"

#include <chrono>
#include <exception>
#include <random>

uint64_t random_hash_seed() {
  try {
    std::random_device device;
    return (uint64_t{device()} << 32) ^ device();
  } catch (const std::exception&) {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
}
