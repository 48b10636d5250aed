// Every pixel-changing command of the Filter, Layer and Edit menus that
// works on the active layer, the materials pasted from their panel and a
// filter program chosen in the file dialog, through the real main window
// and its dialogs, on 32-, 8- and 1-bit layers where the command takes
// them, under every selection kind (none, select all, a tile-aligned
// rectangle, a ragged lasso, a feathered lasso and the inverse of the
// rectangle; the rectangles and select all held as fill values only). A
// command that keeps to the selection changes no pixel outside it; one that
// by its meaning works on the whole layer (conversions, merges, paste,
// rotation, alignment) gives the same document under every selection.
// Either way Edit > Undo gives back the whole document byte for byte and
// Edit > Redo the command's result, and a canvas preview (at full size, and
// zoomed out for the filters that work pixel by pixel) equals the result
// inside the selection. A command the menu refuses for a
// depth or a selection changes nothing and records nothing.
#include "outside_selection_fixture.h"

#include "engine/image/qt_image_exchange_clipboard.h"
#include "engine/view/filter_preview.h"
#include "engine/view/view_commands.h"
#include "engine/view/view_transform.h"
#include "support/artifacts.h"
#include "ui/canvas/widget_central.h"
#include "ui/dialogs/dialog_channel_op.h"
#include "ui/dialogs/dialog_chromatic_abe.h"
#include "ui/dialogs/dialog_effect_lines.h"
#include "ui/dialogs/dialog_filter_base.h"
#include "ui/dialogs/dialog_filter_opacity.h"
#include "ui/dialogs/dialog_gauss.h"
#include "ui/dialogs/dialog_grad_edit.h"
#include "ui/dialogs/dialog_lens_blur.h"
#include "ui/dialogs/dialog_level.h"
#include "ui/dialogs/dialog_mosaic.h"
#include "ui/dialogs/dialog_motion_blur.h"
#include "ui/dialogs/dialog_stand_alone_filter.h"
#include "ui/dialogs/dialog_tone_curve.h"
#include "ui/dialogs/dialog_unsharp_mask.h"
#include "ui/dialogs/layer_rotate_merge_dialogs.h"
#include "ui/kit/material_item_model.h"
#include "ui/panels/material_item_view.h"
#include "ui/panels/widget_material.h"
#include "ui/canvas/widget_material_paste.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>
#include <set>
#include <string>

namespace outside_selection_commands_test {

using namespace outside_selection_fixture;
using vorn::test::ESelectionKind;
using vorn::test::TDocumentPrint;

class OutsideSelectionCommandsTest;

enum class EScope {
    // Only selected pixels of the active layer change (for a mosaic also
    // the rest of every cell the selection reaches).
    Selection,
    // The selection plays no part: every selection kind gives the same
    // layers.
    Layers,
};

struct CommandRow {
    const char* name;
    // Null for a command started elsewhere (see run).
    QAction* Ui_MainWindow::*action;
    // The dialog the command opens; null for a command without one.
    const char* dialogClass;
    // The depths the command works on (others must be refused or left alone).
    int depths;
    // Sets a control to a value the command visibly acts on.
    std::function<void(QDialog&)> change = nullptr;
    EScope scope = EScope::Selection;
    // A mosaic cell is replaced whole once the selection reaches it.
    int cell = 0;
    // Whether some case must change the document (false for rows whose
    // start values may leave the pattern as it is).
    bool changes = true;
    // Paints the active layer before each case (default: the pattern over
    // the whole layer).
    std::function<void(vorn::CMangaLayer&)> paint = vorn::test::PaintTestPattern;
    // Starts the command when no menu entry does; false when refused.
    std::function<bool(OutsideSelectionCommandsTest&)> run = nullptr;
    // What the command must have done, besides keeping to its scope.
    std::function<void(const TDocumentPrint& before, const TDocumentPrint& after, const std::string& label)> expect =
        nullptr;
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

// The pattern inside a block only, so the layer has room to move.
void paintBlock(vorn::CMangaLayer& layer)
{
    vorn::test::PaintTestPattern(layer);
    for (int y = 0; y < layer.GetHeight(); ++y)
        for (int x = 0; x < layer.GetWidth(); ++x)
            if (x < 20 || x >= 120 || y < 30 || y >= 100) {
                layer.store32.SetPixel(x, y, 0);
                layer.store8.SetPixel(x, y, 0);
                layer.store1.SetPixel(x, y, 0);
            }
    layer.store32.CompactAll();
    layer.store8.CompactAll();
    layer.store1.CompactAll();
}

// The picture the paste row puts on the clipboard: opaque corners, so its
// bounds on the new layer are its own.
QImage clipboardPicture()
{
    QImage picture(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x * 6, y * 8, 90, (x + y) % 3 ? 255 : 180));
    return picture;
}

class OutsideSelectionCommandsTest : public OutsideSelectionWindowTest {
protected:
    RememberedValues remembered;

