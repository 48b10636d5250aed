// The noise dialog's live layer properties, presets and clipboard, the
// channel swap and the radial-blur placeholder, through the real Filter
// menu on a real canvas window.
#include "canvas_window_fixture.h"

#include "engine/history/manga_history.h"
#include "ui/dialogs/dialog_channel_op.h"
#include "ui/dialogs/dialog_filter_noise_perlin.h"
#include "ui/dialogs/dialog_placeholder_filters.h"
#include "ui/panels/spin_sliders.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QJsonDocument>
#include <QSpinBox>

#include <functional>

namespace filter_dialog_noise_test {

using canvas_window_fixture::CanvasWindowTest;

// Runs filter dialogs through the main window's slots and compares the layer's pixels, its blend
// mode and opacity, and the undo history before and after. A test prepares a canvas, then hands
// run() a callback that works the dialog's controls while the slot is still executing and closes
// it with accept or reject. Changes to the noise dialog's blend and opacity reach the layer while
// the dialog is open, so they are checked inside the callback; what remains after OK, Cancel or
// undo is checked once run() has returned. Some dialogs keep their last choices in static members,
// which the tests reset first.
class FilterDialogNoiseTest : public CanvasWindowTest {
protected:
    // Entries retired from the menu are still commands of the window: the
    // command is run through its slot.
    template <class Dialog>
    void run(const char* slot, const std::function<void(Dialog&)>& answer)
    {
        // The answer is registered before the slot is invoked, because the slot does not return
        // until its modal dialog is closed. The flag catches a slot that was not found or opened
        // no such dialog; without it the checks in the callback would be skipped unnoticed.
        bool answered = false;
        test::answerNextModal<Dialog>([&](Dialog* d) {
            answered = true;
            answer(*d);
        });
        QMetaObject::invokeMethod(window.get(), slot);
        EXPECT_TRUE(answered) << slot;
    }

    void paintGrey(WidgetChild& child)
    {
        // Red follows x and blue follows y while green stays at 0x40, so exchanged channels show
        // up: the pixel at x 10, y 20 is 0xff32403c. The pixels are written straight into the
        // layer's store, so the view has to be invalidated afterwards.
        vorn::CMangaLayer& layer = *child.document()->ActiveLayer();
        for (int y = 0; y < layer.store32.height; ++y)
            for (int x = 0; x < layer.store32.width; ++x)
                layer.store32.SetPixel(x, y, 0xff000000u | ((x * 5) & 0xff) << 16 | 0x40 << 8 | ((y * 3) & 0xff));
        child.invalidateView();
    }
};

TEST_F(FilterDialogNoiseTest, CancelPutsTheLayerPropertiesBackAndOkIsOneStepForPropertiesAndPixels)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    paintGrey(*child);
    vorn::CMangaLayer& layer = *child->document()->ActiveLayer();
    // 128 of 255 is 50.2 percent and the slider shows 50. Going back from 50 percent gives 127.5,
    // so the exact 128 expected later cannot be relied on if the value is recomputed from the
    // slider.
    layer.alpha = 128;
    const auto before = layerPixels(*child);
    const vorn::CMangaHistory& history = *child->editor().History();
    // A copy of the number, since history refers to the live object, whose count moves with each
    // recorded step.
    const int steps = history.count;

    run<DialogFilterNoisePerlin>("onFilterPerlinNoise", [&](DialogFilterNoisePerlin& d) {
        EXPECT_EQ(d.opacitySlider->value(), 50);
        // The entry is looked up by the mode number stored with it, not by its row in the list.
        d.blendCombo->setCurrentIndex(d.blendCombo->findData(6));
        d.opacitySlider->mSpinBox->setValue(20);
        EXPECT_EQ(layer.mode, 6) << "the blend mode follows at once";
        // 20 percent of 255 is 51.
        EXPECT_EQ(layer.alpha, 51);
        d.reject();
    });
    EXPECT_EQ(layer.mode, 1);
    EXPECT_EQ(layer.alpha, 128) << "an untouched opacity of 128 comes back exactly";
    EXPECT_EQ(layerPixels(*child), before);
    EXPECT_EQ(history.count, steps);

