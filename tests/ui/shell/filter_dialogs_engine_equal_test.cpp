// The bilateral, channel-operation, chromatic-aberration, noise, levels
// and line-extraction dialogs through the real Filter menu on a real canvas
// window: the preview follows the controls (after the dialog's stillness
// threshold, or at once) and never touches the layer; Cancel leaves the
// layer's bytes and the history as they were; OK is one undo step whose
// result equals the engine filter run directly with the dialog's values,
// changes only selected pixels, and undo restores the exact bytes.
#include "filter_dialog_fixture.h"
#include "filter_dialog_test_support.h"

#include "engine/document/selection.h"
#include "engine/edit/filter_bracket.h"
#include "engine/filter/bilateral_filter.h"
#include "engine/filter/colour_adjust.h"
#include "engine/filter/perlin_filter.h"
#include "engine/filter/tone_tables.h"
#include "engine/history/manga_history.h"
#include "engine/view/filter_preview.h"
#include "ui/dialogs/dialog_bilateral.h"
#include "ui/dialogs/dialog_channel_op.h"
#include "ui/dialogs/dialog_chromatic_abe.h"
#include "ui/dialogs/dialog_filter_noise_perlin.h"
#include "ui/dialogs/dialog_level.h"
#include "ui/dialogs/dialog_placeholder_filters.h"
#include "ui/kit/spin_sliders.h"

#include <QComboBox>
#include <QJsonArray>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <functional>

