#include "walk/ordered_walk.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>

#include "support/path.h"
#include "walk/look_pool.h"

namespace {

constexpr uint32_t NOWHERE = UINT32_MAX;  ///< an entry the walk does not go into

}  // namespace

OrderedWalk::OrderedWalk(const WalkRequest& request, PathOrder order, KeptDirectory* reads_in)
    : request_(request), order_(order), reads_in_(reads_in), pending_{starting_place(request)} {
  if (request.walk_threads == 0) return;
  looks_.emplace(request.walk_threads);
  read_ahead_.emplace(request, std::min(request.walk_threads, MOST_READ_AHEAD_THREADS), *looks_, order);
}

std::shared_ptr<const OrderedDirectory> OrderedWalk::next() {
  while (pending_.empty() && !frames_.empty()) {
    Frame& frame = frames_.back();
    if (frame.next == frame.children.size()) {
      frames_.pop_back();
      continue;
    }
    // Only reading ahead needs to know where the walk is.
    if (read_ahead_) {
      pending_position_ = frame.position;
      pending_position_.push_back(static_cast<uint32_t>(frame.next));
    }
    pending_ = std::move(frame.children[frame.next++]);
  }
  if (pending_.empty()) return nullptr;
  std::shared_ptr<const OrderedDirectory> directory = read(pending_);
  pending_.clear();
  return directory;
}

// Where the walk reads ahead, it takes what was read ahead, and tells what
// it reads itself, so the reading goes on below it.
SelectedEntries* OrderedWalk::select(WalkPlace& place, OrderedDirectory& directory) {
  if (read_ahead_ && read_ahead_->take(place.path, reading_)) {
    if (reading_.error != 0) return nullptr;
    directory.matched_any = reading_.selection.matched_any || directory.matched_any;
    return &reading_.selected;
  }
  // Closed once its entries are read, or when memory ran out reading them;
  // one opened in the reader's when the next is, or when the reader lets it go.
  // Either holds a permit of the walk's reserve while it is open.
  const ReservedDescriptor descriptor(reads_in_ == nullptr ? request_.directory_reserve : nullptr);
  std::unique_ptr<Directory, void (*)(Directory*)> handle(nullptr, close_directory);
  Directory* opened = nullptr;
  if (reads_in_ != nullptr) {
    directory.left_open.reset();
    if (reads_in_->open(place.path, request_.directory_reserve) != 0) return nullptr;
    opened = reads_in_->get();
    directory.left_open = static_cast<uint32_t>(directory.sources.size() - 1);
  } else {
    if (open_directory(place.path, opened) != 0) return nullptr;
    handle.reset(opened);
  }
  selected_.clear();
  directory.matched_any =
      select_entries(request_, place, *opened, selected_, looks_ ? &*looks_ : nullptr).matched_any ||
      directory.matched_any;
  if (read_ahead_) read_ahead_->expect(place, pending_position_, selected_, 0);
  return &selected_;
}

std::shared_ptr<const OrderedDirectory> OrderedWalk::read(std::vector<WalkPlace>& places) {
  if (reads_in_ != nullptr) reads_in_->close();
  auto directory = std::make_shared<OrderedDirectory>();
  // Each entry as listed, and where the walk would go from the directories among them.
  std::vector<OrderedDirectory::Entry> listed;
  std::vector<WalkPlace> sub_places;
  std::vector<uint32_t> sub_of;  ///< beside `listed`: the index in `sub_places` of where the entry leads, if anywhere
  for (WalkPlace& place : places) {
    const auto source = static_cast<uint32_t>(directory->sources.size());
    directory->sources.push_back({place.path.substr(request_.directory.size()), place.start_length, false});
    SelectedEntries* selected = select(place, *directory);
    if (selected == nullptr) {
      directory->sources.back().unreadable = true;
      continue;
    }
    // The names are held once: those of the first directory are taken as they are.
    const size_t names_start = directory->names.size();
    if (names_start == 0) {
      directory->names = std::move(selected->names);
    } else {
      directory->names.append(selected->names);
    }
    listed.reserve(listed.size() + selected->entries.size());
    sub_of.reserve(listed.capacity());
    for (const SelectedEntry& entry : selected->entries) {
      listed.push_back({source, static_cast<uint32_t>(entry.name_length), names_start + entry.name_offset, entry.kind,
                        entry.stamp_known, entry.stamp, false});
      sub_of.push_back(NOWHERE);
      if (!is_directory(entry.kind)) continue;
      if (std::optional<WalkPlace> sub =
              sub_directory_place(request_, place, directory->name_of(listed.back()), entry)) {
        sub_of.back() = static_cast<uint32_t>(sub_places.size());
        sub_places.push_back(std::move(*sub));
      }
    }
  }

  const char separator = separator_of(request_.style);
  std::vector<size_t> order(listed.size());
  std::iota(order.begin(), order.end(), 0);
  const auto compare = [&](const OrderedDirectory::Entry& x, const OrderedDirectory::Entry& y) {
    return order_.compare_entries(directory->name_of(x), is_directory(x.kind), directory->name_of(y),
                                  is_directory(y.kind), separator);
  };
  std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return compare(listed[x], listed[y]) < 0; });

  Frame frame;
  directory->entries.reserve(listed.size());
  for (size_t index : order) {
    OrderedDirectory::Entry& entry = listed[index];
    WalkPlace* sub = sub_of[index] == NOWHERE ? nullptr : &sub_places[sub_of[index]];
    entry.entered = sub != nullptr;
    OrderedDirectory::Entry* same = nullptr;
    if (is_directory(entry.kind) && !directory->entries.empty()) {
      OrderedDirectory::Entry& last = directory->entries.back();
      if (is_directory(last.kind) && compare(last, entry) == 0) same = &last;
    }
    if (same == nullptr) {
      directory->entries.push_back(entry);
      if (sub) frame.children.push_back({std::move(*sub)});
      continue;
    }
    // One directory, read from each whose name is the same in this order.
    if (!sub) continue;
    if (same->entered) {
      frame.children.back().push_back(std::move(*sub));
    } else {
      same->entered = true;
      frame.children.push_back({std::move(*sub)});
    }
  }
  if (!frame.children.empty()) {
    frame.position = pending_position_;
    frames_.push_back(std::move(frame));
  }
  return directory;
}
