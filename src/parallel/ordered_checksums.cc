#include "parallel/ordered_checksums.h"

#include <algorithm>
#include <new>

#include "checksum/crc32_combine.h"

namespace {

// Enough that workers go on past a large file whose line is awaited, few
// enough that the jobs in flight stay well under a megabyte.
constexpr size_t SLOTS_PER_WORKER = 128;

// Jobs are handed to the workers this many at a time: one wake-up for each
// rather than for every file.
constexpr uint64_t PUBLISH_BATCH = 16;

// Files from this size on are read in pieces by several workers at once.
constexpr uint64_t SPLIT_MIN_SIZE = 16 << 20;
constexpr uint64_t PIECE_SIZE = 4 << 20;

}  // namespace

// A single worker would only add the hand-off to the work of the one thread.
OrderedChecksums::OrderedChecksums(unsigned threads)
    : worker_count_(threads > 1 ? threads : 0), slots_(SLOTS_PER_WORKER * worker_count_) {
  if (worker_count_ == 0) inline_checksummer_ = std::make_unique<Checksummer>();
  for (unsigned i = 0; i < worker_count_; ++i) workers_.emplace_back([this] { work(); });
}

OrderedChecksums::~OrderedChecksums() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

bool OrderedChecksums::submit(FileJob job, OutcomeHandler handle) {
  if (worker_count_ == 0) {
    if (stopped_) return false;
    const FileToRead file{job.directory.get(), job.name, job.kind, job.stamp, job.stamp_known, job.recorded};
    const ChecksumResult result = inline_checksummer_->checksum_file(file, job.mode);
    job.directory.reset();
    stopped_ = !handle(result);
    return !stopped_;
  }
  Slot slot;
  slot.job = std::move(job);
  slot.handle = std::move(handle);
  return queue(std::move(slot));
}

bool OrderedChecksums::submit_action(TurnAction action) {
  if (worker_count_ == 0) {
    if (stopped_) return false;
    stopped_ = !action();
    return !stopped_;
  }
  Slot slot;
  slot.action = std::move(action);
  slot.done = true;
  return queue(std::move(slot));
}

bool OrderedChecksums::queue(Slot slot) {
  if (next_fill_ - next_handle_ == slots_.size()) {
    publish();
    handle_done(1, false);
  }
  if (stopped_) return false;
  // Slots from next_submit_ on are this thread's alone until published.
  slots_[next_fill_ % slots_.size()] = std::move(slot);
  ++next_fill_;
  if (next_fill_ - next_submit_ >= PUBLISH_BATCH) {
    publish();
    handle_done(0, false);
  }
  return !stopped_;
}

void OrderedChecksums::publish() {
  // Slots done already (actions, reused files) need no worker woken for them.
  bool work = false;
  for (uint64_t number = next_submit_; number < next_fill_ && !work; ++number)
    work = !slots_[number % slots_.size()].done;
  unsigned idle;
  {
    std::lock_guard lock(mutex_);
    next_submit_ = next_fill_;
    idle = work ? idle_workers_ : 0;
  }
  if (idle > 1) {
    work_ready_.notify_all();
  } else if (idle == 1) {
    work_ready_.notify_one();
  }
}

bool OrderedChecksums::finish() {
  if (worker_count_ == 0) return !stopped_;
  publish();
  handle_done(0, true);
  return !stopped_;
}

void OrderedChecksums::handle_done(size_t until_free, bool all) {
  std::unique_lock lock(mutex_);
  while (next_handle_ < next_submit_) {
    Slot& slot = slots_[next_handle_ % slots_.size()];
    const bool must_wait = all || slots_.size() - (next_fill_ - next_handle_) < until_free;
    if (!slot.done) {
      if (!must_wait) break;
      writer_waiting_ = true;
      job_done_.wait(lock, [&] { return slot.done || out_of_memory_; });
      writer_waiting_ = false;
    }
    if (out_of_memory_) throw std::bad_alloc();
    // A slot that is done is only read by others until it is handed back,
    // which happens under the lock.
    lock.unlock();
    if (!stopped_) stopped_ = slot.action ? !slot.action() : !slot.handle(slot.result);
    lock.lock();
    slot = Slot{};
    ++next_handle_;
  }
}

