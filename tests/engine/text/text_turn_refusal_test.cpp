// The end of a text drawing, run with each of its allocations refused in
// turn: the free turn and a renderer give the whole drawing or report
// failure with the image as it was; never the one pixel an image copy that
// found no memory leaves behind, nor text left unturned as if it were done.
// A text layer drawn from either would stand, and be saved, wrong.
#include "engine/image/image32.h"
#include "engine/text/gdi/text_engine_win.h"
#include "engine/text/text_engine_qt.h"
#include "engine/text/text_finish.h"
#include "engine/text/text_style.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/failing_new.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vorn::test {
namespace text_turn_refusal_test {

struct TPicture {
    int width = 0;
    int height = 0;
    std::vector<TBpp32> pixels;

    bool operator==(const TPicture& other) const
    {
        return width == other.width && height == other.height && pixels == other.pixels;
    }
};

TPicture PictureOf(const CImage32& image)
{
    TPicture picture{image.width, image.height, {}};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            picture.pixels.push_back(image.GetPixel(x, y));
    return picture;
}

// A drawn line of text: coverage in the alpha of a 90 x 24 image.
CImage32 DrawnText()
{
    CImage32 image(90, 24);
    image.Fill(0);
    for (int y = 4; y < 20; ++y)
        for (int x = 3; x < 87; x += 1 + (x % 3))
            image.SetPixel(x, y, 0xff000000u | static_cast<TBpp32>(x * 2654435761u >> 8));
    return image;
}

TEST(TextTurnRefusal, TheTextComesOutTurnedWholeOrAsItWas)
{
    TTextStyle style;
    style.rotRad = 0.4;
    style.antialias = true;
    const TPicture drawn = PictureOf(DrawnText());
    CImage32 turned = DrawnText();
    ASSERT_TRUE(TurnDrawnText(turned, style, kMaxTextSurfaceArea));
    const TPicture whole = PictureOf(turned);
    ASSERT_NE(whole.width, drawn.width);

    const auto turn = [&](CImage32& image, bool& done) { done = TurnDrawnText(image, style, kMaxTextSurfaceArea); };
    const int used = CountAllocations([&] {
        CImage32 image = DrawnText();
        bool done = false;
        turn(image, done);
    });
    ASSERT_GT(used, 0);
    int lost = 0;
    int points = 0;
    for (const TRefusalSweep& sweep : kRefusalSweeps) {
        for (int at = 0; at <= used; ++at) {
            CImage32 image = DrawnText();
            bool done = false;
            const TRefusedRun run = RunRefusing(at, sweep.refusals, EAllocations::kAny, [&] { turn(image, done); });
            const TPicture out = PictureOf(image);
            ++points;
            if (done && !run.threw ? out == whole : out == drawn)
                continue;
            ++lost;
            ADD_FAILURE() << RefusalPoint(sweep.what, at, used) << ": the turn " << (done ? "done" : "failed")
                          << " left " << out.width << " x " << out.height;
        }
    }
    EXPECT_EQ(lost, 0) << "of " << points << " refusal points";
}

TEST(TextTurnRefusal, ARendererGivesTheWholeDrawingOrTheImageAsItWas)
{
    if (!QDir(QStringLiteral("/usr/share/fonts/truetype/dejavu")).exists())
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    for (CTextEngineBase* engine : {static_cast<CTextEngineBase*>(GetGdiTextEngine()),
                                    static_cast<CTextEngineBase*>(GetQtTextEngine())}) {
        TTextStyle style;
        style.engine = engine;
        style.SetFamily(engine->Find(L"DejaVu Sans"));
        style.unit = 1;
        style.cs = 30;
        style.rotRad = 0.3;
        style.AddLine(L"Hg");
        const auto before = [] {
            CImage32 image(7, 5);
            image.Fill(0x12345678u);
            return image;
        };
        const TPicture kept = PictureOf(before());
        CImage32 drawn = before();
        ASSERT_TRUE(style.Render(drawn, 350));
        const TPicture whole = PictureOf(drawn);
        // The engine's own pictures only: the font machinery's allocations
        // are not the renderer's to answer for.
        const int used = CountAllocations(
            [&] {
                CImage32 image = before();
                (void)style.Render(image, 350);
            },
            EAllocations::kChecked);
        ASSERT_GT(used, 0);
        int lost = 0;
        for (const TRefusalSweep& sweep : kRefusalSweeps) {
            for (int at = 0; at <= used; ++at) {
                CImage32 image = before();
                bool done = false;
                (void)RunRefusing(at, sweep.refusals, EAllocations::kChecked,
                                  [&] { done = style.Render(image, 350); });
                const TPicture out = PictureOf(image);
                if (done ? out == whole : out == kept)
                    continue;
                ++lost;
                ADD_FAILURE() << RefusalPoint(sweep.what, at, used) << ": drawing " << (done ? "done" : "failed")
                              << " left " << out.width << " x " << out.height;
            }
        }
        EXPECT_EQ(lost, 0) << "of " << 2 * (used + 1) << " refusal points";
    }
}

} // namespace text_turn_refusal_test
} // namespace vorn::test
