// The channel operation under a selection, as its dialog applies it: the
// engine's operation ignores the mask, so the dialog runs it on a copy and
// takes the result back through the mask. A 2048 x 2048 layer with the left
// half selected (and a soft edge column). Peers in the same run: the engine
// operation alone on the whole layer (what the selection costs on top), and
// the engine's own masked greyscale, a filter that reads the mask itself.
#include "engine/filter/colour_adjust.h"
#include "engine/filter/filter_context.h"
#include "engine/filter/through_mask.h"

#include <benchmark/benchmark.h>

namespace filter_through_mask_bench {

constexpr int kSize = 2048;

struct Scene {
    vorn::TiledImage32 layer;
    vorn::TiledImage8 mask;

    Scene()
    {
        (void)layer.Resize(kSize, kSize);
        (void)mask.Resize(kSize, kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                layer.SetPixel(x, y, 0xff000000u | static_cast<unsigned>(x & 0xff) << 16 | (y & 0xff) << 8 | 0x40);
                if (x < kSize / 2)
                    mask.SetPixel(x, y, x == kSize / 2 - 1 ? 128 : 255);
            }
    }

    vorn::TFilterContext context(bool masked)
    {
        vorn::TFilterContext c;
        c.Setup32(layer, 0, 0, masked ? &mask : nullptr, nullptr);
        c.work = vorn::TRect{0, 0, kSize, kSize};
        return c;
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

void swapRedBlue(const vorn::TFilterContext& c, vorn::TiledImage32& image)
{
    vorn::ChannelOperation32(c, image, 0, 3, 2, 1);
}

void BM_ChannelOpThroughMask(benchmark::State& state)
{
    Scene& s = scene();
    const vorn::TFilterContext c = s.context(true);
    for (auto _ : state)
        (void)vorn::RunThroughMask<vorn::CImage32>(c, s.layer, swapRedBlue);
}
BENCHMARK(BM_ChannelOpThroughMask)->Unit(benchmark::kMillisecond);

void BM_ChannelOpWholeLayerPeer(benchmark::State& state)
{
    Scene& s = scene();
    const vorn::TFilterContext c = s.context(false);
    for (auto _ : state)
        swapRedBlue(c, s.layer);
}
BENCHMARK(BM_ChannelOpWholeLayerPeer)->Unit(benchmark::kMillisecond);

void BM_MaskedGreyscalePeer(benchmark::State& state)
{
    Scene& s = scene();
    const vorn::TFilterContext c = s.context(true);
    for (auto _ : state)
        vorn::GrayscaleY32(c, s.layer);
}
BENCHMARK(BM_MaskedGreyscalePeer)->Unit(benchmark::kMillisecond);

} // namespace filter_through_mask_bench