bool OrderedChecksums::find_work() {
  // What was handled needs no worker: an action, or a file done already.
  next_take_ = std::max(next_take_, next_handle_);
  if (stopping_ || next_take_ < next_submit_) return true;
  for (const SplitFile* split : split_files_)
    if (split->next_piece < split->pieces) return true;
  return false;
}

void OrderedChecksums::checksum_piece(SplitFile& split, size_t piece, Checksummer& checksummer,
                                      std::unique_lock<std::mutex>& lock) {
  const uint64_t offset = piece * PIECE_SIZE;
  const uint64_t length = std::min(PIECE_SIZE, split.size - offset);
  Checksummer::TextPiece result;
  lock.unlock();
  SystemError error = 0;
  if (split.mode == ChecksumMode::text) {
    error = checksummer.checksum_text_range(split.file, offset, length, result);
  } else {
    error = checksummer.checksum_range(split.file, offset, length, result.crc, result.got);
    result.counted = result.got;
  }
  lock.lock();
  split.results[piece] = result;
  if (error != 0) split.error = error;
  if (++split.pieces_done == split.pieces) piece_done_.notify_all();
}

// The pieces are read at their offsets, so the change check compares the
// file's stamp before the first and after the last; a file that changed, or
// whose pieces came up short, is read once more in one pass, as any other.
bool OrderedChecksums::read_in_pieces(FileHandle file, const FileStamp& before, ChecksumMode mode,
                                      Checksummer& checksummer, uint32_t& crc) {
  if (worker_count_ < 2 || before.size < SPLIT_MIN_SIZE) return false;
  SplitFile split;
  split.file = file;
  split.mode = mode;
  split.size = before.size;
  split.pieces = static_cast<size_t>((split.size + PIECE_SIZE - 1) / PIECE_SIZE);
  split.results.resize(split.pieces);
  std::unique_lock lock(mutex_);
  split_files_.push_back(&split);
  work_ready_.notify_all();
  while (split.next_piece < split.pieces) checksum_piece(split, split.next_piece++, checksummer, lock);
  std::erase(split_files_, &split);
  piece_done_.wait(lock, [&] { return split.pieces_done == split.pieces; });
  lock.unlock();

  // Joined in order up to the piece whose Ctrl-Z ends the text; each piece
  // before it must have delivered all its bytes.
  uint32_t joined = 0;
  bool complete = split.error == 0;
  for (size_t piece = 0; piece < split.pieces; ++piece) {
    const Checksummer::TextPiece& result = split.results[piece];
    joined = crc32_combine(joined, result.crc, result.counted);
    if (result.ends_text) break;
    complete = complete && result.got == std::min(PIECE_SIZE, split.size - piece * PIECE_SIZE);
  }
  FileStamp after;
  bool regular = false;
  if (!complete || look_at_file(file, after, regular) != 0 || !regular || after != before) return false;
  crc = joined;
  return true;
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
    work_ready_.wait(lock, [&] { return find_work(); });
    --idle_workers_;
    if (stopping_) return;
    // Pieces of a large file first: its owner waits for them.
    auto split = std::find_if(split_files_.begin(), split_files_.end(),
                              [](const SplitFile* file) { return file->next_piece < file->pieces; });
    if (split != split_files_.end()) {
      SplitFile& file = **split;
      checksum_piece(file, file.next_piece++, *checksummer, lock);
      continue;
    }
    Slot& slot = slots_[next_take_++ % slots_.size()];
    if (slot.done) continue;
    FileJob& job = slot.job;
    lock.unlock();
    try {
      const FileToRead file{job.directory.get(), job.name, job.kind, job.stamp, job.stamp_known, job.recorded};
      slot.result = checksummer->checksum_file(file, job.mode, this);
      // The directory closes when its last file has been read.
      job.directory.reset();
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
