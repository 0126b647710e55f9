#include "parallel/ordered_checksums.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "support/out_of_memory.h"

namespace {

// Enough that workers go on past a large file whose line is awaited, few
// enough that the jobs in flight stay well under a megabyte.
constexpr size_t SLOTS_PER_WORKER = 128;

// Jobs are handed to the workers this many at a time: one wake-up for each
// rather than for every file. A file that an old listing may settle with a
// look alone is far less work than one to read: eight times as many go in a
// batch, so that a wake-up and the lock cost less than the looks they hand over.
constexpr uint64_t PUBLISH_BATCH = 16;
constexpr uint8_t READ_WEIGHT = 8;
constexpr uint64_t PUBLISH_WEIGHT = PUBLISH_BATCH * READ_WEIGHT;

uint8_t weight_of(const FileToRead& file) { return file.recorded != nullptr ? 1 : READ_WEIGHT; }

// A worker takes several small files at once, but large ones each alone, so
// that other workers read them side by side.
constexpr uint64_t BYTES_TAKEN_AT_ONCE = 1 << 20;

}  // namespace

// A single worker would only add the hand-off to the work of the one thread.
OrderedChecksums::OrderedChecksums(unsigned threads, ReadRules rules, DescriptorReserve* files)
    : rules_(rules), files_(files) {
  if (threads > 1) prepare_workers(threads);
  if (slots_.empty()) inline_checksummer_ = std::make_unique<Checksummer>();
  function_outcomes_.emplace(window());
}

// Each worker's buffer is taken here, so a worker never fails for want of
// one; the threads start when jobs are first handed over (start_workers), so
// a run whose every file the submitting thread reads (thousands of path
// arguments of a file each) starts none.
void OrderedChecksums::prepare_workers(unsigned wanted) {
  const MemoryMayRunShort what_starts_is_enough;
  try {
    // Made once: a slot does not move. A ring for all that were wanted
    // serves as well the fewer that may start.
    slots_ = std::vector<Slot>(SLOTS_PER_WORKER * wanted);
    weights_.assign(slots_.size(), 0);
    workers_.reserve(wanted);
    checksummers_.reserve(wanted);
    for (unsigned i = 0; i < wanted; ++i) checksummers_.push_back(std::make_unique<Checksummer>());
    writer_checksummer_ = std::make_unique<Checksummer>();
    worker_count_ = wanted;
  } catch (const std::bad_alloc&) {
    slots_ = std::vector<Slot>();
    weights_ = {};
    checksummers_.clear();
    writer_checksummer_.reset();
  }
}

// A thread that can't start, for want of memory or of processes, costs the
// run its share of the work, not the run: the workers that did start go on,
// or, with none, the submitting thread checksums each job as it hands it over.
void OrderedChecksums::start_workers() {
  if (started_) return;
  started_ = true;
  const MemoryMayRunShort what_starts_is_enough;
  // The workers wait for the lock until the count is set.
  std::lock_guard lock(mutex_);
  for (const std::unique_ptr<Checksummer>& checksummer : checksummers_) {
    try {
      workers_.emplace_back([this, mine = checksummer.get()] { work(*mine); });
    } catch (const std::system_error&) {
      break;
    } catch (const std::bad_alloc&) {
      break;
    }
  }
  worker_count_ = static_cast<unsigned>(workers_.size());
  checksummers_.resize(worker_count_);
}

OrderedChecksums::~OrderedChecksums() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

namespace {

// Empties `job` for its next file; its strings keep their room.
void empty(FileJob& job) {
  job.file.directory.reset();
  job.file.path.clear();
  job.file.name_start = 0;
  job.file.kind = EntryKind::file;
  job.file.stamp = {};
  job.file.stamp_known = StampKnown::nothing;
  job.mode = ChecksumMode::binary;
  job.handler = nullptr;
  job.preparer = nullptr;
}

}  // namespace

NewJob OrderedChecksums::new_job() {
  FileJob* job = &inline_job_;
  if (!slots_.empty()) {
    make_room();
    job = &slots_[next_fill_ % slots_.size()].job;
  }
  empty(*job);
  return {*job, next_fill_};
}

