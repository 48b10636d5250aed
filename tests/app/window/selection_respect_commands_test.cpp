// Every pixel-changing command of the Filter and Layer menus and Edit > Cut,
// through the real main window and its dialogs, on 32-, 8- and 1-bit layers
// where the command takes them, under every selection kind (none, select
// all, a tile-aligned rectangle, a ragged lasso, a feathered lasso and the
// inverse of the rectangle; the rectangles and select all held as fill
// values only): no pixel outside the selection changes, Edit > Undo gives
// back the layer byte for byte, Edit > Redo the command's result, and the
// canvas preview (where the dialog has one, at zoom 100 %) equals the result
// inside the selection. A command the menu refuses for a depth or a
// selection changes nothing and records nothing.
#include "canvas_window_fixture.h"

#include "engine/history/manga_history.h"
#include "engine/view/filter_preview.h"
#include "engine/view/view_transform.h"
#include "support/artifacts.h"
#include "support/selection_kinds.h"
#include "ui/dialogs/dialog_channel_op.h"
#include "ui/dialogs/dialog_chromatic_abe.h"
#include "ui/dialogs/dialog_effect_lines.h"
#include "ui/dialogs/dialog_filter_opacity.h"
#include "ui/dialogs/dialog_filter_base.h"
#include "ui/dialogs/dialog_gauss.h"
#include "ui/dialogs/dialog_lens_blur.h"
#include "ui/dialogs/dialog_level.h"
#include "ui/dialogs/dialog_mosaic.h"
#include "ui/dialogs/dialog_motion_blur.h"
#include "ui/dialogs/dialog_stand_alone_filter.h"
#include "ui/dialogs/dialog_tone_curve.h"
#include "ui/dialogs/dialog_unsharp_mask.h"
#include "ui/dialogs/modal_driver.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSlider>
#include <QSpinBox>

#include <functional>
#include <string>

