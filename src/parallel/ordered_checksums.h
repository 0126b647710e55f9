// Checksums files on worker threads and hands each job's outcome on, strictly
// in the order the jobs were submitted, so what the run prints is byte for
// byte that of one thread. The thread that submits is the one writer: every
// outcome is handled on it. A fixed ring of job slots bounds what is in
// flight and what waits for its turn. The one lock is taken seldom: the
// writer hands over jobs in batches, a worker takes a share of those waiting
// at once, and a job is marked done without it. A large file's pass is cut into pieces,
// as the checksum plans it, that idle workers help with; the checksum joins
// their CRCs. The pool knows nothing of how.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "checksum/checksum_file.h"
#include "platform/platform.h"
#include "support/descriptor_budget.h"

class OutcomeHandler;
class OutcomePreparer;

/// A file to checksum and who takes its outcome. Jobs live in the pool's
/// slots and are filled in place (see OrderedChecksums::new_job), so their
/// strings keep the room they grew to: once they have, queueing a file
/// allocates nothing. What a handler needs of a job in its turn, it keeps
/// itself, under the job's number (see JobRing).
struct FileJob {
  FileToRead file;
  ChecksumMode mode = ChecksumMode::binary;
  OutcomeHandler* handler = nullptr;  ///< takes the outcome in the job's turn
  /// Prepares the outcome on the thread that read the file; null for none.
  OutcomePreparer* preparer = nullptr;
};

/// The job new_job() hands out, and its number: the jobs of a pool are
/// numbered in the order they are submitted.
struct NewJob {
  FileJob& job;
  uint64_t number;
};

/// What becomes of a job's outcome (a line printed, a verdict counted).
class OutcomeHandler {
 public:
  /// Runs on the submitting thread in the turn of the job numbered `number`.
  /// False stops the run (its output failed): nothing after it is handled.
  virtual bool take_outcome(uint64_t number, const FileJob& job, const ChecksumResult& result) = 0;

 protected:
  ~OutcomeHandler() = default;
};

/// Work on a job's outcome that would otherwise hold up the submitting thread
/// (a line formatted), done on the thread that read the file, once its result
/// is in and before its turn. It changes only what its handler keeps for the
/// job numbered `number`, and must outlive the job: a worker may still be at
/// a job of a run that has stopped, until the pool's finish().
class OutcomePreparer {
 public:
  virtual void prepare_outcome(uint64_t number, const FileJob& job, const ChecksumResult& result) = 0;

 protected:
  ~OutcomePreparer() = default;
};

/// Something to do in its turn that needs no checksum (a message); false stops the run.
using TurnAction = std::function<bool()>;

class OrderedChecksums {
 public:
  /// Checksums on `threads` worker threads, or on as many as could start;
  /// with one (or 0, or none that started), on the submitting thread itself
  /// as each job comes, with no hand-off at all. Every file is read as
  /// `rules` say, open on a permit of `files`, waited for (null: none counted).
  explicit OrderedChecksums(unsigned threads, ReadRules rules = {}, DescriptorReserve* files = nullptr);
  /// Stops the workers; jobs not yet handled are dropped.
  ~OrderedChecksums();
  OrderedChecksums(const OrderedChecksums&) = delete;
  OrderedChecksums& operator=(const OrderedChecksums&) = delete;

  /// How many threads checksum: 1 for the submitting thread alone. The
  /// workers start for the asking, so that the count is the one that runs.
  unsigned threads() {
    if (!slots_.empty()) start_workers();
    return worker_count_ == 0 ? 1 : worker_count_;
  }

  /// How many jobs may be in flight at once: a job's number modulo this is
  /// free again for a later job once the job's turn is over.
  size_t window() const { return slots_.empty() ? 1 : slots_.size(); }

  /// The job to fill for the next file, emptied, its strings keeping their
  /// room, and its number, under which its handler keeps what it needs of it;
  /// while the ring is full, waits for the oldest jobs and handles them
  /// first. It is queued by submit_job(); a job not submitted is handed out
  /// again, with the same number. With one thread, its outcome is taken
  /// within submit_job(): the handler keeps its data before.
  NewJob new_job();
  /// Queues the job new_job() gave, to be checksummed and handed to its
  /// handler in its turn. False once a handler stopped the run; from then on
  /// nothing more is handled.
  bool submit_job();
  /// Queues `file`, to be read in `mode`, whose outcome goes to `take` in its
  /// turn: for the modes' occasional files, where a function per file costs
  /// nothing that matters; the listing fills its jobs in place (new_job).
  bool submit(FileToRead file, ChecksumMode mode, std::function<bool(const ChecksumResult&)> take);
  /// Queues `action` to run in its turn.
  bool submit_action(TurnAction action);
  /// Hands the jobs queued so far to the workers now rather than with a
  /// later batch: for a submitter about to spend a while on other work, so
  /// that they are read meanwhile.
  void hand_over();
  /// Handles every job submitted; false once a handler stopped the run.
  bool finish();

 private:
  /// Takes the outcomes of the jobs queued by submit(), keeping each one's function.
  class FunctionOutcomes final : public OutcomeHandler {
   public:
    explicit FunctionOutcomes(size_t window) : takes_(window) {}
    void keep(uint64_t number, std::function<bool(const ChecksumResult&)> take) {
      takes_[number % takes_.size()] = std::move(take);
    }
    bool take_outcome(uint64_t number, const FileJob&, const ChecksumResult& result) override {
      // Let go once taken, with what the function holds.
      return std::exchange(takes_[number % takes_.size()], nullptr)(result);
    }

