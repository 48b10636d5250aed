// The brush panels, built and joined as the main window builds and joins
// them but over a stand-in for the window: the built-in set of a first
// start, choosing a brush and painting with it, the size edit, drops of
// brush files, images, documents and scripts, removal, and the pressure
// curve's effect on a pen stroke.
#include "support/brush_rows.h"
#include "support/fake_window_services.h"
#include "ui/dialogs/modal_driver.h"

#include "ui/panels/widget_brush.h"
#include "ui/panels/widget_brush_bottom.h"
#include "ui/panels/widget_brush_control.h"
#include "ui/dialogs/widget_brush_gamma.h"
#include "ui/panels/widget_brush_list.h"
#include "ui/panels/widget_brush_preview.h"
#include "ui/panels/widget_brush_size.h"
#include "ui/panels/brush_docks.h"
#include "ui/panels/panel_wiring.h"

#include "app/app_context.h"
#include "app/brush_groups_file.h"
#include "app/brush_list_file.h"
#include "app/debug_log.h"
#include "app/settings_folder.h"
#include "ui/panels/panel_registry.h"
#include "ui/kit/file_dialogs.h"
#include "ui/kit/brush_control_model.h"

#include "engine/brush/brush_types.h"
#include "engine/brush/current_tool.h"
#include "engine/brush/script_environment.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/engine_context.h"
#include "engine/file/brush_file.h"
#include "engine/file/kvx_container.h"
#include "engine/file/native_save_options.h"
#include "engine/support/clock.h"
#include "engine/support/held_keys.h"
#include "engine/support/update_flags.h"
#include "engine/view/editor.h"
#include "engine/view/pointer_route_qt.h"
#include "engine/view/tool_controller.h"
#include "tests/support/brush_stroke_look.h"
#include "tests/support/fresh_program_start.h"
#include "tests/support/ini_keys_and_values.h"
#include "tests/support/refused_in_child.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QSharedMemory>
#include <QStandardPaths>
#include <QTabletEvent>
#include <QTimerEvent>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <memory>
#include <utility>
#include <vector>

namespace brush_dock_test {

// Runs the brush panels against a fresh program state and follows one brush through three places
// that must agree: the list's vector, the engine's current brush pointer, and the files in the
// settings folder. SetUp builds the panels, joins them through the registry and chooses the first
// built-in brush; the tests then click, type, drop or save. Where a message box is expected, its
// answer is queued before the call that opens it, because that call does not return until the box
// closes. Free helpers paint a stroke and count its rows, which shows what the engine really uses.
class BrushDockTest : public ::testing::Test {
protected:
    // The order matters: the settings paths come first because the sizes are read from one of
    // them, the panels exist before connectPanels joins them, and the built-in set is built before
    // its row 0 can be chosen.
    void SetUp() override
    {
        test_support::FreshProgramStart();
        services = std::make_unique<testsupport::FakeWindowServices>();
        services->paths = initSettingsFolder(instanceSegment);
        services->brushSizes = BrushSizesFile(services->paths.brushSizeIniPath).read();
        // The order of these factories fixes the positions in the vector: panels[1] is the brush
        // control panel, and the test that destroys that panel relies on it.
        for (QWidget* (*make)(WindowServices&) :
             {&createBrushDockPanel, &createBrushControlDockPanel, &createBrushPreviewDockPanel,
              &createBrushSizeDockPanel})
            panels.emplace_back(make(*services));
        connectPanels(panelRegistry());
        dock = panelRegistry().brushPanel;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use dock
        // and list without checking them again.
        ASSERT_NE(dock, nullptr);
        list = dock->brushList;
        // A first start: the built-in set, its first brush chosen.
        list->buildDefaultBrushes();
        list->selectBrush(0);
        // A fixed size and an immediate layout give the rows known places before a test clicks
        // them.
        list->resize(220, 900);
        list->updateLayout();
        files = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                    .filePath(QStringLiteral("brush-dock-files"));
        // A run that stopped before TearDown leaves its files here, so the folder is emptied
        // before use as well as after.
        QDir(files).removeRecursively();
        QDir().mkpath(files);
    }

    // The panels go first, since they were made with a reference to the services. The registry is
    // replaced next, because its plain pointers would still name the destroyed panels. The
    // services go after both.
    void TearDown() override
    {
        panels.clear();
        panelRegistry() = PanelRegistry();
        services.reset();
        QDir(files).removeRecursively();
    }

    vorn::CToolSettings& tools() { return *vorn::GetEngineContext()->tools; }

    QString file(const QString& name) const { return files + QLatin1Char('/') + name; }

