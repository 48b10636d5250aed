// The colour-balance, mosaic, blur, tone-curve, effect-line and pattern
// dialogs through the real Filter menu on a real canvas window: the preview
// follows the controls and never touches the layer; Cancel leaves the
// layer's bytes and the history as they were; OK is one undo step that
// equals the engine filter run directly (for the dialogs that filter), that
// undo reverts exactly and that changes only selected pixels; the next
// opening comes back where the last one closed.
#include "filter_dialog_test_support.h"

#include "engine/document/selection.h"
#include "engine/edit/filter_bracket.h"
#include "engine/filter/colour_adjust.h"
#include "engine/filter/lens_blur.h"
#include "engine/filter/mosaic.h"
#include "engine/filter/motion_blur.h"
#include "engine/filter/tone_tables.h"
#include "engine/history/manga_history.h"
#include "engine/support/numeric.h"
#include "engine/view/filter_preview.h"
#include "support/artifacts.h"
#include "ui/dialogs/dialog_color_balance.h"
#include "ui/dialogs/dialog_lens_blur.h"
#include "ui/dialogs/dialog_line_concent.h"
#include "ui/dialogs/dialog_line_ryusen.h"
#include "ui/dialogs/dialog_line_urchin.h"
#include "ui/dialogs/dialog_motion_blur.h"
#include "ui/dialogs/dialog_tone_curve.h"
#include "ui/dialogs/dialog_wagara.h"

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QPainter>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <cmath>
#include <functional>