bool OrderedChecksums::submit_job() {
  if (slots_.empty()) {
    if (stopped_) return false;
    ChecksumResult result;
    {
      const ReservedDescriptor descriptor(files_);
      result = inline_checksummer_->checksum_file(inline_job_.file, inline_job_.mode, rules_);
    }
    inline_job_.file.directory.reset();
    stopped_ = !inline_job_.handler->take_outcome(next_fill_, inline_job_, result);
    return !stopped_;
  }
  Slot& slot = slots_[next_fill_ % slots_.size()];
  slot.action = nullptr;
  // The slot is this thread's until published, which orders the store.
  slot.done.store(false, std::memory_order_relaxed);
  return queue();
}

bool OrderedChecksums::submit(FileToRead file, ChecksumMode mode, std::function<bool(const ChecksumResult&)> take) {
  auto [job, number] = new_job();
  job.file = std::move(file);
  job.mode = mode;
  function_outcomes_->keep(number, std::move(take));
  job.handler = &*function_outcomes_;
  return submit_job();
}

bool OrderedChecksums::submit_action(TurnAction action) {
  if (slots_.empty()) {
    if (stopped_) return false;
    stopped_ = !action();
    return !stopped_;
  }
  make_room();
  Slot& slot = slots_[next_fill_ % slots_.size()];
  empty(slot.job);
  slot.action = std::move(action);
  slot.done.store(true, std::memory_order_relaxed);
  return queue();
}

void OrderedChecksums::make_room() {
  if (next_fill_ - handed_back_ < slots_.size()) return;
  publish();
  // Room for a batch, not for one job: waking for each job that ends would
  // have this thread and the workers take turns at the lock.
  handle_done(PUBLISH_BATCH, false);
  publish();
}

bool OrderedChecksums::queue() {
  if (stopped_) return false;
  // Slots from next_submit_ on are this thread's alone until published.
  const Slot& slot = slots_[next_fill_ % slots_.size()];
  const uint8_t weight = slot.action ? 0 : weight_of(slot.job.file);
  weights_[next_fill_ % slots_.size()] = weight;
  unpublished_weight_ += weight;
  ++next_fill_;
  if (unpublished_weight_ >= PUBLISH_WEIGHT) {
    // Published first, so that the workers go on while this thread handles.
    publish();
    handle_done(0, false);
  }
  return !stopped_;
}

void OrderedChecksums::publish(bool wake_workers) {
  // Started for the first job that a worker is to read.
  for (uint64_t job = next_submit_; !started_ && job < next_fill_; ++job)
    if (weights_[job % slots_.size()] != 0) start_workers();
  if (started_ && workers_.empty()) checksum_unpublished_here();
  if (workers_.empty()) {
    // No other thread looks at the ring.
    handed_back_ = next_handle_;
    next_submit_ = next_fill_;
    unpublished_weight_ = 0;
    return;
  }
  uint64_t wake, idle;
  {
    std::lock_guard lock(mutex_);
    handed_back_ = next_handle_;
    idle = idle_workers_;
    wake = wake_workers ? std::min<uint64_t>(idle, next_fill_ - next_submit_) : 0;
    next_submit_ = next_fill_;
    unpublished_weight_ = 0;
  }
  // One wake-up: each worker that finds more to take wakes the next, so no
  // more wake than find work, and the writer does not pay for waking them all.
  if (wake > 0) work_ready_.notify_one();
}

void OrderedChecksums::hand_over() {
  if (!slots_.empty() && next_submit_ != next_fill_) publish();
}

bool OrderedChecksums::finish() {
  if (slots_.empty()) return !stopped_;
  publish(!checksum_last_here());
  handle_done(0, true);
  publish();
  // With no worker, nobody else knows the sequence numbers: the next group
  // starts the ring over, in slots whose memory is still at hand.
  if (workers_.empty()) next_fill_ = next_submit_ = next_handle_ = handed_back_ = 0;
  return !stopped_;
}

