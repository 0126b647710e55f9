#include "walk/read_ahead.h"

#include <algorithm>
#include <memory>

#include "support/optional_threads.h"
#include "walk/look_pool.h"

namespace {

// Directories read and not yet taken, with those under way: enough to keep
// the threads busy through a run of small directories.
constexpr size_t WINDOW = 32;

}  // namespace

ReadAhead::ReadAhead(const WalkRequest& request, unsigned threads, LookPool& looks, std::optional<PathOrder> order)
    : request_(request), looks_(looks), order_(order) {
  // A thread that can't start leaves its directories to the others, or to the walk.
  start_optional_threads(threads_, threads, [this] { run(); });
}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void ReadAhead::expect(const WalkPlace& place, const WalkPosition& position, const SelectedEntries& selected,
                       size_t first) {
  {
    std::lock_guard lock(mutex_);
    add_expected(place, position, selected, first);
  }
  changed_.notify_all();
}

void ReadAhead::add_expected(const WalkPlace& place, const WalkPosition& position, const SelectedEntries& selected,
                             size_t first) {
  subs_.clear();
  for (size_t index = first; index < selected.entries.size(); ++index) {
    const SelectedEntry& entry = selected.entries[index];
    if (!is_directory(entry.kind)) continue;
    if (std::optional<WalkPlace> sub = sub_directory_place(request_, place, selected.name_of(entry), entry))
      subs_.push_back(std::move(*sub));
  }
  // Their paths differ only in their names, each followed by the separator.
  if (order_) {
    std::stable_sort(subs_.begin(), subs_.end(),
                     [&](const WalkPlace& a, const WalkPlace& b) { return order_->compare(a.path, b.path) < 0; });
  }
  uint32_t number = 0;
  for (WalkPlace& sub : subs_) {
    WalkPosition sub_position = position;
    sub_position.push_back(number++);
    if (pending_positions_.contains(sub.path) || under_way_.contains(sub.path) || read_.contains(sub.path)) continue;
    pending_positions_.emplace(sub.path, sub_position);
    Pending key{std::move(sub_position), sub.path};
    pending_.emplace(std::move(key), std::move(sub));
  }
}

bool ReadAhead::take(const std::string& path, DirectoryReading& reading) {
  std::unique_lock lock(mutex_);
  if (auto pending = pending_positions_.find(path); pending != pending_positions_.end()) {
    pending_.erase(Pending{pending->second, path});
    pending_positions_.erase(pending);
    return false;
  }
  changed_.wait(lock, [&] { return !under_way_.contains(path); });
  auto found = read_.find(path);
  if (found == read_.end()) return false;
  reading = std::move(found->second);
  read_.erase(found);
  lock.unlock();
  changed_.notify_all();
  return true;
}

// A directory read ahead holds a permit of the run's budget while it is
// read; one that finds none free is left to the walk, which has its own.
void ReadAhead::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [&] { return stopping_ || (!pending_.empty() && read_.size() + under_way_.size() < WINDOW); });
    if (stopping_) return;
    auto first = pending_.begin();
    const WalkPosition position = first->first.position;
    WalkPlace place = std::move(first->second);
    pending_.erase(first);
    pending_positions_.erase(place.path);
    under_way_.insert(place.path);
    lock.unlock();

    DirectoryReading reading;
    const bool permitted = request_.descriptors == nullptr || request_.descriptors->try_take();
    if (permitted) {
      Directory* opened = nullptr;
      reading.error = open_directory(place.path, opened);
      if (reading.error == 0) {
        const std::unique_ptr<Directory, void (*)(Directory*)> handle(opened, close_directory);
        reading.selection = select_entries(request_, place, *handle, reading.selected, &looks_);
      }
      if (request_.descriptors != nullptr) request_.descriptors->give_back();
    }

    lock.lock();
    under_way_.erase(place.path);
    if (permitted && !is_descriptor_shortage(reading.error)) {
      if (reading.error == 0) add_expected(place, position, reading.selected, 0);
      read_.emplace(place.path, std::move(reading));
    }
    changed_.notify_all();
  }
}