namespace selection_respect_commands_test {

using canvas_window_fixture::CanvasWindowTest;
using vorn::test::ESelectionKind;

enum EDepth { k32 = 1, k8 = 2, k1 = 4 };

struct CommandRow {
    const char* name;
    QAction* Ui_MainWindow::*action;
    // The dialog the command opens; null for a command without one.
    const char* dialogClass;
    // The depths the command filters (others must be refused or left alone).
    int depths;
    // Sets a control to a value the filter visibly acts on.
    std::function<void(QDialog&)> change;
    // A mosaic cell is replaced whole once the selection reaches it.
    int cell = 0;
    // Whether the canvas preview must equal the result (false where the
    // dialog has no preview or draws a new random pattern on every run).
    bool preview = true;
    // Whether some case must change the layer (false for rows driven with
    // their dialog's start values, which may leave the pattern as it is).
    bool changes = true;
};

QSlider& sliderAt(QDialog& d, int index)
{
    const auto sliders = d.findChildren<QSlider*>();
    EXPECT_GT(sliders.size(), index);
    return *sliders.at(index);
}

QSpinBox& firstSpin(QDialog& d)
{
    auto* spin = d.findChild<QSpinBox*>();
    EXPECT_NE(spin, nullptr);
    return *spin;
}

std::vector<CommandRow> rows()
{
    const auto levels = [](QDialog& d) {
        static_cast<DialogLevel&>(d).fromJson({{QStringLiteral("in"), QJsonArray{60, 100, 180}}});
    };
    const auto curves = [](QDialog& d) {
        static_cast<DialogToneCurve&>(d).fromJson(
            QJsonDocument::fromJson(R"({"datx":[[0,128,255],[0,128,255],[0,128,255],[0,128,255]],)"
                                    R"("daty":[[0,60,255],[0,200,255],[0,90,255],[0,220,255]]})")
                .object());
    };
    const auto firstSlider = [](int value) { return [value](QDialog& d) { sliderAt(d, 0).setValue(value); }; };
    const auto spin = [](int value) { return [value](QDialog& d) { firstSpin(d).setValue(value); }; };
    return {
        {"Levels", &Ui_MainWindow::action_FilterLevel, "DialogLevel", k32 | k8, levels},
        {"Hue", &Ui_MainWindow::action_FilterHue, "DialogHue", k32, firstSlider(120)},
        {"Tone Curve", &Ui_MainWindow::action_FilterToneCurve, "DialogToneCurve", k32 | k8, curves},
        {"Color Balance", &Ui_MainWindow::action_FilterColorBalance, "DialogColorBalance", k32, firstSlider(-150)},
        {"Gradation Map", &Ui_MainWindow::action_FilterGradMap, "DialogGradEdit", k32, nullptr, 0, false},
        {"Channel Operation", &Ui_MainWindow::action_FilterChannelOp, "DialogChannelOp", k32,
         [](QDialog& d) { d.findChildren<QComboBox*>().at(1)->setCurrentIndex(3); }},
        {"Chromatic Aberration", &Ui_MainWindow::action_FilterChromaticAberration, "DialogChromaticAbe", k32,
         firstSlider(9)},
        {"Posterization", &Ui_MainWindow::action_FilterPosterize, "DialogFilterColorPosterization", k32 | k8, spin(2)},
        {"Opacity Uniform", &Ui_MainWindow::action_FilterOpacityUniform, "DialogFilterOpacityUniform", k32 | k8,
         firstSlider(60)},
        {"Opacity Grading", &Ui_MainWindow::action_FilterOpacityGrading, "DialogFilterOpacityGrading", k32 | k8,
         spin(40)},
        {"Opacity Low Cut", &Ui_MainWindow::action_FilterOpacityLowCut, "DialogFilterOpacityLowCut", k32 | k8,
         spin(200)},
        {"Unsharp Mask", &Ui_MainWindow::action_FilterUnsharpMask, "DialogUnsharpMask", k32 | k8, firstSlider(70), 0,
         false},
        {"Gaussian Blur", &Ui_MainWindow::action_FilterGauss, "DialogGauss", k32 | k8, firstSlider(60), 0, false},
        {"Motion Blur", &Ui_MainWindow::action_FilterMotionBlur, "DialogMotionBlur", k32 | k8,
         [](QDialog& d) {
             sliderAt(d, 0).setValue(25);
             emit sliderAt(d, 0).sliderReleased();
         },
         0, false},
        {"Lens Blur", &Ui_MainWindow::action_FilterLensBlur, "DialogLensBlur", k32, firstSlider(40), 0, false},
        {"Bilateral Blur", &Ui_MainWindow::action_FilterBilateral, "DialogBilateral", k32 | k8, nullptr},
        {"Mosaic", &Ui_MainWindow::action_FilterMosaic, "DialogMosaic", k32 | k8, spin(9), 9},
        {"Extracting Lines", &Ui_MainWindow::action_FilterExtract, "DialogLevel", k32, levels},
        {"Custom Noise", &Ui_MainWindow::action_FilterPerlinNoise, "DialogFilterNoisePerlin", k32 | k8, nullptr, 0,
         false},
        {"Cloud", &Ui_MainWindow::action_FilterCloud, nullptr, k32 | k8, nullptr, 0, false},
        {"Sand", &Ui_MainWindow::action_FilterSand, nullptr, k32 | k8, nullptr, 0, false},
        {"Japanese Pattern", &Ui_MainWindow::action_FilterWagara, "DialogWagara", k32 | k8 | k1, nullptr},
        {"Line (Concentrated)", &Ui_MainWindow::action_FilterLineConcent, "DialogLineConcent", k32 | k8 | k1,
         nullptr},
        {"Line (Parallel)", &Ui_MainWindow::action_FilterLineRyusen, "DialogLineRyusen", k32 | k8 | k1, nullptr},
        {"Line (Sea Urchin Flash)", &Ui_MainWindow::action_FilterLineUrchin, "DialogLineUrchin", k32 | k8 | k1,
         nullptr},
        {"Layer > Fill", &Ui_MainWindow::action_LayerFill, nullptr, k32 | k8 | k1, nullptr, 0, false},
        {"Layer > Clear", &Ui_MainWindow::action_LayerClear, nullptr, k32 | k8 | k1, nullptr, 0, false},
        {"Layer > Flip Vertically", &Ui_MainWindow::action_LayerVertically, nullptr, k32 | k8 | k1, nullptr, 0,
         false},
        {"Layer > Flip Horizontally", &Ui_MainWindow::action_LayerHorizontally, nullptr, k32 | k8 | k1, nullptr, 0,
         false},
        {"Edit > Cut", &Ui_MainWindow::action_EditCut, nullptr, k32 | k8 | k1, nullptr, 0, false},
    };
}

// The values the dialogs remember for the program's run, put back when the
// test ends: later tests expect their changes to change something.
struct RememberedValues {
    int opacity = DialogFilterOpacityUniform::lastOpacity;
    int levels = DialogFilterColorPosterization::lastLevels;
    double fraction = DialogFilterOpacityGrading::lastFraction;
    int threshold = DialogFilterOpacityLowCut::lastThreshold;
    int amount = DialogUnsharpMask::lastAmount;
    int sharpRadius = DialogUnsharpMask::lastRadiusPosition;
    int mosaic = DialogMosaic::lastSize;
    int gauss = DialogGauss::lastValue;
    int distance = DialogMotionBlur::lastDistance;
    int lens = DialogLensBlur::lastRadiusValue;
    int offsetX = DialogChromaticAbe::lastOffsetX;
    int offsetY = DialogChromaticAbe::lastOffsetY;
    std::array<int, 4> sources = DialogChannelOp::lastSources;