// A group that ends with one file not yet handed over, with every job before
// it handled: reading it here costs no hand-off, where waking a worker and
// waiting for it costs two, which thousands of path arguments of one file
// each would pay each time. A large file is still read in pieces with the
// workers' help.
bool OrderedChecksums::checksum_last_here() {
  if (next_fill_ - next_submit_ != 1 || next_handle_ != next_submit_ || stopped_) return false;
  Slot& slot = slots_[next_submit_ % slots_.size()];
  if (slot.action) return false;
  const ReservedDescriptor descriptor(files_);
  FileChecksum file(slot.job.file, slot.job.mode, rules_);
  checksum_slot_here(next_submit_, file);
  return true;
}

void OrderedChecksums::checksum_unpublished_here() {
  for (uint64_t job = next_submit_; job < next_fill_; ++job) {
    if (weights_[job % slots_.size()] == 0) continue;
    const Slot& slot = slots_[job % slots_.size()];
    const ReservedDescriptor descriptor(files_);
    FileChecksum file(slot.job.file, slot.job.mode, rules_);
    checksum_slot_here(job, file);
  }
}

void OrderedChecksums::checksum_slot_here(uint64_t job, FileChecksum& file) {
  Slot& slot = slots_[job % slots_.size()];
  while (!file.finished()) {
    const PiecePlan plan = file.begin_pass(worker_count_);
    if (plan.count == 0) {
      file.read_pass(*writer_checksummer_);
      continue;
    }
    // Pieces want the workers' help.
    start_workers();
    read_in_pieces(file, plan, *writer_checksummer_);
  }
  slot.result = file.result();
  slot.job.file.directory.reset();
  if (slot.job.preparer != nullptr) slot.job.preparer->prepare_outcome(job, slot.job, slot.result);
  // The slot is this thread's until published, which orders the store.
  slot.done.store(true, std::memory_order_relaxed);
  weights_[job % slots_.size()] = 0;
}

void OrderedChecksums::handle_done(size_t until_free, bool all) {
  while (next_handle_ < next_submit_) {
    Slot& slot = slots_[next_handle_ % slots_.size()];
    // Acquires the worker's result with the flag.
    if (!slot.done.load()) {
      const bool must_wait = all || slots_.size() - (next_fill_ - next_handle_) < until_free;
      if (!must_wait) break;
      std::unique_lock lock(mutex_);
      // While this thread waits, the workers see what it has handled.
      handed_back_ = next_handle_;
      // The worker that sets done and then sees its job awaited takes the
      // lock to wake this thread, which looks at done once more first.
      writer_waiting_ = true;
      awaited_.store(next_handle_);
      job_done_.wait(lock, [&] { return slot.done.load(); });
      awaited_.store(NONE_AWAITED);
      writer_waiting_ = false;
    }
    // A slot that is done is only read by others until it is handed back.
    if (!stopped_)
      stopped_ = slot.action ? !slot.action() : !slot.job.handler->take_outcome(next_handle_, slot.job, slot.result);
    // The slot's strings keep their room for the job that fills it next.
    slot.action = nullptr;
    ++next_handle_;
  }
}

bool OrderedChecksums::find_work() {
  // What was handled needs no worker: an action, or a file done already.
  next_take_ = std::max(next_take_, handed_back_);
  if (stopping_ || next_take_ < next_submit_) return true;
  for (const SplitFile* split : split_files_)
    if (split->next_piece < split->plan.count) return true;
  return false;
}

void OrderedChecksums::read_passes(FileChecksum& file, Checksummer& checksummer) {
  while (!file.finished()) {
    const PiecePlan plan = file.begin_pass(worker_count_);
    if (plan.count == 0) {
      file.read_pass(checksummer);
    } else {
      read_in_pieces(file, plan, checksummer);
    }
  }
}

ChecksumResult OrderedChecksums::checksum_job(FileJob& job, Checksummer& checksummer) {
  const ReservedDescriptor descriptor(files_);
  FileChecksum file(job.file, job.mode, rules_);
  read_passes(file, checksummer);
  return file.result();
}

