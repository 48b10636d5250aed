// Every dialog of the program (but the 3D tool window, which the program
// builds once per run), built once in each of the 17 interface languages at
// the default font and shown offscreen: no label, button, check box, combo
// item, tab or list cell is narrower or lower than its text, no control
// overlaps another or leaves its parent, and no text holds a control
// character. Pictures of each dialog in its widest language, and
// of every dialog with a fault (the faulty controls framed in red), go to
// build/artifacts/dialog_texts/.
#include "support/artifacts.h"
#include "support/text_fit.h"

#include "app/app_context.h"
#include "app/config_file.h"
#include "engine/blend/gradient.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/image/image32.h"
#include "engine/text/gdi/text_engine_win.h"
#include "engine/text/text_engine.h"
#include "tests/engine/brush/script_folder.h"
#include "tests/engine/document/document_fixture.h"
#include "ui/dialogs/comic_frame_dialogs.h"
#include "ui/dialogs/dialog_about.h"
#include "ui/dialogs/dialog_ad.h"
#include "ui/dialogs/dialog_bg_color.h"
#include "ui/dialogs/dialog_bilateral.h"
#include "ui/dialogs/dialog_brush_folder.h"
#include "ui/dialogs/dialog_brush_param.h"
#include "ui/dialogs/dialog_brush_script.h"
#include "ui/dialogs/dialog_channel_op.h"
#include "ui/dialogs/dialog_chromatic_abe.h"
#include "ui/dialogs/dialog_cms.h"
#include "ui/dialogs/dialog_color_balance.h"
#include "ui/dialogs/dialog_comic_guide.h"
#include "ui/dialogs/dialog_debug.h"
#include "ui/dialogs/dialog_env.h"
#include "ui/dialogs/dialog_env_brush.h"
#include "ui/dialogs/dialog_export.h"
#include "ui/dialogs/dialog_filter_noise_perlin.h"
#include "ui/dialogs/dialog_filter_opacity.h"
#include "ui/dialogs/dialog_gauss.h"
#include "ui/dialogs/dialog_grad_edit.h"
#include "ui/dialogs/dialog_grid.h"
#include "ui/dialogs/dialog_halftone.h"
#include "ui/dialogs/dialog_hue.h"
#include "ui/dialogs/dialog_layer_prop.h"
#include "ui/dialogs/dialog_lens_blur.h"
#include "ui/dialogs/dialog_level.h"
#include "ui/dialogs/dialog_line_concent.h"
#include "ui/dialogs/dialog_line_ryusen.h"
#include "ui/dialogs/dialog_line_urchin.h"
#include "ui/dialogs/dialog_mosaic.h"
#include "ui/dialogs/dialog_motion_blur.h"
#include "ui/dialogs/dialog_new.h"
#include "ui/dialogs/dialog_onion_play.h"
#include "ui/dialogs/dialog_palette.h"
#include "ui/dialogs/dialog_palette_name.h"
#include "ui/dialogs/dialog_placeholder_filters.h"
#include "ui/dialogs/dialog_post.h"
#include "ui/dialogs/dialog_preset_files.h"
#include "ui/dialogs/dialog_print.h"
#include "ui/dialogs/dialog_raster.h"
#include "ui/dialogs/dialog_resize.h"
#include "ui/dialogs/dialog_reso.h"
#include "ui/dialogs/dialog_restore_option.h"
#include "ui/dialogs/dialog_settings_presets.h"
#include "ui/dialogs/dialog_shortcut.h"
#include "ui/dialogs/dialog_shortcut_input.h"
#include "ui/dialogs/dialog_shortcut_texts.h"
#include "ui/dialogs/dialog_snap.h"
#include "ui/dialogs/dialog_text.h"
#include "ui/dialogs/dialog_tone_curve.h"
#include "ui/dialogs/dialog_unsharp_mask.h"
#include "ui/dialogs/dialog_wagara.h"
#include "ui/dialogs/layer_rotate_merge_dialogs.h"
#include "ui/dialogs/save_option_dialogs.h"
#include "ui/dialogs/selection_dialogs.h"
#include "ui/dialogs/widget_3d_panel_prop.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dialog_texts_fit_test {

