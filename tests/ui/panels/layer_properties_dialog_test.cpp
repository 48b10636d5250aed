// The layer property dialog behind the layer dock: which rows each layer
// kind gets, live edge changes and colour picks (dragged in the layer-colour
// chooser with the mouse) on the layer, Cancel putting every live change
// back, and OK writing back only what the user edited (an untouched layer
// comes back bit for bit) as one undo step.
#include "panel_window_fixture.h"
#include "support/artifacts.h"
#include "support/document_state.h"
#include "ui/dialogs/modal_driver.h"

#include "ui/dialogs/dialog_layer_prop.h"
#include "ui/dialogs/widget_color_choosers.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_layer_list.h"

#include "engine/document/manga_layer.h"
#include "engine/history/manga_history.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <functional>
#include <memory>

namespace layer_properties_dialog_test {

// Fixture that opens the property dialog by the route the program takes, from the dock's layer
// list through the static hook propertiesDialog. Each test hands openWith a callback that plays
// the user, then compares layer, undo count and document state with values taken before the dialog
// opened.
class LayerPropertiesDialogTest : public paneltest::PanelWindowTest {
protected:
    void SetUp() override
    {
        PanelWindowTest::SetUp();
        openDocument();
        dock.reset(static_cast<WidgetLayer*>(createLayerDockPanel(*services)));
        // The hook is static and so outlives the fixture object; TearDown sets it back to null so
        // that no later test runs this dialog through it.
        WidgetLayerList::propertiesDialog = runLayerPropertiesDialog;
        // A 1-bit layer on top, index 8.
        int index = 0;
        // The new layer goes in above the active one, so making layer 7 active puts it at index 8,
        // and the indices 0 to 7 stay as they were.
        doc().SetActiveLayer(7);
        vorn::CMangaLayer* one = doc().AddLayer1(&index, false);
        // A fatal failure here makes GoogleTest skip the test body, so no test runs with oneBit
        // still at -1.
        ASSERT_NE(one, nullptr);
        one->name = L"Ink";
        oneBit = index;
    }
    void TearDown() override
    {
        WidgetLayerList::propertiesDialog = nullptr;
        // The dock was built on the services of the base fixture, so it has to go before the base
        // class tears down.
        dock.reset();
        PanelWindowTest::TearDown();
    }

    // Tests compare this count with one taken just before the dialog opens, because earlier setup
    // or loop rounds may have recorded steps of their own.
    int steps() { return document->engine.History()->count; }

    // Opens the properties of layer `index` through the dock and runs
    // `answer` on the dialog once it is up.
    void openWith(int index, std::function<void(DialogLayerProp*)> answer)
    {
        // The answer has to be armed first: openLayerProperties returns after the dialog has
        // closed, so nothing placed behind it could still reach the dialog. For the same reason
        // the callbacks may capture locals by reference, and they must end in accept or reject.
        test::answerNextModal<DialogLayerProp>(std::move(answer));
        dock->list->openLayerProperties(index);
    }