void OrderedChecksums::read_in_pieces(FileChecksum& file, const PiecePlan& plan, Checksummer& checksummer) {
  SplitFile split{file, plan, std::vector<PieceCrc>(plan.count)};
  std::unique_lock lock(mutex_);
  split_files_.push_back(&split);
  work_ready_.notify_all();
  while (split.next_piece < plan.count) checksum_piece(split, split.next_piece++, checksummer, lock);
  std::erase(split_files_, &split);
  piece_done_.wait(lock, [&] { return split.pieces_done == plan.count; });
  lock.unlock();
  file.end_pieced_pass(plan, split.results, split.error);
}

void OrderedChecksums::checksum_piece(SplitFile& split, size_t piece, Checksummer& checksummer,
                                      std::unique_lock<std::mutex>& lock) {
  PieceCrc result;
  lock.unlock();
  const SystemError error = split.file.read_piece(checksummer, split.plan, piece, result);
  lock.lock();
  split.results[piece] = result;
  if (error != 0) split.error = error;
  if (++split.pieces_done == split.plan.count) piece_done_.notify_all();
}

void OrderedChecksums::take_jobs(TakenJobs& taken) {
  taken.count = 0;
  taken.next = 0;
  uint64_t bytes = 0, weight = 0;
  while (weight < TakenJobs::MOST_WEIGHT && bytes < BYTES_TAKEN_AT_ONCE && next_take_ < next_submit_) {
    const uint64_t job = next_take_++;
    // Weightless: done already (an action), needing no worker. The weights
    // lie apart from the slots, so that taking a share reads few of them.
    const uint8_t job_weight = weights_[job % slots_.size()];
    if (job_weight == 0) continue;
    taken.jobs[taken.count++] = job;
    weight += job_weight;
    if (job_weight != READ_WEIGHT) continue;
    // The size as listed; a file listed with none may be large, and ends
    // what is taken. One that an old listing may settle is looked at first.
    const FileToRead& file = slots_[job % slots_.size()].job.file;
    const bool size_listed = file.stamp_known != StampKnown::nothing || file.stamp.size != 0;
    bytes += size_listed ? file.stamp.size : BYTES_TAKEN_AT_ONCE;
  }
}

void OrderedChecksums::work(Checksummer& checksummer) {
  TakenJobs taken;
  std::unique_lock lock(mutex_);
  while (true) {
    ++idle_workers_;
    work_ready_.wait(lock, [&] { return find_work(); });
    --idle_workers_;
    if (stopping_) return;
    // Pieces of a large file first: its owner waits for them.
    auto split = std::find_if(split_files_.begin(), split_files_.end(),
                              [](const SplitFile* file) { return file->next_piece < file->plan.count; });
    if (split != split_files_.end()) {
      SplitFile& file = **split;
      checksum_piece(file, file.next_piece++, checksummer, lock);
      continue;
    }
    take_jobs(taken);
    const bool wake_another = idle_workers_ > 0 && next_take_ < next_submit_;
    if (taken.count == 0) {
      if (wake_another) work_ready_.notify_one();
      continue;
    }
    lock.unlock();
    // Woken once the lock is free, so that the worker woken does not wait for it at once.
    if (wake_another) work_ready_.notify_one();
    for (; taken.next < taken.count; ++taken.next) {
      Slot& slot = slots_[taken.jobs[taken.next] % slots_.size()];
      FileJob& job = slot.job;
      slot.result = checksum_job(job, checksummer);
      // The directory closes when its last file has been read.
      job.file.directory.reset();
      if (job.preparer != nullptr) job.preparer->prepare_outcome(taken.jobs[taken.next], job, slot.result);
      // Releases the result with the flag. The submitting thread says which
      // job it awaits before it looks at that job's flag, so one of the two
      // sees the other.
      slot.done.store(true);
      bool wake_writer = false;
      if (awaited_.load() == taken.jobs[taken.next]) {
        std::lock_guard held(mutex_);
        wake_writer = writer_waiting_;
      }
      // The lock taken and let go: the writer waits already, or sees the job done.
      if (wake_writer) job_done_.notify_one();
    }
    lock.lock();
  }
}