   private:
    std::vector<std::function<bool(const ChecksumResult&)>> takes_;
  };

  struct Slot {
    FileJob job;
    TurnAction action;  ///< set for a slot with no file
    /// Set by the worker that read the file, with its result written;
    /// an action's slot is done when published.
    std::atomic<bool> done{false};
    ChecksumResult result;
  };

  /// The jobs one worker took at once, read one after another.
  struct TakenJobs {
    /// Files to read at once; files that an old listing may settle with a
    /// look alone count an eighth each (see weight_of).
    static constexpr size_t MOST = 8;
    static constexpr size_t MOST_WEIGHT = MOST * 8;
    uint64_t jobs[MOST_WEIGHT];
    size_t count = 0;
    size_t next = 0;  ///< the next to read
  };

  /// A pass over a large file, cut into pieces that idle workers help with;
  /// lives on the stack of the worker that owns the file.
  struct SplitFile {
    const FileChecksum& file;
    const PiecePlan& plan;
    std::vector<PieceCrc> results;
    size_t next_piece = 0;
    size_t pieces_done = 0;
    SystemError error = 0;
  };

  /// Waits, handling the oldest jobs, until the slot at next_fill_ is free.
  void make_room();
  /// Counts the slot at next_fill_ in, and hands a batch to the workers.
  bool queue();
  /// Makes the slots filled so far visible to the workers (waking them for
  /// those, unless not `wake_workers`), and hands them back the slots handled
  /// since the last time.
  void publish(bool wake_workers = true);
  /// At the end of a group: checksums its last job on this thread where no
  /// worker has anything of the group left; whether it did.
  bool checksum_last_here();
  /// With no worker started: checksums on this thread every job not yet handed over.
  void checksum_unpublished_here();
  /// Reads `file`, opened for the slot of `job` (this thread's until
  /// published), on this thread, and marks the slot done.
  void checksum_slot_here(uint64_t job, FileChecksum& file);
  /// Reads passes of `file` until one is trusted, large files in pieces with the idle workers' help.
  void read_passes(FileChecksum& file, Checksummer& checksummer);
  bool find_work();
  /// Takes the next jobs for one worker, with the lock held: up to
  /// TakenJobs::MOST small files at once (eight times as many that an old
  /// listing may settle), so that a worker comes back to the lock less
  /// often, but a large one alone.
  void take_jobs(TakenJobs& taken);
  /// Checksums the file of `job` on a worker, without the lock.
  ChecksumResult checksum_job(FileJob& job, Checksummer& checksummer);
  /// Reads the pieces of one pass of `file` with the idle workers' help, and
  /// has the checksum join them.
  void read_in_pieces(FileChecksum& file, const PiecePlan& plan, Checksummer& checksummer);
  // Reads piece `piece` of `split` without the lock; records it with the lock held.
  void checksum_piece(SplitFile& split, size_t piece, Checksummer& checksummer, std::unique_lock<std::mutex>& lock);
  // Handles the jobs that are done, in order; waits for the next one while
  // `until_free` slots are not yet free, or, with `all`, until none is left.
  // Takes the lock only to wait: the slots handled go back at the next publish().
  void handle_done(size_t until_free, bool all);
  void prepare_workers(unsigned wanted);
  /// Starts the workers prepared, once; the submitting thread's alone.
  void start_workers();
  void work(Checksummer& checksummer);

  const ReadRules rules_;
  DescriptorReserve* const files_;
  /// Workers wanted until they start, then those that did.
  unsigned worker_count_ = 0;
  bool started_ = false;  ///< the submitting thread's alone
  std::unique_ptr<Checksummer> inline_checksummer_;
  FileJob inline_job_;
  /// For submit(); made once the window is known.
  std::optional<FunctionOutcomes> function_outcomes_;
  /// Empty: jobs are checksummed as they come, with `inline_checksummer_`.
  std::vector<Slot> slots_;
  /// Each slot's share of a worker's take, set as it is queued; 0: done already.
  std::vector<uint8_t> weights_;
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable job_done_;
  // Sequence numbers; slot = number % slots_.size(). The submitting thread
  // fills slots from next_submit_ to next_fill_ before it publishes them,
  // and handles them up to next_handle_, its own; it refills only those
  // before handed_back_, which no worker looks at any more.
  uint64_t next_fill_ = 0;
  uint64_t next_submit_ = 0;
  uint64_t unpublished_weight_ = 0;  ///< of the slots from next_submit_ to next_fill_
  uint64_t next_take_ = 0;
  uint64_t handed_back_ = 0;
  uint64_t next_handle_ = 0;
  bool stopping_ = false;
  bool stopped_ = false;  ///< a handler stopped the run; the submitting thread's alone
  // Who sleeps on the condition variables, so that nobody is woken for nothing.
  unsigned idle_workers_ = 0;
  bool writer_waiting_ = false;
  /// The job the submitting thread waits for, if any; set with the lock held.
  static constexpr uint64_t NONE_AWAITED = UINT64_MAX;
  std::atomic<uint64_t> awaited_{NONE_AWAITED};
  std::vector<SplitFile*> split_files_;  ///< those with pieces not yet taken
  std::condition_variable piece_done_;
  std::vector<std::thread> workers_;
  std::vector<std::unique_ptr<Checksummer>> checksummers_;  ///< one for each worker
  std::unique_ptr<Checksummer> writer_checksummer_;         ///< for the submitting thread's checksum_last_here()
};
