#include "support/out_of_memory.h"

#include <cstdlib>
#include <mutex>
#include <new>

namespace {

// One per process, as the new-handler that uses them is.
std::mutex g_output_mutex;
int g_status = 0;
OutOfMemoryEnd g_end = nullptr;
void* g_context = nullptr;

thread_local bool t_holds_output = false;
thread_local bool t_may_run_short = false;
thread_local bool t_ending = false;

void on_out_of_memory() {
  if (t_may_run_short) throw std::bad_alloc();
  // Ran out again while ending: what could go out has gone.
  if (t_ending) std::_Exit(g_status);
  t_ending = true;
  // Another thread that runs out meanwhile waits here until the process ends.
  if (!t_holds_output) g_output_mutex.lock();
  t_holds_output = true;
  g_end(g_context);
  // Other threads may still run: nothing that would wait for them or
  // destroy what they use runs at this exit.
  std::_Exit(g_status);
}

}  // namespace

void end_run_when_memory_runs_out(int status, OutOfMemoryEnd end, void* context) {
  g_status = status;
  g_end = end;
  g_context = context;
  std::set_new_handler(on_out_of_memory);
}

OutputLock::OutputLock() : taken_(!t_holds_output) {
  if (!taken_) return;
  g_output_mutex.lock();
  t_holds_output = true;
}

OutputLock::~OutputLock() {
  if (!taken_) return;
  t_holds_output = false;
  g_output_mutex.unlock();
}

MemoryMayRunShort::MemoryMayRunShort() : was_(t_may_run_short) { t_may_run_short = true; }

MemoryMayRunShort::~MemoryMayRunShort() { t_may_run_short = was_; }
