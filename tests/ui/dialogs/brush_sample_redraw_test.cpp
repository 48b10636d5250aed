// The sample strokes of the brush editor and the brush-script editor drawn
// with one allocation refused in turn: a sample memory ran out for shows as
// not drawn (plain white), and is drawn again shortly after, once the memory
// is back, as the brush preview panel's is.
#include "ui/dialogs/dialog_brush_param.h"
#include "ui/dialogs/dialog_brush_script.h"
#include "ui/dialogs/dialog_brush_script_widgets.h"
#include "ui/shell/main_window.h"

#include "engine/brush/brush_types.h"
#include "engine/image/image_view.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/failing_new.h"
#include "tests/support/fresh_program_start.h"
#include "tests/support/multithreading_switch.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace brush_sample_redraw_test {

using vorn::test::CountAllocations;
using vorn::test::RefusalPoints;
using vorn::test::RunRefusingOnly;

bool PlainWhite(const vorn::CImage32& a)
{
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.GetPixel(x, y) != 0xffffffffu)
                return false;
    return true;
}

// One dialog's sample: how it is drawn and where it shows.
struct TSample {
    std::function<void()> draw;
    const vorn::CImageView* picture = nullptr;
    // Which allocations are refused: a run under the wait cursor refuses
    // only the checked ones (the stroke's tiles and buffers), as Qt's own
    // cursor stack is left whole by no refusal.
    vorn::test::EAllocations refused = vorn::test::EAllocations::kAny;
};

// Draws the sample with each refusal point in turn; every picture not drawn
// must be drawn whole again without a further change.
void ExpectNotDrawnIsDrawnAgain(const TSample& sample, const char* name)
{
    const vorn::test::TMultithreading serial(false);
    sample.draw();
    const QImage whole = sample.picture->Image()->copy();
    ASSERT_FALSE(PlainWhite(*sample.picture)) << name;
    const int used = CountAllocations(sample.draw, sample.refused);
    ASSERT_GT(used, 0) << name;

    int notDrawn = 0;
    for (const int at : RefusalPoints(used, 12)) {
        (void)RunRefusingOnly(at, sample.draw, sample.refused);
        // A script that met the refusal may stop and the stroke go on
        // without it: only a picture shown as not drawn waits for a redraw.
        if (!PlainWhite(*sample.picture))
            continue;
        ++notDrawn;
        EXPECT_TRUE(QTest::qWaitFor([&] { return *sample.picture->Image() == whole; }, 3000))
            << name << ": allocation " << at << " of " << used << " refused, the sample never drawn again";
    }
    EXPECT_GT(notDrawn, 0) << name << ": the sweep never left the sample not drawn";
}

TEST(BrushSampleRedraw, TheBrushEditorDrawsASampleNotDrawnAgain)
{
    DialogBrushEdit d;
    vorn::CBrushInfo brush;
    brush.SetType(vorn::kBrushPen);
    brush.size = brush.R = 20;
    brush.name = L"Mine";
    d.setBrush(brush, false);
    ExpectNotDrawnIsDrawnAgain({[&] { d.onUpdateControl(); }, &d.preview->image}, "brush editor");
}

TEST(BrushSampleRedraw, TheScriptEditorRunsASampleNotDrawnAgain)
{
    test_support::FreshProgramStart();
    const auto window = std::make_unique<MainWindow>();
    DialogBS d(nullptr);
    d.resize(700, 600);
    d.show();
    d.runScriptTest(true);
    ExpectNotDrawnIsDrawnAgain(
        {[&] { d.runScriptTest(false); }, &d.canvas->image, vorn::test::EAllocations::kChecked}, "script editor");
    d.hide();
}

} // namespace brush_sample_redraw_test
