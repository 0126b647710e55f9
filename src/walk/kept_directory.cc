/*
 * Keeps one directory open and lends it to files through shared pointers, so the last holder, on
 * whichever side, closes it and returns its permit. The count of open directories is shared as
 * well, because a lent directory may outlive the object that opened it.
 */
#include "walk/kept_directory.h"

namespace {

constexpr unsigned MOST_DIRECTORIES_KEPT_OPEN = 16;

void give_back(DescriptorReserve* reserve, DescriptorBudget* budget) {
  if (reserve != nullptr) {
    reserve->give_back();
  } else if (budget != nullptr) {
    budget->give_back();
  }
}

}  // namespace

KeptDirectory::Opened::Opened(Directory* opened, DescriptorReserve* permit_reserve, DescriptorBudget* permit_budget,
                              std::shared_ptr<std::atomic<unsigned>> count)
    : directory(opened), reserve(permit_reserve), budget(permit_budget), open_count(std::move(count)) {
  open_count->fetch_add(1, std::memory_order_relaxed);
}

KeptDirectory::Opened::~Opened() {
  // Closed before the permit goes back, so nobody can take the permit while the descriptor is
  // still in use.
  close_directory(directory);
  open_count->fetch_sub(1, std::memory_order_relaxed);
  give_back(reserve, budget);
}

SystemError KeptDirectory::open(const std::string& path, DescriptorReserve* reserve) {
  // Lets go of the old directory first, so its permit can be free before take() waits for one.
  close();
  if (reserve != nullptr) reserve->take();
  return open_on_permit(path, reserve, nullptr);
}

bool KeptDirectory::open_if_free(const std::string& path) {
  close();
  if (budget_ != nullptr && !budget_->try_take()) return false;
  return open_on_permit(path, nullptr, budget_) == 0;
}

SystemError KeptDirectory::open_on_permit(const std::string& path, DescriptorReserve* reserve,
                                          DescriptorBudget* budget) {
  Directory* directory = nullptr;
  if (SystemError error = open_directory(path, directory)) {
    give_back(reserve, budget);
    return error;
  }
  opened_ = std::make_shared<Opened>(directory, reserve, budget, open_count_);
  return 0;
}

std::shared_ptr<Directory> KeptDirectory::shared() {
  // The count includes this directory: the 16th is still lent, the 17th is not.
  if (opened_ == nullptr || open_count_->load(std::memory_order_relaxed) > MOST_DIRECTORIES_KEPT_OPEN) return nullptr;
  // Files may keep it open past the next open on the reserve: it moves to a
  // permit of the budget before any file holds it.
  if (opened_->reserve != nullptr) {
    if (budget_ == nullptr || !budget_->try_take()) return nullptr;
    opened_->reserve->give_back();
    opened_->reserve = nullptr;
    opened_->budget = budget_;
  }
  // Points at the directory but shares ownership of the Opened, whose destructor does the closing.
  return std::shared_ptr<Directory>(opened_, opened_->directory);
}
