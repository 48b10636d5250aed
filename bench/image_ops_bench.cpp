// Whole-image operations of the plain images on square images of the given
// side: fills, blits, the scaled copy, flattening and the uniform scan.
#include "engine/image/image1.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace vorn {
namespace {

// Builds a test image whose alpha, (x + y) & 255, runs through 0 to 255 along each row and starts
// one higher on the next. The rest of the pixel is x * 977 + y, which must stay below 2^24 or it
// would spill into the alpha bits: at side 2048 the largest value is 2047 * 978 = 2001966.
CImage32 Gradient(int side)
{
    CImage32 img(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            img.SetPixelFast(x, y, (static_cast<TBpp32>((x + y) & 255) << 24) | static_cast<TBpp32>(x * 977 + y));
    return img;
}

void Report(benchmark::State& state, int side, int bytesPerPixel)
{
    // One factor is widened first, so the product is computed in 64 bits.
    const std::int64_t pixels = static_cast<std::int64_t>(side) * side;
    state.SetItemsProcessed(state.iterations() * pixels);
    state.SetBytesProcessed(state.iterations() * pixels * bytesPerPixel);
    state.SetLabel(std::to_string(side) + "x" + std::to_string(side));
}

void BM_Image32_FillRectBlend(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    CImage32 img = Gradient(side);
    // The image is not rebuilt between iterations, so each fill works on what the previous one
    // left.
    for (auto _ : state)
        benchmark::DoNotOptimize(img.FillRectBlend(0, 0, side, side, 0xff336699u, 128));
    Report(state, side, 4);
}

void BM_Image32_Copy(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const CImage32 source = Gradient(side);
    CImage32 img(side, side);
    for (auto _ : state)
        benchmark::DoNotOptimize(img.Copy(0, 0, source));
    Report(state, side, 4);
}

void BM_Image32_BlendOver(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const CImage32 source = Gradient(side);
    // The target keeps the result of every pass; only the first blends onto the fresh gradient.
    CImage32 img = Gradient(side);
    TPaintOp32 over;
    over.mode = EPaintMode::kNormal;
    over.opacity = 200;
    for (auto _ : state)
        benchmark::DoNotOptimize(img.Blit(over, 0, 0, source));
    Report(state, side, 4);
}

void BM_Image32_StretchHalf(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const CImage32 source = Gradient(side);
    CImage32 img(side / 2, side / 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(img.StretchCopy(source));
    // Throughput counts target pixels, not source pixels read: side 2048 is reported as 1024x1024.
    Report(state, side / 2, 4);
}

void BM_Image32_FlattenOnChecker(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const CImage32 source = Gradient(side);
    CImage32 img(side, side);
    for (auto _ : state) {
        // Flattening changes the image in place, so the source with its varied alpha is copied
        // back before each pass, with the clock stopped to keep that copy out of the result.
        state.PauseTiming();
        (void)img.Copy(0, 0, source);
        state.ResumeTiming();
        benchmark::DoNotOptimize(img.FlattenOnChecker(0xffffffffu, 0xffcccccc, 16));
    }
    Report(state, side, 4);
}

void BM_Image32_IsUniform(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    CImage32 img(side, side);
    // Filled with the very value the scan tests for, so no mismatch can end it early.
    img.Fill(0x12345678u);
    for (auto _ : state)
        benchmark::DoNotOptimize(img.IsUniform(0x12345678u));
    Report(state, side, 4);
}

void BM_Image8_FillRectBlend(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    CImage8 img(side, side);
    (void)img.Fill(17);
    for (auto _ : state)
        benchmark::DoNotOptimize(img.FillRectBlend(0, 0, side, side, 200, 100));
    Report(state, side, 1);
}

void BM_Image1_CopyOddOffset(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    CImage1 source(side, side);
    (void)source.Fill(0);
    // Sets every third pixel, shifted by row: x = 0, 3, 6 in row 0 and 1, 4, 7 in row 1.
    for (int y = 0; y < side; ++y)
        for (int x = y % 3; x < side; x += 3)
            source.SetPixelFast(x, y, 1);
    CImage1 img(side, side);
    (void)img.Fill(0);
    // Source column 5 and target column 3 differ modulo 8, so bits change their place within a
    // byte. The width side - 5 ends the read exactly at the source's right edge.
    for (auto _ : state)
        benchmark::DoNotOptimize(img.CopyRect(3, 0, source, 5, 0, side - 5, side));
    // Report takes whole bytes per pixel, which a one-bit image lacks, so only items are set here.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(side) * side);
    state.SetLabel(std::to_string(side) + "x" + std::to_string(side));
}

BENCHMARK(BM_Image32_FillRectBlend)->Arg(2048);
BENCHMARK(BM_Image32_Copy)->Arg(2048);
BENCHMARK(BM_Image32_BlendOver)->Arg(2048);
BENCHMARK(BM_Image32_StretchHalf)->Arg(2048);
BENCHMARK(BM_Image32_FlattenOnChecker)->Arg(2048);
BENCHMARK(BM_Image32_IsUniform)->Arg(2048);
BENCHMARK(BM_Image8_FillRectBlend)->Arg(2048);
BENCHMARK(BM_Image1_CopyOddOffset)->Arg(2048);

} // namespace
} // namespace vorn
