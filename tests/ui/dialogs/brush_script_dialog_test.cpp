// The brush-script editor in the real main window: the first show, every
// sample on the test canvas, script errors in the Lua form, a looping
// script stopped by the host, the parameter panel, the work file across
// restarts, drops (also of names that are no file), Save as into the brush
// list, and the Help commands.
#include "modal_driver.h"
#include "support/artifacts.h"

#include "ui/dialogs/brush_script_editor.h"
#include "ui/dialogs/dialog_brush_script.h"
#include "ui/dialogs/dialog_brush_script_widgets.h"
#include "ui/kit/file_dialogs.h"
#include "ui/panels/widget_brush.h"
#include "ui/panels/widget_brush_list.h"

#include "app/app_context.h"
#include "app/debug_log.h"
#include "ui/shell/main_window.h"
#include "ui/panels/panel_registry.h"
#include "ui_main_window.h"

#include "engine/brush/brush_types.h"
#include "engine/brush/current_tool.h"
#include "engine/brush/script_environment.h"
#include "engine/support/clock.h"
#include "engine/support/held_keys.h"
#include "tests/support/fresh_program_start.h"
#include "tests/support/no_plain_file.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace brush_script_dialog_test {

// Answers the next question box with the button.
void answerQuestion(QMessageBox::StandardButton button)
{
    // Must be called before the action that asks, because the question box holds that action until
    // it is answered.
    test::answerNextModal<QMessageBox>([button](QMessageBox* box) { box->button(button)->click(); });
}

// Pixels of the test canvas that are not the light checkerboard behind the stroke.
int strokePixels(const WidgetBS& canvas)
{
    // The mask drops alpha, so just the colour counts. White and e8e8e8 are the two checkerboard
    // colours, which means a stroke pixel of exactly one of them is not counted.
    const QImage& image = *canvas.image.Image();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y) & 0xffffffu;
            n += p != 0xffffffu && p != 0xe8e8e8u ? 1 : 0;
        }
    return n;
}

// Stands in for the file dialogs: it returns the paths a test has put in open and save, and
// records the caption and filter of a save request. Tests declare it before the
// ScopedFileDialogProvider that points to it, so it is still there when the provider goes.
class FileAnswers : public FileDialogProvider {
public:
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return open; }
    QStringList openFiles(QWidget*, const QString&, const QString&, const QString&) override { return {open}; }
    QString saveFile(QWidget*, const QString& caption, const QString&, const QString& filter) override
    {
        saveCaption = caption;
        saveFilter = filter;
        return save;
    }
    QString directory(QWidget*, const QString&, const QString&) override { return QString(); }
    QString open;
    QString save;
    QString saveCaption;
    QString saveFilter;
};

