#include "walk/ordered_checksums.h"

#include <algorithm>
#include <new>

#include "checksum/crc32_combine.h"
#include "walk/report_line.h"

namespace {

// Enough that workers go on past a large file whose line is awaited, few
// enough that the jobs in flight stay well under a megabyte.
constexpr size_t SLOTS_PER_WORKER = 128;

// Files from this size on are read in pieces by several workers at once.
constexpr uint64_t SPLIT_MIN_SIZE = 16 << 20;
constexpr uint64_t PIECE_SIZE = 4 << 20;

}  // namespace

OrderedChecksums::OrderedChecksums(OutputStream& out, unsigned workers)
    : out_(out), worker_count_(workers < 1 ? 1 : workers), slots_(SLOTS_PER_WORKER * worker_count_) {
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

bool OrderedChecksums::has_work() const {
  if (stopping_ || next_take_ < next_submit_) return true;
  for (const SplitFile* split : split_files_)
    if (split->next_piece < split->pieces) return true;
  return false;
}

void OrderedChecksums::checksum_piece(SplitFile& split, size_t piece, Checksummer& checksummer,
                                      std::unique_lock<std::mutex>& lock) {
  const uint64_t offset = piece * PIECE_SIZE;
  const uint64_t length = std::min(PIECE_SIZE, split.size - offset);
  uint32_t crc = 0;
  uint64_t got = 0;
  lock.unlock();
  SystemError error = checksummer.checksum_range(split.file, offset, length, crc, got);
  lock.lock();
  split.crcs[piece] = crc;
  split.got[piece] = got;
  if (error != 0) split.error = error;
  if (++split.pieces_done == split.pieces) piece_done_.notify_all();
}

// The pieces are read at their offsets, so the change check compares the
// file's stamp before the first and after the last; a file that changed, or
// whose pieces came up short, is read once more in one pass, as any other.
ChecksumResult OrderedChecksums::checksum_in_pieces(const FileJob& job, Checksummer& checksummer,
                                                    std::unique_lock<std::mutex>& lock) {
  const FileToRead file{job.directory.get(), job.name, job.kind, job.stamp, job.stamp_complete};
  lock.unlock();
  // Whatever is not a large regular file when opened takes the one-pass way,
  // which reports it as it should.
  const auto in_one_pass = [&] {
    ChecksumResult result = checksummer.checksum_file(file, job.mode);
    lock.lock();
    return result;
  };
  SplitFile split;
  if (file.directory ? open_file(*file.directory, file.name, split.file)
                     : open_file_at_path(std::string(file.name), split.file))
    return in_one_pass();
  FileStamp before;
  bool regular = false;
  if (look_at_file(split.file, before, regular) != 0 || !regular || before.size < SPLIT_MIN_SIZE) {
    close_file(split.file);
    return in_one_pass();
  }
  split.size = before.size;
  split.pieces = static_cast<size_t>((split.size + PIECE_SIZE - 1) / PIECE_SIZE);
  split.crcs.resize(split.pieces);
  split.got.resize(split.pieces);
  lock.lock();
  split_files_.push_back(&split);
  work_ready_.notify_all();
  while (split.next_piece < split.pieces) checksum_piece(split, split.next_piece++, checksummer, lock);
  std::erase(split_files_, &split);
  piece_done_.wait(lock, [&] { return split.pieces_done == split.pieces; });
  lock.unlock();

  uint32_t crc = 0;
  uint64_t total = 0;
  for (size_t piece = 0; piece < split.pieces; ++piece) {
    crc = crc32_combine(crc, split.crcs[piece], split.got[piece]);
    total += split.got[piece];
  }
  FileStamp after;
  const bool unchanged = split.error == 0 && look_at_file(split.file, after, regular) == 0 && regular &&
                         after == before && total == before.size;
  close_file(split.file);
  if (!unchanged) return in_one_pass();
  lock.lock();
  return {CHECKSUM_OK, crc, total};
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
    work_ready_.wait(lock, [&] { return has_work(); });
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
    try {
      if (job.mode == ChecksumMode::binary && job.kind == EntryKind::file && job.stamp.size >= SPLIT_MIN_SIZE &&
          worker_count_ > 1) {
        slot.result = checksum_in_pieces(job, *checksummer, lock);
      } else {
        lock.unlock();
        const FileToRead file{job.directory.get(), job.name, job.kind, job.stamp, job.stamp_complete};
        slot.result = checksummer->checksum_file(file, job.mode);
        job.directory.reset();
        lock.lock();
      }
    } catch (const std::bad_alloc&) {
      if (!lock.owns_lock()) lock.lock();
      out_of_memory_ = true;
      job_done_.notify_one();
      continue;
    }
    // The directory closes when its last file has been read.
    job.directory.reset();
    slot.done = true;
    if (writer_waiting_) job_done_.notify_one();
  }
}
