// The noise dialog's live layer properties, presets and clipboard, the
// channel swap and the radial-blur placeholder, through the real Filter
// menu on a real canvas window.
#include "canvas_window_fixture.h"
#include "filter_dialog_test_support.h"
#include "screen_picture.h"
#include "support/artifacts.h"

#include "engine/history/manga_history.h"
#include "ui/dialogs/dialog_channel_op.h"
#include "ui/dialogs/dialog_filter_noise_perlin.h"
#include "ui/dialogs/dialog_placeholder_filters.h"
#include "ui/dialogs/dialog_preset_files.h"
#include "ui/dialogs/dialog_settings_presets.h"
#include "ui/kit/spin_sliders.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QPainter>
#include <QTest>
#include <QSpinBox>

#include <functional>

namespace filter_dialog_noise_test {

using canvas_window_fixture::CanvasWindowTest;

// Opens filter dialogs by invoking the main window's slots by name, answers each one while it is
// modal, and then checks the layer's pixels and properties and the undo history. The answer has to
// be registered before the slot is invoked, because control comes back only once the dialog has
// closed. While a dialog is open, the lambdas also watch the live layer, since some controls
// change it at once and Cancel must put it back. Static choices, such as the channel sources and
// the last dialog position, are reset before the tests that depend on them.
class FilterDialogNoiseTest : public CanvasWindowTest {
protected:
    // Entries retired from the menu are still commands of the window: the
    // command is run through its slot.
    template <class Dialog>
    void run(const char* slot, const std::function<void(Dialog&)>& answer)
    {
        // Shows that a dialog of the requested type really appeared. Without it, a slot that
        // opened nothing would skip the checks inside the answer and the test would still pass.
        bool answered = false;
        test::answerNextModal<Dialog>([&](Dialog* d) {
            answered = true;
            answer(*d);
        });
        // The slot is looked up by name at run time, so a misspelt name is not a compile error; it
        // shows up as an unanswered dialog. The answer must accept or reject the dialog, or this
        // call does not return.
        QMetaObject::invokeMethod(window.get(), slot);
        EXPECT_TRUE(answered) << slot;
    }

    void paintGrey(WidgetChild& child)
    {
        // Red follows x, blue follows y and green is fixed at 0x40: pixel (10, 20) is 0xff32403c.
        // Red and blue differ at most positions, which is what makes a swap of the two visible.
        vorn::CMangaLayer& layer = *child.document()->ActiveLayer();
        for (int y = 0; y < layer.store32.height; ++y)
            for (int x = 0; x < layer.store32.width; ++x)
                layer.store32.SetPixel(x, y, 0xff000000u | ((x * 5) & 0xff) << 16 | 0x40 << 8 | ((y * 3) & 0xff));
        // The pixels went straight into the layer's store, so the view has to be told to draw
        // them.
        child.invalidateView();
    }
};

TEST_F(FilterDialogNoiseTest, CancelPutsTheLayerPropertiesBackAndOkIsOneStepForPropertiesAndPixels)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    paintGrey(*child);
    vorn::CMangaLayer& layer = *child->document()->ActiveLayer();
    // 128 of 255 is 50.2 percent, which the slider shows as 50. Half of 255 is 127.5, so an alpha
    // worked out again from the slider need not be 128; Cancel has to bring back the stored value.
    layer.alpha = 128;
    const auto before = layerPixels(*child);
    const vorn::CMangaHistory& history = *child->editor().History();
    const int steps = history.count;

