// Throughput of every compiled CRC-32 kernel, the reference table and two
// library peers (zlib, libdeflate) over hot buffers of 64 B to 64 MiB.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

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

void apply_sizes(benchmark::internal::Benchmark* b) {
  for (int64_t size : {int64_t{64}, int64_t{4} << 10, int64_t{256} << 10, int64_t{64} << 20}) b->Arg(size);
}

uint32_t reference(uint32_t crc, const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) crc = g_crc_table.update(crc, data[i]);
  return crc;
}

// The libraries take and return the complemented value.
uint32_t zlib(uint32_t crc, const uint8_t* data, size_t size) { return static_cast<uint32_t>(crc32_z(crc, data, size)); }
uint32_t libdeflate(uint32_t crc, const uint8_t* data, size_t size) { return libdeflate_crc32(crc, data, size); }

int register_all() {
  for (size_t i = 0; i < CRC32_KERNEL_COUNT; ++i) {
    const Crc32Kernel& kernel = CRC32_KERNELS[i];
    if (!kernel.usable()) continue;
    benchmark::RegisterBenchmark((std::string("verlix/") + kernel.name).c_str(), [&kernel](benchmark::State& s) {
      run(s, [&kernel](uint32_t crc, const uint8_t* d, size_t n) { return kernel.update(crc, d, n); });
    })->Apply(apply_sizes);
  }
  benchmark::RegisterBenchmark("reference/byte-table", [](benchmark::State& s) { run(s, reference); })
      ->Apply(apply_sizes);
  benchmark::RegisterBenchmark("peer/zlib", [](benchmark::State& s) { run(s, zlib); })->Apply(apply_sizes);
  benchmark::RegisterBenchmark("peer/libdeflate", [](benchmark::State& s) { run(s, libdeflate); })->Apply(apply_sizes);
  return 0;
}

const int g_registered = register_all();

}  // namespace

BENCHMARK_MAIN();