    run<DialogFilterNoisePerlin>("onFilterPerlinNoise", [&](DialogFilterNoisePerlin& d) {
        d.blendCombo->setCurrentIndex(d.blendCombo->findData(2));
        d.accept();
    });
    EXPECT_EQ(layer.mode, 2);
    EXPECT_NE(layerPixels(*child), before);
    // A single undo has to bring back both the blend mode and the pixels; if OK recorded them as
    // two steps, one of the checks below would fail.
    window->ui->action_EditUndo->trigger();
    EXPECT_EQ(layer.mode, 1) << "one undo restores the blend mode";
    EXPECT_EQ(layer.alpha, 128);
    EXPECT_EQ(layerPixels(*child), before) << "and the pixels";
    window->ui->action_EditRedo->trigger();
    EXPECT_EQ(layer.mode, 2);
    window->ui->action_EditUndo->trigger();
    EXPECT_EQ(layerPixels(*child), before);
}

TEST_F(FilterDialogNoiseTest, SketchPresetClipboardRoundTripAndBrokenClipboardTextIgnored)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    vorn::CMangaLayer& layer = *child->document()->ActiveLayer();
    run<DialogFilterNoisePerlin>("onFilterPerlinNoise", [&](DialogFilterNoisePerlin& d) {
        // Switched on first, so that the check below can see the preset switch it off.
        d.posterizeCheck->setChecked(true);
        d.presetCombo->setCurrentIndex(d.presetCombo->findData(104));
        EXPECT_EQ(d.rotateSlider->value(), -30);
        EXPECT_EQ(d.zoomXSlider->value(), 16);
        EXPECT_EQ(d.zoomYSlider->value(), 512);
        EXPECT_EQ(d.octaveSlider->value(), 8);
        EXPECT_EQ(d.persistenceSlider->value(), 90);
        EXPECT_EQ(d.cutOffSlider->value(), 60);
        EXPECT_EQ(d.blendCombo->currentData().toInt(), 6);
        EXPECT_EQ(d.opacitySlider->value(), 59);
        // 59 percent of 255 is 150.45, stored as 150.
        EXPECT_EQ(layer.alpha, 150);
        EXPECT_FALSE(d.posterizeCheck->isChecked()) << "a preset switches posterization off";
        EXPECT_EQ(d.posterizeStepSlider->value(), 8);
        // The engine takes fractions where the sliders show percent: 90 becomes 0.9 and 60 becomes
        // 0.6.
        const vorn::TPerlinParams p = DialogFilterNoisePerlin::currentParams();
        EXPECT_DOUBLE_EQ(p.persistence, 0.9);
        EXPECT_DOUBLE_EQ(p.contrast, 0.6);
        EXPECT_EQ(p.foreColor, 0xff000000u);
        EXPECT_EQ(p.backColor, 0xffffffffu);

        d.posterizeCheck->setChecked(true);
        // 12 differs from the 8 that the preset left, so the round trip also has to carry a step
        // set by hand.
        d.posterizeStepSlider->setValue(12);
        d.toClipboard();
        const QJsonObject copied = d.toJson();
        // Another preset moves the controls away from the copied state; the check after it makes
        // sure they really differ, or the restore would prove nothing.
        d.presetCombo->setCurrentIndex(d.presetCombo->findData(100));
        ASSERT_NE(d.toJson(), copied);
        d.fromClipboard();
        EXPECT_EQ(d.toJson(), copied) << "copy and restore round-trip every control";

        QApplication::clipboard()->setText(QStringLiteral("{\"x\":5}{\"y\":7}"));
        d.fromClipboard();
        EXPECT_EQ(d.toJson(), copied) << "two objects in one text are not one settings object";
        EXPECT_EQ(layer.alpha, 150) << "broken clipboard text must not make the layer transparent";
        d.reject();
    });
}

