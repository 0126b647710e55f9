// Throughput of every CRC-32 kernel this processor can run, the reference
// table and two library peers (zlib, libdeflate) over hot buffers of 8 B to
// 64 MiB; and the time of a CRC combine over those lengths, against zlib's.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "checksum/crc32_combine.h"
#include "checksum/crc32_kernels.h"
#include "checksum/crc_table.h"

namespace {

const std::vector<uint8_t>& buffer() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b(64 << 20);
    std::mt19937_64 generator(1);
    for (auto& byte : b) byte = static_cast<uint8_t>(generator());
    return b;
  }();
  return bytes;
}

template <typename Update>
void run(benchmark::State& state, Update update) {
  const size_t size = static_cast<size_t>(state.range(0));
  const uint8_t* data = buffer().data();
  uint32_t crc = 0;
  for (auto _ : state) {
    crc = update(crc, data, size);
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

// Under 16 bytes, the short-input path, four wide lanes, and on to sizes past the caches.
void apply_sizes(benchmark::internal::Benchmark* b) {
  for (int64_t size : {int64_t{8}, int64_t{64}, int64_t{512}, int64_t{4} << 10, int64_t{256} << 10, int64_t{64} << 20})
    b->Arg(size);
}

uint32_t reference(uint32_t crc, const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) crc = CRC_TABLE.update(crc, data[i]);
  return crc;
}

// The libraries take and return the complemented value.
uint32_t zlib(uint32_t crc, const uint8_t* data, size_t size) {
  return static_cast<uint32_t>(crc32_z(crc, data, size));
}
uint32_t libdeflate(uint32_t crc, const uint8_t* data, size_t size) { return libdeflate_crc32(crc, data, size); }

// A combine costs a multiplication per bit set in the length; the sizes above have one.
constexpr int64_t COMBINE_MANY_BITS = (int64_t{64} << 20) - 1;

// Args: the length of the second piece. Chained, so each call waits on the last.
template <typename Combine>
void run_combine(benchmark::State& state, Combine combine) {
  const uint64_t length = static_cast<uint64_t>(state.range(0));
  uint32_t crc = 0x12345678u;
  for (auto _ : state) {
    crc = static_cast<uint32_t>(combine(crc, 0x9ABCDEF0u, length));
    benchmark::DoNotOptimize(crc);
  }
}

int register_all() {
  for (size_t i = 0; i < CRC32_KERNEL_COUNT; ++i) {
    const Crc32Kernel& kernel = CRC32_KERNELS[i];
    if (!kernel.usable()) continue;
    benchmark::RegisterBenchmark((std::string("verlix/") + kernel.name).c_str(), [&kernel](benchmark::State& s) {
      run(s, [&kernel](uint32_t crc, const uint8_t* d, size_t n) { return kernel.update(crc, d, n); });
    })->Apply(apply_sizes);
  }
  benchmark::RegisterBenchmark("reference/byte-table", [](benchmark::State& s) {
    run(s, reference);
  })->Apply(apply_sizes);
  benchmark::RegisterBenchmark("peer/zlib", [](benchmark::State& s) { run(s, zlib); })->Apply(apply_sizes);
  benchmark::RegisterBenchmark("peer/libdeflate-" LIBDEFLATE_VERSION_STRING, [](benchmark::State& s) {
    run(s, libdeflate);
  })->Apply(apply_sizes);
  // zlib has a crc32_combine of its own: the arguments pick ours.
  benchmark::RegisterBenchmark("combine/verlix",
                               [](benchmark::State& s) {
                                 run_combine(s,
                                             [](uint32_t a, uint32_t b, uint64_t n) { return crc32_combine(a, b, n); });
                               })
      ->Apply(apply_sizes)
      ->Arg(COMBINE_MANY_BITS);
  benchmark::RegisterBenchmark("combine/zlib",
                               [](benchmark::State& s) {
                                 run_combine(s, [](uint32_t a, uint32_t b, uint64_t n) {
                                   return crc32_combine64(a, b, static_cast<z_off64_t>(n));
                                 });
                               })
      ->Apply(apply_sizes)
      ->Arg(COMBINE_MANY_BITS);
  return 0;
}

const int g_registered = register_all();

}  // namespace

BENCHMARK_MAIN();
