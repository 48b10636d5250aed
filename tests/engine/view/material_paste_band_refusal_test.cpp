// Loading a material picture that is converted a band at a time, with the
// memory of each band's conversion refused in turn (Qt takes an image's
// pixels with malloc): a band whose colours cannot be read must fail the
// load, the material held before kept, rather than leave the load to guess
// the picture's depth and go on once memory is back. The load either holds
// what a load with all its memory holds, depth included, or fails.
#include "engine/view/material_paste.h"
#include "material_paste_held.h"

#include "tests/support/failing_malloc.h"
#include "tests/support/multithreading_switch.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vorn::test {
namespace material_paste_band_refusal_test {

// Three bands of conversion; a band's copy and its words both pass kLarge,
// while no tile, row or level of the stores does.
constexpr int kW = 600;
constexpr int kH = 150;
constexpr std::size_t kLarge = 100 * 1024;

// Grey or coloured words, then stored in a format Qt converts band by band.
QImage Picture(bool grey, QImage::Format format)
{
    QImage picture(kW, kH, QImage::Format_ARGB32);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const std::uint32_t n = Noise(x, y);
            const int v = static_cast<int>(n >> 8 & 255);
            picture.setPixel(x, y, grey ? qRgb(v, v, v) : (n | 0xff000000u));
        }
    return picture.convertToFormat(format);
}

struct TCase {
    const char* name;
    std::function<QImage()> picture;
    int bpp;
};

TEST(MaterialPasteBandRefusal, AnUnreadableBandFailsTheLoadKeepingTheMaterialBefore)
{
    if (!kMallocRefusable)
        GTEST_SKIP() << "malloc cannot be refused under AddressSanitizer";
    const TMultithreading serial(false);
    const std::vector<TCase> cases{
        {"grey bytes of three channels", [] { return Picture(true, QImage::Format_RGB888); }, 8},
        {"grey, 16 bits a channel", [] { return Picture(true, QImage::Format_RGBA64); }, 8},
        {"colour bytes of three channels", [] { return Picture(false, QImage::Format_RGB888); }, 32},
    };
    const QImage before = Picture(false, QImage::Format_ARGB32).copy(0, 0, 40, 30);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture = c.picture();
        ASSERT_FALSE(picture.isNull());
        TMaterialHeld whole;
        {
            CMangaMaterialPaste paste(nullptr);
            ASSERT_TRUE(paste.LoadImage(picture, L"new", true));
            ASSERT_EQ(paste.bpp, c.bpp);
            whole = HeldBy(paste);
        }
        CMangaMaterialPaste paste(nullptr);
        ASSERT_TRUE(paste.LoadImage(before, L"before", false));
        const TMaterialHeld kept = HeldBy(paste);
        int met = 0;
        {
            const TFailingMallocs counting(kLarge, 1 << 30, 0);
            ASSERT_TRUE(paste.LoadImage(picture, L"new", true));
            met = counting.Met();
        }
        ASSERT_GE(met, 2) << "the picture must be converted in bands";

        int failedKept = 0;
        int wrong = 0;
        for (int at = 0; at < met; ++at) {
            ASSERT_TRUE(paste.LoadImage(before, L"before", false));
            bool loaded = false;
            {
                const TFailingMallocs refusing(kLarge, at, 1);
                loaded = paste.LoadImage(picture, L"new", true);
            }
            const TMaterialHeld held = HeldBy(paste);
            if (loaded ? held == whole : held == kept) {
                failedKept += !loaded;
                continue;
            }
            ++wrong;
            ADD_FAILURE() << "large malloc " << at << " of " << met << " refused: the load "
                          << (loaded ? "said it worked holding a " + std::to_string(held.bpp) + "-bit material"
                                     : std::string("failed without keeping the material before"));
        }
        EXPECT_EQ(wrong, 0) << "of " << met << " refusal points";
        EXPECT_GT(failedKept, 0) << "no load met a refusal";
    }
}

} // namespace material_paste_band_refusal_test
} // namespace vorn::test