    ~RememberedValues()
    {
        DialogFilterOpacityUniform::lastOpacity = opacity;
        DialogFilterColorPosterization::lastLevels = levels;
        DialogFilterOpacityGrading::lastFraction = fraction;
        DialogFilterOpacityLowCut::lastThreshold = threshold;
        DialogUnsharpMask::lastAmount = amount;
        DialogUnsharpMask::lastRadiusPosition = sharpRadius;
        DialogMosaic::lastSize = mosaic;
        DialogGauss::lastValue = gauss;
        DialogMotionBlur::lastDistance = distance;
        DialogLensBlur::lastRadiusValue = lens;
        DialogChromaticAbe::lastOffsetX = offsetX;
        DialogChromaticAbe::lastOffsetY = offsetY;
        DialogChannelOp::lastSources = sources;
    }
};

class SelectionRespectCommandsTest : public CanvasWindowTest {
protected:
    RememberedValues remembered;

    void SetUp() override
    {
        CanvasWindowTest::SetUp();
        child = addCanvas(300, 300, 72, L"selection");
        ASSERT_NE(child, nullptr);
        // The whole page in view at full resolution: the preview then holds
        // every pixel of the layer.
        window->ui->action_ViewZoomAdjust->trigger();
        // One layer of each depth; the 32-bit one is the document's own.
        for (const char* add : {"onLayerAdd8", "onLayerAdd1"}) {
            showMenus();
            QMetaObject::invokeMethod(window.get(), add);
        }
        vorn::CMangaDocument& doc = *child->document();
        ASSERT_EQ(doc.LayerCount(), 3);
        for (int i = 0; i < 3; ++i)
            layerOfDepth[doc.GetLayer(i)->kind == vorn::kLayer32bpp ? 0 : doc.GetLayer(i)->kind == vorn::kLayer8bpp ? 1 : 2] = i;
    }

    // Opens the menu the action sits in, as a person would before choosing
    // it, so its enabled state is the one the menu shows.
    void showMenus()
    {
        for (QMenu* menu : {window->ui->menu_Filter, window->ui->menu_Layer, window->ui->menu_Edit})
            emit menu->aboutToShow();
    }