    std::unique_ptr<WidgetLayer> dock;
    int oneBit = -1;
};

TEST_F(LayerPropertiesDialogTest, EachKindGetsItsRowsAndAnUntouchedOkRoundTripsExactly)
{
    struct Case {
        int index;
        bool colourRow;
        bool effectRows;
    };
    // Odd stored values that a careless write-back would change: a colour
    // with alpha below 0xFF, a full edge strength, an unclamped width.
    for (int i = 0; i < doc().LayerCount(); ++i) {
        vorn::CMangaLayer* layer = doc().GetLayer(i);
        layer->color = 0x80123456u;
        layer->wcEdgeAlpha = 255;
        layer->wcEdgePx = 12;
    }
    // Layer 0 gets the effect rows but no colour row, layers 2 and 4 get neither, and the 1-bit
    // layer gets the colour row alone.
    for (const Case c : {Case{0, false, true}, Case{2, false, false}, Case{4, false, false}, Case{oneBit, true, false}}) {
        const vorn::test::TDocState before = vorn::test::DocumentStateOf(doc());
        const int count = steps();
        bool seen = false;
        openWith(c.index, [&](DialogLayerProp* d) {
            seen = true;
            EXPECT_EQ(d->colourChooser != nullptr, c.colourRow) << c.index;
            if (!c.colourRow) {
                // The layer itself holds 0x80123456 here, so an OK that wrote this fallback back
                // would turn it opaque black. The colour check after the dialog catches that.
                EXPECT_EQ(d->color(), 0xff000000u) << "no colour row: opaque black";
            }
            EXPECT_EQ(d->effectCombo != nullptr, c.effectRows) << c.index;
            EXPECT_EQ(d->nameEdit->text(), QString::fromStdWString(doc().GetLayer(c.index)->name));
            EXPECT_TRUE(d->nameEdit->hasSelectedText());
            d->accept();
        });
        ASSERT_TRUE(seen) << c.index;
        EXPECT_EQ(steps(), count + 1) << "OK is one undo step, also when nothing changed";
        EXPECT_EQ(vorn::test::DocumentStateOf(doc()), before) << "layer " << c.index;
        EXPECT_EQ(doc().GetLayer(c.index)->color, 0x80123456u) << c.index;
        EXPECT_EQ(doc().GetLayer(c.index)->wcEdgeAlpha, 255) << c.index;
    }
}

TEST_F(LayerPropertiesDialogTest, ChoosingAnEdgeShowsItLiveAndCancelPutsEverythingBack)
{
    vorn::CMangaLayer& base = *doc().GetLayer(0);
    base.effect = 0;
    base.wcEdgePx = 7;
    base.wcEdgeAlpha = 200;
    const vorn::test::TDocState before = vorn::test::DocumentStateOf(doc());
    const int count = steps();
    openWith(0, [&](DialogLayerProp* d) {
        EXPECT_FALSE(d->edgeWidthBar->isEnabled());
        EXPECT_EQ(d->edgeWidthLabel->text(), "---");
        EXPECT_FALSE(d->strengthSlider->isEnabled());
        // Clearing the recorded calls ties the invalidateView expected below to the effect change
        // and not to the opening of the dialog.
        document->calls.clear();
        d->effectCombo->setCurrentIndex(1);
        // Qt emits activated when a user picks an entry, not on setCurrentIndex, so the test sends
        // the signal itself.
        emit d->effectCombo->activated(1);
        EXPECT_EQ(base.effect, 1) << "the canvas shows the edge at once";
        EXPECT_TRUE(document->calls.contains("invalidateView"));
        EXPECT_TRUE(d->edgeWidthBar->isEnabled());
        EXPECT_EQ(d->edgeWidthLabel->text(), " 7 px") << "the layer's own width";
        EXPECT_EQ(d->strengthEdit->text(), "79") << "200 / 2.55 rounded up";
        // A strength typed in the edit applies rounded up.
        d->strengthEdit->clear();
        QTest::keyClicks(d->strengthEdit, "100");
        EXPECT_EQ(d->strengthSlider->value(), 100);
        // 100 x 2.55 is 255. The layer held 200, so the value can only come from the typed text,
        // and it arrives before the dialog is closed.
        EXPECT_EQ(base.wcEdgeAlpha, 255);
        d->reject();
    });
    EXPECT_EQ(steps(), count);
    EXPECT_EQ(vorn::test::DocumentStateOf(doc()), before);
    EXPECT_EQ(base.effect, 0);
    EXPECT_EQ(base.wcEdgeAlpha, 200);
}

TEST_F(LayerPropertiesDialogTest, OkWritesTheEditedValuesAsOneUndoStep)
{
    vorn::CMangaLayer& base = *doc().GetLayer(0);
    base.effect = 1;
    base.wcEdgePx = 3;
    base.wcEdgeAlpha = 200;
    const vorn::test::TDocState before = vorn::test::DocumentStateOf(doc(), false, false);
    const int count = steps();
    openWith(0, [&](DialogLayerProp* d) {
        d->nameEdit->clear(); // an empty name keeps the layer's name
        d->draftBox->setChecked(true);
        d->strengthSlider->setValue(50);
        d->edgeWidthBar->setValue(9);
        // Setting the value from code does not emit sliderReleased, so the end of a drag is
        // signalled by hand before the layer's width is checked.
        emit d->edgeWidthBar->sliderReleased();
        EXPECT_EQ(base.wcEdgePx, 9);
        d->accept();
    });
    EXPECT_EQ(steps(), count + 1);
    EXPECT_EQ(base.name, L"Base");
    EXPECT_TRUE(base.draft);
    EXPECT_EQ(base.effect, 1);
    EXPECT_EQ(base.wcEdgePx, 9);
    EXPECT_EQ(base.wcEdgeAlpha, 128) << "OK keeps what the live change showed (50 x 2.55 rounded up)";
    // The live changes had already reached the layer before OK. The undo step must therefore hold
    // the values from before the dialog opened, width 3 and alpha 200, and not those found at the
    // moment of accepting.
    document->undo();
    EXPECT_EQ(vorn::test::DocumentStateOf(doc(), false, false), before);
}

TEST_F(LayerPropertiesDialogTest, TheChooserOpensOnTheLayerColourAndHoveringItChangesNothing)
{
    vorn::CMangaLayer& ink = *doc().GetLayer(oneBit);
    ASSERT_EQ(doc().ActiveLayer(), &ink);
    // Colours the picture holds exactly, none of them where the marker
    // starts (black).
    for (const vorn::TBpp32 colour : {0xffffffffu, 0xffff0000u}) {
        ink.color = colour;
        const int count = steps();
        openWith(oneBit, [&](DialogLayerProp* d) {
            ASSERT_NE(d->colourChooser, nullptr);
            WidgetColorGradBase* picker = d->colourChooser->picker();
            EXPECT_TRUE(picker->isVisible());
            EXPECT_EQ(picker->model.GetSelectedColor(), colour);
            EXPECT_EQ(d->color(), colour);
            document->calls.clear();
            const vorn::TRect square = picker->model.SquareRect();
            // Moves without a button over the middle of the square, its bottom left corner and the
            // hue strip. If hovering picked, the layer would lose its colour and the view would be
            // invalidated.
            for (const QPoint p : {QPoint(square.width / 2, square.height / 2), QPoint(0, square.height - 1),
                                   QPoint(picker->model.HueStripRect().x, 3)})
                move(picker, p, Qt::NoButton);
            EXPECT_EQ(ink.color, colour);
            EXPECT_FALSE(document->calls.contains("invalidateView"));
            d->accept();
        });
        EXPECT_EQ(steps(), count + 1);
        EXPECT_EQ(ink.color, colour);
    }
}

TEST_F(LayerPropertiesDialogTest, AColourDraggedInTheChooserIsLiveAndOnlyKeptOnOk)
{
    vorn::CMangaLayer& ink = *doc().GetLayer(oneBit);
    ASSERT_EQ(doc().ActiveLayer(), &ink);
    // Not a colour the picture holds, and not opaque: Cancel must bring it
    // back exactly.
    const vorn::TBpp32 original = 0x80123456u;
    // Cancel runs first, then OK followed by an undo; both rounds must end in the state they began
    // with.
    for (const bool ok : {false, true}) {
        ink.color = original;
        const vorn::test::TDocState before = vorn::test::DocumentStateOf(doc(), false, false);
        const int count = steps();
        openWith(oneBit, [&](DialogLayerProp* d) {
            ASSERT_NE(d->colourChooser, nullptr);
            WidgetColorGradBase* picker = d->colourChooser->picker();
            const vorn::TRect square = picker->model.SquareRect();
            const vorn::TRect hues = picker->model.HueStripRect();
            // The top of the hue strip is red.
            press(picker, Qt::LeftButton, QPoint(hues.x + hues.width / 2, 0));
            // This click fixes the hue, so that the square's top right corner is pure red,
            // 0xffff0000, and its bottom left corner black. Picked colours are opaque, which
            // replaces the stored alpha of 0x80.
            release(picker, Qt::LeftButton, QPoint(hues.x + hues.width / 2, 0));
            document->calls.clear();
            // Then a drag across the square: every step reaches the layer.
            const QPoint pureHue(square.width - 1, 0);
            const QPoint black(0, square.height - 1);
            press(picker, Qt::LeftButton, pureHue);
            EXPECT_EQ(ink.color, 0xffff0000u) << "the press picks";
            EXPECT_TRUE(document->calls.contains("invalidateView"));
            move(picker, black);
            EXPECT_EQ(ink.color, 0xff000000u) << "the drag picks";
            // Going back to red before the release makes the last pick differ from the black in
            // between, so a dialog that stopped following the drag would be noticed.
            move(picker, pureHue);
            release(picker, Qt::LeftButton, pureHue);
            EXPECT_EQ(ink.color, 0xffff0000u);
            EXPECT_EQ(d->color(), 0xffff0000u);
            if (ok) {
                EXPECT_TRUE(d->grab().save(test_support::artifactsFolder() +
                                           QStringLiteral("/layer_properties_colour_chooser.png")));
            }
            d->nameEdit->setText(QStringLiteral("Tinte ä"));
            ok ? d->accept() : d->reject();
        });
        EXPECT_EQ(steps(), count + (ok ? 1 : 0)) << ok;
        EXPECT_EQ(ink.color, ok ? 0xffff0000u : original) << ok;
        EXPECT_EQ(ink.name, ok ? L"Tinte ä" : L"Ink") << ok;
        // Cancel records no step, so an undo in that round would take back something done before
        // the dialog.
        if (ok)
            document->undo();
        EXPECT_EQ(vorn::test::DocumentStateOf(doc(), false, false), before) << ok;
        // The reference is used again after the undo and in the next round, so this test relies on
        // undo restoring the same layer object.
        EXPECT_EQ(ink.color, original) << ok;
    }
}

// Both directions round up, so they are not exact inverses: 200 / 2.55 = 78.4 gives 79, and 79 x
// 2.55 = 201.45 gives 202. Writing back an untouched strength would thus shift the stored alpha,
// while 0 and 255 come back unchanged.
TEST(LayerPropertiesStrength, PercentAndEdgeAlphaConvertBothWays)
{
    struct Case {
        int alpha;
        int percent;
        int back;
    };
    for (const Case c : {Case{0, 0, 0}, Case{200, 79, 202}, Case{255, 100, 255}, Case{1, 1, 3}, Case{128, 51, 131}}) {
        EXPECT_EQ(DialogLayerProp::strengthPercent(c.alpha), c.percent) << c.alpha;
        EXPECT_EQ(DialogLayerProp::edgeAlphaOfPercent(c.percent), c.back) << c.percent;
    }
    // Percentages outside 0 to 100 are held to the ends of the alpha range; 150 would otherwise
    // give 383.
    EXPECT_EQ(DialogLayerProp::edgeAlphaOfPercent(150), 255);
    EXPECT_EQ(DialogLayerProp::edgeAlphaOfPercent(-4), 0);
}

} // namespace layer_properties_dialog_test