// The fixture sets up the state that dialogs draw on (a config file in a temporary folder, a text
// engine, a one-layer document, gradients, a saved preset) and hands out a list of named factories
// rather than finished dialogs. The test walks the languages in its outer loop and the factories
// in its inner one, so each dialog is constructed afresh after the language was switched. A timer
// runs beside the loops and dismisses unexpected modal dialogs, which would otherwise block them.
// Failures are collected without stopping, and the pictures of the widest versions are written
// once all languages are through.
constexpr int kLanguages = 17;
// The position in this table is the same index that goes to setLanguage(), while the code itself
// serves only for failure messages and picture names. A misplaced code would therefore mislabel
// results without changing what is tested. Fewer entries than kLanguages would leave null pointers
// at the end; more would not compile.
const char* const kLanguageCodes[kLanguages] = {"en", "ja", "zh_Hans", "zh_Hant", "ko", "pt", "es", "de", "fr",
                                                "ru", "it", "th", "vi", "pl", "in", "ms", "tr"};

// Many factories capture this fixture and pass its members to the dialogs, so every dialog must be
// gone before the fixture is. The test meets this by destroying each dialog at the end of its loop
// pass.
class DialogTextsFitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the rest of SetUp and the test body, but GoogleTest still
        // runs TearDown, which therefore has to cope with members that were never filled.
        ASSERT_TRUE(dir.isValid());
        config = std::make_unique<ConfigFile>(dir.filePath(QStringLiteral("Config.ini")));
        // The engine gets a fixed listing of two font families, so the fonts it knows come from
        // here and not from a search of the machine.
        textEngine.BuildFromListing({{L"DejaVu Sans", 0}, {L"DejaVu Serif", 0}});
        vorn::SetCurrentTextEngine(&textEngine);
        vorn::test::BuildLayers(document, {{vorn::kLayer32bpp, 1, -1}}, 400, 300);
        // The document was built with a single layer, so index 0 is the only valid one. It has to
        // be made active before ActiveLayer() is read, because the layer dialogs receive that
        // pointer.
        document.SetActiveLayer(0);
        layer = document.ActiveLayer();
        ASSERT_NE(layer, nullptr);
        preview = std::make_unique<vorn::CImage32>(64, 48);
        gradients.resize(2);
        // One saved preset, so that the restore dialog lists it.
        dialog_presets::setSettingsFolderForTest(dir.path());
        // Constructed only after the settings folder was redirected, so that the preset saved
        // through it goes to the temporary folder and leaves the user's own settings alone.
        presetTarget = std::make_unique<DialogGauss>();
        DialogSaveDialogSettings save(presetTarget.get());
        save.lineEditTitle->setText(QStringLiteral("Soft"));
        // The save dialog is never shown or run: click() calls the connected slots directly, so
        // the saving is over before SetUp returns.
        save.buttonBox->button(QDialogButtonBox::Ok)->click();
    }
    void TearDown() override
    {
        // Destroyed first, while the text engine and the settings folder it was created with are
        // still in place. After a failed SetUp the pointer may be null, and reset() then does
        // nothing.
        presetTarget.reset();
        dialog_presets::setSettingsFolderForTest(QString());
        // The engine is a member of this fixture and dies with it, so the global pointer must be
        // cleared or later tests would follow a dangling one.
        vorn::SetCurrentTextEngine(nullptr);
        // The loop leaves the application at the last language, index 16. Index 0 is put back so
        // that tests running later in the same process don't inherit it.
        AppContext::instance()->setLanguageWithoutTranslator(0);
    }

    using Factory = std::function<std::unique_ptr<QWidget>()>;

    // Every dialog, built as its opener builds it.
    std::vector<std::pair<const char*, Factory>> dialogs()
    {
        // The lambdas below capture this string by value, because the factories are called after
        // this function has returned.
        const QString installation = QStringLiteral("{1b4e28ba-2fa1-11d2-883f-0016d3cca427}");
        // Wraps a builder that returns a raw pointer to its own dialog type into one common
        // Factory type. The caller owns the result, and deleting it as a QWidget is sound because
        // that destructor is virtual.
        const auto make = [](auto build) -> Factory { return [build] { return std::unique_ptr<QWidget>(build()); }; };
        // Each name is also the key of the widest-picture map and part of the file names, so it
        // must be unique: two entries with one name would compete for a single picture. That is
        // why a second variant of a dialog carries a suffix, as in "DialogLevel (extract)".
        return {
            {"Dialog3DProp", make([] { return new Dialog3DProp; })},
            {"DialogAbout", make([] { return new DialogAbout; })},
            {"DialogAd", make([installation] { return new DialogAd(installation); })},
            {"DialogBS", make([] { return new DialogBS; })},
            {"DialogBgColor", make([] { return new DialogBgColor(nullptr); })},
            {"DialogBilateral", make([] { return new DialogBilateral; })},
            {"DialogBorder", make([] { return new DialogBorder; })},
            {"DialogBrushEdit", make([] { return new DialogBrushEdit; })},
            {"DialogBrushFolder", make([] { return new DialogBrushFolder; })},
            {"DialogBrushSize", make([] { return new DialogBrushSize({1.0, 2.5, 10.0, 100.0, 1000.0}); })},
            {"DialogCMS", make([] { return new DialogCMS; })},
            {"DialogChannelOp", make([] { return new DialogChannelOp; })},
            {"DialogChromaticAbe", make([] { return new DialogChromaticAbe; })},
            {"DialogColorBalance", make([] { return new DialogColorBalance; })},
            {"DialogComicGuide", make([] { return new DialogComicGuide; })},
            {"DialogDebug", make([] { return new DialogDebug; })},
            {"DialogEnv", make([] { return new DialogEnv; })},
            {"DialogEnvBrush", make([] { return new DialogEnvBrush; })},
            {"DialogExpand", make([] { return new DialogExpand; })},
            {"DialogExport", make([this] { return new DialogExport(config.get(), &document); })},
            {"DialogFilterColorPosterization", make([] { return new DialogFilterColorPosterization; })},
            {"DialogFilterNoisePerlin", make([] { return new DialogFilterNoisePerlin; })},
            {"DialogFilterOpacityGrading", make([] { return new DialogFilterOpacityGrading; })},
            {"DialogFilterOpacityLowCut", make([] { return new DialogFilterOpacityLowCut; })},
            {"DialogFilterOpacityUniform", make([] { return new DialogFilterOpacityUniform; })},
            {"DialogGauss", make([] { return new DialogGauss; })},
            {"DialogGradEdit", make([this] { return new DialogGradEdit(gradients, gradientIndex); })},
            {"DialogGradMap", make([] { return new DialogGradMap; })},
            {"DialogGrid", make([] { return new DialogGrid; })},
            {"DialogHalftone", make([] { return new DialogHalftone; })},
            {"DialogHue", make([] { return new DialogHue; })},
            {"DialogJpeg", make([] { return new DialogJpeg; })},
            {"DialogLayerMerge", make([] { return new DialogLayerMerge(true, QPoint(400, 300)); })},
            {"DialogLayerProp", make([this] { return new DialogLayerProp(*preview, *layer, [] {}); })},
            {"DialogLayerRotate", make([this] { return new DialogLayerRotate(layer); })},
            {"DialogLensBlur", make([] { return new DialogLensBlur; })},
            {"DialogLevel", make([] { return new DialogLevel(0); })},
            {"DialogLevel (extract)", make([] { return new DialogLevel(1); })},
            {"DialogLineConcent", make([] { return new DialogLineConcent; })},
            {"DialogLineRyusen", make([] { return new DialogLineRyusen; })},
            {"DialogLineUrchin", make([] { return new DialogLineUrchin; })},
            {"DialogMaterialDivide", make([] { return new DialogMaterialDivide; })},
            {"DialogMaterialKoma", make([] { return new DialogMaterialKoma; })},
            {"DialogMaterialProp", make([] { return new DialogMaterialProp; })},
            {"DialogMosaic", make([] { return new DialogMosaic; })},
            {"DialogMotionBlur", make([] { return new DialogMotionBlur; })},
            {"DialogNew", make([] { return new DialogNew(nullptr, 0); })},
            {"DialogNew (comic page)", make([] {
                 auto* dialog = new DialogNew(nullptr, 0);
                 // The last tab is brought to the front, since the entry above covers the dialog
                 // as it opens. With three tabs, for example, index 2 is selected. Without a tab
                 // widget the dialog is returned unchanged.
                 if (auto* tabs = dialog->findChild<QTabWidget*>())
                     tabs->setCurrentIndex(tabs->count() - 1);
                 return dialog;
             })},
            {"DialogOnionPlay", make([] { return new DialogOnionPlay; })},
            {"DialogPalette", make([this] { return new DialogPalette(dir.filePath(QStringLiteral("Palette.ini"))); })},
            {"DialogPaletteName", make([] { return new DialogPaletteName; })},
            {"DialogPng", make([] { return new DialogPng; })},
            {"DialogPost", make([this, installation] { return new DialogPost(&document, installation); })},
            {"DialogPostParam", make([] { return new DialogPostParam; })},
            {"DialogPrint", make([this] { return new DialogPrint(QRect(0, 0, 2550, 3300), 300, &document); })},
            {"DialogPsd", make([] { return new DialogPsd; })},
            {"DialogRadialBlur", make([] { return new DialogRadialBlur; })},
            {"DialogRaster", make([] { return new DialogRaster; })},
            {"DialogResize", make([] { return new DialogResize; })},
            {"DialogReso", make([] { return new DialogReso; })},
            {"DialogRestoreDialogSettings",
             make([this] { return new DialogRestoreDialogSettings(presetTarget.get()); })},
            {"DialogRestoreOption", make([] { return new DialogRestoreOption(QStringLiteral("Brushes")); })},
            {"DialogSaveDialogSettings", make([this] { return new DialogSaveDialogSettings(presetTarget.get()); })},
            {"DialogShortcut", make([] {
                 // The catalogue in the language, as the main window gives it.
                 localizeShortcutCatalog(*AppContext::instance());
                 // The catalogue was localized just before, and this happens on each call because
                 // the language changes between one build and the next.
                 return new DialogShortcut;
             })},
            {"DialogShortcutInput", make([] { return new DialogShortcutInput; })},
            {"DialogSnap", make([] { return new DialogSnap; })},
            {"DialogText", make([this] { return new DialogText(config.get()); })},
            {"DialogToneCurve", make([] { return new DialogToneCurve; })},
            {"DialogUnsharpMask", make([] { return new DialogUnsharpMask; })},
            {"DialogWagara", make([] { return new DialogWagara; })},
        };
    }

    // Declared first so that it is destroyed last: the folder is removed only after the members
    // that keep files in it are gone.
    QTemporaryDir dir;
    std::unique_ptr<ConfigFile> config;
    vorn::CTextEngineWin textEngine;
    vorn::CMangaDocument document{nullptr, nullptr};
    // Not owned here; the pointer comes from the document and is valid only as long as that layer
    // exists.
    vorn::CMangaLayer* layer = nullptr;
    std::unique_ptr<vorn::CImage32> preview;
    std::vector<vorn::TGradient> gradients;
    // Must stay a valid index into gradients, which SetUp fills with two entries. Both are handed
    // to the gradient editor and shared by all its builds.
    int gradientIndex = 0;
    // The dialog whose presets the preset dialogs list and save.
    std::unique_ptr<DialogGauss> presetTarget;
    // The brush-script editor keeps its work file in the script folder,
    // which the program sets at its start and a test program may not have.
    vorn::test::ScriptFolder scripts;
};

