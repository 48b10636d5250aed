// The colour choosers: the layer-colour picker writes the active layer's
// colour while dragging, the background picker only on release, neither acts
// without a document; the palette pick previews live and a cancel restores
// the colour the chooser had; the selector swatch shows a checkerboard for
// a transparent colour.
#include "panel_window_fixture.h"
#include "ui/dialogs/modal_driver.h"

#include "ui/dialogs/widget_color_choosers.h"
#include "ui/dialogs/dialog_palette.h"
#include "ui/panels/widget_palette.h"

#include "app/palette_file.h"

#include "engine/document/manga_layer.h"
#include "engine/support/interface_style.h"

#include <QTest>
#include <QToolButton>

#include <functional>
#include <utility>
#include <vector>

namespace color_choosers_test {

// Real chooser windows are driven with simulated mouse events, and the document's colours are then
// compared with what the picker's model reports. A gesture goes from press, move and release on
// the widget returned by picker() through the model to the active layer's colour or the
// background, and the tests read the target between these steps to see when it is written. Pixel
// positions matter throughout, so the picker gets a fixed size and the UI scale is held at 1.0.
// That scale is shared by the whole process, so it is saved before each test and put back after
// it.
class ColorChoosersTest : public paneltest::PanelWindowTest {
protected:
    void SetUp() override
    {
        PanelWindowTest::SetUp();
        // Saved before the override below; in the other order TearDown would put back 1.0 and the
        // former scale would be lost.
        savedScale = vorn::UiScale();
        vorn::SetUiScale(1.0);
    }
    void TearDown() override
    {
        vorn::SetUiScale(savedScale);
        PanelWindowTest::TearDown();
    }
    // Works for both the layer and the background chooser, which need only picker() and the widget
    // calls. A failed ASSERT here leaves just this helper, so the test is marked failed but its
    // body still runs on.
    template <class Chooser>
    void showChooser(Chooser& chooser)
    {
        // The last row is therefore y = 149, which the tests press to reach the dark end of the
        // square.
        chooser.picker()->setFixedSize(200, 150);
        chooser.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
    }
    double savedScale = 1.0;
};

TEST_F(ColorChoosersTest, NothingHappensWithoutADocument)
{
    WidgetColorLayer layer;
    showChooser(layer);
    WidgetColorGradBase* picker = layer.picker();
    picker->syncFromSource();
    EXPECT_FALSE(picker->model.IsInitialised()); // no locate
    press(picker, Qt::LeftButton, QPoint(170, 0));
    release(picker, Qt::LeftButton, QPoint(170, 0));
    // The chooser window itself is already exposed, so a false isVisible comes from the button or
    // a parent inside the window.
    EXPECT_FALSE(layer.applyForeButton->isVisible());
    EXPECT_FALSE(layer.paletteButton->isVisible());
}

TEST_F(ColorChoosersTest, LayerColourFollowsTheDragBackgroundOnlyTheRelease)
{
    openDocument();
    vorn::CMangaLayer& active = *doc().ActiveLayer();
    // Black differs from the red the drag ends on, so a missing write cannot pass unnoticed.
    active.color = 0xff000000u;
    const vorn::TBpp32 background = doc().bgColor;

    WidgetColorLayer layer;
    showChooser(layer);
    WidgetColorGradBase* lp = layer.picker();
    press(lp, Qt::LeftButton, QPoint(0, 149));
    // The top right corner gives the strip's hue at full strength, here pure red.
    move(lp, QPoint(lp->model.SquareRect().width - 1, 0));
    // Read before the release; afterwards a live write could not be told from one made on release.
    EXPECT_EQ(active.color, lp->model.GetSelectedColor()); // during the drag
    EXPECT_EQ(active.color, 0xffff0000u);
    release(lp, Qt::LeftButton, QPoint(lp->model.SquareRect().width - 1, 0));

    WidgetColorBG bg;
    showChooser(bg);
    WidgetColorGradBase* bp = bg.picker();
    press(bp, Qt::LeftButton, QPoint(0, 149));
    move(bp, QPoint(0, 0));
    EXPECT_EQ(doc().bgColor, background); // not yet
    release(bp, Qt::LeftButton, QPoint(0, 0));
    EXPECT_EQ(doc().bgColor, 0xffffffffu);
    // A press and release with no move between must commit too; starting from white, the
    // background has to change to black.
    press(bp, Qt::LeftButton, QPoint(0, 149));
    release(bp, Qt::LeftButton, QPoint(0, 149));
    EXPECT_EQ(doc().bgColor, 0xff000000u);
}

TEST_F(ColorChoosersTest, OnlyAPickWritesTheLayerColour)
{
    openDocument();
    vorn::CMangaLayer& active = *doc().ActiveLayer();
    WidgetColorLayer layer;
    showChooser(layer);
    WidgetColorGradBase* picker = layer.picker();
    const vorn::TRect square = picker->model.SquareRect();
    const vorn::TRect hues = picker->model.HueStripRect();
    const int gap = square.width + 1; // between the square and the hue strip
    // If this column lay in the hue strip, the gestures meant to miss the picture would be real
    // picks.
    ASSERT_LT(gap, hues.x);
    const QPoint inSquare(square.width / 2, square.height / 3);
    const QPoint inHues(hues.x + 2, hues.height / 2);

    // Gestures that pick nothing: the layer's colour, which the picture does
    // not hold, stays exactly as it was and the canvas is left alone.
    const std::vector<std::pair<const char*, std::function<void()>>> gestures = {
        {"hover over the square", [&] { move(picker, inSquare, Qt::NoButton); }},
        {"hover over the hue strip", [&] { move(picker, inHues, Qt::NoButton); }},
        {"click beside the picture",
         [&] {
             press(picker, Qt::LeftButton, QPoint(gap, 5));
             release(picker, Qt::LeftButton, QPoint(gap, 5));
         }},
        {"drag from beside the picture into it",
         [&] {
             press(picker, Qt::LeftButton, QPoint(gap, 5));
             move(picker, inSquare);
             release(picker, Qt::LeftButton, inSquare);
         }},
    };
    for (const auto& [name, gesture] : gestures) {
        active.color = 0x80123456u;
        // Each gesture starts from the layer's colour, not from where the one before left the
        // picker.
        picker->syncFromSource();
        // Cleared after the sync, so that only calls caused by the gesture are counted.
        document->calls.clear();
        gesture();
        EXPECT_EQ(active.color, 0x80123456u) << name;
        EXPECT_FALSE(document->calls.contains("invalidateView")) << name;
    }

    // A click in the picture is a pick.
    active.color = 0x80123456u;
    // The same point was hovered over and dragged into above without effect; what differs now is
    // that the press itself lands inside the picture.
    press(picker, Qt::LeftButton, inSquare);
    release(picker, Qt::LeftButton, inSquare);
    EXPECT_EQ(active.color, picker->model.GetSelectedColor());
    EXPECT_TRUE(document->calls.contains("invalidateView"));
}

TEST_F(ColorChoosersTest, PalettePickPreviewsAndCancelRestores)
{
    openDocument();
    vorn::CMangaLayer& active = *doc().ActiveLayer();
    const QString ini = services->paths.settingsFolder + QStringLiteral("Palette.ini");
    QDir().mkpath(services->paths.settingsFolder);
    vorn::CMangaPalette green;
    green.color = 0xff00ff00u;
    green.name = L"green";
    ASSERT_TRUE(PaletteFile(ini).write({green}));

    WidgetColorLayer layer;
    layer.paletteIniPath = ini;
    showChooser(layer);
    // Blue for the chooser and green for the only palette entry keep the restored colour distinct
    // from the previewed one.
    layer.picker()->model.LocateColor(0xff0000ffu);
    // Read back from the model, so the test does not depend on the picker holding exactly the
    // colour it was asked for.
    const vorn::TBpp32 before = layer.picker()->model.GetSelectedColor();

    vorn::TBpp32 duringPreview = 0;
    // The answer is set up before the click below, because a modal dialog holds up its caller
    // until it is closed.
    test::answerNextModal<DialogPalette>([&](DialogPalette* dialog) {
        ASSERT_EQ(dialog->list->entries.size(), 1u);
        dialog->list->selectEntry(0);
        // Copied while the dialog is still open, since the reject that follows undoes the preview.
        duringPreview = active.color;
        dialog->reject();
    });
    layer.onShowPaletteClicked();
    EXPECT_EQ(duringPreview, 0xff00ff00u);
    EXPECT_EQ(layer.picker()->model.GetSelectedColor(), before);
    // The cancel leaves the layer with the chooser's earlier colour, not with the previewed green.
    EXPECT_EQ(active.color, before);
    EXPECT_EQ(layer.paletteDialog, nullptr);

    // An empty palette and OK select colour 0, which locates as black.
    ASSERT_TRUE(QFile::remove(ini));
    test::answerNextModal<DialogPalette>([](DialogPalette* dialog) {
        EXPECT_TRUE(dialog->list->entries.empty());
        dialog->accept();
    });
    layer.onShowPaletteClicked();
    // Colour 0 has alpha 0, yet the model reports opaque black.
    EXPECT_EQ(layer.picker()->model.GetSelectedColor(), 0xff000000u);
}

TEST_F(ColorChoosersTest, SelectorShowsACheckerboardForATransparentColour)
{
    WidgetColorSelector selector;
    selector.resize(24, 24);
    selector.colour = 0x00000000u;
    selector.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&selector));
    // repaint() paints before it returns, so the image can be read at once; update() would only
    // schedule the painting.
    selector.repaint();
    EXPECT_EQ(selector.image.width, 24);
    EXPECT_EQ(selector.image.GetPixel(0, 5), 0xffff0000u);
    // With cells of 6 pixels, x = 3 falls in cell 0 and x = 9 in cell 1 (9 / 6 = 1) of the same
    // row, so neighbouring cells must differ.
    EXPECT_NE(selector.image.GetPixel(3, 3), selector.image.GetPixel(9, 3)); // cells of 6
    selector.colour = 0xff123456u;
    selector.repaint();
    // The mask drops the alpha byte, so only red, green and blue are compared.
    EXPECT_EQ(selector.image.GetPixel(3, 3) & 0xffffff, 0x123456u);
}

} // namespace color_choosers_test