    run<DialogFilterNoisePerlin>("onFilterPerlinNoise", [&](DialogFilterNoisePerlin& d) {
        EXPECT_EQ(d.opacitySlider->value(), 50);
        // The entry is looked up by the mode number kept as its data, so the test does not depend
        // on the order of the list.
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

    // Only the blend mode is touched this time, so the later alpha checks cover an opacity that
    // was left alone through OK and undo.
    run<DialogFilterNoisePerlin>("onFilterPerlinNoise", [&](DialogFilterNoisePerlin& d) {
        d.blendCombo->setCurrentIndex(d.blendCombo->findData(2));
        d.accept();
    });
    EXPECT_EQ(layer.mode, 2);
    EXPECT_NE(layerPixels(*child), before);
    // A single undo has to bring back mode, alpha and pixels together; if properties and pixels
    // were separate steps, one of the checks below would fail.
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
        // Switched on first, so that the preset has something to switch off.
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
        // 150 of 255 is 58.8 percent, shown as 59, and the layer itself takes the 150.
        EXPECT_EQ(layer.alpha, 150);
        EXPECT_FALSE(d.posterizeCheck->isChecked()) << "a preset switches posterization off";
        EXPECT_EQ(d.posterizeStepSlider->value(), 8);
        // The parameters are fractions where the sliders show percent: 90 becomes 0.9 and 60
        // becomes 0.6.
        const vorn::TPerlinParams p = DialogFilterNoisePerlin::currentParams();
        EXPECT_DOUBLE_EQ(p.persistence, 0.9);
        EXPECT_DOUBLE_EQ(p.contrast, 0.6);
        EXPECT_EQ(p.foreColor, 0xff000000u);
        EXPECT_EQ(p.backColor, 0xffffffffu);

        d.posterizeCheck->setChecked(true);
        // 12 differs from the 8 that a preset sets, so the round trip below fails if the step is
        // not copied.
        d.posterizeStepSlider->setValue(12);
        d.toClipboard();
        const QJsonObject copied = d.toJson();
        d.presetCombo->setCurrentIndex(d.presetCombo->findData(100));
        // Makes sure that the other preset really moved the controls; otherwise restoring the copy
        // would prove nothing.
        ASSERT_NE(d.toJson(), copied);
        d.fromClipboard();
        EXPECT_EQ(d.toJson(), copied) << "copy and restore round-trip every control";

        // Text after the first complete object makes the whole text invalid JSON, so neither x nor
        // y may be taken from it and the controls stay as they were.
        QApplication::clipboard()->setText(QStringLiteral("{\"x\":5}{\"y\":7}"));
        d.fromClipboard();
        EXPECT_EQ(d.toJson(), copied) << "two objects in one text are not one settings object";
        EXPECT_EQ(layer.alpha, 150) << "broken clipboard text must not make the layer transparent";
        d.reject();
    });
}

TEST_F(FilterDialogNoiseTest, PresetSavedAndRestoredThroughThePresetDialogs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Presets go to a temporary folder, which keeps the user's own out of the list and makes the
    // row count below predictable.
    dialog_presets::setSettingsFolderForTest(dir.path());
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    run<DialogFilterNoisePerlin>("onFilterPerlinNoise", [&](DialogFilterNoisePerlin& d) {
        EXPECT_EQ(d.settingsKey(), QStringLiteral("dialogSettings/DialogFilterBase/DialogFilterNoisePerlin/"));
        d.presetCombo->setCurrentIndex(d.presetCombo->findData(107));
        // Has to come after the preset, because choosing a preset switches posterization off.
        d.posterizeCheck->setChecked(true);
        const QJsonObject saved = d.toJson();
        DialogSaveDialogSettings save(&d);
        // The note is filled in from the dialog's present controls, so it includes the
        // posterization switched on after the preset.
        EXPECT_EQ(save.plainTextEditNote->toPlainText(),
                  QStringLiteral("Blend: Overlay\nOpacity: 60%\nPosterization: 8"));
        save.buttonBox->button(QDialogButtonBox::Ok)->click();

        d.presetCombo->setCurrentIndex(d.presetCombo->findData(103));
        ASSERT_NE(d.toJson(), saved);
        DialogRestoreDialogSettings restore(&d);
        restore.show();
        // The test picks no row itself. With exactly one in the list, OK can only restore the
        // preset saved above.
        ASSERT_EQ(restore.model->rowCount(), 1);
        restore.buttonBox->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(d.toJson(), saved);
        d.reject();
    });
    // The override must not go on pointing at the temporary folder, which is deleted when dir goes
    // out of scope.
    dialog_presets::setSettingsFolderForTest(QString());
}

