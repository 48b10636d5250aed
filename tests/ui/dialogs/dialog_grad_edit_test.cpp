// The gradient editor: which stop buttons are offered, what a new stop and
// the opacity slider make of the selected stop, dragged stops that keep
// their order and end stops that never move, the list's add, duplicate and
// remove (never the last gradient); and Filter > Gradient Map on a real
// canvas: Cancel leaves the layer, OK is one undo step equal to the filter
// run directly, and gradient edits stay whichever button closed it.
#include "edit_dialogs_fixture.h"

#include "ui/dialogs/dialog_grad_edit.h"
#include "ui/dialogs/widget_grad_prop.h"

#include "engine/blend/gradient.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/engine_context.h"
#include "engine/edit/filter_command.h"
#include "engine/filter/colour_adjust.h"
#include "engine/filter/filter_context.h"
#include "engine/view/editor.h"
#include "engine/view/tool_controller.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace dialog_grad_edit_test {

// A gradient of n stops spread evenly, the middle ones of their own colour.
vorn::TGradient evenGradient(int n)
{
    // Stop i sits at i / (n - 1), so n must be at least 2. With n = 3 the positions are 0, 0.5 and
    // 1 and the low colour bytes are 0, 40 and 80, which keeps the stops apart.
    vorn::TGradient g;
    g.Reset(L"even", 0, 0);
    for (int i = 0; i < n; ++i)
        g.AddColorStop(0xff000000u | vorn::TBpp32(i * 40), 1.0, 1, double(i) / (n - 1));
    return g;
}

// Holds a gradient list, the current index and an editor that works on both in place, so tests can
// read the results from either side. The list and the index are declared before the dialog because
// it refers to them: they must be built before it and destroyed after it.
struct Editor {
    explicit Editor(std::vector<vorn::TGradient> start, int current = 0)
        : gradients(std::move(start)), index(current), dialog(gradients, index)
    {
        dialog.resize(520, 480);
        dialog.show();
    }
    WidgetGradProp& panel() { return *dialog.properties; }
    void selectStop(int s)
    {
        // Sets the selection directly in the view, which does not refresh the buttons and the
        // slider; updateControl() does that.
        panel().stopBar->view.selected = s;
        panel().updateControl();
    }
    // Where stop s's marker sits on the stop bar.
    QPoint marker(int s)
    {
        const auto& view = panel().stopBar->view;
        const double p = dialog.currentGradient()->Stop(s)->position;
        // The bar starts 10 pixels in from the widget's edge. For a bar 400 wide, a stop at 0.5 is
        // at x = 210.
        return QPoint(10 + int(view.BarWidth() * p), panel().stopBar->height() / 2);
    }
    std::vector<vorn::TGradient> gradients;
    int index;
    DialogGradEdit dialog;
};

TEST(GradientEditor, StopButtonsFollowTheSelectedStop)
{
    struct Case {
        int stops;
        int selected;
        bool add;
        bool remove;
        bool interpolation;
    };
    // A new stop goes between the selected stop and the next, and interpolation describes that
    // same stretch, so neither is offered on the last stop. Remove is offered on inner stops,
    // which a two-stop gradient does not have.
    const Case cases[] = {
        {2, 0, true, false, true},  {2, 1, false, false, false}, {3, 0, true, false, true},
        {3, 1, true, true, true},   {3, 2, false, false, false}, {4, 2, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stops << " stops, selected " << c.selected);
        Editor e({evenGradient(c.stops)});
        e.selectStop(c.selected);
        EXPECT_EQ(e.panel().addButton->isEnabled(), c.add);
        EXPECT_EQ(e.panel().removeButton->isEnabled(), c.remove);
        EXPECT_EQ(e.panel().interpolateCombo->isEnabled(), c.interpolation);
    }
}