    std::vector<CommandRow> rows();

    // The dialog's preview brought up to date with its controls.
    static void refreshPreview(QDialog& d)
    {
        if (auto* framed = qobject_cast<DialogFilterBase*>(&d)) {
            framed->refreshPreviewNow();
        } else if (auto* standAlone = qobject_cast<DialogStandAloneFilter*>(&d)) {
            standAlone->updatePreview();
        } else if (auto* lines = qobject_cast<DialogEffectLines*>(&d)) {
            lines->updatePreview();
        } else if (auto* map = qobject_cast<DialogGradEdit*>(&d)) {
            map->updateMapPreview();
        } else if (auto* lens = qobject_cast<DialogLensBlur*>(&d)) {
            // The blur fills in over timer slices: wait for its last row.
            lens->restartPreview();
            EXPECT_TRUE(QTest::qWaitFor([lens] { return lens->previewFinished(); }, 30000));
        }
    }

    // The preview store of the active layer's depth, over the layer, and
    // the visible part of the document it was taken for.
    void takePreview()
    {
        const vorn::CFilterPreview& preview = *child->editor().View()->filterPreview;
        const vorn::CMangaLayer& layer = *document().ActiveLayer();
        double scale = 1.0;
        previewLevel = vorn::CFilterPreview::LevelForZoom(child->editor().View()->transform->zoom, scale);
        const int reduce = (1 << previewLevel) - 1;
        this->preview.clear();
        for (int y = 0; y < (layer.GetHeight() + reduce) >> previewLevel; ++y)
            for (int x = 0; x < (layer.GetWidth() + reduce) >> previewLevel; ++x)
                this->preview.push_back(layer.kind == vorn::kLayer32bpp  ? preview.preview32.GetPixel(x, y)
                                        : layer.kind == vorn::kLayer8bpp ? vorn::TBpp32{preview.preview8.GetPixel(x, y)}
                                                                         : vorn::TBpp32{preview.preview1.GetPixel(x, y)});
        visible = vorn::GetVisibleDocRect(*child->editor().View());
    }

    // Runs the command; its dialog (if any) gets the change, a fresh
    // preview (kept) and OK. False when the menu refuses the command.
    bool run(const CommandRow& row)
    {
        if (row.action && menuRefuses(row.action))
            return false;
        bool answered = false;
        if (row.dialogClass)
            test::answerNextModal<QDialog>([&](QDialog* d) {
                EXPECT_STREQ(d->metaObject()->className(), row.dialogClass);
                answered = true;
                if (row.change)
                    row.change(*d);
                refreshPreview(*d);
                takePreview();
                if (!screenshotName.isEmpty()) {
                    EXPECT_TRUE(
                        window->grab().save(test_support::artifactsFolder() + QLatin1Char('/') + screenshotName));
                }
                d->accept();
            });
        const bool ran = row.run ? row.run(*this) : trigger(row.action);
        if (row.dialogClass && ran) {
            EXPECT_TRUE(answered) << row.name;
        }
        return ran;
    }