TEST_F(FilterDialogNoiseTest, GreyLayerTakesTheNoiseAndItsColourLiveWhileColourOnlyFiltersLeaveIt)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    window->onLayerAdd(8);
    // Fetched after the grey layer was added, since that has become the active layer; a reference
    // taken earlier would be to another layer.
    vorn::CMangaLayer& layer = *child->document()->ActiveLayer();
    ASSERT_EQ(static_cast<int>(layer.kind), vorn::kLayer8bpp);
    const vorn::TBpp32 colour = layer.color;
    // Takes every third pixel of every third row, about a ninth of the layer, which keeps the
    // repeated comparisons small.
    auto greyBytes = [&layer] {
        std::vector<std::uint8_t> bytes;
        for (int y = 0; y < layer.store8.height; y += 3)
            for (int x = 0; x < layer.store8.width; x += 3)
                bytes.push_back(layer.store8.GetPixel(x, y));
        return bytes;
    };
    const auto before = greyBytes();
    const vorn::CMangaHistory& history = *child->editor().History();
    const int steps = history.count;

    run<DialogFilterNoisePerlin>("onFilterPerlinNoise", [&](DialogFilterNoisePerlin& d) {
        EXPECT_FALSE(d.bgColorButton->isVisibleTo(&d)) << "grey layers have no background colour";
        EXPECT_EQ(d.foreColorButton->color(), colour | 0xff000000u);
        // Emits the button's signal by hand, as if a colour were being tried out, so no colour
        // picker has to open.
        emit d.foreColorButton->colorChanging(0xff336699u);
        EXPECT_EQ(layer.color & 0xffffffu, 0x336699u) << "the layer colour follows at once";
        d.reject();
    });
    // Compares the whole value, top byte included, whereas the live check above looks at the three
    // colour bytes only.
    EXPECT_EQ(layer.color, colour);
    EXPECT_EQ(history.count, steps);

    run<DialogFilterNoisePerlin>("onFilterPerlinNoise", [](DialogFilterNoisePerlin& d) { d.accept(); });
    EXPECT_NE(greyBytes(), before) << "the noise went into the grey store";
    EXPECT_EQ(history.count, steps + 1);
    window->ui->action_EditUndo->trigger();
    EXPECT_EQ(greyBytes(), before);

    const int held = history.count;
    // On a grey layer each command may either open no dialog or open one whose OK does nothing.
    // The pixels and the history are compared in the second case.
    for (const char* slot : {"onFilterChannelOp", "onFilterChromaticAberration"}) {
        bool answered = false;
        test::answerNextModal<QDialog>([&answered](QDialog* d) {
            answered = true;
            d->accept();
        });
        QMetaObject::invokeMethod(window.get(), slot);
        if (answered) {
            EXPECT_EQ(greyBytes(), before) << slot;
            EXPECT_EQ(history.count, held) << slot << " recorded a step for a layer it does not filter";
        }
    }
}

