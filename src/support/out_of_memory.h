// Memory that runs out, on whichever thread, ends the run one way: what was
// written so far goes out, a message says what was being done, and the
// process ends with its status. The new-handler takes that road wherever
// memory is asked for, so no caller looks for a failed allocation. The
// thread that runs out may not be the one that writes the output, so that
// writer changes what it holds only under an OutputLock, which the ending
// thread takes first: the output it writes out is whole, and nothing is
// written after it.
#pragma once

/// Writes out what the run has written so far and says what it was doing,
/// allocating nothing. Runs at most once, on the thread that ran out, with
/// the output's lock held; the process then ends.
using OutOfMemoryEnd = void (*)(void* context);

/// From now on, memory that runs out on any thread runs `end(context)` and
/// ends the process with `status`.
void end_run_when_memory_runs_out(int status, OutOfMemoryEnd end, void* context);

/// Held while the output's state changes, by the thread that writes it. A
/// thread may take it again while it holds it.
class OutputLock {
 public:
  OutputLock();
  ~OutputLock();
  OutputLock(const OutputLock&) = delete;
  OutputLock& operator=(const OutputLock&) = delete;

 private:
  bool taken_;  ///< false when this thread held it already
};

/// While one lives, memory that runs out on this thread fails the request
/// with std::bad_alloc instead of ending the run: for what a run can do
/// without, such as the threads beyond the first.
class MemoryMayRunShort {
 public:
  MemoryMayRunShort();
  ~MemoryMayRunShort();
  MemoryMayRunShort(const MemoryMayRunShort&) = delete;
  MemoryMayRunShort& operator=(const MemoryMayRunShort&) = delete;

 private:
  bool was_;
};
