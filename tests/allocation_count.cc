// Replaces the global operator new of the test program with one that counts.
// In a file of its own, so no caller sees new and delete paired with malloc
// and free.
#include "allocation_count.h"

#include <cstdlib>
#include <new>

namespace {

thread_local size_t t_allocations = 0;

}  // namespace

size_t allocations_on_this_thread() { return t_allocations; }

void* operator new(std::size_t size) {
  ++t_allocations;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