namespace filter_dialogs_engine_equal_test {

using filter_dialog_test_support::directResult;
using filter_dialog_test_support::FilterMenuDialogTest;
using filter_dialog_test_support::MenuDialogCase;
using filter_dialog_test_support::RestClock;

template <class T>
T& as(QDialog& d)
{
    T* typed = qobject_cast<T*>(&d);
    EXPECT_NE(typed, nullptr);
    return *typed;
}

vorn::TLevel levelsOf(QDialog& d)
{
    return as<DialogLevel>(d).levelParams();
}

// The engine filter that OK must equal is run on a copy of the layer with
// the dialog's values at the moment OK is pressed.
std::vector<MenuDialogCase> cases()
{
    return {
        {"DialogBilateral", &Ui_MainWindow::action_FilterBilateral, 500,
         [](QDialog& d) { as<DialogBilateral>(d).rangeSlider->mSpinBox->setValue(60); }, nullptr,
         [](QDialog& d, vorn::TFilterContext& c, vorn::TiledImage32& image) {
             vorn::BilateralFilter32(c, image, as<DialogBilateral>(d).parameters());
         }},
        {"DialogChannelOp", &Ui_MainWindow::action_FilterChannelOp, 0,
         [](QDialog& d) {
             as<DialogChannelOp>(d).channelCombos[1]->setCurrentIndex(3);
             as<DialogChannelOp>(d).channelCombos[3]->setCurrentIndex(1);
         },
         [](QDialog& d) { return as<DialogChannelOp>(d).channelCombos[1]->currentIndex(); },
         [](QDialog& d, vorn::TFilterContext& c, vorn::TiledImage32& image) {
             const auto s = as<DialogChannelOp>(d).sources();
             vorn::ChannelOperation32(c, image, s[0], s[1], s[2], s[3]);
         }},
        {"DialogChromaticAbe", &Ui_MainWindow::action_FilterChromaticAberration, 500,
         [](QDialog& d) { as<DialogChromaticAbe>(d).offsetXSlider->setValue(9); },
         [](QDialog& d) { return as<DialogChromaticAbe>(d).offsetXSlider->value(); },
         [](QDialog& d, vorn::TFilterContext& c, vorn::TiledImage32& image) {
             vorn::ChromaticAberration32(c, image, image, as<DialogChromaticAbe>(d).offsetXSlider->value(),
                                         as<DialogChromaticAbe>(d).offsetYSlider->value());
         }},
        {"DialogFilterNoisePerlin", &Ui_MainWindow::action_FilterPerlinNoise, 200,
         [](QDialog& d) {
             // The record outlives every dialog: pick a zoom it does not hold.
             QSpinBox& zoom = *as<DialogFilterNoisePerlin>(d).zoomXSlider->mSpinBox;
             zoom.setValue(zoom.value() == 17 ? 23 : 17);
         },
         [](QDialog& d) { return as<DialogFilterNoisePerlin>(d).zoomXSlider->value(); },
         [](QDialog&, vorn::TFilterContext& c, vorn::TiledImage32& image) {
             vorn::PerlinNoise32(c, image, DialogFilterNoisePerlin::currentParams());
         }},
        {"DialogLevel", &Ui_MainWindow::action_FilterLevel, 0,
         [](QDialog& d) {
             as<DialogLevel>(d).fromJson({{QStringLiteral("in"), QJsonArray{40, 90, 210}},
                                          {QStringLiteral("out"), QJsonArray{10, 240}}});
         },
         nullptr,
         [](QDialog& d, vorn::TFilterContext& c, vorn::TiledImage32& image) {
             const vorn::TLevel p = levelsOf(d);
             vorn::ApplyLevels32(c, image, p, p, p);
         }},
        {"DialogLevel", &Ui_MainWindow::action_FilterExtract, 0,
         [](QDialog& d) { as<DialogLevel>(d).fromJson({{QStringLiteral("in"), QJsonArray{60, 100, 180}}}); },
         nullptr,
         [](QDialog& d, vorn::TFilterContext& c, vorn::TiledImage32& image) {
             vorn::ExtractLine32(c, levelsOf(d), image);
         }},
    };
}

void paintTexture(WidgetChild& child)
{
    filter_dialog_fixture::paintTexture(*child.document()->ActiveLayer());
    child.invalidateView();
}

using FilterDialogsEngineEqualTest = FilterMenuDialogTest;

TEST_F(FilterDialogsEngineEqualTest, PreviewCancelOkEqualToTheEngineUndoSelectionAndRememberedValues)
{
    // The values other tests left behind would make a change a no-op.
    DialogChannelOp::lastSources = {0, 1, 2, 3};
    DialogChromaticAbe::lastOffsetX = 5;
    DialogChromaticAbe::lastOffsetY = 0;
    for (const MenuDialogCase& c : cases()) {
        SCOPED_TRACE(std::string(c.dialogClass) + " " + (window->ui->*c.action)->objectName().toStdString());
        WidgetChild* child = newCanvas(5, QStringLiteral("72"));
        ASSERT_NE(child, nullptr);
        paintTexture(*child);
        const auto before = layerPixels(*child);
        const vorn::CMangaHistory& history = *child->editor().History();
        const int steps = history.count;

        RestClock clock;
        const Cancelled cancelled = previewAndCancel(*child, c, clock, QPoint(19, 11));

        std::vector<vorn::TBpp32> expected;
        runDialog(c, [&](QDialog& d) {
            EXPECT_EQ(d.pos(), cancelled.placed);
            if (c.value) {
                EXPECT_EQ(c.value(d), cancelled.value);
            }
            c.change(d);
            expected = directResult(*child, d, c.direct);
            d.accept();
        });
        EXPECT_NE(layerPixels(*child), before) << "OK did not filter";
        EXPECT_TRUE(layerPixels(*child) == expected) << "OK differs from the engine run directly";
        EXPECT_EQ(history.count, steps + 1);
        window->ui->action_EditUndo->trigger();
        EXPECT_EQ(layerPixels(*child), before) << "undo did not restore the exact bytes";

        const int half = child->document()->width / 2;
        if (std::string(c.dialogClass) == "DialogChannelOp") {
            // The menu offers the channel operation only while nothing is
            // selected: with a selection the command refuses, asking nothing.
            filter_dialog_test_support::selectColumnsLeftOf(*child->document(), half);
            test::ModalWatch watch;
            (window->ui->*c.action)->trigger();
            EXPECT_TRUE(watch.seen.isEmpty());
            EXPECT_EQ(layerPixels(*child), before);
            EXPECT_EQ(history.count, steps + 1) << "only the undone step is held";
            continue;
        }
        expectOnlySelectedChange(*child, c, half, before);
    }
}

} // namespace filter_dialogs_engine_equal_test
