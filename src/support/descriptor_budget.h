// The descriptors a run may hold open at once, taken from the process's
// limit at the run's start, less those open then (the standard streams, a
// list, the output), and shared by everything in the run that opens. Opens
// that must happen (a worker's file, a walk's directory) hold a permit of a
// reserve set aside for them, and wait for one where every permit of their
// reserve is held: its holders all close in time. Holds that only save work (a directory kept open for the files in
// it, one read ahead) take a permit of those left over where one is free,
// and otherwise do without. So the run never asks the system for a
// descriptor it has not got, and nobody hands descriptors back to anyone.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

class DescriptorBudget;

/// Permits for opens that must happen, one held for each open file or directory.
class DescriptorReserve {
 public:
  /// Waits until a permit is free, and takes it. Where one is, no lock is taken.
  void take();
  void give_back();
  size_t permits() const { return permits_; }

 private:
  friend class DescriptorBudget;
  explicit DescriptorReserve(size_t permits) : permits_(permits), free_(permits) {}
  bool try_take();

  const size_t permits_;
  std::atomic<size_t> free_;
  // A giver looks at waiting_ after it gives, a waiter at free_ after it
  // counts itself in: one of the two sees the other.
  std::atomic<unsigned> waiting_{0};  ///< changed with the lock held
  std::mutex mutex_;
  std::condition_variable freed_;
};

/// A permit of a reserve held for as long as it lives; with none, nothing counted.
class ReservedDescriptor {
 public:
  explicit ReservedDescriptor(DescriptorReserve* reserve) : reserve_(reserve) {
    if (reserve_ != nullptr) reserve_->take();
  }
  ~ReservedDescriptor() {
    if (reserve_ != nullptr) reserve_->give_back();
  }
  ReservedDescriptor(const ReservedDescriptor&) = delete;
  ReservedDescriptor& operator=(const ReservedDescriptor&) = delete;

 private:
  DescriptorReserve* const reserve_;
};

class DescriptorBudget {
 public:
  /// `spare`: how many descriptors the run may open beyond those held when it starts.
  explicit DescriptorBudget(size_t spare) : left_(spare) {}
  /// This process's spare descriptors: its limit less what it holds open now.
  static size_t spare_of_this_process();
  DescriptorBudget(const DescriptorBudget&) = delete;
  DescriptorBudget& operator=(const DescriptorBudget&) = delete;

  /// Sets aside permits for up to `wanted` opens that must happen at once:
  /// as many as are left, and one at least, so that where the run has none
  /// to spare an open fails as it would for one thread. Reserves are set
  /// aside before optional holds start taking permits.
  DescriptorReserve& reserve(size_t wanted);
  /// reserve(wanted) where any is left, else `shared`: for opens that,
  /// like those of `shared`, never wait for anything while they hold a
  /// permit, so that one thread's few descriptors serve them all in turn.
  DescriptorReserve& reserve_or_share(size_t wanted, DescriptorReserve& shared) {
    return left() > 0 ? reserve(wanted) : shared;
  }
  /// How many are left for reserves and optional holds.
  size_t left() const { return left_.load(std::memory_order_relaxed); }
  /// For an optional hold: takes a permit where one is left; whether it did.
  bool try_take();
  void give_back() { left_.fetch_add(1, std::memory_order_release); }

 private:
  std::atomic<size_t> left_;
  std::vector<std::unique_ptr<DescriptorReserve>> reserves_;
};