TEST(GradientEditor, NewStopAveragesItsNeighboursAndOpacityShowsWholePercent)
{
    vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
    // The program's colours, shared with every later test.
    struct Restore {
        vorn::CToolSettings& tools;
        vorn::TBpp32 fore = tools.ForeColor();
        vorn::TBpp32 back = tools.BackColor();
        // Being in a destructor, this also runs when an ASSERT leaves the test early.
        ~Restore()
        {
            tools.SetForeColor(fore);
            tools.SetBackColor(back);
        }
    } restore{tools};
    tools.SetForeColor(0xff204060u);
    tools.SetBackColor(0xffa0c0e0u);
    vorn::TGradient g;
    g.Reset(L"fb", 0, 0);
    // These two stops take the foreground and background colours set above, not a colour of their
    // own. The new stop between them has to turn those into a fixed colour, hence the different
    // kind checked below.
    g.AddStop(0, 0.4, 2, 0.0);
    g.AddStop(1, 1.0, 1, 1.0);
    Editor e({g});
    e.selectStop(0);
    QTest::mouseClick(e.panel().addButton, Qt::LeftButton);
    const vorn::TGradient& edited = *e.dialog.currentGradient();
    ASSERT_EQ(edited.StopCount(), 3);
    const vorn::TGradientStop& mid = *edited.Stop(1);
    EXPECT_EQ(mid.kind, 2);
    for (int shift : {0, 8, 16}) {
        // The mean for each channel: 0x20 and 0xa0 give 0x60, 0x40 and 0xc0 give 0x80, 0x60 and
        // 0xe0 give 0xa0.
        const unsigned want = (((0xff204060u >> shift) & 0xffu) + ((0xffa0c0e0u >> shift) & 0xffu)) / 2;
        EXPECT_EQ((mid.colour >> shift) & 0xffu, want) << shift;
    }
    EXPECT_DOUBLE_EQ(mid.position, 0.5);
    // Opacity is averaged like the colour, (0.4 + 1.0) / 2, while the interpolation is taken over
    // from the left stop.
    EXPECT_DOUBLE_EQ(mid.opacity, 0.7);
    EXPECT_EQ(mid.interpolation, 2);
    EXPECT_EQ(e.panel().selectedStop(), 0) << "the selection left the stop it was on";

    // 25.5 percent, chosen to show that the fraction is dropped and not rounded up to 26.
    e.dialog.currentGradient()->Stop(1)->opacity = 0.255;
    e.selectStop(1);
    EXPECT_EQ(e.panel().opacitySlider->value(), 25);
    EXPECT_EQ(e.panel().opacityLabel->text(), QStringLiteral("25 %"));
    QTest::mouseClick(e.panel().removeButton, Qt::LeftButton);
    EXPECT_EQ(e.dialog.currentGradient()->StopCount(), 2);
}

TEST(GradientEditor, DraggedStopsKeepTheirOrderAndEndStopsStay)
{
    Editor e({evenGradient(3)});
    WidgetGradEdit& bar = *e.panel().stopBar;
    auto drag = [&](int stop, int toX) {
        const QPoint from = e.marker(stop);
        QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 10; ++step) {
            // The moves are built by hand so that they carry the left button as held. The distance
            // is multiplied before it is divided, so the tenth move lands exactly on toX.
            QMouseEvent move(QEvent::MouseMove, from + QPoint((toX - from.x()) * step / 10, 0), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&bar, &move);
        }
        QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(toX, from.y()));
    };
    const vorn::TGradient& g = *e.dialog.currentGradient();
    // The target lies 50 pixels beyond the widget, so the stop has to be held back by its right
    // neighbour and not by the end of the drag.
    drag(1, bar.width() + 50);
    EXPECT_GT(g.Stop(1)->position, 0.5);
    EXPECT_LT(g.Stop(1)->position, g.Stop(2)->position) << "the middle stop passed its right neighbour";
    EXPECT_EQ(e.panel().selectedStop(), 1);
    drag(0, bar.width() / 2);
    EXPECT_EQ(g.Stop(0)->position, 0.0);
    drag(2, 0);
    EXPECT_EQ(g.Stop(2)->position, 1.0);
}