TEST_F(DialogTextsFitTest, EveryDialogShowsItsTextsWholeInEveryLanguage)
{
    const QString folder = test_support::artifactsFolder() + QStringLiteral("/dialog_texts");
    // Emptied before each run, so that a fault picture from an earlier run can't be mistaken for a
    // current one.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const auto factories = dialogs();
    // The widest picture of each dialog and the language it was taken in.
    std::map<std::string, std::pair<QImage, int>> widest;
    // Counts dialogs with faults per language, not single problems: a dialog with three clipped
    // labels in one language adds 1, and the same dialog failing in two languages adds 2.
    int faults = 0;
    // A dialog that asks something while it opens is answered with Cancel,
    // and the question counts as a fault.
    QWidget* shown = nullptr;
    QStringList questions;
    QTimer watchdog;
    // Repeats every 50 ms, so several questions asked one after another are each dismissed. It
    // fires even while build() or show() is stuck in a question, because the modal dialog runs its
    // own event loop.
    watchdog.setInterval(50);
    // The lambda uses shown and questions by reference. Both are declared before the timer, so
    // they outlive it and its connection.
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        // The cast yields null both when nothing modal is open and when the modal window isn't a
        // QDialog; either way this tick does nothing.
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // The dialog under test may itself be modal, so it is exempt; otherwise the timer would
        // close it while it is being measured.
        if (modal && modal != shown) {
            questions << modal->windowTitle();
            modal->reject();
        }
    });
    // Started before the first build, because a dialog may already ask something in its
    // constructor.
    watchdog.start();
    for (int language = 0; language < kLanguages; ++language) {
        // Has to come before the builds, so that the constructors pick up their texts in this
        // language.
        AppContext::instance()->setLanguage(language);
        for (const auto& [name, build] : factories) {
            // Adds a line such as "DialogHue in de" to every failure raised in this pass, which
            // the failure texts themselves don't name.
            SCOPED_TRACE(std::string(name) + " in " + kLanguageCodes[language]);
            std::unique_ptr<QWidget> dialog = build();
            // Set before show(), so the timer already knows which dialog to spare when it becomes
            // visible.
            shown = dialog.get();
            dialog->show();
            // Processes events until the window is really on screen or a timeout passes, so sizes
            // are measured after the layout has settled. A dialog that never appears is reported
            // and skipped, without a measurement or a picture, and the loop goes on.
            if (!QTest::qWaitForWindowExposed(dialog.get())) {
                ADD_FAILURE() << "not shown";
                continue;
            }
            const std::vector<text_fit::Problem> problems = text_fit::findProblems(*dialog);
            // These failures are not fatal, so one run lists all problems of all dialogs.
            for (const text_fit::Problem& p : problems)
                ADD_FAILURE() << qPrintable(text_fit::pathOf(p.widget)) << ": " << qPrintable(p.what);
            if (!problems.empty()) {
                ++faults;
                // The name joins dialog and language, for example fault_DialogHue_de.png, so
                // faults of one dialog in several languages don't overwrite each other.
                text_fit::pictureWithProblems(*dialog, problems)
                    .save(folder + QStringLiteral("/fault_%1_%2.png").arg(QLatin1String(name)).arg(
                                       QLatin1String(kLanguageCodes[language])));
            }
            // The first access creates an entry with a null image, which the test below takes as
            // "no picture yet".
            auto& best = widest[name];
            // The comparison is strict, so on a tie the earlier language keeps its place: at one
            // image pixel per widget pixel, widths of 400, 430 and 430 leave the second picture
            // standing.
            if (best.first.isNull() || dialog->width() > best.first.width())
                best = {dialog->grab().toImage(), language};
            dialog->hide();
        }
    }
    // Written only now, because the widest version of a dialog is not known until the last
    // language is done. The stored number is the index into kLanguageCodes.
    for (const auto& [name, shot] : widest)
        shot.first.save(folder + QStringLiteral("/%1_%2.png")
                                     .arg(QString::fromStdString(name))
                                     .arg(QLatin1String(kLanguageCodes[shot.second])));
    // The single problems have already failed the test; this adds the total to the report.
    EXPECT_EQ(faults, 0);
    // The timer only noted and dismissed the questions, so this check is what turns them into a
    // failure, listing their window titles.
    EXPECT_TRUE(questions.isEmpty()) << qPrintable(questions.join(QLatin1Char(' ')));
}

} // namespace dialog_texts_fit_test
