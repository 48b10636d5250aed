// 1-bit row copies and fills at aligned and odd bit offsets: the inner work
// of the 1-bit row blends. Rows of 8192 pixels (1 KiB).
#include "engine/support/bit_runs.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// Kept a multiple of 8 so the divisions below give exact byte counts: 8192 / 8 = 1024.
constexpr int kRowPixels = 8192;

void BM_CopyBitsRow(benchmark::State& state)
{
    const int srcOffset = static_cast<int>(state.range(0));
    const int dstOffset = static_cast<int>(state.range(1));
    const int mode = static_cast<int>(state.range(2));
    // The two spare bytes hold the bits an odd offset pushes past the row: offset 5 ends at bit
    // 8197, in byte 1025 of 1026.
    std::vector<std::uint8_t> src(kRowPixels / 8 + 2, 0x5a);
    std::vector<std::uint8_t> dst(kRowPixels / 8 + 2, 0xc3);
    for (auto _ : state) {
        vorn::CopyBits(src.data(), srcOffset, kRowPixels, dst.data(), dstOffset, mode);
        // Together with the clobber, makes the compiler treat the written bytes as read, so the
        // copy can't be dropped as dead work.
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (kRowPixels / 8));
    state.SetLabel("row of 8192 pixels");
}
// Offsets 3 and 5 differ, so source and destination bits never share a position within a byte;
// each mode runs with both offset pairs.
BENCHMARK(BM_CopyBitsRow)->Args({0, 0, 0})->Args({3, 5, 0})->Args({0, 0, 4})->Args({3, 5, 4});

void BM_FillBitsRow(benchmark::State& state)
{
    const int offset = static_cast<int>(state.range(0));
    std::vector<std::uint8_t> dst(kRowPixels / 8 + 2, 0);
    for (auto _ : state) {
        vorn::CopyBitsToBytes(dst.data(), offset, kRowPixels, 1, 0);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    // Counts the 1024 row bytes, not the spare ones, so both offsets compare directly.
    state.SetBytesProcessed(state.iterations() * (kRowPixels / 8));
    state.SetLabel("row of 8192 pixels");
}
BENCHMARK(BM_FillBitsRow)->Arg(0)->Arg(3);

} // namespace