    // A pixel the command may change: selected before the command or after
    // it (a flip moves the selection along with its pixels), or for a
    // mosaic in a cell the selection reaches.
    bool mayChange(const TDocumentPrint& before, const TDocumentPrint& after, int cell, int x, int y) const
    {
        if (!selectionInUse)
            return true;
        if (cell == 0)
            return before.SelectedAt(x, y) != 0 || after.SelectedAt(x, y) != 0;
        for (int cy = y / cell * cell; cy < (y / cell + 1) * cell; ++cy)
            for (int cx = x / cell * cell; cx < (x / cell + 1) * cell; ++cx)
                if (after.SelectedAt(cx, cy) != 0)
                    return true;
        return false;
    }

    // Only selected pixels of the active layer changed, and the preview
    // shows the result inside the selection.
    void expectKeptToSelection(const CommandRow& row, const TDocumentPrint& before, const TDocumentPrint& after,
                               const std::string& label)
    {
        ASSERT_EQ(after.layers.size(), before.layers.size()) << label;
        const int index = before.active;
        for (std::size_t i = 0; i < before.layers.size(); ++i)
            if (static_cast<int>(i) != index) {
                EXPECT_TRUE(after.layers[i] == before.layers[i]) << label << ": layer " << i << " changed";
            }
        const vorn::test::TLayerPrint& was = before.layers[static_cast<std::size_t>(index)];
        const vorn::test::TLayerPrint& is = after.layers[static_cast<std::size_t>(index)];
        ASSERT_EQ(is.pixels.size(), was.pixels.size()) << label;
        int outside = 0;
        int previewDiffers = 0;
        for (int y = 0; y < was.height; ++y)
            for (int x = 0; x < was.width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * was.width + x;
                if (was.pixels[i] != is.pixels[i] && !mayChange(before, after, row.cell, x, y) && outside++ == 0)
                    ADD_FAILURE() << label << ": pixel (" << x << ", " << y << ") outside the selection changed";
                if (!preview.empty() && (!selectionInUse || after.SelectedAt(x, y) != 0) && visible.Contains(x, y)
                    && preview[i] != is.pixels[i] && previewDiffers++ == 0)
                    ADD_FAILURE() << label << ": the preview shows " << std::hex << preview[i] << " at (" << std::dec
                                  << x << ", " << y << "), OK gave " << std::hex << is.pixels[i];
            }
        EXPECT_EQ(outside, 0) << label;
        EXPECT_EQ(previewDiffers, 0) << label;
    }

    static bool onlyActivePixelsChanged(const TDocumentPrint& before, const TDocumentPrint& after)
    {
        if (after.layers.size() != before.layers.size() || after.active != before.active)
            return false;
        for (std::size_t i = 0; i < before.layers.size(); ++i) {
            vorn::test::TLayerPrint was = before.layers[i];
            was.pixels = after.layers[i].pixels;
            if (!(was == after.layers[i]))
                return false;
        }
        return true;
    }

    // True when the command changed the document.
    bool check(const CommandRow& row, int depth, ESelectionKind kind)
    {
        EXPECT_GT(child->editor().View()->transform->zoom, 0.5) << "the preview is to hold full-size pixels";
        const std::string label = std::string(row.name) + ", " + DepthName(depth) + ", "
                                + vorn::test::SelectionKindName(kind);
        prepare(depth, kind, row.paint);
        const TDocumentPrint before = vorn::test::DocumentPrint(document());
        selectionInUse = vorn::SelectionInUse(document().CurrentSelectionMask());
        preview.clear();
        // A picture of the concentration lines previewed inside the lasso.
        screenshotName = row.action == &Ui_MainWindow::action_FilterLineConcent && depth == k32
                && kind == ESelectionKind::Lasso
            ? QStringLiteral("selection_effect_lines_preview.png")
            : QString();
        const bool ran = run(row);
        const TDocumentPrint after = vorn::test::DocumentPrint(document());
        if (!ran || !(row.depths & depth) || history().count == 0) {
            EXPECT_TRUE(after == before) << label << ": a refused command changed the document";
            EXPECT_EQ(history().count, 0) << label << ": a refused command recorded a step";
            return false;
        }
        if (row.scope == EScope::Selection) {
            expectKeptToSelection(row, before, after, label);
        } else {
            const auto unselected = unselectedResult.find(depth);
            if (unselected == unselectedResult.end())
                unselectedResult[depth] = after.layers;
            else
                EXPECT_TRUE(after.layers == unselected->second) << label << ": the selection changed the result";
        }
        if (row.expect)
            row.expect(before, after, label);
        if (after == before)
            return false;
        expectUndoAndRedo(before, after, label);
        // The next case starts from the same layers, kinds and material
        // items again; only the active layer's pixels are painted anew.
        if (!onlyActivePixelsChanged(before, after))
            undoOrRedo(false, label);
        return true;
    }

