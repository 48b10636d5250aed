// Every filter dialog through the real Filter menu on a real canvas window:
// the preview follows the controls after the dialog's stillness threshold
// and never touches the layer; Cancel leaves the layer's bytes as they were;
// OK changes only selected pixels as one undo step that undo reverts
// exactly; the next opening comes back where and as the last one closed.
#include "filter_dialog_test_support.h"

#include "ui/dialogs/dialog_filter_opacity.h"

#include "engine/document/selection.h"
#include "engine/history/manga_history.h"
#include "engine/view/filter_preview.h"
#include "ui/dialogs/dialog_gauss.h"
#include "ui/dialogs/dialog_motion_blur.h"
#include "ui/dialogs/dialog_unsharp_mask.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QDir>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <functional>

namespace filter_dialogs_test {

using filter_dialog_test_support::FilterMenuDialogTest;
using filter_dialog_test_support::MenuDialogCase;
using filter_dialog_test_support::paintStripes;
using filter_dialog_test_support::previewSum;
using filter_dialog_test_support::RestClock;

QSlider& firstSlider(QDialog& d)
{
    auto* slider = d.findChild<QSlider*>();
    EXPECT_NE(slider, nullptr);
    return *slider;
}

QSpinBox& firstSpin(QDialog& d)
{
    auto* spin = d.findChild<QSpinBox*>();
    EXPECT_NE(spin, nullptr);
    return *spin;
}

std::vector<MenuDialogCase> cases()
{
    return {
        {"DialogGauss", &Ui_MainWindow::action_FilterGauss, 500,
         [](QDialog& d) { firstSlider(d).setValue(90); }, [](QDialog& d) { return firstSlider(d).value(); }, nullptr},
        {"DialogHue", &Ui_MainWindow::action_FilterHue, 50, [](QDialog& d) { firstSlider(d).setValue(120); },
         nullptr, nullptr},
        {"DialogFilterOpacityUniform", &Ui_MainWindow::action_FilterOpacityUniform, 100,
         [](QDialog& d) { firstSlider(d).setValue(60); }, [](QDialog& d) { return firstSlider(d).value(); }, nullptr},
        {"DialogFilterColorPosterization", &Ui_MainWindow::action_FilterPosterize, 100,
         [](QDialog& d) { firstSpin(d).setValue(2); }, [](QDialog& d) { return firstSpin(d).value(); }, nullptr},
        {"DialogFilterOpacityGrading", &Ui_MainWindow::action_FilterOpacityGrading, 100,
         [](QDialog& d) { firstSpin(d).setValue(40); }, [](QDialog& d) { return firstSpin(d).value(); }, nullptr},
        {"DialogFilterOpacityLowCut", &Ui_MainWindow::action_FilterOpacityLowCut, 100,
         [](QDialog& d) { firstSpin(d).setValue(250); }, [](QDialog& d) { return firstSpin(d).value(); }, nullptr},
        {"DialogUnsharpMask", &Ui_MainWindow::action_FilterUnsharpMask, 500,
         [](QDialog& d) { firstSlider(d).setValue(70); }, [](QDialog& d) { return firstSlider(d).value(); }, nullptr},
    };
}

using FilterDialogsTest = FilterMenuDialogTest;

TEST_F(FilterDialogsTest, PreviewCancelOkUndoAndRememberedPlaceThroughTheMenu)
{
    // The low cut remembers its threshold for the run, and another test may
    // have left one above the stripes' alpha: from the dialog's own start
    // value, 250 cuts the translucent stripes and the preview shows it.
    DialogFilterOpacityLowCut::lastThreshold = 16;
    for (const MenuDialogCase& c : cases()) {
        SCOPED_TRACE(c.dialogClass);
        WidgetChild* child = newCanvas(5, QStringLiteral("72"));
        ASSERT_NE(child, nullptr);
        paintStripes(*child);
        const auto before = layerPixels(*child);
        const vorn::CMangaHistory& history = *child->editor().History();
        const int steps = history.count;

        RestClock clock;
        const Cancelled cancelled = previewAndCancel(*child, c, clock, QPoint(23, 17));

        runDialog(c, [&](QDialog& d) {
            EXPECT_EQ(d.pos(), cancelled.placed);
            if (c.value) {
                EXPECT_EQ(c.value(d), cancelled.value);
            }
            d.accept();
        });
        EXPECT_NE(layerPixels(*child), before) << "OK did not filter";
        EXPECT_EQ(history.count, steps + 1);
        window->ui->action_EditUndo->trigger();
        EXPECT_EQ(layerPixels(*child), before) << "undo did not restore the exact bytes";

        // With the left half of the document selected, the right half keeps
        // every byte (a blur may reach a little past the mask's edge only
        // inside the selection).
        expectOnlySelectedChange(*child, c, child->document()->width / 2, before);
    }
}

// The dialogs with a "Preview" check box: unchecked, the canvas shows the
// layer; checked, the filter, both at once. The value is a strong one: at
// the preview's scale a small radius or distance may change nothing.
TEST_F(FilterDialogsTest, PreviewCheckBoxShowsTheLayerOrTheFilterAtOnce)
{
    const struct {
        const char* dialogClass;
        QAction* Ui_MainWindow::*action;
        std::function<void(QDialog&)> strong;
    } cases[] = {
        {"DialogGauss", &Ui_MainWindow::action_FilterGauss,
         [](QDialog& d) { static_cast<DialogGauss&>(d).valueSlider->setValue(150); }},
        {"DialogUnsharpMask", &Ui_MainWindow::action_FilterUnsharpMask,
         [](QDialog& d) { static_cast<DialogUnsharpMask&>(d).radiusSlider->setValue(150); }},
        {"DialogMotionBlur", &Ui_MainWindow::action_FilterMotionBlur,
         [](QDialog& d) { static_cast<DialogMotionBlur&>(d).distanceSlider->setValue(120); }},
    };
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    paintStripes(*child);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialogClass);
        filter_dialog_test_support::runDialog(*window, c.action, c.dialogClass, [&](QDialog& d) {
            c.strong(d);
            QCheckBox& check = *static_cast<DialogStandAloneFilter&>(d).previewCheck;
            check.setChecked(false);
            const std::uint64_t layerShown = previewSum(*child);
            check.setChecked(true);
            EXPECT_NE(previewSum(*child), layerShown) << "checked, the canvas does not show the filter";
            check.click();
            EXPECT_EQ(previewSum(*child), layerShown) << "a click did not take the filter off";
            d.reject();
        });
    }
}

} // namespace filter_dialogs_test
