// The fast three-box Gaussian (sigma 2.5 and 20), the unsharp mask (radius
// 2, amount 100) and the mosaic (16-pixel cells) on a 4000 x 3000 RGBA layer
// of opaque noise, on one thread and on all, with libvips timed in the same
// run: `vips gaussblur` at the same sigmas and `vips sharpen` at its
// defaults, each a whole process reading and writing its own format on
// tmpfs (process start-up, a few milliseconds, is part of its time; vips
// sharpen converts to and from Lab inside, our unsharp mask works on RGB). Each
// iteration of ours filters a fresh copy (the copy is not timed).
#include "engine/filter/fast_gaussian_blur.h"
#include "engine/filter/mosaic.h"
#include "engine/filter/unsharp_mask.h"

#include "bench/noise_layer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace sharpen_mosaic_bench {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

const vorn::TiledImage32& NoiseLayer()
{
    static const std::unique_ptr<vorn::TiledImage32> layer = bench_support::MakeNoiseLayer(kWidth, kHeight, 2);
    return *layer;
}

template <class TRun>
void RunOurs(benchmark::State& state, const char* what, TRun&& run)
{
    const bool threaded = state.range(1) != 0;
    bench_support::FilterFreshCopies(state, NoiseLayer(), threaded, [&](const vorn::TFilterContext& context, vorn::TiledImage32& layer) {
        run(context, layer, static_cast<int>(state.range(0)));
    });
    state.SetLabel(std::string(what) + (threaded ? ", all threads" : ", 1 thread"));
}

void BM_FastGaussianBlur32(benchmark::State& state)
{
    RunOurs(state, "4000 x 3000 RGBA", [](const vorn::TFilterContext& c, vorn::TiledImage32& l, int tenths) {
        (void)vorn::FastGaussianBlurTiled32(c, l, tenths / 10.0);
    });
}
BENCHMARK(BM_FastGaussianBlur32)
    ->ArgsProduct({{25, 200}, {0, 1}})
    ->ArgNames({"sigma10", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_UnsharpMask32(benchmark::State& state)
{
    RunOurs(state, "4000 x 3000 RGBA, amount 100", [](const vorn::TFilterContext& c, vorn::TiledImage32& l, int r) {
        benchmark::DoNotOptimize(vorn::UnsharpMask32(c, l, r, 100));
    });
}
BENCHMARK(BM_UnsharpMask32)
    ->ArgsProduct({{2}, {0, 1}})
    ->ArgNames({"radius", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Mosaic32(benchmark::State& state)
{
    RunOurs(state, "4000 x 3000 RGBA (serial filter)", [](const vorn::TFilterContext& c, vorn::TiledImage32& l, int n) {
        vorn::TiledImage32 copy;
        if (copy.Assign(l))
            (void)vorn::Mosaic32(c, copy, l, n, n, true);
    });
}
BENCHMARK(BM_Mosaic32)->ArgsProduct({{16}, {1}})->ArgNames({"cell", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();

// --- libvips, the same size and bands, as whole processes ---------------

struct TVipsInput {
    std::string dir;
    bool ready = false;
};

const TVipsInput& VipsInput()
{
    static const TVipsInput input = [] {
        TVipsInput in;
        if (std::system("command -v vips >/dev/null 2>&1") != 0)
            return in;
        const std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        in.dir = (base / ("vorn_bench_vips_" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(in.dir);
        const std::string d = in.dir;
        const std::string make = "vips gaussnoise " + d + "/n.v 4000 3000 --mean 128 --sigma 60 && vips bandjoin '" + d
            + "/n.v " + d + "/n.v " + d + "/n.v " + d + "/n.v' " + d + "/f.v && vips cast " + d + "/f.v " + d
            + "/in.v uchar && vips copy " + d + "/in.v " + d + "/srgb.v --interpretation srgb >/dev/null 2>&1";
        in.ready = std::system(make.c_str()) == 0;
        return in;
    }();
    // Made after the input, so gone before it: the tmpfs folder goes at exit.
    struct TRemover {
        std::string dir;
        ~TRemover()
        {
            if (!dir.empty())
                std::filesystem::remove_all(dir);
        }
    };
    static const TRemover remover{input.dir};
    return input;
}

// operation: the vips operation; after: its arguments after the two files.
void RunVips(benchmark::State& state, const std::string& operation, const std::string& input, const std::string& after)
{
    const TVipsInput& in = VipsInput();
    if (!in.ready) {
        state.SkipWithError("vips is not installed (libvips-tools)");
        return;
    }
    const bool threaded = state.range(1) != 0;
    const std::string command = "vips " + operation + " " + in.dir + "/" + input + " " + in.dir + "/out.v " + after
        + (threaded ? "" : " --vips-concurrency=1") + " >/dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("vips failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t{kWidth} * kHeight);
    state.SetLabel(threaded ? "vips, all threads" : "vips, 1 thread");
}

void BM_VipsGaussblur(benchmark::State& state)
{
    RunVips(state, "gaussblur", "in.v", std::to_string(state.range(0) / 10.0));
}
BENCHMARK(BM_VipsGaussblur)
    ->ArgsProduct({{25, 200}, {0, 1}})
    ->ArgNames({"sigma10", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_VipsSharpen(benchmark::State& state)
{
    // Its sharpening works on lightness, so it takes the image as sRGB; sigma
    // 2 matches our radius 2.
    RunVips(state, "sharpen", "srgb.v", "--sigma 2");
}
BENCHMARK(BM_VipsSharpen)->ArgsProduct({{0}, {0, 1}})->ArgNames({"", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace sharpen_mosaic_bench