TEST(GradientEditor, ListAddsDuplicatesAndRemovesButNeverTheLast)
{
    std::vector<vorn::TGradient> none;
    // An index that fits no entry, to check that the editor corrects it as well as filling the
    // empty list.
    int index = 5;
    {
        DialogGradEdit dialog(none, index);
        EXPECT_EQ(none.size(), 1u) << "an empty list was not given a gradient";
        EXPECT_EQ(index, 0);
    }

    Editor e({evenGradient(4), evenGradient(2), evenGradient(3)}, 0);
    // Stop 3 exists in the four-stop gradient but not in the next one, so switching has to bring
    // the selection down to stop 1.
    e.selectStop(3);
    // A press on the second row; the two-stop gradient moves the stop
    // selection to its last stop.
    QTest::mouseClick(e.dialog.list, Qt::LeftButton, Qt::NoModifier, QPoint(20, 45));
    EXPECT_EQ(e.index, 1);
    EXPECT_EQ(e.panel().selectedStop(), 1);
    // Rows are 30 pixels high, so y = 45 above was row 1, and y = 100 here would be row 3, just
    // past the three gradients.
    QTest::mouseClick(e.dialog.list, Qt::LeftButton, Qt::NoModifier, QPoint(20, 30 * 3 + 10));
    EXPECT_EQ(e.index, 1) << "a press below the last row changed the current gradient";

    e.dialog.onAdd();
    // The added gradient became the current one, so the copy is of "New" and also has two stops.
    // It is put at the end, index 4, and becomes current in turn.
    e.dialog.onDuplicate();
    ASSERT_EQ(e.gradients.size(), 5u);
    EXPECT_EQ(e.gradients[3].Name(), L"New");
    EXPECT_EQ(e.gradients[4].Name(), L"New");
    EXPECT_EQ(e.gradients[4].StopCount(), 2) << "the duplicate is not of the current gradient";
    EXPECT_EQ(e.index, 4);

    e.dialog.setCurrentIndex(2);
    e.dialog.onRemove();
    // Removing moves to the gradient before the removed one, from 2 to 1. At the front there is
    // none before it, so the index stays 0.
    EXPECT_EQ(e.index, 1);
    EXPECT_EQ(e.dialog.list->view.Current(), 1);
    e.dialog.setCurrentIndex(0);
    e.dialog.onRemove();
    EXPECT_EQ(e.index, 0);
    while (e.gradients.size() > 1)
        e.dialog.onRemove();
    // One gradient is left at this point, and this further call must change nothing.
    e.dialog.onRemove();
    EXPECT_EQ(e.gradients.size(), 1u) << "the last gradient was removed";
    EXPECT_NE(e.dialog.currentGradient(), nullptr);
}

// --- Gradient map through the Filter menu -----------------------------------------------------

using edit_dialogs_fixture::EditDialogTest;

TEST_F(EditDialogTest, GradientMapCancelKeepsTheLayerOkIsOneStepEqualToTheFilter)
{
    vorn::CMangaLayer& layer = *document().ActiveLayer();
    ASSERT_EQ(layer.kind, vorn::kLayer32bpp);
    // Red follows x and green follows y, at most 199 and 238, so both fit their byte. The varied
    // pixels give the map different values to work on.
    for (int y = 20; y < 120; ++y)
        for (int x = 10; x < 200; ++x)
            layer.store32.SetPixel(x, y, 0xff000000u | vorn::TBpp32(x) << 16 | vorn::TBpp32(y * 2) << 8 | 0x40u);
    const auto before = layerPixels(*child);
    const int steps = appliedSteps();
    window->gradientPresets = {evenGradient(3)};
    window->currentGradientPreset = 0;

    runCommand<DialogGradEdit>(window->ui->action_FilterGradMap, [](DialogGradEdit& d) {
        EXPECT_TRUE(d.isGradientMapMode());
        EXPECT_TRUE(d.properties->buttons->isVisible());
        saveShot(d, QStringLiteral("dialog_grad_edit"));
        d.properties->nameEdit->setText(QStringLiteral("kept"));
        // The handler is called by hand because setText() does not count as typing in Qt.
        d.properties->onEditName(QStringLiteral("kept"));
        d.properties->onCancel();
    });
    EXPECT_EQ(layerPixels(*child), before);
    EXPECT_EQ(appliedSteps(), steps);
    // Cancel covers the layer alone; the name typed in the editor stays in the window's presets.
    EXPECT_EQ(window->gradientPresets[0].Name(), L"kept") << "Cancel dropped the gradient edit";

    runCommand<DialogGradEdit>(window->ui->action_FilterGradMap, [](DialogGradEdit& d) { d.properties->onOk(); });
    EXPECT_EQ(appliedSteps(), steps + 1);
    EXPECT_EQ(newestUndoName(), "");
    const auto viaDialog = layerPixels(*child);
    // Without this check, a map that did nothing would pass the comparisons that follow.
    EXPECT_NE(viaDialog, before);
    // Undo brings back the original pixels, which the direct filter run below needs; otherwise it
    // would map pixels that are already mapped.
    window->ui->action_EditUndo->trigger();
    EXPECT_EQ(layerPixels(*child), before);

    // The same map as a filter value straight through the engine.
    const vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
    // Uses the preset as the dialog left it, with both colours made opaque, so the two results can
    // be compared pixel for pixel.
    const vorn::TGradientMapFilter map{window->gradientPresets[0], tools.ForeColor() | 0xff000000u,
                                       tools.BackColor() | 0xff000000u};
    ASSERT_TRUE(vorn::ApplyLayerFilter(child->editor().Tools()->EditContext(), map));
    EXPECT_EQ(layerPixels(*child), viaDialog);
}

} // namespace dialog_grad_edit_test