TEST_F(FilterDialogNoiseTest, PosterizationStepAndEngineUnitsFromSettingsObjects)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    struct Case {
        const char* json;
        bool posterize;
        int step;
        int zoomX;
        // Steps of 1 and 100 are brought to the limits 2 and 64, while 256 switches posterization
        // off. A fractional x of 12.5 falls back to 1, yet denom_x 300.7 is cut to 300. An xy_rad
        // of 0.5236 is a sixth of pi, so the rotation becomes 30 degrees.
        int rotate;
    } const cases[] = {
        {R"({"x":40,"pStep":1})", true, 2, 40, 0},
        {R"({"x":40,"pStep":100})", true, 64, 40, 0},
        {R"({"x":40,"pStep":256})", false, 64, 40, 0},
        {R"({"x":12.5,"rotate":-30})", false, 8, 1, -30},
        {R"({"denom_x":300.7,"xy_rad":0.5235987755982988})", false, 8, 300, 30},
    };
    run<DialogFilterNoisePerlin>("onFilterPerlinNoise", [&](DialogFilterNoisePerlin& d) {
        // All cases load into the same dialog, one after the other, so a key that is absent must
        // reset its control: the fourth case expects step 8 although the third left 64.
        for (const Case& c : cases) {
            d.fromJson(QJsonDocument::fromJson(c.json).object());
            EXPECT_EQ(d.posterizeCheck->isChecked(), c.posterize) << c.json;
            EXPECT_EQ(d.posterizeStepSlider->value(), c.step) << c.json;
            EXPECT_EQ(d.zoomXSlider->value(), c.zoomX) << c.json;
            EXPECT_EQ(d.rotateSlider->value(), c.rotate) << c.json;
        }
        d.reject();
    });
}

TEST_F(FilterDialogNoiseTest, ChannelSwapRedAndBlueAndRadialBlurChangesNothing)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    paintGrey(*child);
    const auto before = layerPixels(*child);
    // The static member carries the last choice into the next dialog, so it is set to each
    // channel's own source. Only the two combos changed below then differ from that.
    DialogChannelOp::lastSources = {0, 1, 2, 3};
    run<DialogChannelOp>("onFilterChannelOp", [](DialogChannelOp& d) {
        d.channelCombos[1]->setCurrentIndex(3);
        d.channelCombos[3]->setCurrentIndex(1);
        d.accept();
    });
    const auto after = layerPixels(*child);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); i += 97) {
        const vorn::TBpp32 b = before[i];
        // Alpha and green stay in place while red and blue trade bytes: 0xff32403c becomes
        // 0xff3c4032.
        const vorn::TBpp32 swapped = (b & 0xff00ff00u) | (b >> 16 & 0xff) | (b & 0xff) << 16;
        ASSERT_EQ(after[i], swapped) << i;
    }

    // Counted after the channel swap, so that its own undo step is not blamed on the blur.
    const vorn::CMangaHistory& history = *child->editor().History();
    const int steps = history.count;
    DialogRadialBlur::lastPosition = {};
    QPoint placed;
    // The first round accepts and the second rejects; neither may touch the pixels or the history.
    // The second also checks that the dialog reopens where the first left it, which the null point
    // skips in the first round.
    for (bool ok : {true, false})
        run<DialogRadialBlur>("onFilterRadialBlur", [&](DialogRadialBlur& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Radial Blur"));
            if (!placed.isNull())
                EXPECT_EQ(d.pos(), placed);
            placed = d.pos() + QPoint(7, 5);
            d.move(placed);
            ok ? d.accept() : d.reject();
        });
    EXPECT_EQ(layerPixels(*child), after);
    EXPECT_EQ(history.count, steps);
}

} // namespace filter_dialog_noise_test