    // Filter > Script with a program chosen in the file dialog.
    bool runScript()
    {
        const QString path = scripts.filePath(QStringLiteral("invert.fs"));
        if (!QFile::exists(path)) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("function main() fs_inverse() end");
        }
        setNativeFileDialogs(false);
        test::answerNextModal<QFileDialog>([path](QFileDialog* d) {
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->setText(path);
            static_cast<QDialog*>(d)->accept();
        });
        // Run on a layer the programs cannot filter, the command says so.
        const int kind = document().ActiveLayer()->kind;
        QString told;
        if (kind != vorn::kLayer32bpp && kind != vorn::kLayer8bpp) {
            test::answerNextModal<QMessageBox>([&told](QMessageBox* box) {
                told = box->text();
                box->accept();
            });
        }
        const bool ran = trigger(&Ui_MainWindow::action_FilterScript);
        if (kind != vorn::kLayer32bpp && kind != vorn::kLayer8bpp) {
            EXPECT_FALSE(told.isEmpty()) << "the painter was not told why the script did not run";
        }
        setNativeFileDialogs(true);
        return ran;
    }

    // A material of the panel's kind (0 tile, 1 tone, 2 item) pasted
    // through the panel; a tile or tone is then placed with the paste bar's
    // OK, its canvas preview kept.
    bool pasteMaterial(int kind)
    {
        if (!window->materialPanel)
            window->createMaterialDock(false);
        WidgetMaterial& panel = *window->materialPanel;
        MaterialItemModel& model = *panel.model();
        if (!materials[kind]) {
            const QString path = scripts.filePath(QStringLiteral("material%1.png").arg(kind));
            QImage picture(12, 10, QImage::Format_ARGB32);
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    picture.setPixel(x, y,
                                     kind == 1 ? qRgb(x * 20, x * 20, x * 20) : qRgba(200, x * 20, y * 25, 100 + x * 10));
            EXPECT_TRUE(picture.save(path));
            materials[kind] = model.addMaterialFile(model.index(kind, 0), path, QStringLiteral("m"));
            EXPECT_NE(materials[kind], nullptr);
        }
        panel.view()->setCurrentIndex(materials[kind]->index());
        panel.pasteMaterial(materials[kind]);
        if (kind == 2)
            return true;
        WidgetMaterialPaste& bar = *window->central->materialPasteBar;
        if (!bar.isPasting())
            return false;
        takePreview();
        bar.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        return true;
    }

    // Edit > Paste with the clipboard holding a picture.
    bool paste()
    {
        vorn::TiledImage32 tiled;
        const QImage picture = clipboardPicture();
        EXPECT_TRUE(tiled.Resize(picture.width(), picture.height()));
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                tiled.SetPixel(x, y, picture.pixel(x, y));
        EXPECT_TRUE(vorn::ClipboardSetImage32(tiled));
        return trigger(&Ui_MainWindow::action_EditPaste);
    }