// Gives each test a newly started program with a real main window, whose brush script folder holds
// the editor's work file, and an empty folder for scripts to drop, import or save.
class BrushScriptDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::FreshProgramStart();
        window = std::make_unique<MainWindow>();
        files = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(QStringLiteral("bs-files"));
        // Files left by a run that broke off would otherwise be found by this one.
        QDir(files).removeRecursively();
        QDir().mkpath(files);
    }
    void TearDown() override
    {
        // The Help command test can leave the shared editor behind. Hiding an editor writes its
        // work file to the window's brush script folder, so it is done while the window still
        // exists.
        if (DialogBS::instance)
            DialogBS::instance->hide();
        window.reset();
        QDir(files).removeRecursively();
    }

    // A fresh editor as the first open of a run makes it, shown.
    std::unique_ptr<DialogBS> openEditor()
    {
        // The caller owns this editor, and it is not entered as DialogBS::instance; a test that
        // needs the brush list to know it sets that itself.
        auto d = std::make_unique<DialogBS>(nullptr);
        d->resize(700, 600);
        // The first show loads the text: from the work file if there is one, without running it,
        // otherwise the default script, which is run at once.
        d->show();
        return d;
    }

    void execute(DialogBS& d, const QString& text)
    {
        // Replacing the text turns Save as off until the click below writes the work file and runs
        // the script. The run is over when click returns, so callers can read the status straight
        // away.
        d.editor->setPlainText(text);
        d.executeButton->click();
    }

    QString file(const QString& name) const { return files + QLatin1Char('/') + name; }

    QString writeText(const QString& name, const QByteArray& bytes) const
    {
        // WriteOnly truncates, so a file of the same name is replaced. The bytes are flushed when
        // the local file object is destroyed on return, before the caller uses the path.
        QFile out(file(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return file(name);
    }

    // A file manager's drop of the file on the editor.
    static void drop(DialogBS& d, const QString& path)
    {
        // The events keep just a pointer to this data. sendEvent returns after the event was
        // handled, so the local lives long enough for both.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&d, &enter);
        // The drag is accepted for the text file as well as for scripts; whether a file is used is
        // decided at the drop.
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&d, &event);
    }

    static QByteArray readAll(const QString& path)
    {
        QFile in(path);
        // A missing or unreadable file gives an empty array, so a match with a text that is not
        // empty also proves that the file exists.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    std::unique_ptr<MainWindow> window;
    QString files;
};

TEST_F(BrushScriptDialogTest, FirstOpenRunsTheDefaultScriptAndKeepsItInTheWorkFile)
{
    const auto d = openEditor();
    EXPECT_EQ(d->windowTitle(), "Brush Script Editor");
    // The folder and the name are joined without a slash, so the folder path has to end in one.
    EXPECT_EQ(d->workFilePath(), window->paths.brushScriptFolder + QStringLiteral("_bs_editor.tmp"));
    EXPECT_EQ(d->editor->toPlainText(), DialogBS::sampleText(DialogBS::kDefaultScript));
    EXPECT_TRUE(d->editor->toPlainText().startsWith(QStringLiteral("function main( x, y, p )\n\n")));
    EXPECT_EQ(readAll(d->workFilePath()), d->editor->toPlainText().toUtf8());
    // The whole text must match, for example OK [12 ms]; the time itself varies.
    EXPECT_TRUE(d->status->text().contains(QRegExp(QStringLiteral("^OK \\[\\d+ ms\\]$")))) << d->status->text().toStdString();
    EXPECT_EQ(d->status->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_TRUE(d->saveAsButton->isEnabled());
    EXPECT_GT(strokePixels(*d->canvas), 0) << "the default script sets black pixels";
    EXPECT_EQ(d->testBrush.type, vorn::kBrushProgram);
    // The brush holds the bare file name, not the path; the folder is added when the file is
    // looked up.
    EXPECT_EQ(d->testBrush.script, L"_bs_editor.tmp");
    d->grab().save(test_support::artifactsFolder() + QStringLiteral("/dialog_brush_script.png"));
}

TEST_F(BrushScriptDialogTest, EverySampleDrawsOnTheTestCanvasAfterTheQuestion)
{
    const auto d = openEditor();
    struct Case {
        int index;
        int checkRows;   // parameter rows shown as check boxes
        int widthSlider; // the Width slider after the run, 0 for any
    };
    // The last sample alone declares a parameter, one check box, and also sets the width to 12.
    const Case cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 1, 12}};
    for (const Case& c : cases) {
        // Cancel keeps everything.
        const QString before = d->editor->toPlainText();
        answerQuestion(QMessageBox::Cancel);
        d->sampleActions[c.index]->trigger();
        // The action returns after the question has been answered, so the text can be compared at
        // once.
        EXPECT_EQ(d->editor->toPlainText(), before) << c.index;

        (void)d->canvas->image.FillChecker(0xffffffffu, 0xffe8e8e8u, 8);
        test::answerNextModal<QMessageBox>([&c](QMessageBox* box) {
            // The samples are numbered from 1 in the question, so index 0 asks about Sample 1.
            EXPECT_TRUE(box->text().startsWith(QStringLiteral("Are you sure to import script?\n\nSample %1").arg(c.index + 1)));
            box->button(QMessageBox::Ok)->click();
        });
        d->sampleActions[c.index]->trigger();
        EXPECT_EQ(d->editor->toPlainText(), DialogBS::sampleText(c.index)) << c.index;
        EXPECT_EQ(readAll(d->workFilePath()), DialogBS::sampleText(c.index).toUtf8()) << c.index;
        EXPECT_TRUE(d->status->text().startsWith(QStringLiteral("OK ["))) << c.index << d->status->text().toStdString();
        EXPECT_GT(strokePixels(*d->canvas), 50) << "sample " << c.index + 1 << " draws";
        int checks = 0;
        int rows = 0;
        // isVisibleTo asks whether a row would show if the panel did, so the count does not depend
        // on the window being on screen. Rows and check boxes must come out equal: no row may show
        // without its box.
        for (const WidgetBSParam::Row& r : d->params->rows) {
            rows += r.name->isVisibleTo(d->params) ? 1 : 0;
            checks += r.check->isVisibleTo(d->params) ? 1 : 0;
        }
        EXPECT_EQ(rows, c.checkRows) << c.index;
        EXPECT_EQ(checks, c.checkRows) << c.index;
        if (c.widthSlider != 0) {
            EXPECT_EQ(d->params->widthSlider->value(), c.widthSlider) << c.index;
        }
        EXPECT_TRUE(d->params->widthSlider->isEnabled()) << c.index;
        d->canvas->grab().save(test_support::artifactsFolder()
                               + QStringLiteral("/brush_script_sample%1.png").arg(c.index + 1));
    }
    // The editor still holds the last sample, index 3, when the loop ends. Its parameter is off,
    // and its title names the language the script saw.
    EXPECT_EQ(d->params->rows[0].name->text(), "Opacity by Pressure");
    EXPECT_EQ(d->params->rows[0].value->text(), "0");
    EXPECT_EQ(d->params->title->text(), "bs_lang() == \"en\"");
}

