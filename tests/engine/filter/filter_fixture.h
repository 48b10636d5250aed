#pragma once
// Small stores and masks for the filter tests: seeded random content with
// the cases filters get wrong (absent tiles with zero and non-zero fills,
// transparent pixels that still carry colour bits, partial edge tiles, mask
// values 0, 1, 128, 254, 255), and a pixel-by-pixel comparison.
#include "engine/filter/filter_context.h"
#include "engine/support/parallel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace vorn::test {

// Runs fn with the engine's multithreading off, then on.
struct TThreadModes {
    template <class TFn>
    static void Each(TFn&& fn)
    {
        for (bool threaded : {false, true}) {
            SCOPED_TRACE(threaded ? "all threads" : "one thread");
            SetMultithreadingEnabled(threaded);
            fn(threaded);
        }
        SetMultithreadingEnabled(true);
    }
};

inline TBpp32 RandomPixel32(std::mt19937& rng)
{
    switch (rng() % 8) {
    case 0: return 0;
    case 1: return rng() & 0x00ffffffu;  // transparent with colour bits
    case 2: return 0xff000000u | (rng() & 0x00ffffffu);
    case 3: return 0xffffffffu;
    default: return static_cast<TBpp32>(rng());
    }
}

// 300 x 200 (3 x 2 tiles, the last column and row partial). Tile (0, 0)
// random, (1, 0) absent with fill 0, (2, 0) absent with a non-zero fill,
// (0, 1) random in its left half only, (1, 1) random, (2, 1) absent fill 0.
template <class TStore, class TRandom>
void MakeLayerLike(TStore& store, unsigned seed, int w, int h, typename TStore::Pixel absentFill, TRandom random)
{
    ASSERT_TRUE(store.Resize(w, h));
    std::mt19937 rng(seed);
    if (store.tilesAcross > 2)
        store.SetTileFill(2, 0, absentFill);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int col = x / 128;
            const int row = y / 128;
            const bool isRandom = (col == 0 && row == 0) || (col == 1 && row == 1) || (col == 0 && row == 1 && x < 64);
            if (isRandom)
                store.SetPixel(x, y, random(rng));
        }
}

inline void MakeLayer32(TiledImage32& store, unsigned seed, int w = 300, int h = 200)
{
    MakeLayerLike(store, seed, w, h, 0x80336699u, RandomPixel32);
}

// The same layout in 8 bits: a third of the random pixels 0, fill 77.
inline void MakeLayer8(TiledImage8& store, unsigned seed, int w = 300, int h = 200)
{
    MakeLayerLike(store, seed, w, h, TBpp8{77}, [](std::mt19937& rng) {
        return static_cast<TBpp8>(rng() % 3 == 0 ? 0 : rng());
    });
}

// A mask of w x h: random bytes from a fixed set over a band, an absent
// tile with fill 255 at (0, 0) when the grid has it, the rest 0.
inline void MakeMask(TiledImage8& mask, unsigned seed, int w, int h)
{
    ASSERT_TRUE(mask.Resize(w, h));
    std::mt19937 rng(seed);
    const std::uint8_t values[] = {0, 0, 1, 128, 254, 255, 255, 37};
    mask.SetTileFill(0, 0, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 128; x < w; ++x)
            if ((x + y) % 3 != 0)
                mask.SetPixel(x, y, values[rng() % 8]);
}

template <class T>
std::vector<typename TiledImage<T>::Pixel> Pixels(const TiledImage<T>& store)
{
    std::vector<typename TiledImage<T>::Pixel> out;
    out.reserve(static_cast<std::size_t>(store.width) * store.height);
    for (int y = 0; y < store.height; ++y)
        for (int x = 0; x < store.width; ++x)
            out.push_back(store.GetPixel(x, y));
    return out;
}

// First differing pixel, for readable failures.
template <class TPixel>
::testing::AssertionResult SamePixels(const std::vector<TPixel>& expected, const std::vector<TPixel>& actual,
                                      int width)
{
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << "sizes differ";
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (expected[i] != actual[i])
        {
            char text[96];
            std::snprintf(text, sizeof text, "pixel (%d, %d): expected 0x%08x, got 0x%08x",
                          static_cast<int>(i % width), static_cast<int>(i / width),
                          static_cast<unsigned>(expected[i]), static_cast<unsigned>(actual[i]));
            return ::testing::AssertionFailure() << text;
        }
    return ::testing::AssertionSuccess();
}

// How a filter run is framed: over the whole image without a mask;
// through a mask made from `maskSeed`; through one made from maskSeed + 1,
// larger than the image by (100, maskGrowY) and moved by (37, 45); or over
// a work rectangle only.
enum class EFrame { kNoMask, kMask, kMaskOffset, kWork };

struct TFramed {
    TFilterContext context;
    TiledImage8 mask;
};

inline void Frame(TFramed& f, EFrame kind, int w, int h, unsigned maskSeed, int maskGrowY)
{
    f.context = TFilterContext();
    f.context.work = TRect(0, 0, w, h);
    switch (kind) {
    case EFrame::kNoMask:
        break;
    case EFrame::kMask:
        MakeMask(f.mask, maskSeed, w, h);
        f.context.mask = &f.mask;
        break;
    case EFrame::kMaskOffset:
        MakeMask(f.mask, maskSeed + 1, w + 100, h + maskGrowY);
        f.context.mask = &f.mask;
        f.context.offsetX = 37;
        f.context.offsetY = 45;
        break;
    case EFrame::kWork:
        f.context.work = TRect(20, 30, 150, 120);
        break;
    }
}

inline void CopyStore(const TiledImage32& from, TiledImage32& to)
{
    ASSERT_TRUE(to.Assign(from));
}

inline void CopyStore(const TiledImage8& from, TiledImage8& to)
{
    ASSERT_TRUE(to.Assign(from));
}

} // namespace vorn::test