TEST_F(FilterDialogNoiseTest, PosterizationStepEngineUnitsAndRandomDetails)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    // A pStep from the text switches posterization on and is held between 2 and 64, so 1 gives 2
    // and 100 gives 64. 256 leaves it off with the slider at 64, and without a pStep it is off
    // with the slider at 8.
    struct Case {
        const char* json;
        bool posterize;
        int step;
        // An x of 12.5 is not a whole number and gives 1, while a denom_x of 300.7 is cut to 300.
        // The angle comes in degrees as rotate or in radians as xy_rad, where 0.5236 is pi / 6, or
        // 30 degrees.
        int zoomX;
        int rotate;
    } const cases[] = {
        {R"({"x":40,"pStep":1})", true, 2, 40, 0},
        {R"({"x":40,"pStep":100})", true, 64, 40, 0},
        {R"({"x":40,"pStep":256})", false, 64, 40, 0},
        {R"({"x":12.5,"rotate":-30})", false, 8, 1, -30},
        {R"({"denom_x":300.7,"xy_rad":0.5235987755982988})", false, 8, 300, 30},
    };
    run<DialogFilterNoisePerlin>("onFilterPerlinNoise", [&](DialogFilterNoisePerlin& d) {
        for (const Case& c : cases) {
            // The rows share one dialog, so a value missing from the text must go back to its
            // default instead of keeping the previous row's: the fourth row expects step 8 right
            // after a row that left 64.
            d.fromJson(QJsonDocument::fromJson(c.json).object());
            EXPECT_EQ(d.posterizeCheck->isChecked(), c.posterize) << c.json;
            EXPECT_EQ(d.posterizeStepSlider->value(), c.step) << c.json;
            EXPECT_EQ(d.zoomXSlider->value(), c.zoomX) << c.json;
            EXPECT_EQ(d.rotateSlider->value(), c.rotate) << c.json;
        }

        // Random draws the eight detail values only, each inside its range.
        d.variationSlider->setValue(12.5);
        // This and the variation of 12.5 are settings that the random draws must leave alone; both
        // are checked again after the loop, along with opacity and blend mode.
        d.posterizeCheck->setChecked(true);
        const int alpha = d.opacitySlider->value();
        const QVariant blend = d.blendCombo->currentData();
        for (int draw = 0; draw < 40; ++draw) {
            d.RandomGen();
            // The limits come from the spin boxes themselves, so the check follows them if they
            // change. Gamma, the eighth value, is checked separately against fixed limits.
            for (WidgetSpinSlider* slider : {d.zoomXSlider, d.zoomYSlider, d.rotateSlider, d.octaveSlider,
                                             d.persistenceSlider, d.cutOffSlider, d.offsetSlider}) {
                EXPECT_GE(slider->value(), slider->mSpinBox->minimum());
                EXPECT_LE(slider->value(), slider->mSpinBox->maximum());
            }
            EXPECT_GE(d.gammaSlider->value(), 0.01);
            EXPECT_LE(d.gammaSlider->value(), 5.0);
        }
        EXPECT_DOUBLE_EQ(d.variationSlider->value(), 12.5);
        EXPECT_TRUE(d.posterizeCheck->isChecked());
        EXPECT_EQ(d.opacitySlider->value(), alpha);
        EXPECT_EQ(d.blendCombo->currentData(), blend);
        // The static parameters must already hold the last draw, without the dialog having been
        // accepted.
        EXPECT_EQ(DialogFilterNoisePerlin::currentParams().scaleX, d.zoomXSlider->value());
        d.reject();
    });
}

TEST_F(FilterDialogNoiseTest, ChannelSwapRedAndBlueAndRadialBlurChangesNothing)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    paintGrey(*child);
    const auto before = layerPixels(*child);
    // Each channel starts from its own source, whatever an earlier use of the dialog left in this
    // static. The two combos set below are then the whole change.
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
        // Alpha and green stay while red and blue change places: 0xff32403c must become
        // 0xff3c4032.
        const vorn::TBpp32 swapped = (b & 0xff00ff00u) | (b >> 16 & 0xff) | (b & 0xff) << 16;
        ASSERT_EQ(after[i], swapped) << i;
    }

    const vorn::CMangaHistory& history = *child->editor().History();
    const int steps = history.count;
    DialogRadialBlur::lastPosition = {};
    QPoint placed;
    // Runs once with OK and once with Cancel. In the first round placed is still null and no
    // position is compared; the second dialog must open where the first was left, 7 right and 5
    // down from its original place.
    for (bool ok : {true, false})
        run<DialogRadialBlur>("onFilterRadialBlur", [&](DialogRadialBlur& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Radial Blur"));
            if (!placed.isNull()) {
                EXPECT_EQ(d.pos(), placed);
            }
            placed = d.pos() + QPoint(7, 5);
            d.move(placed);
            ok ? d.accept() : d.reject();
        });
    EXPECT_EQ(layerPixels(*child), after);
    EXPECT_EQ(history.count, steps);
}

