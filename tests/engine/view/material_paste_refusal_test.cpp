// Loading a material picture with memory refused at each of the load's
// allocations in turn: the load either holds the whole picture, as a load
// with all its memory does, or reports failure (false or a bad_alloc) with
// the material held before kept as it was. A material short of pixels
// would be placed and saved with holes.
#include "engine/view/material_paste.h"

#include "tests/support/failing_allocations.h"
#include "tests/support/multithreading_switch.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vorn::test {
namespace material_paste_refusal_test {

// Three tile columns and two tile rows, with a width that leaves spare bits
// in a 1-bit row.
constexpr int kW = 301;
constexpr int kH = 150;

// What the paste holds: depth, name and every pixel of the store in use.
struct THeld {
    int bpp = 0;
    std::wstring path;
    std::vector<std::uint32_t> pixels;

    bool operator==(const THeld& other) const
    {
        return bpp == other.bpp && path == other.path && pixels == other.pixels;
    }
};

THeld HeldBy(const CMangaMaterialPaste& paste)
{
    THeld held{paste.bpp, paste.path, {}};
    const auto add = [&](const auto& store) {
        for (int y = 0; y < store.height; ++y)
            for (int x = 0; x < store.width; ++x)
                held.pixels.push_back(static_cast<std::uint32_t>(store.GetPixel(x, y)));
    };
    if (paste.bpp == 1)
        add(paste.pixels1);
    else if (paste.bpp == 8)
        add(paste.pixels8);
    else if (paste.bpp == 32)
        add(paste.pixels32);
    return held;
}

// Varied pixels in every tile, none of them uniform, so every tile of the
// store must be made.
std::uint32_t Noise(int x, int y)
{
    std::uint32_t s = (static_cast<std::uint32_t>(x) * 73856093u) ^ (static_cast<std::uint32_t>(y) * 19349663u);
    s = s * 214013u + 2531011u;
    s ^= s >> 15;
    return s * 2654435761u;
}

QImage Mono()
{
    QImage picture(kW, kH, QImage::Format_Mono);
    picture.setColorTable({0xffffffffu, 0xff000000u});
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < picture.bytesPerLine(); ++x)
            picture.scanLine(y)[x] = static_cast<uchar>(Noise(x, y) >> 8);
    return picture;
}

QImage Grey()
{
    QImage picture(kW, kH, QImage::Format_Grayscale8);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            picture.scanLine(y)[x] = static_cast<uchar>(Noise(x, y) >> 8);
    return picture;
}

QImage Colour(QImage::Format format)
{
    QImage picture(kW, kH, QImage::Format_ARGB32);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            picture.setPixel(x, y, Noise(x, y) | 0xff000000u);
    return picture.convertToFormat(format);
}

struct TPictureCase {
    const char* name;
    std::function<QImage()> picture;
};

const std::vector<TPictureCase>& PictureCases()
{
    static const std::vector<TPictureCase> cases{
        {"1-bit tone", Mono},
        {"grey bytes", Grey},
        {"colour words", [] { return Colour(QImage::Format_ARGB32); }},
        {"colour bytes, converted a band at a time", [] { return Colour(QImage::Format_RGB888); }},
    };
    return cases;
}

// Outcomes of one sweep.
struct TTally {
    int points = 0;
    int whole = 0;
    int refusedKept = 0;
    // Reported success, holding other pixels (or another depth) than the
    // whole picture.
    int successShort = 0;
    // Reported failure, the material held before changed.
    int refusedChanged = 0;
};

TEST(MaterialPasteRefusal, ALoadHoldsTheWholePictureOrFailsKeepingTheMaterialBefore)
{
    const TMultithreading serial{false};
    // The material held before each load: a small colour picture.
    const QImage before = Colour(QImage::Format_ARGB32).copy(0, 0, 40, 30);
    for (const TPictureCase& c : PictureCases()) {
        SCOPED_TRACE(c.name);
        const QImage picture = c.picture();
        ASSERT_FALSE(picture.isNull());
        THeld whole;
        {
            CMangaMaterialPaste paste(nullptr);
            ASSERT_TRUE(paste.LoadImage(picture, L"new", true));
            whole = HeldBy(paste);
        }
        CMangaMaterialPaste paste(nullptr);
        ASSERT_TRUE(paste.LoadImage(before, L"before", false));
        const THeld kept = HeldBy(paste);
        const auto load = [&] { return paste.LoadImage(picture, L"new", true); };
        const int used = CountAllocations(load);
        for (const TRefusalSweep& sweep : kRefusalSweeps) {
            TTally tally;
            for (const int at : RefusalPoints(used, 150)) {
                ASSERT_TRUE(paste.LoadImage(before, L"before", false));
                bool loaded = false;
                const TRefusedRun run = RunRefusing(at, sweep.refusals, EAllocations::kAny, [&] { loaded = load(); });
                const THeld held = HeldBy(paste);
                ++tally.points;
                if (loaded && !run.threw) {
                    if (held == whole)
                        ++tally.whole;
                    else
                        ++tally.successShort;
                } else if (held == kept) {
                    ++tally.refusedKept;
                } else {
                    ++tally.refusedChanged;
                }
            }
            SCOPED_TRACE(sweep.what);
            EXPECT_EQ(tally.successShort, 0) << "of " << tally.points << " refusal points";
            EXPECT_EQ(tally.refusedChanged, 0) << "of " << tally.points << " refusal points";
            EXPECT_GT(tally.refusedKept, 0) << "no load met a refusal";
            EXPECT_GT(tally.whole, 0);
        }
    }
}

} // namespace material_paste_refusal_test
} // namespace vorn::test
