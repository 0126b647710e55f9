#include "walk/ordered_walk.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>

#include "support/path.h"
#include "walk/look_pool.h"

OrderedWalk::OrderedWalk(const WalkRequest& request, PathOrder order)
    : request_(request), order_(order), pending_{starting_place(request)} {
  if (request.walk_threads > 0) looks_.emplace(request.walk_threads);
}

std::shared_ptr<const OrderedDirectory> OrderedWalk::next() {
  while (pending_.empty() && !frames_.empty()) {
    Frame& frame = frames_.back();
    if (frame.next == frame.children.size()) {
      frames_.pop_back();
      continue;
    }
    pending_ = std::move(frame.children[frame.next++]);
  }
  if (pending_.empty()) return nullptr;
  std::shared_ptr<const OrderedDirectory> directory = read(pending_);
  pending_.clear();
  return directory;
}

std::shared_ptr<const OrderedDirectory> OrderedWalk::read(std::vector<WalkPlace>& places) {
  auto directory = std::make_shared<OrderedDirectory>();
  // Each entry as listed, and where the walk would go from it.
  std::vector<OrderedDirectory::Entry> listed;
  std::vector<std::optional<WalkPlace>> sub_places;
  for (WalkPlace& place : places) {
    const auto source = static_cast<uint32_t>(directory->sources.size());
    directory->sources.push_back({place.path.substr(request_.directory.size()), false});
    const ReservedDescriptor descriptor(request_.directory_reserve);
    Directory* opened = nullptr;
    if (open_directory(place.path, opened) != 0) {
      directory->sources.back().unreadable = true;
      continue;
    }
    // Closed once its entries are read, or when memory ran out reading them.
    const std::unique_ptr<Directory, void (*)(Directory*)> handle(opened, close_directory);
    selected_.clear();
    directory->matched_any =
        select_entries(request_, place, *handle, source, selected_, looks_ ? &*looks_ : nullptr).matched_any ||
        directory->matched_any;
    for (const SelectedEntry& entry : selected_.entries) {
      const std::string_view name = selected_.name_of(entry);
      listed.push_back({source, static_cast<uint32_t>(name.size()), directory->names.size(), entry.kind,
                        entry.stamp_known, entry.stamp, false});
      directory->names.append(name);
      sub_places.push_back(is_directory(entry.kind) ? sub_directory_place(request_, place, name, entry) : std::nullopt);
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
    std::optional<WalkPlace>& sub = sub_places[index];
    entry.entered = sub.has_value();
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
  if (!frame.children.empty()) frames_.push_back(std::move(frame));
  return directory;
}
