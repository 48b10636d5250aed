// The controls of the adjustment, blur, effect-line and pattern dialogs on
// a fake canvas window, no main window: direction dials, the colour-balance amounts, the
// tone-curve presets, the effect lines' seed, the pattern's colours and its
// single undo step.
#include "filter_dialog_fixture.h"
#include "filter_dialog_test_support.h"

#include "engine/document/selection.h"
#include "engine/history/manga_history.h"
#include "engine/support/numeric.h"
#include "engine/view/filter_preview.h"
#include "ui/dialogs/dialog_color_balance.h"
#include "ui/dialogs/dialog_lens_blur.h"
#include "ui/dialogs/dialog_line_concent.h"
#include "ui/dialogs/dialog_line_ryusen.h"
#include "ui/dialogs/dialog_line_urchin.h"
#include "ui/dialogs/dialog_motion_blur.h"
#include "ui/dialogs/dialog_tone_curve.h"
#include "ui/dialogs/dialog_wagara.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QSlider>
#include <QTest>

#include <cmath>
#include <set>

namespace filter_dialog_controls_test {

using filter_dialog_fixture::FilterDialogFixture;
using filter_dialog_test_support::kPreviewWaitMs;

// Drives dialog widgets with synthetic mouse events, setters and direct slot calls, then compares
// public fields, static picks, preview pixels and the undo history with expected values. A test
// either builds its dialog on the preview that SetUp loads, or goes through the fixture's run(),
// which starts a preview, shows the dialog, lets a lambda answer it and clears the preview again.
// Results on the layer are read after run() has returned. Several dialogs keep their last choice
// in static members that outlive them, so tests that would leave such a choice behind put it back
// at the end.
class FilterDialogControlsTest : public FilterDialogFixture {
protected:
    // Dialogs built directly in a test body have no run() to start a preview, so the layer's
    // 32-bit pixels are loaded here. The copy is taken at this moment: a test that paints the
    // layer afterwards has to refresh again.
    void SetUp() override { window.engine.View()->filterPreview->Refresh(32); }
    void TearDown() override { window.engine.View()->filterPreview->Clear(); }
};

// Points of a 150-pixel dial and the direction each gives.
struct DialPress {
    QPoint at;
    double angle;
};

TEST_F(FilterDialogControlsTest, DialsPointFromTheirCentre)
{
    // Widget y grows downwards, so a press below the centre gives +pi/2 and one above it -pi/2. A
    // press on the centre (75, 75) has no direction and must read as 0, and the far left must give
    // +pi rather than -pi.
    const DialPress presses[] = {
        {{75, 140}, vorn::kPi / 2}, {{75, 5}, -vorn::kPi / 2}, {{140, 75}, 0.0}, {{75, 75}, 0.0}, {{5, 75}, vorn::kPi},
    };
    DialogMotionBlur motion;
    motion.show();
    ASSERT_EQ(motion.direction->size(), QSize(150, 150));
    for (const DialPress& p : presses) {
        // The angle is checked while the button is still held, so the press alone has to set it.
        QTest::mousePress(motion.direction, Qt::LeftButton, Qt::NoModifier, p.at);
        EXPECT_NEAR(motion.direction->angle, p.angle, 1e-9) << p.at.x() << ", " << p.at.y();
        QTest::mouseRelease(motion.direction, Qt::LeftButton, Qt::NoModifier, p.at);
    }
    DialogLineRyusen speed;
    speed.show();
    // The presses are written for a 150-pixel square with its centre at 75, so this dial is
    // brought to that size first.
    speed.directionWidget->resize(150, 150);
    for (const DialPress& p : presses) {
        QTest::mouseClick(speed.directionWidget, Qt::LeftButton, Qt::NoModifier, p.at);
        // The direction is read from a static function, not from the widget, and may be off by
        // 0.02 radians, a little over one degree.
        EXPECT_NEAR(DialogLineRyusen::directionAngle(), p.angle, 0.02) << p.at.x() << ", " << p.at.y();
    }
    // Dragged past the dial's edge, the point stays on it.
    QTest::mousePress(speed.directionWidget, Qt::LeftButton, Qt::NoModifier, QPoint(75, 75));
    // Built by hand because a drag needs the left button in the held-buttons argument, while the
    // button that caused the event is NoButton for a move.
    QMouseEvent away(QEvent::MouseMove, QPointF(400, 75), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(speed.directionWidget, &away);
    // The release counts as a pick of its own. The move was at mid height, so the pickY of 0.0
    // expected below can only come from the release above the dial.
    QTest::mouseRelease(speed.directionWidget, Qt::LeftButton, Qt::NoModifier, QPoint(400, -300));
    EXPECT_DOUBLE_EQ(DialogLineRyusen::pickX, 1.0);
    EXPECT_DOUBLE_EQ(DialogLineRyusen::pickY, 0.0);
    // Reset turns the direction back to the right.
    speed.onPushReset();
    EXPECT_EQ(DialogLineRyusen::directionAngle(), 0.0);
}

// Slider positions and the six amounts they must give. The amounts run round the colour wheel as
// red, yellow, green, cyan, blue, magenta, so opposite colours stand three places apart.
struct BalanceCase {
    int sliders[3];
    vorn::TColorBalance expected;
};

TEST_F(FilterDialogControlsTest, ColourBalanceSplitsEachSliderIntoOneOfItsPair)
{
    // A positive slider fills red, green or blue and a negative one the opposite colour with its
    // sign dropped. In the first row -100 becomes cyan 100, 50 becomes green 50 and -255 becomes
    // yellow 255; the other half of each pair stays 0.
    const BalanceCase table[] = {
        {{-100, 50, -255}, {0, 255, 50, 100, 0, 0}},
        {{255, -1, 3}, {255, 0, 0, 0, 3, 1}},
        {{0, 0, 0}, {0, 0, 0, 0, 0, 0}},
    };
    DialogColorBalance dialog;
    for (const BalanceCase& c : table) {
        for (int i = 0; i < 3; ++i)
            dialog.sliders[i]->setValue(c.sliders[i]);
        const vorn::TColorBalance b = dialog.amounts();
        EXPECT_EQ(b.red, c.expected.red);
        EXPECT_EQ(b.yellow, c.expected.yellow);
        EXPECT_EQ(b.green, c.expected.green);
        EXPECT_EQ(b.cyan, c.expected.cyan);
        EXPECT_EQ(b.blue, c.expected.blue);
        EXPECT_EQ(b.magenta, c.expected.magenta);
        // The label shows the signed slider position, so the first row must read "-100" and not
        // the amount 100.
        EXPECT_EQ(dialog.valueLabels[0]->text(), QString::number(c.sliders[0]));
    }
    dialog.onReset(false);
    for (QSlider* slider : dialog.sliders)
        EXPECT_EQ(slider->value(), 0);
}

TEST_F(FilterDialogControlsTest, ToneCurvePresetsRoundTripAndStayWithinFourCurves)
{
    DialogToneCurve dialog;
    // datx and daty are parallel: the same place in both gives one point's x and y. A new dialog
    // must write four curves from (0, 0) to (255, 255), which are straight lines.
    const QJsonObject identity = QJsonDocument::fromJson(
                                     R"({"datx":[[0,255],[0,255],[0,255],[0,255]],"daty":[[0,255],[0,255],[0,255],[0,255]]})")
                                     .object();
    EXPECT_EQ(dialog.toJson(), identity);

    // This preset holds a single curve through (0, 0), (128, 200) and (255, 255). The other three
    // must still have their two points afterwards.
    dialog.fromJson(QJsonDocument::fromJson(R"({"datx":[[0,128,255]],"daty":[[0,200,255]]})").object());
    // Held by reference, so the checks after the second fromJson see the newly loaded curves and
    // not a copy of the earlier ones.
    const auto& curves = dialog.curveWidget->editor.channels;
    EXPECT_EQ(curves[0].points.Size(), 3u);
    // The middle point asks for 200 at 128; the bound of 190 leaves room for interpolation yet is
    // far from the 128 of a straight line.
    EXPECT_GT(curves[0].TableValue(128), 190.0);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(curves[i].points.Size(), 2u) << "curve " << i << " changed";
    EXPECT_EQ(dialog.channelCombo->currentIndex(), 0);

    // A preset with too many arrays, a lone point and a missing y value.
    dialog.fromJson(QJsonDocument::fromJson(
                        R"({"datx":[[0,255],[7],[0,100,255],[0,255],[1,2,3],[4,5]],"daty":[[0,255],[9],[0,50]]})")
                        .object());
    EXPECT_EQ(curves[1].points.Size(), 2u) << "a curve of one point is the identity";
    EXPECT_DOUBLE_EQ(curves[1].TableValue(100), 100.0);
    // Curve 2 has x values 0, 100, 255 but y values 0, 50 only, so its third point becomes (255,
    // 0).
    EXPECT_DOUBLE_EQ(curves[2].points[2].y, 0.0) << "a missing y reads as 0";
    // Six x arrays went in; the two beyond the fourth curve must not come out again.
    const QJsonObject again = dialog.toJson();
    EXPECT_EQ(again.value(QStringLiteral("datx")).toArray().size(), 4);
}

// The colour layer's pixels in the visible document area that differ from
// white, as a set of positions.
std::vector<bool> inked(const vorn::TiledImage32& image, const vorn::TRect& area)
{
    // An entry is true where the top byte, the alpha, is above 128; the colour bytes are not
    // looked at. Entries go row by row, so two results for the same area can be compared index by
    // index.
    std::vector<bool> out;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            out.push_back((image.GetPixel(x, y) >> 24) > 128);
    return out;
}

TEST_F(FilterDialogControlsTest, EffectLinesDrawTheSameLinesInPreviewAndOnOkForOneSeed)
{
    vorn::CFilterPreview& preview = *window.engine.View()->filterPreview;
    const vorn::CMangaDocument& document = *window.engine.Document();
    const vorn::TRect whole(0, 0, document.width, document.height);
    std::vector<bool> previewed;
    std::vector<bool> again;
    std::vector<bool> reseeded;
    run<DialogLineUrchin>([&](DialogLineUrchin& dialog) {
        DialogLineUrchin* d = &dialog;
        // Lets the events queued by showing the dialog run before its first preview is read.
        QCoreApplication::processEvents();
        // At another scale a preview pixel would not stand for one document pixel, and the
        // positions could not be compared with the layer's. A failure leaves just this lambda, so
        // the dialog stays open and run() reports that too.
        ASSERT_EQ(preview.scale, 1.0) << "the comparison needs a full-size preview";
        previewed = inked(preview.preview32, whole);
        // Redraws with no control touched: any difference from the first picture would mean that
        // drawing itself changes the seed.
        d->updatePreview();
        again = inked(preview.preview32, whole);
        d->onPushSeed();
        reseeded = inked(preview.preview32, whole);
        // Back to the first seed for OK.
        d->onPushReset();
        d->accept();
    });
    EXPECT_EQ(previewed, again) << "the same seed drew other lines";
    EXPECT_NE(previewed, reseeded) << "\"Update Randomness\" kept the lines";
    // The layer starts transparent, so whatever is opaque here was drawn by the accepted dialog.
    const std::vector<bool> applied = inked(window.engine.Document()->ActiveLayer()->store32, whole);
    std::size_t both = 0;
    std::size_t either = 0;
    for (std::size_t i = 0; i < applied.size(); ++i) {
        // Counts positions inked in both pictures and in at least one. Their ratio is the overlap:
        // 950 shared out of 1000 gives 0.95 and passes, 880 gives 0.88 and fails.
        both += applied[i] && previewed[i];
        either += applied[i] || previewed[i];
    }
    // Two nearly empty pictures would prove nothing, and an empty union would make the ratio a
    // division by zero.
    ASSERT_GT(either, 100u);
    // Edges are sampled finer on OK; the lines themselves are the same.
    EXPECT_GT(static_cast<double>(both) / either, 0.9);
}

TEST_F(FilterDialogControlsTest, PatternColoursAndItsOneUndoStep)
{
    const vorn::CMangaHistory& history = *window.engine.History();
    const int steps = history.count;
    run<DialogWagara>([&](DialogWagara& dialog) {
        DialogWagara* d = &dialog;
        const vorn::TBpp32 pattern = d->patternColor;
        const vorn::TBpp32 background = d->backgroundColor;
        d->onButtonExchange(false);
        EXPECT_EQ(d->patternColor, background);
        d->onButtonExchange(false);
        EXPECT_EQ(d->patternColor, pattern);
        EXPECT_EQ(d->backgroundColor, background);
        // The colours are random, so the test checks what must hold for every draw: full alpha,
        // and red, green and blue each below 255.
        for (int i = 0; i < 50; ++i) {
            d->onButtonRandom(false);
            for (vorn::TBpp32 c : {d->patternColor, d->backgroundColor}) {
                EXPECT_EQ(c >> 24, 0xffu);
                for (int shift : {0, 8, 16})
                    EXPECT_LT((c >> shift) & 0xffu, 255u);
            }
        }
        d->accept();
    });
    ASSERT_EQ(history.count, steps + 1);
    // writeIndex is where the next step goes, so the newest step lies one before it; Slot() turns
    // that number into a position in the array.
    EXPECT_EQ(history.undo[vorn::CMangaHistory::Slot(history.writeIndex - 1)].name, "Fill (Texture)");

    // On a locked layer the fill refuses and nothing is recorded at all.
    window.engine.Document()->ActiveLayer()->locked = 1;
    // Cleared first, so that a non-zero value after the call can only come from the refused fill.
    window.engine.Document()->modified = 0;
    DialogWagara refused;
    refused.applyFilter();
    EXPECT_EQ(history.count, steps + 1);
    EXPECT_EQ(window.engine.Document()->modified, 0) << "a refused fill marked the document modified";
}

// A turned pattern is sampled smoothly, so the edges of a hard-edged tile
// blend; upright it keeps its two colours.
TEST_F(FilterDialogControlsTest, TurnedPatternIsSampledSmoothly)
{
    // Fills with the given angle and returns the distinct colours on the layer. The pixels are
    // read before the undo, which puts the layer back so that the next angle starts from the same
    // content.
    const auto coloursAfter = [&](int angle) {
        run<DialogWagara>([&](DialogWagara& dialog) {
        DialogWagara* d = &dialog;
            d->typeCombo->setCurrentIndex(12);
            // setCurrentIndex emits no change signal when the index is already 12, as it may be on
            // the second call, so the slot is called directly as well.
            d->onComboType(12);
            // With the background painted too, nothing of the layer below shows through, and an
            // upright pattern can give exactly the two colours set here.
            d->transparentCheck->setChecked(false);
            d->patternColor = 0xff000000u;
            d->backgroundColor = 0xffffffffu;
            d->angleSlider->setValue(angle);
            d->accept();
        });
        const std::vector<vorn::TBpp32> filled = pixels(window);
        window.undo();
        return std::set<vorn::TBpp32>(filled.begin(), filled.end());
    };
    const int type = DialogWagara::lastType;
    EXPECT_EQ(coloursAfter(0), (std::set<vorn::TBpp32>{0xff000000u, 0xffffffffu}));
    EXPECT_GT(coloursAfter(30).size(), 10u);
    // The next dialog opens on the pattern it had before this test.
    DialogWagara::lastType = type;
}

// Where the picked point puts the centre: a fraction of the document, or of
// the selection's bounding box when something is selected.
struct CentreCase {
    double pickX;
    double pickY;
    bool selected;
    double x;
    double y;
};

TEST_F(FilterDialogControlsTest, ConcentrationCentreFollowsThePickInTheDocumentOrSelection)
{
    vorn::CMangaDocument& document = *window.engine.Document();
    const double w = document.width;
    const double h = document.height;
    // The selection set below covers x 40 to 99 and y 20 to 69, a box of 60 by 50 at (40, 20). A
    // pick of 0.5 gives 40 + 30 = 70 and 20 + 25 = 45; a pick of 1.0 gives (100, 70), one past the
    // last selected pixel.
    const CentreCase table[] = {
        {0.5, 0.5, false, w / 2, h / 2}, {0.0, 1.0, false, 0.0, h},   {0.5, 0.5, true, 40.0 + 30, 20.0 + 25},
        {0.0, 0.0, true, 40.0, 20.0},    {1.0, 1.0, true, 100.0, 70.0},
    };
    for (const CentreCase& c : table) {
        vorn::CMangaSelection& selection = *document.CurrentSelectionMask();
        // The mask belongs to the document and outlives each round, so the previous row's
        // selection has to go first.
        selection.mask.Clear();
        if (c.selected)
            for (int y = 20; y < 70; ++y)
                for (int x = 40; x < 100; ++x)
                    selection.mask.SetPixel(x, y, 255);
        DialogLineConcent dialog;
        // The picks are static and are set after the dialog is built, so the row's values hold
        // whatever the constructor did with them.
        DialogLineConcent::pickX = c.pickX;
        DialogLineConcent::pickY = c.pickY;
        const vorn::TEffectLinesFilter value = dialog.filterValue();
        EXPECT_DOUBLE_EQ(value.centreX, c.x) << c.pickX << ", " << c.pickY << (c.selected ? " selected" : "");
        EXPECT_DOUBLE_EQ(value.centreY, c.y) << c.pickX << ", " << c.pickY << (c.selected ? " selected" : "");
        EXPECT_DOUBLE_EQ(dialog.centreX, c.x);
    }
    // Back to the middle, because the static picks would otherwise carry over into later dialogs.
    DialogLineConcent::pickX = 0.5;
    DialogLineConcent::pickY = 0.5;
}

// The preview's pixels as one number.
std::uint64_t previewFingerprint(const vorn::CFilterPreview& preview)
{
    // The multiplication makes the order of the pixels count, and the + 1 makes a pixel of value 0
    // count too. Overflow simply wraps, as the type is unsigned.
    std::uint64_t sum = 0;
    for (int y = 0; y < preview.preview32.height; ++y)
        for (int x = 0; x < preview.preview32.width; ++x)
            sum = sum * 1099511628211ull + preview.preview32.GetPixel(x, y) + 1;
    return sum;
}

TEST_F(FilterDialogControlsTest, ConcentrationCentreIsPickedInItsSquareKeptInsideAndPreviewedOnRelease)
{
    const vorn::CFilterPreview& preview = *window.engine.View()->filterPreview;
    DialogLineConcent dialog;
    dialog.show();
    dialog.centreWidget->resize(150, 150);
    // In a 150-pixel square the pick is the position divided by 150: 30 / 150 = 0.2 and 120 / 150
    // = 0.8.
    QTest::mouseClick(dialog.centreWidget, Qt::LeftButton, Qt::NoModifier, QPoint(30, 120));
    EXPECT_DOUBLE_EQ(DialogLineConcent::pickX, 0.2);
    EXPECT_DOUBLE_EQ(DialogLineConcent::pickY, 0.8);
    const std::uint64_t first = previewFingerprint(preview);
    QTest::mouseClick(dialog.centreWidget, Qt::LeftButton, Qt::NoModifier, QPoint(120, 30));
    EXPECT_DOUBLE_EQ(DialogLineConcent::pickX, 0.8);
    EXPECT_DOUBLE_EQ(DialogLineConcent::pickY, 0.2);
    EXPECT_NE(previewFingerprint(preview), first) << "the release did not preview the new centre";

    // Moving with no button down picks nothing.
    QMouseEvent hover(QEvent::MouseMove, QPointF(75, 75), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // The hover is at the middle and would set 0.5 if it were taken, so an unchanged 0.8 shows
    // that it was ignored.
    QCoreApplication::sendEvent(dialog.centreWidget, &hover);
    EXPECT_DOUBLE_EQ(DialogLineConcent::pickX, 0.8);
    // Dragged out of the square, the centre stays on its edge.
    QTest::mousePress(dialog.centreWidget, Qt::LeftButton, Qt::NoModifier, QPoint(75, 75));
    // Both coordinates lie outside: -40 is held at 0 and 400 at the far edge, 1.
    QMouseEvent away(QEvent::MouseMove, QPointF(-40, 400), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.centreWidget, &away);
    EXPECT_DOUBLE_EQ(DialogLineConcent::pickX, 0.0);
    EXPECT_DOUBLE_EQ(DialogLineConcent::pickY, 1.0);
    QTest::mouseRelease(dialog.centreWidget, Qt::LeftButton, Qt::NoModifier, QPoint(400, -300));
    EXPECT_DOUBLE_EQ(DialogLineConcent::pickX, 1.0);
    EXPECT_DOUBLE_EQ(DialogLineConcent::pickY, 0.0);
    dialog.reject();
    DialogLineConcent::pickX = 0.5;
    DialogLineConcent::pickY = 0.5;
}

TEST_F(FilterDialogControlsTest, LensBlurPreviewStopsAndResumesWithItsCheckBox)
{
    vorn::CMangaLayer& layer = *window.engine.Document()->ActiveLayer();
    // Vertical stripes six pixels wide, light at x 0 to 5 and dark at 6 to 11, give the blur edges
    // to change.
    for (int y = 0; y < layer.store32.height; ++y)
        for (int x = 0; x < layer.store32.width; ++x)
            layer.store32.SetPixel(x, y, (x / 6) % 2 ? 0xff202020u : 0xffe0e0e0u);
    vorn::CFilterPreview& preview = *window.engine.View()->filterPreview;
    auto snapshot = [&] {
        std::vector<vorn::TBpp32> pixels;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                pixels.push_back(preview.preview32.GetPixel(x, y));
        return pixels;
    };
    // SetUp loaded the preview before the stripes were painted, so it is loaded again to make the
    // unfiltered picture match the layer.
    preview.Refresh(32);
    const auto unfiltered = snapshot();
    DialogLensBlur dialog;
    dialog.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return snapshot() != unfiltered; }, kPreviewWaitMs))
        << "no blur on the canvas after the first slices";
    // The blur restarts once the opening's values have rested: compare the
    // finished blur, not a partial one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.previewFinished(); }, kPreviewWaitMs));
    const auto blurred = snapshot();
    EXPECT_NE(blurred, unfiltered);
    dialog.previewCheck->click();
    // There is no wait between the click and this check: the plain layer has to be back before the
    // click returns.
    EXPECT_EQ(snapshot(), unfiltered) << "unchecking did not show the layer at once";
    EXPECT_FALSE(dialog.isRunning());
    dialog.previewCheck->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.previewFinished(); }, kPreviewWaitMs));
    EXPECT_EQ(snapshot(), blurred) << "checking again did not bring the same blur back";
    dialog.reject();
}

} // namespace filter_dialog_controls_test