TEST_F(BrushScriptDialogTest, ParameterChangesRunAgainWithoutReloading)
{
    const auto d = openEditor();
    answerQuestion(QMessageBox::Ok);
    d->sampleActions[3]->trigger(); // one check box, width 12
    ASSERT_TRUE(d->params->rows[0].check->isVisibleTo(d->params));
    // A marker text, so that an OK found afterwards can only come from a new run.
    d->status->setText(QStringLiteral("---"));
    // The click stores 1 in the test brush and runs the script at once, without Execute.
    d->params->rows[0].check->click();
    EXPECT_EQ(d->testBrush.options.value[0], 1);
    EXPECT_EQ(d->params->rows[0].value->text(), "1");
    EXPECT_TRUE(d->status->text().startsWith(QStringLiteral("OK ["))) << "the test ran";

    // A slider changed by keyboard runs nothing; the next press picks it up.
    d->params->widthSlider->setValue(40);
    // Both the label and the brush still hold 12, although the slider already stands at 40.
    EXPECT_EQ(d->params->widthValue->text(), "12");
    EXPECT_DOUBLE_EQ(d->testBrush.size, 12);
    // Pressing the slider is what reads its position, so the keyboard change arrives with it.
    emit d->params->widthSlider->sliderPressed();
    EXPECT_EQ(d->params->widthValue->text(), "40");
    EXPECT_DOUBLE_EQ(d->testBrush.size, 40);
    EXPECT_DOUBLE_EQ(d->testBrush.R, 12) << "the stored size stays";
}

