// Checksums files on worker threads and hands each job's outcome on, strictly
// in the order the jobs were submitted, so what the run prints is byte for
// byte that of one thread. The thread that submits is the one writer: every
// outcome is handled on it. A fixed ring of job slots bounds what is in
// flight and what waits for its turn. A large file is cut into pieces that
// idle workers help with, and the pieces' CRCs are joined into the file's.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "checksum/checksum_file.h"
#include "platform/platform.h"

/// A file to checksum. It owns everything it needs, so it can outlive the
/// walk's record of the file.
struct FileJob {
  std::shared_ptr<Directory> directory;  ///< open until the file is read; null: `name` is a full path
  std::string name;
  EntryKind kind = EntryKind::file;
  FileStamp stamp;
  StampKnown stamp_known = StampKnown::nothing;
  ChecksumMode mode = ChecksumMode::binary;
  /// What an earlier listing recorded of the file, to take unopened while its
  /// stamp holds; it outlives the job, and no one changes it meanwhile.
  const RecordedFile* recorded = nullptr;
};

/// What becomes of a job's outcome (a line printed, a verdict counted); runs
/// on the submitting thread in the job's turn. False stops the run (its
/// output failed): nothing after it is handled.
using OutcomeHandler = std::function<bool(const ChecksumResult&)>;
/// Something to do in its turn that needs no checksum (a message); false stops the run.
using TurnAction = std::function<bool()>;

class OrderedChecksums : private PieceReader {
 public:
  /// Checksums on `threads` worker threads; with one (or 0), on the
  /// submitting thread itself as each job comes, with no hand-off at all.
  explicit OrderedChecksums(unsigned threads);
  /// Stops the workers; jobs not yet handled are dropped.
  ~OrderedChecksums();
  OrderedChecksums(const OrderedChecksums&) = delete;
  OrderedChecksums& operator=(const OrderedChecksums&) = delete;

  /// Queues a file whose outcome goes to `handle` in its turn; while the ring
  /// is full, waits for the oldest jobs and handles them. False once a
  /// handler stopped the run; from then on nothing more is handled.
  bool submit(FileJob job, OutcomeHandler handle);
  /// Queues `action` to run in its turn.
  bool submit_action(TurnAction action);
  /// Handles every job submitted; false once a handler stopped the run.
  bool finish();

 private:
  struct Slot {
    FileJob job;
    OutcomeHandler handle;
    TurnAction action;  ///< set for a slot with no file
    bool done = false;
    ChecksumResult result;
  };

  /// A large file being checksummed in pieces; lives on its owner's stack.
  struct SplitFile {
    FileHandle file;
    ChecksumMode mode = ChecksumMode::binary;
    uint64_t size = 0;
    size_t pieces = 0;
    size_t next_piece = 0;
    size_t pieces_done = 0;
    /// Binary pieces count their bytes as read and never end the text.
    std::vector<Checksummer::TextPiece> results;
    SystemError error = 0;
  };

  bool queue(Slot slot);
  /// Makes the slots filled so far visible to the workers.
  void publish();
  bool find_work();
  // Reads piece `piece` of `split` without the lock; records it with the lock held.
  void checksum_piece(SplitFile& split, size_t piece, Checksummer& checksummer, std::unique_lock<std::mutex>& lock);
  bool read_in_pieces(FileHandle file, const FileStamp& before, ChecksumMode mode, Checksummer& checksummer,
                      uint32_t& crc) override;
  // Handles the jobs that are done, in order; waits for the next one while
  // `until_free` slots are not yet free, or, with `all`, until none is left.
  void handle_done(size_t until_free, bool all);
  void work();

  const unsigned worker_count_;  ///< 0: jobs are checksummed as they come, with `inline_checksummer_`
  std::unique_ptr<Checksummer> inline_checksummer_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable job_done_;
  // Sequence numbers; slot = number % slots_.size(). The submitting thread
  // fills slots from next_submit_ to next_fill_ before it publishes them.
  uint64_t next_fill_ = 0;
  uint64_t next_submit_ = 0;
  uint64_t next_take_ = 0;
  uint64_t next_handle_ = 0;
  bool stopping_ = false;
  bool stopped_ = false;  ///< a handler stopped the run; the submitting thread's alone
  bool out_of_memory_ = false;
  // Who sleeps on the condition variables, so that nobody is woken for nothing.
  unsigned idle_workers_ = 0;
  bool writer_waiting_ = false;
  std::vector<SplitFile*> split_files_;  ///< those with pieces not yet taken
  std::condition_variable piece_done_;
  std::vector<std::thread> workers_;
};
