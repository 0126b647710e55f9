#include "walk/walk_ahead.h"

WalkAhead::WalkAhead(const WalkRequest& request, PathOrder order, size_t ahead)
    : walk_(request, order), ahead_(ahead) {
  if (ahead_ > 0) thread_ = std::thread([this] { run(); });
}

WalkAhead::~WalkAhead() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

std::shared_ptr<const OrderedDirectory> WalkAhead::next() {
  if (ahead_ == 0) return walk_.next();
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !ready_.empty() || ended_; });
  if (ready_.empty()) {
    if (failure_) std::rethrow_exception(failure_);
    return nullptr;
  }
  std::shared_ptr<const OrderedDirectory> directory = std::move(ready_.front());
  ready_.pop_front();
  const bool was_full = ready_.size() + 1 == ahead_;
  lock.unlock();
  if (was_full) changed_.notify_all();
  return directory;
}

void WalkAhead::run() {
  try {
    while (true) {
      std::shared_ptr<const OrderedDirectory> directory = walk_.next();
      std::unique_lock lock(mutex_);
      if (directory == nullptr || stopping_) break;
      changed_.wait(lock, [&] { return ready_.size() < ahead_ || stopping_; });
      if (stopping_) break;
      ready_.push_back(std::move(directory));
      lock.unlock();
      changed_.notify_all();
    }
  } catch (...) {
    std::lock_guard lock(mutex_);
    failure_ = std::current_exception();
  }
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
}
