// ASCII-mode against binary-mode throughput on the same large text, in memory
// and through checksum_file on a file, with verlix's CRC kernel, with zlib's as
// a stand-in for a fast one, and with none (what the text-mode view itself costs).
// Built with -DVERLIX_BENCHMARKS=ON and run by hand (see doc/developing.md).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "checksum/ascii_crc.h"
#include "checksum/checksum_file.h"
#include "checksum/crc32.h"
#include "checksum/crc_table.h"

namespace {

constexpr size_t BENCH_TEXT_BYTES = 64u << 20;
constexpr size_t BENCH_BLOCK_BYTES = 256u << 10;

// Lines of 0 to 100 printable characters, like source code or prose.
std::string make_text(const char* line_end) {
  std::mt19937 random(1);
  std::string text;
  text.reserve(BENCH_TEXT_BYTES + 256);
  while (text.size() < BENCH_TEXT_BYTES) {
    for (auto n = random() % 101; n > 0; --n) text += static_cast<char>(' ' + random() % 95);
    text += line_end;
  }
  return text;
}

const std::string& text_with(bool crlf) {
  static const std::string lf_text = make_text("\n"), crlf_text = make_text("\r\n");
  return crlf ? crlf_text : lf_text;
}

struct MemorySource {
  const std::string* data;
  size_t position = 0;

  static int64_t read(void* context, uint8_t* buffer, size_t size) {
    auto* self = static_cast<MemorySource*>(context);
    size_t count = std::min(size, self->data->size() - self->position);
    memcpy(buffer, self->data->data() + self->position, count);
    self->position += count;
    return static_cast<int64_t>(count);
  }
};

uint32_t zlib_kernel(uint32_t crc, const void* data, size_t size) {
  return ~static_cast<uint32_t>(crc32_z(~crc, static_cast<const Bytef*>(data), size));
}

uint32_t no_kernel(uint32_t crc, const void*, size_t) { return crc; }

const Crc32Function BENCH_KERNELS[] = {crc32_update, zlib_kernel, no_kernel};
const char* const BENCH_KERNEL_NAMES[] = {"verlix", "zlib", "none"};

// Args: kernel index. The raw bytes of the LF text, read in blocks as binary mode reads a file.
void binary_in_memory(benchmark::State& state) {
  const std::string& text = text_with(false);
  Crc32Function kernel = BENCH_KERNELS[state.range(0)];
  static std::vector<uint8_t> buffer(BENCH_BLOCK_BYTES);
  for (auto _ : state) {
    MemorySource memory{&text};
    uint32_t crc = 0xFFFFFFFFu;
    for (int64_t got; (got = MemorySource::read(&memory, buffer.data(), buffer.size())) > 0;)
      crc = kernel(crc, buffer.data(), static_cast<size_t>(got));
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.SetLabel(BENCH_KERNEL_NAMES[state.range(0)]);
}

// Args: kernel index, 1 for the CR LF text. The file's bytes as ASCII mode counts them.
void ascii_in_memory(benchmark::State& state) {
  const std::string& text = text_with(state.range(1) != 0);
  Crc32Function kernel = BENCH_KERNELS[state.range(0)];
  static std::vector<uint8_t> buffer(BENCH_BLOCK_BYTES);
  for (auto _ : state) {
    MemorySource memory{&text};
    uint32_t crc = 0xFFFFFFFFu;
    bool after_cr = false;
    for (int64_t got; (got = MemorySource::read(&memory, buffer.data(), buffer.size())) > 0;)
      crc = crc32_update_text(crc, buffer.data(), static_cast<size_t>(got), after_cr, kernel);
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.SetLabel(std::string(BENCH_KERNEL_NAMES[state.range(0)]) + (state.range(1) ? " CR LF text" : " LF text"));
}

// Args: 0 binary, 1 text mode. checksum_file on the LF text in a file (in the page cache after the first pass).
void checksum_a_file(benchmark::State& state) {
  static const std::string path = [] {
    std::string name = "/tmp/verlix-bench-" + std::to_string(getpid());
    std::ofstream(name, std::ios::binary) << text_with(false);
    return name;
  }();
  const ChecksumMode mode = state.range(0) ? ChecksumMode::text : ChecksumMode::binary;
  Checksummer checksummer;
  FileToRead file;
  file.path = path;
  file.stamp.size = text_with(false).size();
  for (auto _ : state) benchmark::DoNotOptimize(checksummer.checksum_file(file, mode));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text_with(false).size()));
  state.SetLabel(mode == ChecksumMode::text ? "ascii" : "binary");
}

BENCHMARK(binary_in_memory)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(ascii_in_memory)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(checksum_a_file)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  unlink(("/tmp/verlix-bench-" + std::to_string(getpid())).c_str());
  return 0;
}
