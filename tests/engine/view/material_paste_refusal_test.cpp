// Loading a material picture with memory refused at each of the load's
// allocations in turn: the load either holds the whole picture, as a load
// with all its memory does, or reports failure (false or a bad_alloc) with
// the material held before kept as it was. A material short of pixels
// would be placed and saved with holes.
#include "engine/view/material_paste.h"
#include "material_paste_held.h"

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
        TMaterialHeld whole;
        {
            CMangaMaterialPaste paste(nullptr);
            ASSERT_TRUE(paste.LoadImage(picture, L"new", true));
            whole = HeldBy(paste);
        }
        CMangaMaterialPaste paste(nullptr);
        ASSERT_TRUE(paste.LoadImage(before, L"before", false));
        const TMaterialHeld kept = HeldBy(paste);
        const auto load = [&] { return paste.LoadImage(picture, L"new", true); };
        const int used = CountAllocations(load);
        for (const TRefusalSweep& sweep : kRefusalSweeps) {
            TTally tally;
            for (const int at : RefusalPoints(used, 150)) {
                ASSERT_TRUE(paste.LoadImage(before, L"before", false));
                bool loaded = false;
                const TRefusedRun run = RunRefusing(at, sweep.refusals, EAllocations::kAny, [&] { loaded = load(); });
                const TMaterialHeld held = HeldBy(paste);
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
