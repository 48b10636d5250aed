// Loading a material picture for pasting: a 16384 x 16384 1-bit screentone
// (32 MiB as decoded, a dot every fourth pixel on every fourth row) and a
// grey picture of 8192 x 8192, each into the store of its depth with its
// reduced levels.
//
// Counters: pixels per second, and the resident memory the load takes at its
// peak above what the process held before it (VmHWM after a reset through
// /proc/self/clear_refs; 0 where the kernel refuses the reset).
// Each benchmark is best run in a process of its own (--benchmark_filter),
// as memory freed by one stays resident and is reused by the next.
#include "engine/view/material_paste.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using vorn::CMangaMaterialPaste;

long ResidentPeakKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

long ResetResidentPeakKb()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.close();
    return clear ? ResidentPeakKb() : 0;
}

QImage Tone(int side)
{
    QImage tone(side, side, QImage::Format_Mono);
    tone.setColorTable({0xffffffffu, 0xff000000u});
    for (int y = 0; y < side; ++y)
        std::memset(tone.scanLine(y), y % 4 == 0 ? 0x88 : 0x00, static_cast<std::size_t>(tone.bytesPerLine()));
    return tone;
}

QImage Grey(int side)
{
    QImage grey(side, side, QImage::Format_Grayscale8);
    for (int y = 0; y < side; ++y) {
        uchar* row = grey.scanLine(y);
        for (int x = 0; x < side; ++x)
            row[x] = static_cast<uchar>((x * 7 + y * 3) & 0xff);
    }
    return grey;
}

void RunLoad(benchmark::State& state, const QImage& picture)
{
    CMangaMaterialPaste paste(nullptr);
    long peakKb = 0;
    for (auto _ : state) {
        paste.Reset();
        const long before = ResetResidentPeakKb();
        const bool loaded = paste.LoadImage(picture, L"material", true);
        const long after = ResidentPeakKb();
        if (!loaded) {
            state.SkipWithError("the picture was not loaded");
            return;
        }
        peakKb = std::max(peakKb, after - before);
    }
    const double pixels = static_cast<double>(picture.width()) * picture.height();
    state.counters["pixels_per_s"] =
        benchmark::Counter(pixels * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_MiB"] = static_cast<double>(peakKb) / 1024.0;
    state.SetLabel(std::to_string(picture.width()) + " x " + std::to_string(picture.height()) + ", " +
                   std::to_string(picture.depth()) + " bit");
}

void BM_MaterialLoadOneBitTone(benchmark::State& state)
{
    RunLoad(state, Tone(16384));
}
BENCHMARK(BM_MaterialLoadOneBitTone)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MaterialLoadGrey(benchmark::State& state)
{
    RunLoad(state, Grey(8192));
}
BENCHMARK(BM_MaterialLoadGrey)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