namespace filter_dialogs_more_test {

using filter_dialog_test_support::directResult;
using filter_dialog_test_support::FilterMenuDialogTest;
using filter_dialog_test_support::kPreviewWaitMs;
using filter_dialog_test_support::MenuDialogCase;
using filter_dialog_test_support::paintStripes;
using filter_dialog_test_support::RestClock;
using filter_dialog_test_support::waitForTimerSteps;

template <class T>
T& as(QDialog& d)
{
    return *static_cast<T*>(&d);
}

template <class Run>
void fromCopy(vorn::TiledImage32& store, Run run)
{
    vorn::TiledImage32 source;
    ASSERT_TRUE(source.Assign(store));
    run(source, store);
}

QSlider& sliderAt(QDialog& d, int index)
{
    const auto sliders = d.findChildren<QSlider*>();
    EXPECT_GT(sliders.size(), index);
    return *sliders.at(index);
}

// The wanted value, or the other one when the control shows it already:
// the dialogs remember their values from one opening to the next, and the
// preview must have a change to follow.
int changedFrom(int shown, int wanted, int other)
{
    return shown == wanted ? other : wanted;
}

// A slider set and let go, as a drag ends.
void releaseAt(QSlider& slider, int value)
{
    slider.setValue(value);
    emit slider.sliderReleased();
}

QJsonObject toneCurves()
{
    // The master, then R, G and B lifted in the mid-tones.
    return QJsonDocument::fromJson(
               R"({"datx":[[0,255],[0,128,255],[0,128,255],[0,128,255]],"daty":[[0,255],[0,200,255],[0,90,255],[0,220,255]]})")
        .object();
}

// The engine filter is run on a copy of the layer with the dialog's values
// when OK is pressed; the dialogs that draw have none.
std::vector<MenuDialogCase> cases()
{
    return {
        {"DialogColorBalance", &Ui_MainWindow::action_FilterColorBalance, 400,
         [](QDialog& d) { sliderAt(d, 0).setValue(-150); }, nullptr,
         [](QDialog& d, vorn::TFilterContext& context, vorn::TiledImage32& store) {
             vorn::ColorBalance32(context, store, as<DialogColorBalance>(d).amounts());
         }},
        {"DialogMosaic", &Ui_MainWindow::action_FilterMosaic, 0,
         [](QDialog& d) {
             QSpinBox& spin = *d.findChild<QSpinBox*>();
             spin.setValue(changedFrom(spin.value(), 9, 12));
         },
         [](QDialog& d) { return d.findChild<QSpinBox*>()->value(); },
         [](QDialog& d, vorn::TFilterContext& context, vorn::TiledImage32& store) {
             const int cell = d.findChild<QSpinBox*>()->value();
             fromCopy(store, [&](const vorn::TiledImage32& source, vorn::TiledImage32& into) {
                 vorn::Mosaic32(context, source, into, cell, cell, true);
             });
         }},
        {"DialogMotionBlur", &Ui_MainWindow::action_FilterMotionBlur, 0,
         [](QDialog& d) {
             d.findChild<QCheckBox*>()->setChecked(true);
             releaseAt(sliderAt(d, 0), changedFrom(sliderAt(d, 0).value(), 25, 40));
         },
         [](QDialog& d) { return sliderAt(d, 0).value(); },
         [](QDialog& d, vorn::TFilterContext& context, vorn::TiledImage32& store) {
             const DialogMotionBlur& dialog = as<DialogMotionBlur>(d);
             fromCopy(store, [&](const vorn::TiledImage32& source, vorn::TiledImage32& into) {
                 ASSERT_EQ(vorn::MotionBlurPass32(context, source, into, dialog.distance(), dialog.direction->angle), 1);
             });
         }},
        {"DialogLensBlur", &Ui_MainWindow::action_FilterLensBlur, 300,
         [](QDialog& d) { sliderAt(d, 0).setValue(changedFrom(sliderAt(d, 0).value(), 70, 40)); },
         [](QDialog& d) { return sliderAt(d, 0).value(); },
         [](QDialog& d, vorn::TFilterContext& context, vorn::TiledImage32& store) {
             const DialogLensBlur& dialog = as<DialogLensBlur>(d);
             vorn::CLensBlur job;
             job.Setup(context, store, static_cast<int>(std::lround(dialog.radius())), dialog.brightness());
             while (!job.done)
                 job.Step(1000);
             ASSERT_TRUE(store.Assign(job.result));
         }},
        {"DialogToneCurve", &Ui_MainWindow::action_FilterToneCurve, 0,
         [](QDialog& d) { static_cast<DialogToneCurve&>(d).fromJson(toneCurves()); }, nullptr,
         [](QDialog& d, vorn::TFilterContext& context, vorn::TiledImage32& store) {
             const auto& curves = as<DialogToneCurve>(d).curveWidget->editor.channels;
             vorn::ToneCurve32(context, store, curves[1].Table(), curves[2].Table(), curves[3].Table());
         }},
        {"DialogLineConcent", &Ui_MainWindow::action_FilterLineConcent, 150,
         [](QDialog& d) { sliderAt(d, 2).setValue(30); }, nullptr, nullptr},
        {"DialogLineRyusen", &Ui_MainWindow::action_FilterLineRyusen, 150,
         [](QDialog& d) { sliderAt(d, 3).setValue(90); }, nullptr, nullptr},
        {"DialogLineUrchin", &Ui_MainWindow::action_FilterLineUrchin, 150,
         [](QDialog& d) { sliderAt(d, 2).setValue(25); }, nullptr, nullptr},
        {"DialogWagara", &Ui_MainWindow::action_FilterWagara, 0,
         [](QDialog& d) {
             auto* combo = d.findChild<QComboBox*>();
             const int type = changedFrom(combo->currentIndex(), 12, 5);
             combo->setCurrentIndex(type);
             QMetaObject::invokeMethod(&d, "onComboType", Q_ARG(int, type));
         },
         [](QDialog& d) { return d.findChild<QComboBox*>()->currentIndex(); }, nullptr},
    };
}

// The main window with the dialog over it, as a person would see it.
void keepScreenshot(MainWindow& window, QDialog& dialog, const QString& name)
{
    QImage picture = window.grab().toImage();
    QPainter painter(&picture);
    painter.drawPixmap(window.mapFromGlobal(dialog.mapToGlobal(QPoint(0, 0))), dialog.grab());
    painter.end();
    EXPECT_TRUE(picture.save(test_support::artifactsFolder() + QLatin1Char('/') + name));
}

// The dialog runs a timer of its own (a rest check or a preview in steps).
bool runsTimer(QDialog& d)
{
    return !QAbstractEventDispatcher::instance()->registeredTimers(&d).isEmpty();
}

class FilterDialogsMoreTest : public FilterMenuDialogTest {
protected:
    // The left part, to an edge on whole mosaic cells of both sizes the
    // test sets (the mosaic replaces a cell whole once it is selected on
    // average).
    static int selectionEdge(const vorn::CMangaDocument& document)
    {
        const int half = document.width / 2;
        return half - half % 36;
    }
};

class FilterDialogsMoreCaseTest : public FilterDialogsMoreTest, public ::testing::WithParamInterface<int> {};

TEST_P(FilterDialogsMoreCaseTest, PreviewCancelOkUndoSelectionAndPlaceThroughTheMenu)
{
    {
        const MenuDialogCase c = cases()[static_cast<std::size_t>(GetParam())];
        SCOPED_TRACE(c.dialogClass);
        WidgetChild* child = newCanvas(5, QStringLiteral("72"));
        ASSERT_NE(child, nullptr);
        paintStripes(*child);
        const auto before = layerPixels(*child);
        const vorn::CMangaHistory& history = *child->editor().History();
        const int steps = history.count;

        RestClock clock;
        const Cancelled cancelled = previewAndCancel(
            *child, c, clock, QPoint(23, 17),
            [&](QDialog& d) {
                // What the dialog previews at its opening has finished: at
                // once for the dialogs without a timer, after their rest
                // otherwise.
                clock.nowMs += 10000;
                if (runsTimer(d)) {
                    EXPECT_TRUE(waitForTimerSteps(d, 3));
                }
                if (auto* lens = qobject_cast<DialogLensBlur*>(&d)) {
                    EXPECT_TRUE(QTest::qWaitFor([lens] { return lens->previewFinished(); }, kPreviewWaitMs));
                }
            },
            [&](QDialog& d) { keepScreenshot(*window, d, QString::fromLatin1(c.dialogClass) + QStringLiteral(".png")); });

        std::vector<vorn::TBpp32> expected;
        runDialog(c, [&](QDialog& d) {
            EXPECT_EQ(d.pos(), cancelled.placed);
            if (c.value) {
                EXPECT_EQ(c.value(d), cancelled.value);
            } else {
                c.change(d);
            }
            if (c.direct)
                expected = directResult(*child, d, c.direct);
            d.accept();
        });
        EXPECT_NE(layerPixels(*child), before) << "OK did not filter";
        if (c.direct) {
            EXPECT_TRUE(layerPixels(*child) == expected) << "OK differs from the engine run directly";
        }
        EXPECT_EQ(history.count, steps + 1) << "OK is not one undo step";
        window->ui->action_EditUndo->trigger();
        EXPECT_EQ(layerPixels(*child), before) << "undo did not restore the exact bytes";

        expectOnlySelectedChange(*child, c, selectionEdge(*child->document()), before, [&](QDialog& d) {
            if (!c.value)
                c.change(d);
        });
    }
}

INSTANTIATE_TEST_SUITE_P(EveryDialog, FilterDialogsMoreCaseTest, ::testing::Range(0, static_cast<int>(cases().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(cases()[static_cast<std::size_t>(info.param)].dialogClass);
                         });

} // namespace filter_dialogs_more_test