TEST_F(FilterDialogNoiseTest, FilterMenuOffersTheShownNewDialogsOnAColourLayer)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->document()->ActiveLayer()->kind, vorn::kLayer32bpp);
    QMetaObject::invokeMethod(window.get(), "onFilterMenu");
    // Bilateral, noise and radial blur are retired from the menu (hidden),
    // and run through their commands only.
    for (QAction* action : {window->ui->action_FilterChannelOp, window->ui->action_FilterChromaticAberration,
                            window->ui->action_FilterLevel, window->ui->action_FilterExtract})
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
}

// The main window with the canvas showing the preview, and the dialog laid
// beside it, for people to look at.
TEST_F(FilterDialogNoiseTest, ScreenshotsOfThreeDialogsWithTheirPreviews)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    paintGrey(*child);
    filter_dialog_test_support::RestClock clock;
    const QImage plain = child->grab().toImage();
    auto keep = [&](QDialog& d, const char* name) {
        // A dialog that previews once its controls rested has done so; the
        // others preview at once.
        if (qobject_cast<DialogFilterBase*>(&d)) {
            // Moves the test's clock ten seconds ahead instead of waiting, so the timer steps that
            // follow find the controls long at rest.
            clock.nowMs += 10000;
            EXPECT_TRUE(test_support::waitForTimerSteps(d, 3)) << name;
        }
        QCoreApplication::processEvents();
        const QPixmap canvas = window->grab();
        const QPixmap dialog = d.grab();
        // Wide enough for both pictures side by side and as high as the taller one: 1000 by 700
        // and 300 by 500 give 1300 by 700.
        QPixmap shot(canvas.width() + dialog.width(), std::max(canvas.height(), dialog.height()));
        // A new pixmap has undefined content, and the shorter picture leaves a strip that nothing
        // else paints.
        shot.fill(Qt::darkGray);
        QPainter painter(&shot);
        painter.drawPixmap(0, 0, canvas);
        painter.drawPixmap(canvas.width(), 0, dialog);
        painter.end();
        EXPECT_TRUE(shot.save(test_support::artifactsFolder() + QLatin1Char('/') + QLatin1String(name)));
        // The canvas in the picture shows the preview, not the plain layer.
        const int changed = screen_picture::differingPixels(plain, child->grab().toImage());
        // More than a quarter of the canvas must differ, which a cursor or a thin outline would
        // not reach.
        EXPECT_GT(changed, plain.width() * plain.height() / 4) << name;
        // Cancelling leaves the layer as it was, so the plain picture taken once at the start
        // stays a valid reference for the next dialog.
        d.reject();
    };
    run<DialogFilterNoisePerlin>("onFilterPerlinNoise", [&](DialogFilterNoisePerlin& d) {
        d.presetCombo->setCurrentIndex(d.presetCombo->findData(100));
        keep(d, "filter_noise_dialog.png");
    });
    run<DialogChannelOp>("onFilterChannelOp", [&](DialogChannelOp& d) {
        d.channelCombos[1]->setCurrentIndex(3);
        keep(d, "filter_channel_operation_dialog.png");
    });
    // Asks for a plain QDialog, so whichever dialog the command opens is taken; the cast in keep
    // then decides whether it needs the rest period.
    run<QDialog>("onFilterExtract", [&](QDialog& d) { keep(d, "filter_line_extraction_dialog.png"); });
}

} // namespace filter_dialog_noise_test