    // Runs the command; its dialog (if any) gets the change, a fresh preview
    // (kept in previewOut) and OK. False when the menu refuses the command.
    bool run(const CommandRow& row, std::vector<vorn::TBpp32>* previewOut)
    {
        showMenus();
        // An entry retired from the menu is still a command of the window,
        // run through its slot; a shown one only when the menu enables it.
        QAction* action = window->ui->*row.action;
        if (action->isVisible() && !action->isEnabled())
            return false;
        bool answered = false;
        if (row.dialogClass)
            test::answerNextModal<QDialog>([&](QDialog* d) {
                EXPECT_STREQ(d->metaObject()->className(), row.dialogClass);
                answered = true;
                if (row.change)
                    row.change(*d);
                refreshPreview(*d);
                if (previewOut)
                    *previewOut = previewPixels();
                if (!screenshotName.isEmpty()) {
                    EXPECT_TRUE(
                        window->grab().save(test_support::artifactsFolder() + QLatin1Char('/') + screenshotName));
                }
                visible = vorn::GetVisibleDocRect(*child->editor().View());
                d->accept();
            });
        if (action->isVisible())
            action->trigger();
        else
            QMetaObject::invokeMethod(window.get(),
                                      (QStringLiteral("on") + action->objectName().mid(7)).toLatin1().constData());
        if (row.dialogClass) {
            EXPECT_TRUE(answered) << row.name;
        }
        return true;
    }

    // The dialog's preview brought up to date with its controls.
    static void refreshPreview(QDialog& d)
    {
        if (auto* framed = qobject_cast<DialogFilterBase*>(&d))
            framed->refreshPreviewNow();
        else if (auto* standAlone = qobject_cast<DialogStandAloneFilter*>(&d))
            standAlone->updatePreview();
        else if (auto* lines = qobject_cast<DialogEffectLines*>(&d))
            lines->updatePreview();
    }

    // The preview store of the active layer's depth, over the layer.
    std::vector<vorn::TBpp32> previewPixels() const
    {
        const vorn::CFilterPreview& preview = *child->editor().View()->filterPreview;
        const vorn::CMangaLayer& layer = *child->document()->ActiveLayer();
        std::vector<vorn::TBpp32> pixels;
        for (int y = 0; y < layer.GetHeight(); ++y)
            for (int x = 0; x < layer.GetWidth(); ++x)
                pixels.push_back(layer.kind == vorn::kLayer32bpp  ? preview.preview32.GetPixel(x, y)
                                 : layer.kind == vorn::kLayer8bpp ? vorn::TBpp32{preview.preview8.GetPixel(x, y)}
                                                                  : vorn::TBpp32{preview.preview1.GetPixel(x, y)});
        return pixels;
    }

    // Selected before the command or after it (a flip moves the selection
    // along with its pixels), or for a mosaic in a cell the selection
    // reaches.
    bool mayChange(int cell, int x, int y) const
    {
        const vorn::CMangaDocument& doc = *child->document();
        if (!vorn::SelectionInUse(doc.CurrentSelectionMask()))
            return true;
        if (cell == 0)
            return vorn::test::SelectedAt(doc, x, y) != 0
                || selectedBefore[static_cast<std::size_t>(y) * doc.width + x] != 0;
        for (int cy = y / cell * cell; cy < (y / cell + 1) * cell; ++cy)
            for (int cx = x / cell * cell; cx < (x / cell + 1) * cell; ++cx)
                if (vorn::test::SelectedAt(doc, cx, cy) != 0)
                    return true;
        return false;
    }