    std::map<int, std::vector<vorn::test::TLayerPrint>> unselectedResult;
    bool selectionInUse = false;
    // Row by row at the preview's level (level 0: the layer's own pixels).
    std::vector<vorn::TBpp32> preview;
    int previewLevel = 0;
    // The document's visible part when the preview was taken.
    vorn::TRect visible;
    // The window with the preview showing is kept under this name (none:
    // no picture).
    QString screenshotName;
    QTemporaryDir scripts;
    MaterialItem* materials[3] = {};
};

std::vector<CommandRow> OutsideSelectionCommandsTest::rows()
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
    const auto kindBecomes = [](int kind) {
        return [kind](const TDocumentPrint& before, const TDocumentPrint& after, const std::string& label) {
            EXPECT_EQ(after.layers[static_cast<std::size_t>(before.active)].kind, kind) << label;
        };
    };
    constexpr int kAll = k32 | k8 | k1;
    constexpr EScope kLayers = EScope::Layers;
    return {
        {"Levels", &Ui_MainWindow::action_FilterLevel, "DialogLevel", k32 | k8, levels},
        {"Hue", &Ui_MainWindow::action_FilterHue, "DialogHue", k32, firstSlider(120)},
        {"Tone Curve", &Ui_MainWindow::action_FilterToneCurve, "DialogToneCurve", k32 | k8, curves},
        {"Color Balance", &Ui_MainWindow::action_FilterColorBalance, "DialogColorBalance", k32, firstSlider(-150)},
        {"Gradation Map", &Ui_MainWindow::action_FilterGradMap, "DialogGradEdit", k32},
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
        {"Unsharp Mask", &Ui_MainWindow::action_FilterUnsharpMask, "DialogUnsharpMask", k32 | k8, firstSlider(70)},
        {"Gaussian Blur", &Ui_MainWindow::action_FilterGauss, "DialogGauss", k32 | k8, firstSlider(60)},
        {"Motion Blur", &Ui_MainWindow::action_FilterMotionBlur, "DialogMotionBlur", k32 | k8,
         [](QDialog& d) {
             static_cast<DialogMotionBlur&>(d).previewCheck->setChecked(true);
             sliderAt(d, 0).setValue(25);
             emit sliderAt(d, 0).sliderReleased();
         }},
        {"Lens Blur", &Ui_MainWindow::action_FilterLensBlur, "DialogLensBlur", k32, firstSlider(40)},
        {"Bilateral Blur", &Ui_MainWindow::action_FilterBilateral, "DialogBilateral", k32 | k8},
        {"Mosaic", &Ui_MainWindow::action_FilterMosaic, "DialogMosaic", k32 | k8, spin(9), EScope::Selection, 9},
        {"Extracting Lines", &Ui_MainWindow::action_FilterExtract, "DialogLevel", k32, levels},
        {"Custom Noise", &Ui_MainWindow::action_FilterPerlinNoise, "DialogFilterNoisePerlin", k32 | k8},
        {"Cloud", &Ui_MainWindow::action_FilterCloud, nullptr, k32 | k8},
        {"Sand", &Ui_MainWindow::action_FilterSand, nullptr, k32 | k8},
        {"Japanese Pattern", &Ui_MainWindow::action_FilterWagara, "DialogWagara", kAll},
        {"Line (Concentrated)", &Ui_MainWindow::action_FilterLineConcent, "DialogLineConcent", kAll},
        {"Line (Parallel)", &Ui_MainWindow::action_FilterLineRyusen, "DialogLineRyusen", kAll},
        {"Line (Sea Urchin Flash)", &Ui_MainWindow::action_FilterLineUrchin, "DialogLineUrchin", kAll},
        {"Filter > Script", nullptr, nullptr, k32 | k8, nullptr, EScope::Selection, 0, true,
         vorn::test::PaintTestPattern, [](OutsideSelectionCommandsTest& t) { return t.runScript(); }},
        {"Layer > Fill", &Ui_MainWindow::action_LayerFill, nullptr, kAll},
        {"Layer > Clear", &Ui_MainWindow::action_LayerClear, nullptr, kAll},
        {"Layer > Flip Vertically", &Ui_MainWindow::action_LayerVertically, nullptr, kAll},
        {"Layer > Flip Horizontally", &Ui_MainWindow::action_LayerHorizontally, nullptr, kAll},
        {"Edit > Cut", &Ui_MainWindow::action_EditCut, nullptr, kAll},
        {"Material tile", nullptr, nullptr, k32 | k8 | k1, nullptr, EScope::Selection, 0, true,
         vorn::test::PaintTestPattern, [](OutsideSelectionCommandsTest& t) { return t.pasteMaterial(0); }},
        {"Material tone", nullptr, nullptr, k32 | k8 | k1, nullptr, EScope::Selection, 0, true,
         vorn::test::PaintTestPattern, [](OutsideSelectionCommandsTest& t) { return t.pasteMaterial(1); }},
        // An item floats above the pixels, centred on what is selected.
        {"Material item", nullptr, nullptr, kAll, nullptr, EScope::Selection, 0, true, vorn::test::PaintTestPattern,
         [](OutsideSelectionCommandsTest& t) { return t.pasteMaterial(2); },
         [this](const TDocumentPrint& before, const TDocumentPrint& after, const std::string& label) {
             // The panel hands the point to the window in whole window
             // pixels.
             const double slack = 1.0 + 1.0 / child->editor().View()->transform->zoom;
             const auto& items = after.layers[static_cast<std::size_t>(before.active)].materials;
             ASSERT_EQ(items.size(), before.layers[static_cast<std::size_t>(before.active)].materials.size() + 2)
                 << label;
             vorn::TRect box(0, 0, before.width, before.height);
             vorn::TRect selected;
             for (int y = 0; y < before.height; ++y)
                 for (int x = 0; x < before.width; ++x)
                     if (before.SelectedAt(x, y))
                         selected.Unite(vorn::TRect(x, y, 1, 1));
             if (!selected.IsNull())
                 box = selected;
             EXPECT_NEAR(items[items.size() - 2], box.x + box.width / 2, slack) << label;
             EXPECT_NEAR(items.back(), box.y + box.height / 2, slack) << label;
         }},
        {"Edit > Paste", nullptr, nullptr, kAll, nullptr, kLayers, 0, true, vorn::test::PaintTestPattern,
         [](OutsideSelectionCommandsTest& t) { return t.paste(); },
         [](const TDocumentPrint& before, const TDocumentPrint& after, const std::string& label) {
             ASSERT_EQ(after.layers.size(), before.layers.size() + 1) << label;
             const auto pasted = after.layers.begin() + after.active;
             std::vector<vorn::test::TLayerPrint> others(after.layers.begin(), pasted);
             others.insert(others.end(), pasted + 1, after.layers.end());
             EXPECT_TRUE(others == before.layers) << label << ": a layer that was there changed";
             const QImage picture = clipboardPicture();
             vorn::TRect bounds;
             for (int y = 0; y < after.height; ++y)
                 for (int x = 0; x < after.width; ++x)
                     if (pasted->At(x, y))
                         bounds.Unite(vorn::TRect(x, y, 1, 1));
             ASSERT_EQ(bounds.width, picture.width()) << label;
             ASSERT_EQ(bounds.height, picture.height()) << label;
             for (int y = 0; y < picture.height(); ++y)
                 for (int x = 0; x < picture.width(); ++x)
                     ASSERT_EQ(pasted->At(bounds.x + x, bounds.y + y), picture.pixel(x, y)) << label;
         }},
        {"Layer > Convert to 8-bit", &Ui_MainWindow::action_LayerConvert8, nullptr, k32 | k1, nullptr, kLayers, 0,
         true, vorn::test::PaintTestPattern, nullptr, kindBecomes(vorn::kLayer8bpp)},
        {"Layer > Convert to 1-bit", &Ui_MainWindow::action_LayerConvert1, nullptr, k32 | k8, nullptr, kLayers, 0,
         true, vorn::test::PaintTestPattern, nullptr, kindBecomes(vorn::kLayer1bpp)},
        // Into the layer below, where the active layer has something.
        {"Layer > Merge Down", &Ui_MainWindow::action_LayerMerge, nullptr, k8 | k1, nullptr, kLayers, 0, true,
         paintBlock, nullptr,
         [](const TDocumentPrint& before, const TDocumentPrint& after, const std::string& label) {
             ASSERT_EQ(after.layers.size(), before.layers.size() - 1) << label;
             const auto& upper = before.layers[static_cast<std::size_t>(before.active)];
             const auto& lower = before.layers[static_cast<std::size_t>(before.active - 1)];
             const auto& merged = after.layers[static_cast<std::size_t>(before.active - 1)];
             int changedUnderEmpty = 0;
             for (int y = 0; y < before.height; ++y)
                 for (int x = 0; x < before.width; ++x)
                     changedUnderEmpty += upper.At(x, y) == 0 && merged.At(x, y) != lower.At(x, y);
             EXPECT_EQ(changedUnderEmpty, 0) << label << ": pixels changed where the merged layer had none";
         }},
        {"Layer > Merge All", &Ui_MainWindow::action_LayerMergeAll, "DialogLayerMerge", kAll, nullptr, kLayers, 0,
         true, vorn::test::PaintTestPattern, nullptr,
         [](const TDocumentPrint&, const TDocumentPrint& after, const std::string& label) {
             EXPECT_EQ(after.layers.size(), 1u) << label;
         }},
        // The menu offers the rotation only while nothing is selected.
        {"Layer > Rotate Degree", &Ui_MainWindow::action_LayerRotateDeg, "DialogLayerRotate", kAll,
         [](QDialog& d) {
             QLineEdit& angle = *static_cast<DialogLayerRotate&>(d).angleEdit;
             angle.selectAll();
             QTest::keyClicks(&angle, QStringLiteral("30"));
         },
         kLayers},
        {"Layer > Align (bottom right)", &Ui_MainWindow::action_LayerAlign8, nullptr, kAll, nullptr, kLayers, 0, true,
         paintBlock, nullptr,
         [](const TDocumentPrint& before, const TDocumentPrint& after, const std::string& label) {
             const auto& was = before.layers[static_cast<std::size_t>(before.active)];
             const auto& is = after.layers[static_cast<std::size_t>(before.active)];
             int moved = 0;
             for (int y = 0; y < before.height; ++y)
                 for (int x = 0; x < before.width; ++x)
                     moved += is.At(x, y) != (x >= 200 && y >= 230 ? was.At(x - 180, y - 200) : 0);
             EXPECT_EQ(moved, 0) << label << ": the block did not land in the bottom right corner";
         }},
    };
}