TEST_F(BrushScriptDialogTest, ThePenSampleNamesItsParameterInTheInterfaceLanguage)
{
    // The language code is global to the process and is put back at the end. The checks in between
    // are EXPECT and not ASSERT, as a failed ASSERT would return early and leave the last language
    // set for later tests.
    const std::string saved = vorn::g_languageCode;
    struct Case {
        const char* code;
        const char* title;
        const char* name;
    };
    // The title passes on whatever code is set, even de. The parameter name has a Japanese form,
    // and German falls back to the English one.
    const Case cases[] = {
        {"en", "bs_lang() == \"en\"", "Opacity by Pressure"},
        {"ja", "bs_lang() == \"ja\"", "筆圧透明度"},
        {"de", "bs_lang() == \"de\"", "Opacity by Pressure"},
    };
    const auto d = openEditor();
    for (const Case& c : cases) {
        vorn::g_languageCode = c.code;
        // Title and names come from running the script, so it has to run again after each change
        // of language.
        execute(*d, DialogBS::sampleText(3));
        EXPECT_EQ(d->params->title->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(d->params->rows[0].name->text(), QString::fromUtf8(c.name)) << c.code;
        EXPECT_TRUE(d->params->rows[0].check->isVisibleTo(d->params)) << c.code;
    }
    vorn::g_languageCode = saved;
}

TEST_F(BrushScriptDialogTest, ScriptErrorsShowInRedInTheLuaFormAndKeepTheParametersDisabled)
{
    const auto d = openEditor();
    struct Case {
        const char* script;
        const char* begins;
        const char* contains;
    };
    const Case cases[] = {
        {"function main( x, y, p )\n  return nil + 1\nend\n", "[string \"function main( x, y, p )...\"]:2:", "arithmetic"},
        {"function main(\n", "[string \"function main(...\"]:", "expected"},
        {"x = 1\nerror( \"mine\" )\n", "[string \"x = 1...\"]:2:", "mine"},
        {"function param1()\n  return \"P\", 0, 10, 5\nend\nfunction main( x, y, p )\n  local t = {} + 1\nend\n",
         "[string \"function param1()...\"]:5:", "arithmetic"},
    };
    for (const Case& c : cases) {
        execute(*d, QString::fromUtf8(c.script));
        const std::string shown = d->status->text().toStdString();
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the beginning of the text.
        EXPECT_EQ(shown.rfind(c.begins, 0), 0u) << shown;
        EXPECT_NE(shown.find(c.contains), std::string::npos) << shown;
        EXPECT_EQ(d->status->palette().color(QPalette::WindowText), QColor(Qt::red)) << c.script;
        // The parameters stay off after an error even though the last case declares one, since
        // they belong to a run that succeeded.
        EXPECT_FALSE(d->params->widthSlider->isEnabled()) << c.script;
        // Save as depends on whether the work file holds the text shown, not on whether the script
        // ran well.
        EXPECT_TRUE(d->saveAsButton->isEnabled()) << "Execute wrote the work file: " << c.script;
    }
    // Fixed, it runs in black.
    execute(*d, QStringLiteral("function main( x, y, p )\n  bs_pixel_set( x, y, 0, 0, 0, 255 )\n  return 1\nend\n"));
    EXPECT_TRUE(d->status->text().startsWith(QStringLiteral("OK ["))) << d->status->text().toStdString();
    EXPECT_EQ(d->status->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_TRUE(d->params->widthSlider->isEnabled());
}

TEST_F(BrushScriptDialogTest, AnEndlessScriptIsStoppedByTheBudgetAndTheWindowGoesOn)
{
    const auto d = openEditor();
    // The first loop hangs when main is called for the stroke, the second while the script is
    // being loaded, before main exists. The budget has to cover both.
    const char* loops[] = {
        "function main( x, y, p )\n  while true do end\nend\n",
        "while true do end\nfunction main( x, y, p )\n  return 1\nend\n",
    };
    for (const char* script : loops) {
        QElapsedTimer clock;
        clock.start();
        execute(*d, QString::fromUtf8(script));
        // Measured around the whole call, including setting the text, writing the work file and
        // showing the error.
        EXPECT_LT(clock.elapsed(), 4000) << script;
        EXPECT_TRUE(d->status->text().contains(QStringLiteral("time budget"))) << d->status->text().toStdString();
        EXPECT_EQ(d->status->palette().color(QPalette::WindowText), QColor(Qt::red));

        // The event loop runs again at once: a timer fires and typing works.
        bool fired = false;
        QTimer::singleShot(0, [&fired] { fired = true; });
        EXPECT_TRUE(QTest::qWaitFor([&fired] { return fired; }, 5000));
        d->editor->setFocus();
        // The typed space changes the text, which turns Save as off; that is the proof that the
        // key reached the editor.
        QTest::keyClick(d->editor, Qt::Key_Space);
        EXPECT_FALSE(d->saveAsButton->isEnabled());
    }
    // The next run must get a budget of its own and not fail on what the stopped script used up.
    execute(*d, DialogBS::sampleText(1));
    EXPECT_TRUE(d->status->text().startsWith(QStringLiteral("OK [")));
}

TEST_F(BrushScriptDialogTest, TypingDisablesSaveAsAndParametersUntilTheNextRun)
{
    const auto d = openEditor();
    ASSERT_TRUE(d->saveAsButton->isEnabled());
    ASSERT_TRUE(d->params->widthSlider->isEnabled());
    d->editor->setFocus();
    // A single key is enough: the text no longer matches the work file, so it can be neither saved
    // nor tried with other parameters until it is run.
    QTest::keyClick(d->editor, Qt::Key_Return);
    EXPECT_FALSE(d->saveAsButton->isEnabled());
    EXPECT_FALSE(d->params->widthSlider->isEnabled());
    // The title stays readable while the controls are off.
    EXPECT_TRUE(d->params->title->isEnabled());
    d->executeButton->click();
    EXPECT_TRUE(d->saveAsButton->isEnabled());
    EXPECT_TRUE(d->params->widthSlider->isEnabled());

    // An empty text leaves no work file.
    d->editor->clear();
    // Running an empty text removes the work file of the run before instead of writing an empty
    // one, so there is nothing for Save as to copy.
    d->executeButton->click();
    EXPECT_FALSE(QFile::exists(d->workFilePath()));
    EXPECT_FALSE(d->saveAsButton->isEnabled());
}

TEST_F(BrushScriptDialogTest, TheTextSurvivesHidingAndARestartWithoutRunning)
{
    // The umlaut and the sharp s show that the text goes through the file as UTF-8, and the
    // missing newline at the end shows that none is added.
    const QString text = QStringLiteral("-- größer\nfunction main( x, y, p )\n  bs_pixel_set( x,y, 9,9,9, 255 )\n  return 1\nend");
    {
        // The block destroys this editor before the next one is made, which stands for a restart:
        // just the work file carries the text over.
        const auto d = openEditor();
        d->editor->setPlainText(text);
        d->hide();
        EXPECT_EQ(readAll(d->workFilePath()), text.toUtf8()) << "hiding writes the work file";
        // Setting the text had turned Save as off. Hiding wrote the same text to the work file, so
        // it is on again although nothing was run.
        EXPECT_TRUE(d->saveAsButton->isEnabled());
        d->show();
        EXPECT_EQ(d->editor->toPlainText(), text) << "showing again keeps the text";
    }
    // This editor finds the work file left by the first and loads it in place of the default
    // script.
    const auto later = openEditor();
    EXPECT_EQ(later->editor->toPlainText(), text);
    // A script kept from an earlier session may be the one that loops, so it waits for Execute.
    EXPECT_EQ(later->status->text(), "---") << "no run at the first show of a restart";
    EXPECT_FALSE(later->saveAsButton->isEnabled());
    // Parameter rows are known only after a run, so none may show yet.
    for (const WidgetBSParam::Row& r : later->params->rows)
        EXPECT_FALSE(r.name->isVisibleTo(later->params));
}

TEST_F(BrushScriptDialogTest, DroppedScriptsReplaceTheTextAndOtherFilesAreIgnored)
{
    const auto d = openEditor();
    const QString before = d->editor->toPlainText();
    const QString other = writeText(QStringLiteral("notes.txt"), "function main() end\n");
    const QByteArray script = "function main( x, y, p )\n  bs_pixel_set( x,y, 0,0,0, 255 )\n  return 1\nend\n";
    // The ending is in capitals on purpose: it must count as a script just like .bs.
    const QString bs = writeText(QStringLiteral("dropped.BS"), script);
    d->editor->setPlainText(before); // Save as off
    drop(*d, other);
    EXPECT_EQ(d->editor->toPlainText(), before);
    // Save as was turned off above and a run would turn it on, so this shows that the ignored file
    // started no run either.
    EXPECT_FALSE(d->saveAsButton->isEnabled());
    drop(*d, bs);
    // The text must match byte for byte, including the newline at its end.
    EXPECT_EQ(d->editor->toPlainText().toUtf8(), script);
    EXPECT_EQ(readAll(d->workFilePath()), script);
    EXPECT_TRUE(d->saveAsButton->isEnabled());
    // A dropped script runs at once, without a question and without Execute.
    EXPECT_TRUE(d->status->text().startsWith(QStringLiteral("OK [")));
}

// A script name that is no plain file, dropped or chosen with Import file,
// reads as an unreadable file: the text stays, no work file is left for the
// test run, and the window is not held by a pipe's open or an endless read.
TEST_F(BrushScriptDialogTest, ScriptNamesThatAreNoFileLeaveTheTextWithoutWaiting)
{
    const auto d = openEditor();
    const QString before = d->editor->toPlainText();
    FileAnswers answers;
    const ScopedFileDialogProvider provider(&answers);
    const struct {
        const char* name;
        std::function<void(const QString&)> give;
    } kRoutes[] = {
        {"dropped", [&](const QString& path) { drop(*d, path); }},
        {"imported",
         [&](const QString& path) {
             answers.open = path;
             d->importFileButton->click();
         }},
    };
    int n = 0;
    for (const test::ENoPlainFile kind : test::kNoPlainFiles)
        for (const auto& route : kRoutes) {
            SCOPED_TRACE(testing::Message() << route.name << ": " << test::NoPlainFileName(kind));
            // Each combination gets a name of its own, from case1.bs on, so nothing left by the
            // one before can affect it.
            const QString path = file(QStringLiteral("case%1.bs").arg(++n));
            const test::TNoPlainFile thing(kind, path, "function main( x, y, p )\n  return 1\nend\n");
            // Without the object in place the checks below would pass for a name that is simply
            // missing.
            ASSERT_TRUE(thing.made());
            d->editor->setPlainText(before);
            route.give(path);
            // An ASSERT, since an open that waits for a writer makes the remaining checks of this
            // round pointless.
            ASSERT_EQ(thing.waitedOn(), 0) << "the open waited for a writer";
            EXPECT_EQ(d->editor->toPlainText(), before);
            // The first show wrote a work file, so the failed load must have removed it; otherwise
            // a test run could use a script that is not the one asked for.
            EXPECT_FALSE(QFileInfo::exists(d->workFilePath()));
        }
}

TEST_F(BrushScriptDialogTest, SaveAsWritesTheRunTextWhichTheBrushPanelAddsToTheList)
{
    const auto d = openEditor();
    answerQuestion(QMessageBox::Ok);
    d->sampleActions[2]->trigger(); // triangles
    FileAnswers answers;
    answers.save = file(QStringLiteral("triangles.bs"));
    // The target already exists, and the exact comparison below fails if any of the old text is
    // left.
    writeText(QStringLiteral("triangles.bs"), "old text that must go");
    const ScopedFileDialogProvider provider(&answers);
    d->saveAsButton->click();
    EXPECT_EQ(answers.saveCaption, "Save Brush Script File");
    EXPECT_EQ(answers.saveFilter, "Brush Script (*.bs)");
    EXPECT_EQ(readAll(answers.save), DialogBS::sampleText(2).toUtf8());

    // The saved file loads back as the same text.
    answers.open = answers.save;
    // A different text first, so that the sample found afterwards must have come from the file.
    d->editor->setPlainText(QStringLiteral("something else"));
    d->importFileButton->click();
    EXPECT_EQ(d->editor->toPlainText(), DialogBS::sampleText(2));
    EXPECT_TRUE(d->status->text().startsWith(QStringLiteral("OK [")));

    // The brush panel's script-brush command adds it, and it becomes the
    // brush the editor can import.
    WidgetBrushList* list = panelRegistry().brushPanel->brushList;
    const std::size_t count = list->brushes.size();
    list->addScriptBrush();
    ASSERT_EQ(list->brushes.size(), count + 1);
    const vorn::CBrushInfo& added = list->brushes.back();
    EXPECT_EQ(added.type, vorn::kBrushProgram);
    // The brush is named after the file without its ending.
    EXPECT_EQ(added.name, L"triangles");
    // The brush refers to a copy in the brush script folder, not to the file that was chosen.
    EXPECT_EQ(readAll(window->paths.brushScriptFolder + QString::fromStdWString(added.script)),
              DialogBS::sampleText(2).toUtf8());
    // The brush list reaches the editor through this pointer, so it is set before the selection
    // that should turn the import button on.
    DialogBS::instance = d.get();
    // The old count is the index of the brush just added at the end.
    list->selectBrush(static_cast<int>(count));
    EXPECT_TRUE(d->importButton->isEnabled());
    d->editor->setPlainText(QStringLiteral("x"));
    answerQuestion(QMessageBox::Ok);
    d->importButton->click();
    EXPECT_EQ(d->editor->toPlainText(), DialogBS::sampleText(2));
    list->selectBrush(0); // the pen
    EXPECT_FALSE(d->importButton->isEnabled());
    // The editor is destroyed when the test returns, but TearDown runs after that and would hide
    // it through this pointer.
    DialogBS::instance = nullptr;
}

TEST_F(BrushScriptDialogTest, HelpCommandsToggleTheEditorAndRestoreTheBrushes)
{
    Ui_MainWindow* form = window->ui;
    EXPECT_TRUE(form->action_HelpBS->isEnabled());
    EXPECT_TRUE(form->action_HelpRestoreBrushTL->isEnabled());
    // An editor opened earlier in the same process may still be there, in which case the command
    // must show that one again.
    DialogBS* const before = DialogBS::instance;
    form->action_HelpBS->trigger(); // through the menu's own guard
    ASSERT_NE(DialogBS::instance, nullptr);
    EXPECT_TRUE(before == nullptr || before == DialogBS::instance) << "one editor per process";
    EXPECT_TRUE(DialogBS::instance->isVisible());
    EXPECT_TRUE(DialogBS::instance->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The check mark is brought up to date when the menu opens, so the test sends that signal
    // before each look at it.
    emit form->menu_Help->aboutToShow();
    EXPECT_TRUE(form->action_HelpBS->isChecked());
    // The same command closes an open editor. It is hidden and not destroyed, so the instance can
    // still be asked below.
    window->onHelpBS();
    EXPECT_FALSE(DialogBS::instance->isVisible());
    emit form->menu_Help->aboutToShow();
    EXPECT_FALSE(form->action_HelpBS->isChecked());
    EXPECT_TRUE(form->action_HelpBS->isEnabled());

    WidgetBrushList* list = panelRegistry().brushPanel->brushList;
    const std::size_t count = list->brushes.size();
    list->selectBrush(1);
    // Takes one brush out, so that restoring makes a visible difference: the count must stay one
    // short on Cancel and return to the full number on OK.
    list->removeSelectedBrush();
    ASSERT_EQ(list->brushes.size(), count - 1);
    answerQuestion(QMessageBox::Cancel);
    form->action_HelpRestoreBrushTL->trigger();
    EXPECT_EQ(list->brushes.size(), count - 1);
    test::answerNextModal<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(box->text(), "Are you sure you want to initialize the brush?");
        box->button(QMessageBox::Ok)->click();
    });
    window->onHelpRestoreBrushTL();
    EXPECT_EQ(list->brushes.size(), count);
    // Restoring replaces the whole list, so the selection goes back to the first brush.
    EXPECT_EQ(list->selectedIndex(), 0);
}

} // namespace brush_script_dialog_test
