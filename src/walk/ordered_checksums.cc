#include "walk/ordered_checksums.h"

#include <new>

#include "walk/report_line.h"

namespace {

// Enough that workers go on past a large file whose line is awaited, few
// enough that the jobs in flight stay well under a megabyte.
constexpr size_t SLOTS_PER_WORKER = 128;

}  // namespace

OrderedChecksums::OrderedChecksums(OutputStream& out, unsigned workers)
    : out_(out), slots_(SLOTS_PER_WORKER * (workers < 1 ? 1 : workers)) {
  for (unsigned i = 0; i < (workers < 1 ? 1 : workers); ++i) workers_.emplace_back([this] { work(); });
}

OrderedChecksums::~OrderedChecksums() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

bool OrderedChecksums::submit(FileJob job) {
  Slot slot;
  slot.job = std::move(job);
  return queue(std::move(slot));
}

bool OrderedChecksums::submit_text(std::string text) {
  Slot slot;
  slot.text = std::move(text);
  slot.is_text = true;
  slot.done = true;
  return queue(std::move(slot));
}

bool OrderedChecksums::queue(Slot slot) {
  print_done(1, false);
  if (out_.failed()) return false;
  bool wake_a_worker;
  {
    std::lock_guard lock(mutex_);
    slots_[next_submit_ % slots_.size()] = std::move(slot);
    ++next_submit_;
    wake_a_worker = idle_workers_ > 0;
  }
  if (wake_a_worker) work_ready_.notify_one();
  return true;
}

bool OrderedChecksums::finish() {
  print_done(0, true);
  return !out_.failed();
}

void OrderedChecksums::print_done(size_t until_free, bool all) {
  std::unique_lock lock(mutex_);
  while (next_print_ < next_submit_) {
    Slot& slot = slots_[next_print_ % slots_.size()];
    const bool must_wait = all || slots_.size() - (next_submit_ - next_print_) < until_free;
    if (!slot.done) {
      if (!must_wait) break;
      writer_waiting_ = true;
      job_done_.wait(lock, [&] { return slot.done || out_of_memory_; });
      writer_waiting_ = false;
    }
    if (out_of_memory_) throw std::bad_alloc();
    // A slot that is done belongs to this thread until it is handed back.
    // A slot that is done is only read by others until it is handed back,
    // which happens under the lock.
    lock.unlock();
    if (!out_.failed())
      out_.write(slot.is_text ? slot.text : outcome_line(slot.result, slot.job.shown_path, slot.job.message_name));
    lock.lock();
    slot = Slot{};
    ++next_print_;
  }
}

void OrderedChecksums::work() {
  std::unique_ptr<Checksummer> checksummer(new (std::nothrow) Checksummer);
  std::unique_lock lock(mutex_);
  if (checksummer == nullptr) {
    out_of_memory_ = true;
    job_done_.notify_one();
    return;
  }
  while (true) {
    ++idle_workers_;
    work_ready_.wait(lock, [&] { return stopping_ || next_take_ < next_submit_; });
    --idle_workers_;
    if (stopping_) return;
    Slot& slot = slots_[next_take_++ % slots_.size()];
    if (slot.done) continue;
    lock.unlock();
    try {
      const FileJob& job = slot.job;
      const FileToRead file{job.directory.get(), job.name, job.kind, job.stamp, job.stamp_complete};
      slot.result = checksummer->checksum_file(file, job.mode);
      // The directory closes when its last file has been read.
      slot.job.directory.reset();
    } catch (const std::bad_alloc&) {
      lock.lock();
      out_of_memory_ = true;
      job_done_.notify_one();
      continue;
    }
    lock.lock();
    slot.done = true;
    if (writer_waiting_) job_done_.notify_one();
  }
}