TEST_F(OutsideSelectionCommandsTest, EveryCommandKeepsToTheSelectionAndUndoesExactly)
{
    for (const CommandRow& row : rows()) {
        unselectedResult.clear();
        int changed = 0;
        for (int depth : {k32, k8, k1})
            for (ESelectionKind kind : vorn::test::kAllSelectionKinds)
                changed += check(row, depth, kind) ? 1 : 0;
        if (row.changes) {
            EXPECT_GT(changed, 0) << row.name << " never changed a pixel: the row tests nothing";
        }
    }
}

// Zoomed out, a preview is worked on the reduced level the display shows.
// The page is painted in opaque 4 x 4 blocks, so at a quarter of the size
// one preview pixel is one block, and for a filter that works pixel by
// pixel it must equal OK's result for that block where the selection takes
// the whole block, and the untouched block where it takes none of it.
TEST_F(OutsideSelectionCommandsTest, PointwiseFiltersPreviewTheirResultZoomedOut)
{
    child->editor().View()->commands->SetZoom(0.25);
    child->invalidateView();
    QCoreApplication::processEvents();
    double scale = 1.0;
    ASSERT_EQ(vorn::CFilterPreview::LevelForZoom(child->editor().View()->transform->zoom, scale), 2);
    const auto blocks = [](vorn::CMangaLayer& layer) {
        for (int y = 0; y < layer.GetHeight(); ++y)
            for (int x = 0; x < layer.GetWidth(); ++x) {
                const int bx = x / 4;
                const int by = y / 4;
                layer.store32.SetPixel(x, y, 0xff000000u | vorn::TBpp32(bx * 37 % 256) << 16
                                                 | vorn::TBpp32(by * 53 % 256) << 8 | vorn::TBpp32((bx + by) * 29 % 256));
                layer.store8.SetPixel(x, y, static_cast<vorn::TBpp8>(20 + (bx * 7 + by * 11) % 220));
            }
        layer.store32.CompactAll();
        layer.store8.CompactAll();
    };
    const std::set<std::string> pointwise = {"Levels",        "Hue",           "Tone Curve",
                                             "Color Balance", "Posterization", "Opacity Uniform"};
    int rowsSeen = 0;
    for (CommandRow row : rows()) {
        if (pointwise.count(row.name) == 0)
            continue;
        ++rowsSeen;
        int changed = 0;
        row.paint = blocks;
        for (int depth : {k32, k8}) {
            if (!(row.depths & depth))
                continue;
            for (ESelectionKind kind : {ESelectionKind::None, ESelectionKind::All, ESelectionKind::TileRect,
                                        ESelectionKind::InverseTileRect}) {
                const std::string label = std::string(row.name) + ", " + DepthName(depth) + ", "
                                        + vorn::test::SelectionKindName(kind) + ", zoom 25 %";
                prepare(depth, kind, row.paint);
                selectionInUse = vorn::SelectionInUse(document().CurrentSelectionMask());
                const TDocumentPrint before = vorn::test::DocumentPrint(document());
                preview.clear();
                ASSERT_TRUE(run(row)) << label;
                const TDocumentPrint after = vorn::test::DocumentPrint(document());
                ASSERT_FALSE(preview.empty()) << label;
                ASSERT_EQ(previewLevel, 2) << label;
                const vorn::test::TLayerPrint& was = before.layers[static_cast<std::size_t>(before.active)];
                const vorn::test::TLayerPrint& is = after.layers[static_cast<std::size_t>(after.active)];
                const int levelWidth = (was.width + 3) / 4;
                int compared = 0;
                int wrong = 0;
                for (int ly = 0; ly < (was.height + 3) / 4; ++ly)
                    for (int lx = 0; lx < levelWidth; ++lx) {
                        const int x = lx * 4;
                        const int y = ly * 4;
                        if (x + 4 > was.width || y + 4 > was.height || !visible.Contains(x, y))
                            continue;
                        int selected = 16;
                        if (selectionInUse) {
                            selected = 0;
                            for (int dy = 0; dy < 4; ++dy)
                                for (int dx = 0; dx < 4; ++dx)
                                    selected += after.SelectedAt(x + dx, y + dy) == 255 ? 1 : 0;
                        }
                        if (selected != 0 && selected != 16)
                            continue;
                        const std::size_t at = static_cast<std::size_t>(y) * was.width + x;
                        const vorn::TBpp32 expected = selected == 16 ? is.pixels[at] : was.pixels[at];
                        const vorn::TBpp32 shown = preview[static_cast<std::size_t>(ly) * levelWidth + lx];
                        ++compared;
                        if (shown != expected && wrong++ == 0)
                            ADD_FAILURE() << label << ": the preview shows " << std::hex << shown << " for the block at ("
                                          << std::dec << x << ", " << y << "), " << std::hex << expected
                                          << (selected == 16 ? " was OK's result" : " was left unselected");
                    }
                EXPECT_GT(compared, 100) << label;
                EXPECT_EQ(wrong, 0) << label;
                changed += after == before ? 0 : 1;
                if (!onlyActivePixelsChanged(before, after))
                    undoOrRedo(false, label);
            }
        }
        EXPECT_GT(changed, 0) << row.name << " never changed a pixel: the row tests nothing";
    }
    EXPECT_EQ(rowsSeen, static_cast<int>(pointwise.size()));
}

} // namespace outside_selection_commands_test
