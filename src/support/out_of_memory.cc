#include "support/out_of_memory.h"

#include <cstdlib>
#include <mutex>
#include <new>

namespace {

// How the run ends when memory runs out. A process has one new-handler, and
// it takes no argument, so what it needs is the process's one too: the
// output's lock, which every thread that writes the output shares with it,
// and the end and status set once at the start.
struct Ending {
  std::mutex output_mutex;
  int status = 0;
  OutOfMemoryEnd end = nullptr;
  void* context = nullptr;
};
Ending g_ending;

thread_local bool t_holds_output = false;
thread_local bool t_may_run_short = false;
thread_local bool t_ending = false;

void on_out_of_memory() {
  if (t_may_run_short) throw std::bad_alloc();
  // Ran out again while ending: what could go out has gone.
  if (t_ending) std::_Exit(g_ending.status);
  t_ending = true;
  // Another thread that runs out meanwhile waits here until the process ends.
  if (!t_holds_output) g_ending.output_mutex.lock();
  t_holds_output = true;
  g_ending.end(g_ending.context);
  // Other threads may still run: nothing that would wait for them or
  // destroy what they use runs at this exit.
  std::_Exit(g_ending.status);
}

}  // namespace

void end_run_when_memory_runs_out(int status, OutOfMemoryEnd end, void* context) {
  g_ending.status = status;
  g_ending.end = end;
  g_ending.context = context;
  std::set_new_handler(on_out_of_memory);
}

OutputLock::OutputLock() : taken_(!t_holds_output) {
  if (!taken_) return;
  g_ending.output_mutex.lock();
  t_holds_output = true;
}

OutputLock::~OutputLock() {
  if (!taken_) return;
  t_holds_output = false;
  g_ending.output_mutex.unlock();
}

MemoryMayRunShort::MemoryMayRunShort() : was_(t_may_run_short) { t_may_run_short = true; }

MemoryMayRunShort::~MemoryMayRunShort() { t_may_run_short = was_; }