    // The image is one solid colour, so a single pixel is enough to tell later which file was
    // copied. The name may include a subfolder, which the caller must have created.
    QString writePng(const QString& name, QRgb colour, int side = 16)
    {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = file(name);
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns a QString.
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // The loop starts at 1 because the new document brings its own first layer: asking for 40 adds
    // 39. The marks are 6 pixels wide and start at x = 2 to 9, so they end by pixel 14 and fit the
    // default side of 32.
    QString writeKvx(const QString& name, int layers, int side = 32)
    {
        std::unique_ptr<vorn::CMangaDocument> document =
            vorn::GetEngineContext()->NewDocumentOfSize(side, side, 2, 600);
        EXPECT_NE(document, nullptr);
        for (int i = 1; i < layers; ++i) {
            int index = 0;
            EXPECT_NE(document->AddLayer32(&index, false), nullptr);
        }
        // Every layer carries a mark, so each can become a tip.
        for (int i = 0; i < document->LayerCount(); ++i)
            EXPECT_TRUE(document->GetLayer(i)->store32.FillRect(2 + i % 8, 2, 6, 6, 0xff000000u));
        const QString path = file(name);
        EXPECT_TRUE(vorn::SaveKvxDocument(*document, path.toStdWString(), vorn::TKvxSaveOptions()));
        return path;
    }

    // The QFile closes as the function returns, so the text is on disk before the caller hands the
    // path on.
    QString writeText(const QString& name, const QByteArray& text)
    {
        const QString path = file(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        return path;
    }

    // Subfolders are not counted, and hidden files are left out because QDir::Hidden is not asked
    // for.
    int folderFiles(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files).size();
    }

    void clickRow(int row, Qt::MouseButton button = Qt::LeftButton) { test::clickBrushRow(list, row, button); }

    // Declared first and therefore destroyed last, after the services whose paths were set up with
    // it.
    QSharedMemory instanceSegment;
    // The window's stand-in: its settings paths and brush sizes.
    std::unique_ptr<testsupport::FakeWindowServices> services;
    // Owns the panels. The two pointers below borrow from it and are valid until it is cleared.
    std::vector<std::unique_ptr<QWidget>> panels;
    WidgetBrush* dock = nullptr;
    WidgetBrushList* list = nullptr;
    QString files;
};

// --- First start -----------------------------------------------------------------------------

TEST_F(BrushDockTest, FirstStartBuildsTheBuiltInSetAndWritesIt)
{
    // Fatal, because the rows below index the list as far as 34 and a shorter list would be read
    // past its end.
    ASSERT_EQ(list->brushes.size(), 35u);
    // A sample of the set, each row tied to a position in the list. The order of the built-in
    // brushes is therefore part of what is checked, and inserting one in the middle shifts the
    // rows after it.
    const struct {
        int index;
        const wchar_t* name;
        int type;
        double size;
        double minR;
    } kRows[] = {
        {0, L"Pen", vorn::kBrushPen, 15, 0.0},          {1, L"Pen (Fade In/Out)", vorn::kBrushPen, 15, 0.0},
        {3, L"Eraser", vorn::kBrushEraser, 8.5, 0.6},   {4, L"Edge Pen", vorn::kBrushEdge, 15, 0.2},
        {6, L"AirBrush", vorn::kBrushAir, 100, 0.8},    {10, L"Tobrelunix", vorn::kBrushBitmap, 70, 0.8},
        {11, L"Tobrelunix2", vorn::kBrushPattern, 70, 0.8}, {13, L"Leaf2", vorn::kBrushScatterWc, 100, 0.8},
        {16, L"Flat Brush", vorn::kBrushBitmapWc, 80, 0.8}, {20, L"Stem", vorn::kBrushRoller, 60, 0.8},
        {25, L"Tobrelunix3", vorn::kBrushRoller, 80, 0.8},  {26, L"Marker", vorn::kBrushProgram, 20, 0.6},
        {34, L"Polka Dot", vorn::kBrushProgram, 40, 1.0},
    };
    for (const auto& row : kRows) {
        const vorn::CBrushInfo& b = list->brushes[static_cast<std::size_t>(row.index)];
        EXPECT_EQ(b.name, row.name) << row.index;
        EXPECT_EQ(b.type, row.type) << row.index;
        EXPECT_DOUBLE_EQ(b.size, row.size) << row.index;
        // R starts out equal to the size, so both are compared with the same column.
        EXPECT_DOUBLE_EQ(b.R, row.size) << row.index;
        EXPECT_DOUBLE_EQ(b.minR, row.minR) << row.index;
    }
    EXPECT_TRUE(list->brushes[1].iriNuki);
    EXPECT_DOUBLE_EQ(list->brushes[7].alpha, 0.7);
    EXPECT_EQ(list->brushes[4].options.value[0], 40);
    EXPECT_EQ(list->brushes[17].options.value[7], 70) << "stars share their options";
    EXPECT_GT(list->brushes[26].options.count, 0) << "script parameters were read";
    EXPECT_TRUE(list->brushes[28].useBase) << "the symmetry script takes a base point";
    // Sixteen tip images and nine scripts, each once.
    EXPECT_EQ(folderFiles(services->paths.brushBitmapFolder), 16);
    EXPECT_EQ(folderFiles(services->paths.brushScriptFolder), 9);
    for (const vorn::CBrushInfo& b : list->brushes) {
        // The brush stores a bare file name. It is joined to the folder without a separator, so
        // the folder path has to end with one.
        if (b.UsesImageFile()) {
            EXPECT_TRUE(QFile::exists(services->paths.brushBitmapFolder + QString::fromStdWString(b.bitmapFile)));
        }
    }

    // The first brush is the engine's brush, and the set is on disk.
    EXPECT_EQ(list->selectedIndex(), 0);
    // Addresses are compared, not contents: the engine points into the list's vector, so whatever
    // moves that storage has to hand the engine a new pointer.
    EXPECT_EQ(tools().CurrentBrush(), &list->brushes[0]);
    EXPECT_EQ(tools().stroke.GetBrush(), &list->brushes[0]);
    // Read back through a new BrushListFile, so the count comes from the disk and not from the
    // panel's memory.
    EXPECT_EQ(BrushListFile(services->paths.brushIniPath).read().brushes.size(), 35u);
}

// The brush is changed behind the control's back and then a set of flags is published. The edit
// must pick up the new size for BRUSH and BRUSHTIP and keep its old text for the others.
TEST_F(BrushDockTest, ControlsFollowTheBrushChangesTheWindowPublishes)
{
    WidgetBrushControl* control = panelRegistry().brushControlPanel;
    ASSERT_NE(control, nullptr);
    const struct {
        int flags;
        bool follows;
    } kCases[] = {
        {0, false},
        {vorn::UpdateFlags::COLOR | vorn::UpdateFlags::NAVI, false},
        {vorn::UpdateFlags::BRUSHLIST, false},
        {vorn::UpdateFlags::BRUSH, true},
        {vorn::UpdateFlags::BRUSHTIP, true},
    };
    double size = 20.0;
    for (const auto& c : kCases) {
        // Brings the edit level with the brush first, so that a case that did not follow leaves
        // nothing stale for the next. In the first pass the edit shows 15, the brush becomes 23,
        // and flags of 0 keep the text at 15; the second pass then starts from 23.
        control->updateControl();
        const QString before = control->sizeEdit->text();
        size += 3.0;
        list->brushes[0].size = size;
        services->updatePanels(c.flags);
        EXPECT_EQ(control->sizeEdit->text(), c.follows ? vorn::BrushSizeText(size) : before) << c.flags;
    }

    // A brush control gone takes its subscription with it.
    ASSERT_EQ(panels[1].get(), control);
    panels.erase(panels.begin() + 1);
    // The erase destroyed the widget, so the registry's pointer to it is cleared by hand before
    // anything is published.
    panelRegistry().brushControlPanel = nullptr;
    // There is nothing to compare here. The call has to return without reaching the destroyed
    // control.
    services->updatePanels(vorn::UpdateFlags::BRUSH);
}

TEST_F(BrushDockTest, RestoreKeepsTheGroupsAndUngroupsEveryBrush)
{
    // One group exists and brush 2 is put into it, so the restore has both a group to keep and a
    // membership to drop.
    list->view.groups = {{true, L"Mine"}};
    list->brushes[2].group = 0;
    list->restoreDefaultBrushes();
    EXPECT_EQ(list->brushes.size(), 35u);
    EXPECT_EQ(list->view.groups.size(), 1u);
    for (const vorn::CBrushInfo& b : list->brushes)
        EXPECT_EQ(b.group, -1);
    EXPECT_EQ(tools().CurrentBrush(), &list->brushes[0]);
    // Scripts of the earlier build are reused; images get new files.
    EXPECT_EQ(folderFiles(services->paths.brushScriptFolder), 9);
    // The second build writes sixteen new images beside the first sixteen: 16 + 16 = 32.
    EXPECT_EQ(folderFiles(services->paths.brushBitmapFolder), 32);
}

// --- Choosing a brush and painting ---------------------------------------------------------------

// Rows of painted pixels in the middle column of a stroke with the
// engine's current brush.
int strokeThickness()
{
    return test_support::DrawBrushStroke().rows;
}

TEST_F(BrushDockTest, ChoosingABrushInThePanelMakesTheNextStrokeItsSize)
{
    // Goes through a click on the row instead of selectBrush, so the path from the mouse to the
    // engine is covered too.
    clickRow(2); // "Pencil", size 10
    ASSERT_EQ(list->selectedIndex(), 2);
    EXPECT_EQ(tools().CurrentBrush(), &list->brushes[2]);
    EXPECT_NEAR(strokeThickness(), 10, 1);

    clickRow(0); // "Pen", size 15
    EXPECT_EQ(tools().CurrentBrush(), &list->brushes[0]);
    EXPECT_NEAR(strokeThickness(), 15, 1);

    // The size edit changes the brush the panel chose.
    WidgetBrushControl* control = panelRegistry().brushControlPanel;
    ASSERT_NE(control, nullptr);
    // Typed keys join the text already in the edit, so it is emptied first. Otherwise the digits
    // would be added to the old size.
    control->sizeEdit->clear();
    QTest::keyClicks(control->sizeEdit, QStringLiteral("30"));
    EXPECT_DOUBLE_EQ(list->brushes[0].size, 30.0);
    EXPECT_NEAR(strokeThickness(), 30, 1);

    // The eraser tool paints with the eraser record, whatever is chosen.
    vorn::GetCurrentTool()->SelectEraser();
    // With the eraser tool active this call hands the engine the eraser record instead of the
    // selected row, and currentBrush answers with the same record. The row's own brush is left out
    // of it.
    list->applySelectedBrush();
    EXPECT_EQ(tools().CurrentBrush(), &tools().brushEraser);
    EXPECT_EQ(list->currentBrush(), &tools().brushEraser);
    // The current tool is reached through a global function and is not owned by the fixture, so
    // the eraser is put away before the test ends.
    vorn::GetCurrentTool()->Clear();
}

// The table covers a comma as the decimal sign, a value above the range (1500 becomes 1000 and is
// shown that way), and an empty edit, which gives the brush the lower limit 0.1 but leaves the
// edit empty instead of writing 0.1 into it.
TEST_F(BrushDockTest, SizeEditReadsCommasAndHoldsTheRange)
{
    WidgetBrushControl* control = panelRegistry().brushControlPanel;
    ASSERT_NE(control, nullptr);
    const struct {
        const char* typed;
        double size;
        const char* shown;
    } kCases[] = {{"2,5", 2.5, "2,5"}, {"1500", 1000.0, "1000"}, {"", 0.1, ""}, {"12", 12.0, "12"}};
    for (const auto& c : kCases) {
        control->sizeEdit->clear();
        // An empty string has the terminating null as its first character, which sends that case
        // to the other branch.
        if (*c.typed) {
            QTest::keyClicks(control->sizeEdit, QString::fromLatin1(c.typed));
        } else {
            // Clearing by hand: the last character deleted.
            QTest::keyClicks(control->sizeEdit, QStringLiteral("5"));
            // The edit was already cleared, and Backspace on an empty edit changes nothing. The 5
            // typed before gives it a character to remove, so the text really changes to empty.
            QTest::keyClick(control->sizeEdit, Qt::Key_Backspace);
        }
        EXPECT_DOUBLE_EQ(list->brushes[0].size, c.size) << c.typed;
        EXPECT_EQ(control->sizeEdit->text(), QLatin1String(c.shown)) << c.typed;
    }
    // Steps from what the edit shows.
    list->brushes[0].size = 15.0;
    // The size was set directly on the brush. Without this refresh the edit would still show the
    // 12 typed last, and the steps would start from there.
    control->updateControl();
    control->increaseBrushSize();
    EXPECT_DOUBLE_EQ(list->brushes[0].size, 16.0);
    control->decreaseBrushSize();
    control->decreaseBrushSize();
    // Two steps down take 1.5 off the 16, while the single step up added 1. The step is therefore
    // not one fixed amount, and going up and down again need not return to the starting size.
    EXPECT_DOUBLE_EQ(list->brushes[0].size, 14.5);
}

TEST_F(BrushDockTest, SizeGridClickGivesTheBrushThatSize)
{
    WidgetBrushSize* sizes = panelRegistry().brushSizePanel;
    ASSERT_NE(sizes, nullptr);
    // The layout below depends on this count: 26 sizes in 5 columns fill five rows and one cell of
    // a sixth, leaving cells 26 to 29 empty.
    ASSERT_EQ(services->brushSizes.size(), 26u);
    sizes->resize(220, 400);
    sizes->updateLayout();
    EXPECT_EQ(sizes->sizeView.columns, 5);
    EXPECT_EQ(sizes->sizeView.rows, 6);
    // Cell 11 (row 2, column 1) holds the twelfth size.
    const QPoint p(60, 110);
    // The pointer moves onto the cell before it presses, as a real one would. The second half of
    // the test shows that the move alone sets hoverIndex.
    QMouseEvent move(QEvent::MouseMove, p, sizes->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(sizes, &move);
    QMouseEvent press(QEvent::MouseButtonPress, p, sizes->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(sizes, &press);
    EXPECT_DOUBLE_EQ(list->brushes[0].size, services->brushSizes[11]);
    // An empty cell past the last size changes nothing.
    list->brushes[0].size = 3.0;
    const QPoint empty(180, 280);
    QMouseEvent moveEmpty(QEvent::MouseMove, empty, sizes->mapToGlobal(empty), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(sizes, &moveEmpty);
    // Row 5, column 4 is 5 x 5 + 4 = 29, past the last size at index 25. Hovering does reach an
    // empty cell, so the press must not use that index to read a size.
    EXPECT_EQ(sizes->sizeView.hoverIndex, 29);
    QMouseEvent pressEmpty(QEvent::MouseButtonPress, empty, sizes->mapToGlobal(empty), Qt::LeftButton,
                           Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(sizes, &pressEmpty);
    EXPECT_DOUBLE_EQ(list->brushes[0].size, 3.0);
}

// --- Drops -------------------------------------------------------------------------------------------

TEST_F(BrushDockTest, DropAcceptsBrushFilesByCaseInsensitiveSuffix)
{
    QMimeData data;
    // The file is not on disk, and neither are the others named through setUrls here: acceptance
    // goes by the name alone.
    data.setUrls({QUrl::fromLocalFile(file(QStringLiteral("notes.txt")))});
    EXPECT_FALSE(dock->acceptsDropData(&data));
    EXPECT_FALSE(dock->acceptsDropData(nullptr));
    // One usable file among others is enough for the drop to be accepted; the text file beside it
    // does not spoil it.
    data.setUrls({QUrl::fromLocalFile(file(QStringLiteral("notes.txt"))),
                  QUrl::fromLocalFile(file(QStringLiteral("LEAF.PNG")))});
    EXPECT_TRUE(dock->acceptsDropData(&data));
    for (const char* name : {"a.kvx", "b.kvz", "c.BS"}) {
        data.setUrls({QUrl::fromLocalFile(file(QLatin1String(name)))});
        EXPECT_TRUE(dock->acceptsDropData(&data)) << name;
    }
    const std::size_t before = list->brushes.size();
    // Called directly, past the acceptance check. The text file adds no brush, and no answer is
    // queued because no box is expected.
    dock->addDroppedFiles({writeText(QStringLiteral("notes.txt"), "hello")});
    EXPECT_EQ(list->brushes.size(), before);
}

TEST_F(BrushDockTest, LayeredDocumentDropRefusesTheWholeDrop)
{
    const QString png = writePng(QStringLiteral("leaf.png"), 0xff000000u);
    const QString many = writeKvx(QStringLiteral("many.kvx"), 40);
    const std::size_t before = list->brushes.size();
    const int images = folderFiles(services->paths.brushBitmapFolder);
    QString shown;
    // Queued before the drop, because addDroppedFiles does not return while the box is open.
    test::answerNextModal<QMessageBox>([&](QMessageBox* box) {
        shown = box->text();
        box->accept();
    });
    // The image stands before the document on purpose. If files were handled one by one, the image
    // would already be copied and added when the layers are found to be too many, so the limits
    // have to be checked before anything is changed.
    dock->addDroppedFiles({png, many});
    EXPECT_EQ(shown, QStringLiteral("You have too many layers."));
    EXPECT_EQ(list->brushes.size(), before);
    EXPECT_EQ(folderFiles(services->paths.brushBitmapFolder), images) << "not even the image is copied";

    // A document within the limits becomes a multi-tip brush.
    const QString two = writeKvx(QStringLiteral("two.kvx"), 2);
    dock->addDroppedFiles({two});
    ASSERT_EQ(list->brushes.size(), before + 1);
    // A reference into the vector, usable as long as nothing is added to the list. Selecting the
    // brush below does not add one.
    vorn::CBrushInfo& added = list->brushes.back();
    EXPECT_EQ(added.type, vorn::kBrushBitmap);
    EXPECT_EQ(added.name, L"two");
    EXPECT_DOUBLE_EQ(added.size, 70.0);
    EXPECT_DOUBLE_EQ(added.minR, 0.8);
    list->selectBrush(static_cast<int>(list->brushes.size()) - 1);
    // Two layers, each with a mark of its own, give two tip images.
    EXPECT_EQ(added.TipImageCount(), 2);
}

TEST_F(BrushDockTest, TwoImagesOfOneNameDroppedInOneSecondKeepBothFiles)
{
    // Two subfolders let both images carry the same name, leaf.png, as the source of the clash.
    QDir().mkpath(file(QStringLiteral("a")));
    QDir().mkpath(file(QStringLiteral("b")));
    const QString red = writePng(QStringLiteral("a/leaf.png"), 0xffff0000u);
    const QString blue = writePng(QStringLiteral("b/leaf.png"), 0xff0000ffu);
    const std::size_t before = list->brushes.size();
    dock->addDroppedFiles({red});
    dock->addDroppedFiles({blue});
    ASSERT_EQ(list->brushes.size(), before + 2);
    // These references are taken after both drops, since adding a brush can move the vector's
    // storage and leave earlier references dangling.
    const vorn::CBrushInfo& first = list->brushes[before];
    const vorn::CBrushInfo& second = list->brushes[before + 1];
    EXPECT_NE(first.bitmapFile, second.bitmapFile);
    const QString folder = services->paths.brushBitmapFolder;
    // The images are solid red and solid blue, so the pixel at (4, 4) shows whether the second
    // copy overwrote the first.
    EXPECT_EQ(QImage(folder + QString::fromStdWString(first.bitmapFile)).pixel(4, 4), 0xffff0000u);
    EXPECT_EQ(QImage(folder + QString::fromStdWString(second.bitmapFile)).pixel(4, 4), 0xff0000ffu);
    EXPECT_EQ(list->selectedIndex(), 0) << "a drop does not change the selection";
    EXPECT_EQ(tools().CurrentBrush(), &list->brushes[0]) << "the engine follows the list's new storage";
}

TEST_F(BrushDockTest, BrushFileDropAddsItsBrushAndSkipsUnreadableOnes)
{
    vorn::CBrushInfo pen;
    pen.SetTypePen();
    pen.name = L"Exported";
    pen.SetSizeParams(42.0, true, false, 0.25);
    const QString kvz = file(QStringLiteral("exported.kvz"));
    ASSERT_TRUE(vorn::ExportBrushFile(kvz.toStdWString(), pen, services->paths.brushBitmapFolder.toStdWString()));
    const QString broken = writeText(QStringLiteral("broken.kvz"), QByteArray("not a brush file at all"));

    const std::size_t before = list->brushes.size();
    QString warning;
    test::answerNextModal<QMessageBox>([&](QMessageBox* box) {
        warning = box->text();
        box->accept();
    });
    // The broken file comes first, so finding the good brush afterwards shows that an unreadable
    // file is passed over and the rest still read. This differs from a document with too many
    // layers, which refuses the whole drop.
    dock->addDroppedFiles({broken, kvz});
    ASSERT_EQ(list->brushes.size(), before + 1);
    EXPECT_EQ(list->brushes.back().name, L"Exported");
    EXPECT_DOUBLE_EQ(list->brushes.back().size, 42.0);
    EXPECT_TRUE(warning.contains(QStringLiteral("broken.kvz"))) << warning.toStdString();
    EXPECT_EQ(BrushListFile(services->paths.brushIniPath).read().brushes.size(), before + 1)
        << "the list file follows at once";
}

// Answers the save dialog with one path, as if the painter had chosen it.
class SavePathProvider : public FileDialogProvider {
public:
    // The path stays a public member, so a test can compare it with the file written or with the
    // text of a warning.
    explicit SavePathProvider(QString chosen) : path(std::move(chosen)) {}
    // An empty answer is what a cancelled dialog gives. Of the four calls, saveFile is the one
    // that answers with a path.
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return path; }
    QString directory(QWidget*, const QString&, const QString&) override { return {}; }
    QString path;
};

TEST_F(BrushDockTest, ExportWritesTheChosenBrushOrSaysItCouldNot)
{
    list->selectBrush(0);
    const std::wstring name = list->brushes[0].name;

    SavePathProvider saved(file(QStringLiteral("chosen.kvz")));
    {
        // The provider is in force until the end of this block. It is declared outside, so it
        // outlives the scope object that refers to it.
        ScopedFileDialogProvider answer(&saved);
        list->onMenuExport();
    }
    vorn::CBrushInfo back;
    // The file is read back into a blank brush, so the name found there can only have come from
    // the export.
    ASSERT_TRUE(vorn::ImportBrushFile(saved.path.toStdWString(), back, std::wstring()));
    EXPECT_EQ(back.name, name);

    // A folder that is not there: the painter is told, with the path.
    SavePathProvider nowhere(file(QStringLiteral("no such folder/chosen.kvz")));
    QString warning;
    test::answerNextModal<QMessageBox>([&](QMessageBox* box) {
        warning = box->text();
        box->accept();
    });
    {
        ScopedFileDialogProvider answer(&nowhere);
        // The missing folder is not created for the painter: the save fails, a warning names the
        // full path, and no file appears.
        list->onMenuExport();
    }
    EXPECT_TRUE(warning.contains(nowhere.path)) << warning.toStdString();
    EXPECT_TRUE(warning.startsWith(QStringLiteral("Failed to save"))) << warning.toStdString();
    EXPECT_FALSE(QFileInfo::exists(nowhere.path));
}

TEST_F(BrushDockTest, ScriptDropIsTestedCopiedAndTakesItsDefaults)
{
    // The values checked below come from this text: the last number of param1, 20, becomes the
    // option's value, and default_size gives the size 24 and the minR 0.5. The name "good" comes
    // from the file name.
    const QString good = writeText(QStringLiteral("good.bs"),
                                   "function param1() return 'Spread', 0, 50, 20 end\n"
                                   "function default_size() return 24, 0.5 end\n"
                                   "function main(x, y, p) local r, g, b = bs_fore() "
                                   "bs_ellipse(x, y, 4, 4, 0, r, g, b, 255) return 1 end\n");
    const std::size_t before = list->brushes.size();
    const int scripts = folderFiles(services->paths.brushScriptFolder);
    dock->addDroppedFiles({good});
    ASSERT_EQ(list->brushes.size(), before + 1);
    const vorn::CBrushInfo& added = list->brushes.back();
    EXPECT_EQ(added.type, vorn::kBrushProgram);
    EXPECT_EQ(added.name, L"good");
    EXPECT_DOUBLE_EQ(added.size, 24.0);
    EXPECT_DOUBLE_EQ(added.minR, 0.5);
    EXPECT_EQ(added.options.count, 1);
    EXPECT_EQ(added.options.value[0], 20);
    EXPECT_EQ(folderFiles(services->paths.brushScriptFolder), scripts + 1);

    // A script with an error is refused with the error text.
    const QString bad = writeText(QStringLiteral("bad.bs"), "function main(x, y, p) error('boom') end\n");
    QString shown;
    test::answerNextModal<QMessageBox>([&](QMessageBox* box) {
        shown = box->text();
        box->accept();
    });
    // The script loads without complaint and raises its error when main is called, so the refusal
    // shows that the drop runs main and does more than parse the text. The script count stays at
    // the one file the good script added.
    dock->addDroppedFiles({bad});
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Script Error\n\n"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("boom"))) << shown.toStdString();
    EXPECT_EQ(list->brushes.size(), before + 1);
    EXPECT_EQ(folderFiles(services->paths.brushScriptFolder), scripts + 1);
}

// Three ways for a script to take too long: main does not end, loading does not end before main is
// even defined, and main takes 40 ms per call. A single call of the last would pass, but a hundred
// calls add up to 4 seconds, so the time has to be counted over the whole test stroke.
TEST_F(BrushDockTest, EndlessScriptIsStoppedByItsBudgetAndLeavesNoFile)
{
    const struct {
        const char* name;
        const char* text;
    } kScripts[] = {
        {"endless_main.bs", "function main(x, y, p) while true do end end\n"},
        {"endless_load.bs", "while true do end\nfunction main(x, y, p) end\n"},
        // Quick once, but slow over the many dabs of a test stroke.
        {"slow_stroke.bs", "function main(x, y, p) local t = bs_ms() while bs_ms() - t < 40 do end end\n"},
    };
    for (const auto& script : kScripts) {
        const QString path = writeText(QLatin1String(script.name), script.text);
        const std::size_t before = list->brushes.size();
        const int scripts = folderFiles(services->paths.brushScriptFolder);
        QString shown;
        test::answerNextModal<QMessageBox>(
            [&](QMessageBox* box) {
                shown = box->text();
                box->accept();
            },
            10000);
        // The measured time covers the whole drop, including the box and its answer.
        const std::int64_t start = vorn::ElapsedMs();
        dock->addDroppedFiles({path});
        const std::int64_t spent = vorn::ElapsedMs() - start;
        EXPECT_EQ(shown, QStringLiteral("Adding a file will be canceled due to high-load script file."))
            << script.name;
        EXPECT_EQ(list->brushes.size(), before) << script.name;
        EXPECT_EQ(folderFiles(services->paths.brushScriptFolder), scripts) << script.name;
        // One budget, not one per call: a generous bound for sanitiser builds.
        EXPECT_LT(spent, 8000) << script.name;
    }
    // The folder is a global, so a value left behind by a stopped test run would also reach
    // scripts used afterwards.
    EXPECT_EQ(vorn::g_brushScriptFolder, services->paths.brushScriptFolder.toStdWString())
        << "the script folder is put back";
}

// --- Removal -------------------------------------------------------------------------------------------

TEST_F(BrushDockTest, RemovalAsksAndDeletesOnlyFilesNoOtherBrushUses)
{
    WidgetBrushBottom* bar = dock->bottomBar;
    const QString folder = services->paths.brushBitmapFolder;
    list->selectBrush(10); // "Tobrelunix", a tip image of its own
    const QString image = folder + QString::fromStdWString(list->brushes[10].bitmapFile);
    ASSERT_TRUE(QFile::exists(image));
    // The copy names the same image file as the original, which sets up the case of one file with
    // two users. It goes to the end, at index 35.
    list->duplicateBrush();
    ASSERT_EQ(list->brushes.size(), 36u);
    EXPECT_EQ(list->selectedIndex(), 10) << "the copy is appended, the selection stays";

    QString asked;
    test::answerNextModal<QMessageBox>([&](QMessageBox* box) {
        asked = box->text();
        box->button(QMessageBox::Cancel)->click();
    });
    // The first round answers Cancel: the question names the brush, and the list must stay at 36.
    bar->onRemove();
    EXPECT_EQ(asked, QStringLiteral("Delete this brush?\n\nTobrelunix"));
    EXPECT_EQ(list->brushes.size(), 36u);

    test::answerNextModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    // Removing row 10 moves the later rows up by one, so the copy goes from 35 to 34, which is the
    // row selected for the next removal.
    bar->onRemove();
    EXPECT_EQ(list->brushes.size(), 35u);
    EXPECT_TRUE(QFile::exists(image)) << "the copy still uses the image";
    EXPECT_EQ(list->selectedIndex(), 0);
    EXPECT_EQ(tools().CurrentBrush(), &list->brushes[0]);

    list->selectBrush(34);
    test::answerNextModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    bar->onRemove();
    EXPECT_FALSE(QFile::exists(image)) << "the last user is gone";
    // The list had 36 brushes with the copy and two were removed, leaving 34. The file is read to
    // show that removal also saves.
    EXPECT_EQ(BrushListFile(services->paths.brushIniPath).read().brushes.size(), 34u);

    // With no brush at all, delete is off and asks nothing.
    while (!list->brushes.empty()) {
        list->selectBrush(0);
        // Removes without asking, which is why the loop queues no answers. The question belongs to
        // onRemove on the bottom bar.
        list->removeSelectedBrush();
    }
    // Refreshes the two actions, whose enabled state is checked next.
    bar->updatePanel();
    EXPECT_FALSE(bar->removeAction->isEnabled());
    EXPECT_FALSE(bar->duplicateAction->isEnabled());
    // Calling the handler directly gets past the disabled action, so this checks that onRemove
    // itself copes with an empty list. No answer is queued, as no box may open.
    bar->onRemove();
    // With the vector empty there is no list entry to point at, so the engine falls back to its
    // own default brush.
    EXPECT_EQ(tools().CurrentBrush(), &tools().brushDefault);
}

// --- Pressure curve -------------------------------------------------------------------------------------

// Rows painted in the middle column of a pen stroke at constant pressure.
int penStrokeThickness(double pressure)
{
    vorn::CMangaEditor editor;
    EXPECT_EQ(editor.NewDocument32(160, 100, 600), 600);
    // The view gets the document's size. Column 80, which is counted below, is the middle of the
    // stroke from 20 to 140.
    editor.ResizeView(160, 100);
    vorn::TTabletState tablet;
    // The tools get the same tablet state that is handed to DeliverTabletEvent, so both sides work
    // from one record of the pen.
    editor.Tools()->SetTabletState(&tablet);
    const auto pen = [&](QEvent::Type type, double x, double p) {
        // The button arguments follow Qt's rule: a move names no changed button but holds the left
        // one, while a release names the left button and holds none.
        const QTabletEvent event(type, QPointF(x, 50), QPointF(x, 50), QTabletEvent::Stylus, QTabletEvent::Pen, p,
                                 0, 0, 0.0, 0.0, 0, Qt::NoModifier, 1,
                                 type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton,
                                 type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
        bool ended = false;
        (void)vorn::DeliverTabletEvent(editor, tablet, event, ended);
    };
    pen(QEvent::TabletPress, 20, pressure);
    // Moves every 5 pixels from 25 to 140 keep the pressure constant. The release has pressure 0
    // but lies 60 pixels from the counted column, so it does not narrow the stroke there.
    for (double x = 25; x <= 140; x += 5)
        pen(QEvent::TabletMove, x, pressure);
    pen(QEvent::TabletRelease, 140, 0.0);
    const vorn::CMangaLayer& layer = *editor.Document()->ActiveLayer();
    int rows = 0;
    // A pixel counts when its alpha, the top byte, is above 127. Faint edge pixels are left out,
    // so the count stays close to the nominal width.
    for (int y = 0; y < 100; ++y)
        rows += (layer.store32.GetPixel(80, y) >> 24) > 127 ? 1 : 0;
    return rows;
}

TEST_F(BrushDockTest, PressureCurvePointsSetTheWidthOfAPenStroke)
{
    vorn::CBrushInfo& pen = list->brushes[0];
    // A known base of 40 makes the expected widths easy to work out: at pressure 0.5 and gamma 2.5
    // the stroke is 40 x 0.177, about 7.1 rows.
    pen.SetSizeParams(40.0, true, false, 0.0);
    WidgetBrushGamma curve;
    curve.resize(140, 140);
    // The curve is not shown in this test, so its view is fitted to the new size by hand before it
    // is clicked.
    curve.resizeView();
    // The points from the middle rightwards lie on a straight line, 1 + 3 x (x - 70) / 70: pixel
    // 105 gives 2.5 and pixel 140 gives 4.0. The left edge gives 0.2, so the two halves have
    // different slopes.
    const struct {
        int x;
        double gamma;
        double width; // 40 x 0.5 ^ gamma
    } kCases[] = {{70, 1.0, 20.0}, {140, 4.0, 2.5}, {0, 0.2, 34.8}, {105, 2.5, 7.1}};
    for (const auto& c : kCases) {
        QTest::mouseClick(&curve, Qt::LeftButton, Qt::NoModifier, QPoint(c.x, 70));
        // Fatal, because a width measured with another gamma would say nothing about this case.
        ASSERT_NEAR(curve.gamma, c.gamma, 1e-9) << c.x;
        tools().pressureGamma = curve.gamma; // what the preferences dialog copies on OK
        EXPECT_NEAR(penStrokeThickness(0.5), c.width, 1.5) << "gamma " << c.gamma;
    }
    // A double-click resets to linear; its own release does not undo that.
    QTest::mouseDClick(&curve, Qt::LeftButton, Qt::NoModifier, QPoint(130, 70));
    EXPECT_DOUBLE_EQ(curve.gamma, 1.0);
    // The gamma belongs to the engine's shared tool settings, so it goes back to linear once the
    // widths are measured.
    tools().pressureGamma = 1.0;
}

// --- Saving while memory runs out ------------------------------------------------------------

// The list saved with memory refused at each point, by a command's save
// and by the panel's timer that follows changes made without one: the
// file holds the old list or the new one whole, a save's answer says which,
// nothing is thrown at the command or the timer (Qt's signal and event
// delivery take no exception), and the panel's record of what the file
// holds lets a later tick write the list that is not yet on disk.
TEST_F(BrushDockTest, ASaveWhileMemoryRunsOutSaysWhatTheFileHolds)
{
    // Each run starts from the same state: the old list on disk and in the panel's record, the
    // changed list in memory. The sweep refuses memory at chosen allocations, runs the call in a
    // child, and classifies what it left by comparing the file with the old and the new contents.
    const QString path = services->paths.brushIniPath;
    // A copy taken before the brush is changed. It is handed back as the panel's record whenever
    // the old file is restored.
    const std::vector<vorn::CBrushInfo> saved = list->brushes;
    const int selected = list->selectedIndex();
    QByteArray bytes;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
    }
    // The names present before any failed save. Hidden files are included, so that a leftover with
    // a hidden name is found as well.
    const QStringList names = QDir(services->paths.settingsFolder).entryList(QDir::Files | QDir::Hidden);
    // Puts back three things together: the file's bytes, the set of files in the folder, and the
    // panel's record of what is saved. If the record were left at the new list, the next tick
    // would take the file as up to date and write nothing.
    const auto restore = [&] {
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(bytes), bytes.size());
        }
        for (const QString& name : QDir(services->paths.settingsFolder).entryList(QDir::Files | QDir::Hidden))
            if (!names.contains(name))
                QFile::remove(QDir(services->paths.settingsFolder).filePath(name));
        list->setSavedList(saved, selected);
    };
    // Files are compared by their keys and values, not by their bytes, so a difference in layout
    // alone does not count as a damaged list.
    const QStringList before = vorn::test::KeysAndValues(path);
    // The changes stay in memory for the rest of the test. restore does not undo them, so the
    // calls under test have something to write.
    list->brushes[0].name = L"Renamed pen";
    list->brushes[0].alpha = 0.25;
    ASSERT_TRUE(list->saveList());
    const QStringList after = vorn::test::KeysAndValues(path);
    // If the change did not show in the file, old and new would look alike and the sweep could not
    // tell a save from a failure.
    ASSERT_NE(before, after);
    restore();

    const struct {
        const char* what;
        // The answer the call gives; none for the timer's tick.
        bool answers;
        std::function<bool()> call;
    } kCalls[] = {
        {"brush list save", true, [&] { return list->saveList(); }},
        {"brush list timer tick", false,
         [&] {
             // The tick is delivered directly, without waiting for the real timer. The cast is
             // needed because event is public in QObject but protected in QWidget. The returned
             // true is a filler, and answers = false keeps it from being judged.
             QTimerEvent tick(list->followTimerId);
             static_cast<QObject*>(list)->event(&tick);
             return true;
         }},
    };
    // One outcome per run, passed back as the child's code. The first two are acceptable; each of
    // the other five has its own expectation below.
    enum : int { kSaved, kNotSaved, kThrew, kHalfWritten, kDeniedAWrite, kSavedNotWhole, kNeverFollowed };
    for (const auto& c : kCalls) {
        SCOPED_TRACE(c.what);
        // A run with nothing refused counts the allocations, which gives the range to pick refusal
        // points from. It really saves, so the result is checked and then undone before the sweep
        // starts.
        int used = vorn::test::CountAllocations([&] { (void)c.call(); });
        ASSERT_EQ(vorn::test::KeysAndValues(path), after);
        restore();
        for (const auto& sweep : vorn::test::kRefusalSweeps) {
            vorn::test::TChildRunTally tally;
            for (const int at : vorn::test::RefusalPoints(used, 150)) {
                // Stays false if the call throws before it answers, so a throw is treated like a
                // save reported as failed.
                bool written = false;
                const vorn::test::TChildRun run = vorn::test::RunRefusingInChild(
                    at, sweep.refusals, [&] { written = c.call(); },
                    [&](bool threw) {
                        // The first matching case decides, so the state of the file is judged
                        // before the throw: a run that threw and also damaged the file is reported
                        // as half written.
                        const QStringList now = vorn::test::KeysAndValues(path);
                        if (now != before && now != after)
                            return kHalfWritten;
                        // The file holds the new list, but the caller was told otherwise or got an
                        // exception. The timer gives no answer and is left out here and in the
                        // next check.
                        if (c.answers && (threw || !written) && now == after)
                            return kDeniedAWrite;
                        if (c.answers && written && now != after)
                            return kSavedNotWhole;
                        if (threw)
                            return kThrew;
                        // The list in memory is the new one: a later tick,
                        // which skips a list the file already holds, must
                        // still bring it to disk.
                        (void)list->followList();
                        if (vorn::test::KeysAndValues(path) != after)
                            return kNeverFollowed;
                        // Both results are correct: the call wrote the list itself, or it failed
                        // and the later tick made up for it.
                        return now == after ? kSaved : kNotSaved;
                    });
                tally.Count(run);
                const std::string where = vorn::test::RefusalPoint(sweep.what, at, used);
                // These checks are not fatal, so one bad point does not hide the others. The text
                // in where names the sweep and the allocation that was refused.
                EXPECT_NE(run.code, kThrew) << "bad_alloc left the call: " << where;
                EXPECT_NE(run.code, kHalfWritten) << "the file holds neither list: " << where;
                EXPECT_NE(run.code, kDeniedAWrite)
                    << "reported as not saved though the file holds the list: " << where;
                EXPECT_NE(run.code, kSavedNotWhole) << "reported as saved but the file is not the list: " << where;
                EXPECT_NE(run.code, kNeverFollowed) << "the record names a list the file does not hold: " << where;
                // The child's memory is its own but the file on disk is shared, so the old file
                // and a clean folder are put back before the next point.
                restore();
            }
            // One summary line for each call and sweep, printed on success as well, so the log
            // shows how many points were really tried.
            std::printf("%s, %s: %d runs, %d threw, %d half written, %d denied a write that landed, "
                        "%d saved not whole, %d never followed, %d ended the program\n",
                        c.what, sweep.what, tally.runs, tally[kThrew], tally[kHalfWritten], tally[kDeniedAWrite],
                        tally[kSavedNotWhole], tally[kNeverFollowed], tally.ended);
        }
    }
}

}  // namespace brush_dock_test