    // True when the command changed the layer.
    bool check(const CommandRow& row, int depth, ESelectionKind kind)
    {
        EXPECT_GT(child->editor().View()->transform->zoom, 0.5) << "the preview is to hold full-size pixels";
        const std::string label = std::string(row.name) + (depth == k32 ? ", 32-bit, " : depth == k8 ? ", 8-bit, " : ", 1-bit, ")
                                + vorn::test::SelectionKindName(kind);
        vorn::CMangaDocument& doc = *child->document();
        vorn::CMangaHistory& history = *child->editor().History();
        doc.SetActiveLayer(layerOfDepth[depth == k32 ? 0 : depth == k8 ? 1 : 2]);
        vorn::CMangaLayer& layer = *doc.ActiveLayer();
        vorn::test::PaintTestPattern(layer);
        layer.RebuildLevels();
        vorn::test::ApplySelectionKind(doc, history, kind);
        child->invalidateView();
        const std::vector<vorn::TBpp32> before = vorn::test::StorePixels(layer);
        selectedBefore.clear();
        for (int y = 0; y < doc.height; ++y)
            for (int x = 0; x < doc.width; ++x)
                selectedBefore.push_back(vorn::test::SelectedAt(doc, x, y));
        std::vector<vorn::TBpp32> preview;
        // A picture of the concentration lines previewed inside the lasso.
        screenshotName = row.action == &Ui_MainWindow::action_FilterLineConcent && depth == k32
                && kind == ESelectionKind::Lasso
            ? QStringLiteral("selection_effect_lines_preview.png")
            : QString();
        const bool ran = run(row, &preview);
        const std::vector<vorn::TBpp32> after = vorn::test::StorePixels(layer);
        if (!ran || !(row.depths & depth)) {
            EXPECT_TRUE(after == before) << label << ": a refused command changed the layer";
            EXPECT_EQ(history.count, 0) << label << ": a refused command recorded a step";
            return false;
        }
        const int w = layer.GetWidth();
        int outside = 0;
        int previewDiffers = 0;
        for (int y = 0; y < layer.GetHeight(); ++y)
            for (int x = 0; x < w; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * w + x;
                if (before[i] != after[i] && !mayChange(row.cell, x, y) && outside++ == 0)
                    ADD_FAILURE() << label << ": pixel (" << x << ", " << y << ") outside the selection changed";
                if (row.preview && row.dialogClass && !preview.empty() && vorn::test::SelectedAt(doc, x, y) != 0
                    && visible.Contains(x, y) && preview[i] != after[i] && previewDiffers++ == 0)
                    ADD_FAILURE() << label << ": the preview shows " << std::hex << preview[i] << " at (" << std::dec
                                  << x << ", " << y << "), OK gave " << std::hex << after[i];
            }
        EXPECT_EQ(outside, 0) << label;
        EXPECT_EQ(previewDiffers, 0) << label;
        if (after == before)
            return false;
        showMenus();
        window->ui->action_EditUndo->trigger();
        EXPECT_TRUE(vorn::test::StorePixels(layer) == before) << label << ": undo did not restore the layer";
        showMenus();
        window->ui->action_EditRedo->trigger();
        EXPECT_TRUE(vorn::test::StorePixels(layer) == after) << label << ": redo did not give the result again";
        return true;
    }

    WidgetChild* child = nullptr;
    int layerOfDepth[3] = {0, 0, 0};
    // The document's visible part when the preview was taken.
    vorn::TRect visible;
    // The window with the preview showing is kept under this name (none:
    // no picture).
    QString screenshotName;
    std::vector<int> selectedBefore;
};

TEST_F(SelectionRespectCommandsTest, EveryCommandKeepsToTheSelectionAndUndoesExactly)
{
    for (const CommandRow& row : rows()) {
        int changed = 0;
        for (int depth : {k32, k8, k1})
            for (ESelectionKind kind : vorn::test::kAllSelectionKinds)
                changed += check(row, depth, kind) ? 1 : 0;
        if (row.changes) {
            EXPECT_GT(changed, 0) << row.name << " never changed a pixel: the row tests nothing";
        }
    }
}

} // namespace selection_respect_commands_test
