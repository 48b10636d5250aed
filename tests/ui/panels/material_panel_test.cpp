// The material panel in its dock of the real main window, driven through its
// own actions: a PNG added from disk leaves the library's files (the image,
// an icon with the exact checkerboard, the preview, material.ini) that a new
// panel reads back; a material taken from the canvas asks above the kind's
// size limit; pasting a tile starts the paste bar whose OK is one
// "Fill (Texture)" step; removing asks first and keeps the files.
#include "ui/shell/canvas_window_fixture.h"
#include "support/artifacts.h"
#include "support/paste_tile.h"
#include "support/scoped_home.h"
#include "support/timer_steps.h"

#include "engine/document/flatten.h"
#include "engine/document/material_item.h"
#include "engine/document/selection.h"
#include "engine/file/material_library.h"
#include "engine/history/manga_history.h"
#include "engine/image/qt_image_exchange.h"
#include "engine/view/material_paste.h"
#include "engine/view/tool_controller.h"
#include "ui/canvas/widget_central.h"
#include "ui/kit/material_item_model.h"
#include "ui/panels/material_item_preview.h"
#include "ui/panels/material_item_view.h"
#include "ui/panels/widget_material.h"
#include "ui/canvas/widget_material_paste.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <vector>

namespace material_panel_test {

using canvas_window_fixture::PathProvider;
using test::ModalWatch;

// Cells are 4 pixels wide and the pattern repeats every 8. At (0, 0) both halves of the test agree
// and give grey, at (4, 0) they differ and give white, and at (4, 4) they agree again.
QRgb Checker(int x, int y)
{
    return ((x & 7) < 4) == ((y & 7) < 4) ? 0xFFF0F0F0u : 0xFFFFFFFFu;
}

// The label editor that edit() opens on a row, or null.
QWidget* EditorOn(QAbstractItemView* view, const QModelIndex& index)
{
    return view->indexWidget(index);
}

// Escape abandons the edit, so the row keeps the label it had. A row without an editor is left
// alone.
void CloseEditor(QAbstractItemView* view, const QModelIndex& index)
{
    if (QWidget* editor = EditorOn(view, index))
        QTest::keyClick(editor, Qt::Key_Escape);
}

// A file that can't be opened gives an empty array, which then fails the comparison with a source
// picture that was written.
QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opens the dock before each test and offers helpers that work through the panel's actions. The
// source pictures live in their own temporary folder, apart from the settings folder, so a file
// found in the library must have been put there by the panel or its model.
class MaterialPanel : public canvas_window_fixture::CanvasWindowTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since everything below works on its window.
        CanvasWindowTest::SetUp();
        ASSERT_TRUE(sources.isValid());
        window->createMaterialDock(true);
        // Read after createMaterialDock(), which is the call that brings the panel into being.
        panel = window->materialPanel;
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->materialDock));
    }

    // The panel's actions depend on the active window, so pending events are handled and the new
    // canvas is checked to be the current one before a test goes on.
    WidgetChild* openCanvas(int w, int h)
    {
        WidgetChild* child = addCanvas(w, h, 72, L"Untitled");
        QCoreApplication::processEvents();
        EXPECT_EQ(window->currentChild(), child);
        return child;
    }

    QString png(const QString& name, const QImage& picture)
    {
        const QString path = sources.filePath(name);
        EXPECT_TRUE(picture.save(path, "PNG"));
        return path;
    }
    QString solidPng(const QString& name, int w, int h, QRgb colour)
    {
        QImage q(w, h, QImage::Format_ARGB32);
        q.fill(colour);
        return png(name, q);
    }

    // A material added through the panel's own add command on a tab.
    MaterialItem* addThroughDialog(int tab, const QString& path)
    {
        // The tab chooses the kind that the new material is filed under, so it is set before the
        // action runs.
        panel->tabBar()->setCurrentIndex(tab);
        PathProvider provider;
        provider.path = path;
        // Answers the file dialog with the given path until the function returns. The provider is
        // declared first and therefore outlives this object.
        ScopedFileDialogProvider scoped(&provider);
        panel->mActAddFromLocal->trigger();
        // Adding makes the new row current, and that is how the item is found here. Callers check
        // the result for null before using it.
        return panel->model()->materialItem(panel->view()->currentIndex());
    }

    QString settings() const { return window->paths.settingsFolder; }
    // writeIndex is the place of the next step, so the latest one lies just before it, and Slot()
    // turns that number into a position in the undo array. At least one step must have been
    // recorded.
    static const vorn::THistoryRecord& lastStep(WidgetChild& child)
    {
        const vorn::CMangaHistory& h = *child.editor().History();
        return h.undo[vorn::CMangaHistory::Slot(h.writeIndex - 1)];
    }
    // Where a document point sent to the window in whole window pixels
    // lands again: within a pixel of where it started.
    static QPointF roundTrip(WidgetChild& child, double x, double y)
    {
        const vorn::CMangaView& view = *child.editor().View();
        double vx = 0.0;
        double vy = 0.0;
        view.DocToView(x, y, vx, vy);
        double dx = 0.0;
        double dy = 0.0;
        // The casts drop the fraction of the window position, so the point that comes back can
        // differ slightly from the one given. Paste tests compare with this returned point, as the
        // ideal one could be off by that fraction.
        view.WidgetToDoc(static_cast<int>(vx), static_cast<int>(vy), dx, dy);
        EXPECT_NEAR(dx, x, 1.0);
        EXPECT_NEAR(dy, y, 1.0);
        return QPointF(dx, dy);
    }

    QTemporaryDir sources;
    // Set in SetUp() and not deleted here.
    WidgetMaterial* panel = nullptr;
};

TEST_F(MaterialPanel, TheDockFloatsOnFirstUseAndLaterCallsToggleIt)
{
    QDockWidget* dock = window->materialDock;
    EXPECT_EQ(dock->objectName(), "DockMaterial");
    EXPECT_EQ(dock->windowTitle(), "Material");
    EXPECT_TRUE(dock->isFloating());
    EXPECT_EQ(dock->allowedAreas(), Qt::NoDockWidgetArea);
    EXPECT_EQ(dock->widget(), panel);
    // The height is three quarters of the main window's, with the fraction cut off.
    EXPECT_EQ(dock->size(), QSize(300, static_cast<int>(0.75 * window->height())));
    EXPECT_TRUE(dock->isVisible());

    // The dock is visible at this point, so the first call hides it and the second shows it again.
    window->showMaterialDock();
    EXPECT_FALSE(dock->isVisible());
    window->showMaterialDock();
    EXPECT_TRUE(dock->isVisible());
    // A further call with false hides the existing dock and does not build a second one.
    window->createMaterialDock(false);
    EXPECT_FALSE(dock->isVisible());
    EXPECT_EQ(window->materialDock, dock) << "made once";

    const QStringList tabs{panel->tabBar()->tabText(0), panel->tabBar()->tabText(1), panel->tabBar()->tabText(2)};
    EXPECT_EQ(tabs, (QStringList{"Tile", "Tone", "Item"}));
    // Separators are written as "|", so a single comparison covers the order of the actions and
    // their grouping.
    QStringList bar;
    for (QAction* a : panel->toolBar()->actions())
        bar << (a->isSeparator() ? QStringLiteral("|") : a->text());
    EXPECT_EQ(bar, (QStringList{"Paste Material", "Preview Material", "|", "Add Material from Cloud", "Add Material",
                                "Add Material from Canvas", "Add Group", "|", "Remove Material"}));
    // The cloud action keeps its place in the bar but is hidden.
    EXPECT_FALSE(panel->mActAddFromCloud->isVisible());
    EXPECT_TRUE(panel->mActPreview->isChecked());
    panel->mActPreview->toggle();
    // The dock was hidden above, so isVisible() would be false whatever the action did.
    // isVisibleTo() asks whether the preview would show together with its panel.
    EXPECT_FALSE(panel->preview()->isVisibleTo(panel));
}

TEST_F(MaterialPanel, AnAddedPngLeavesItsFilesAndComesBackAfterARestart)
{
    // 96 x 96, transparent but for an opaque red bottom-right quarter: the
    // icon must show the checkerboard exactly wherever the picture is clear.
    QImage picture(96, 96, QImage::Format_ARGB32);
    picture.fill(0x00000000u);
    for (int y = 48; y < 96; ++y)
        for (int x = 48; x < 96; ++x)
            picture.setPixel(x, y, 0xFFFF0000u);
    const QString source = png("Red Corner.png", picture);

    MaterialItem* item = addThroughDialog(1, source);
    ASSERT_NE(item, nullptr);
    // The label is the source's file name without its suffix, while the stored file gets a name of
    // 17 digits.
    EXPECT_EQ(item->label(), "Red Corner");
    EXPECT_NE(EditorOn(panel->view(), item->index()), nullptr) << "the label is open for editing";
    const QString name = item->fileName();
    EXPECT_TRUE(QRegularExpression("^\\d{17}\\.png$").match(name).hasMatch()) << name.toStdString();
    // Kind numbers start at 1 and tabs at 0, so tab 1 stores its files in the folder of kind 2.
    const QString folder = vorn::MaterialKindFolder(settings(), 2);
    // The library holds the same bytes as the source, so the picture was not encoded anew.
    EXPECT_EQ(FileBytes(folder + name), FileBytes(source));
    // The folder of the chosen file is remembered, and the next add dialog starts there.
    EXPECT_EQ(window->configSettings()->value("main/openFolder").toString(), sources.path());

    const QImage icon(folder + "icons/" + name);
    // Two squares of 48 with a gap of 8 between them make the width: 48 + 8 + 48 = 104.
    ASSERT_EQ(icon.size(), QSize(104, 48));
    // 2835 dots per metre is 72 per inch, rounded: 72 / 0.0254 = 2834.6.
    EXPECT_EQ(icon.dotsPerMeterX(), 2835);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 104; ++x) {
            // The gap stays fully transparent. Both squares show the 96 pixel picture at half
            // size, so its red quarter starts at 24 in each: x = 80 gives sx = 24. Checker() takes
            // x and not sx, which makes no difference because the right square starts at 56, a
            // multiple of 8.
            const bool gap = x >= 48 && x < 56;
            const int sx = x < 48 ? x : x - 56;
            const QRgb want = gap ? 0u : (sx >= 24 && y >= 24 ? 0xFFFF0000u : Checker(x, y));
            ASSERT_EQ(icon.pixel(x, y), want) << x << "," << y;
        }
    const QImage preview(folder + "previews/" + name);
    EXPECT_EQ(preview.size(), QSize(256, 256));
    EXPECT_EQ(preview.dotsPerMeterY(), 2835);
    // Unlike the icon, the preview keeps the clear parts transparent and has no checkerboard
    // behind them.
    EXPECT_EQ(qAlpha(preview.pixel(0, 0)), 0);
    EXPECT_EQ(preview.pixel(255, 255), 0xFFFF0000u);

    QSettings ini(folder + "material.ini", QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    EXPECT_EQ(ini.value("material_1/label").toString(), "Red Corner");
    EXPECT_EQ(ini.value("material_1/filename").toString(), name);
    EXPECT_EQ(ini.value("material_1/width").toInt(), 96);
    EXPECT_EQ(ini.value("material_1/height").toInt(), 96);
    // The material lies directly under its kind and not in a group, so no folder key is written.
    EXPECT_FALSE(ini.contains("material_1/folder"));

    // A renamed label is written at once.
    item->setText("Corner");
    EXPECT_EQ(QSettings(folder + "material.ini", QSettings::IniFormat).value("material_1/label").toString(),
              "Corner");

    // The next start reads the library back; the list shows the first
    // tab's rows without any change of tab.
    MaterialItem* tile = addThroughDialog(0, solidPng("wall.png", 16, 16, 0xFF996633u));
    ASSERT_NE(tile, nullptr);
    // A second panel over the same settings folder stands for the restart. It shares no model with
    // the first, so whatever it lists was read from disk.
    WidgetMaterial again(settings());
    again.show();
    // Row rectangles are meaningful once the view has been laid out, so the window has to be shown
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    const QStandardItem* tiles = again.model()->item(0);
    ASSERT_EQ(tiles->rowCount(), 1);
    EXPECT_TRUE(again.view()->visualRect(tiles->child(0)->index()).isValid()) << "the first tab lists its row";
    // Looking up the row at the centre of its own rectangle shows that the rectangle belongs to
    // this row and not to another.
    EXPECT_EQ(again.view()->indexAt(again.view()->visualRect(tiles->child(0)->index()).center()),
              tiles->child(0)->index());
    const QStandardItem* tone = again.model()->item(1);
    ASSERT_EQ(tone->rowCount(), 1);
    const auto* back = dynamic_cast<const MaterialItem*>(tone->child(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->label(), "Corner");
    EXPECT_EQ(back->fileName(), name);
    EXPECT_EQ(back->data(MaterialItem::SizeRole).toSize(), QSize(96, 96));
    EXPECT_FALSE(back->icon().isNull());
    // The list shows one kind at a time, so the tone row has a place in it only after the change
    // of tab.
    again.tabBar()->setCurrentIndex(1);
    EXPECT_TRUE(again.view()->visualRect(back->index()).isValid()) << "the list shows the loaded row";
}

// Answers nothing and notes where the dialog would have started.
class FolderProvider : public PathProvider {
public:
    QString openFile(QWidget*, const QString& caption, const QString& folder, const QString& filter) override
    {
        // The three parts are joined with "|", so one comparison checks the caption, the starting
        // folder and the filter.
        asked << caption + "|" + folder + "|" + filter;
        return path;
    }
    QStringList asked;
};

TEST_F(MaterialPanel, TheAddDialogStartsInTheLastFolderAndACancelChangesNothing)
{
    FolderProvider provider;
    // No folder used yet: the Pictures folder (a home without a Desktop).
    const test_support::ScopedHome home({"Pictures"});
    {
        // The block ends the provider's turn before addThroughDialog() installs its own.
        ScopedFileDialogProvider scoped(&provider);
        panel->mActAddFromLocal->trigger();
    }
    EXPECT_EQ(panel->model()->item(0)->rowCount(), 0);
    // A cancelled dialog does not record a folder, so the setting is still missing.
    EXPECT_FALSE(window->configSettings()->value("main/openFolder").isValid());
    ASSERT_EQ(provider.asked.size(), 1);
    EXPECT_EQ(provider.asked[0], "Select Material|" + home.filePath("Pictures") + "|PNG (*.png)");

    ASSERT_NE(addThroughDialog(0, solidPng("a.png", 4, 4, 0xFF000000u)), nullptr);
    {
        ScopedFileDialogProvider scoped(&provider);
        panel->mActAddFromLocal->trigger();
    }
    ASSERT_EQ(provider.asked.size(), 2);
    // The add in between came from the sources folder, and that has replaced Pictures as the
    // starting point.
    EXPECT_EQ(provider.asked[1], "Select Material|" + sources.path() + "|PNG (*.png)");
    // The one row is from the successful add; the second cancel added none.
    EXPECT_EQ(panel->model()->item(0)->rowCount(), 1);
}

TEST_F(MaterialPanel, ActionsFollowTheCurrentEntryAndTheActiveWindow)
{
    MaterialItem* tile = addThroughDialog(0, solidPng("t.png", 8, 8, 0xFF00FF00u));
    ASSERT_NE(tile, nullptr);
    // The folder goes in above the tile and moves it down a row, so the indexes in the table are
    // taken after this call.
    MaterialItem* folder = panel->model()->addFolder(panel->model()->index(0, 0));
    ASSERT_NE(folder, nullptr);
    QAbstractItemView* view = panel->view();
    const QModelIndex root = panel->model()->index(0, 0);

    struct Case {
        const char* what;
        bool withWindow;
        QModelIndex current;
        bool canvas, paste, remove;
    };
    // Taking from the canvas needs a window, pasting needs a window and a material, and removing
    // needs a material or a folder but no window. The cases without a window come first because
    // the canvas opened in the loop stays open for the rest.
    const Case cases[] = {
        {"material, no window", false, tile->index(), false, false, true},
        {"folder, no window", false, folder->index(), false, false, true},
        {"kind root, no window", false, root, false, false, false},
        {"material with a window", true, tile->index(), true, true, true},
        {"folder with a window", true, folder->index(), true, false, true},
        {"kind root with a window", true, root, true, false, false},
    };
    for (const Case& c : cases) {
        // Opens one canvas at the first case that needs it, and later cases reuse it.
        if (c.withWindow && !window->currentChild())
            openCanvas(40, 30);
        view->setCurrentIndex(c.current);
        EXPECT_EQ(panel->mActAddFromCanvas->isEnabled(), c.canvas) << c.what;
        EXPECT_EQ(panel->mActPaste->isEnabled(), c.paste) << c.what;
        EXPECT_EQ(panel->mActRemove->isEnabled(), c.remove) << c.what;
        EXPECT_TRUE(panel->mActAddFromLocal->isEnabled()) << c.what;
        EXPECT_TRUE(panel->mActAddFolder->isEnabled()) << c.what;
    }
    // Closing the last window disables what needs one.
    view->setCurrentIndex(tile->index());
    ASSERT_TRUE(panel->mActPaste->isEnabled());
    // The tile remains current, so the change in the two actions can come only from the loss of
    // the window.
    window->central->mdiArea->closeAllSubWindows();
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel->mActPaste->isEnabled());
    EXPECT_FALSE(panel->mActAddFromCanvas->isEnabled());
}

TEST_F(MaterialPanel, AMaterialFromTheCanvasAsksAboveTheKindsLimit)
{
    WidgetChild* child = openCanvas(700, 650);
    vorn::CMangaDocument& doc = *child->document();
    ASSERT_TRUE(doc.ActiveLayer()->store32.FillRect(0, 0, 700, 650, 0xFF3366CCu));
    // A yellow block marks the selection's top-left corner, so a cut at the wrong offset shows up
    // in the pixel checks below.
    ASSERT_TRUE(doc.ActiveLayer()->store32.FillRect(100, 50, 10, 10, 0xFFFFFF00u));
    // The fills write to the layer's store directly, so its levels are rebuilt before the canvas
    // is used.
    doc.ActiveLayer()->RebuildLevels();
    // The selection runs from (100, 50) to (699, 649), which is the last pixel of the 700 x 650
    // canvas. At 600 pixels a side it is above the tile limit of 512 and below the item limit of
    // 2048.
    ASSERT_TRUE(doc.CurrentSelectionMask()->mask.FillRect(100, 50, 600, 600, 255));
    int w = 0;
    int h = 0;
    child->selectionExtent(w, h);
    EXPECT_EQ(QSize(w, h), QSize(600, 600));

    // The tile tab's limit is 512: Cancel adds nothing.
    panel->tabBar()->setCurrentIndex(0);
    ASSERT_TRUE(panel->mActAddFromCanvas->isEnabled());
    QString asked;
    // The answer is set up before the action is triggered, because trigger() does not return until
    // the message box has closed.
    test::answerNextModal<QMessageBox>([&asked](QMessageBox* box) {
        asked = box->text() + "|" + box->informativeText();
        // Cancel is the default, so pressing Enter without reading does not add an oversized
        // material.
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Cancel));
        box->button(QMessageBox::Cancel)->click();
    });
    panel->mActAddFromCanvas->trigger();
    EXPECT_TRUE(asked.startsWith("The image is above the recommended (512pixel) size.|Would you like to continue"))
        << asked.toStdString();
    EXPECT_EQ(panel->model()->item(0)->rowCount(), 0);

    // Ok goes on with the full size.
    test::answerNextModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    panel->mActAddFromCanvas->trigger();
    ASSERT_EQ(panel->model()->item(0)->rowCount(), 1);
    const auto* made = dynamic_cast<const MaterialItem*>(panel->model()->item(0)->child(0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->label(), "Untitled");
    EXPECT_EQ(made->data(MaterialItem::SizeRole).toSize(), QSize(600, 600));
    EXPECT_NE(EditorOn(panel->view(), made->index()), nullptr);
    // The canvas title becomes the label only; no file of that name is left in the settings
    // folder.
    EXPECT_FALSE(QFile::exists(settings() + "Untitled.png"));
    const QImage image(vorn::MaterialKindFolder(settings(), 1) + made->fileName());
    ASSERT_EQ(image.size(), QSize(600, 600));
    EXPECT_EQ(image.pixel(0, 0), 0xFFFFFF00u) << "cut at the selection's corner";
    // The yellow block is 10 pixels a side, so (10, 10) is the first pixel diagonally past it and
    // shows the plain fill.
    EXPECT_EQ(image.pixel(10, 10), 0xFF3366CCu);
    EXPECT_EQ(image.pixel(599, 599), 0xFF3366CCu) << "the selection ends at the canvas's corner";

    // The item tab's limit is 2048: no question.
    CloseEditor(panel->view(), panel->view()->currentIndex());
    panel->tabBar()->setCurrentIndex(2);
    {
        // Records any dialog that appears during the action; with 600 below 2048 there should be
        // none.
        ModalWatch watch;
        panel->mActAddFromCanvas->trigger();
        EXPECT_TRUE(watch.seen.isEmpty()) << watch.seen.join(",").toStdString();
    }
    EXPECT_EQ(panel->model()->item(2)->rowCount(), 1);
    EXPECT_EQ(child->editor().History()->count, 0) << "taking a material changes no document";
}

TEST_F(MaterialPanel, WithoutASelectionTheWholeCanvasIsTaken)
{
    WidgetChild* child = openCanvas(300, 200);
    int w = 0;
    int h = 0;
    child->selectionExtent(w, h);
    EXPECT_EQ(QSize(w, h), QSize(300, 200));
    // A mask of empty tiles selects nothing.
    ASSERT_TRUE(child->document()->CurrentSelectionMask()->mask.FillRect(0, 0, 10, 10, 1));
    // The first fill gives the mask its tiles and this one sets them back to zero. The extent must
    // therefore depend on the values in the mask and not on whether tiles exist.
    ASSERT_TRUE(child->document()->CurrentSelectionMask()->mask.FillRect(0, 0, 10, 10, 0));
    child->selectionExtent(w, h);
    EXPECT_EQ(QSize(w, h), QSize(300, 200));
    panel->tabBar()->setCurrentIndex(0);
    ModalWatch watch;
    panel->mActAddFromCanvas->trigger();
    // 300 x 200 is within the tile limit of 512, so the material is taken without a question.
    EXPECT_TRUE(watch.seen.isEmpty());
    const auto* made = dynamic_cast<const MaterialItem*>(panel->model()->item(0)->child(0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->data(MaterialItem::SizeRole).toSize(), QSize(300, 200));
}

TEST_F(MaterialPanel, AMaterialFromTheCanvasHoldsTheFlattenedSelection)
{
    // Past one chunk across and a band down; half-transparent words under a
    // soft-edged selection, and then no selection.
    WidgetChild* child = openCanvas(700, 300);
    vorn::CMangaDocument& doc = *child->document();
    vorn::CMangaLayer& layer = *doc.ActiveLayer();
    // A fixed start value gives the same pixels on every run, so a failure can be repeated.
    std::uint32_t s = 5;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 700; ++x) {
            s = s * 214013u + 2531011u;
            // Leaves one in three 50 pixel squares clear along each row and column: (0, 0) and
            // (150, 0) stay empty while (50, 0) is painted. The generator has already advanced for
            // the skipped pixels too.
            if ((x / 50 + y / 50) % 3 != 0)
                layer.store32.SetPixel(x, y, s ^ (s >> 9));
        }
    layer.RebuildLevels();
    vorn::TiledImage8& mask = doc.CurrentSelectionMask()->mask;
    // The selection is an ellipse around (345, 150), about 310 wide and 126 high to each side, so
    // it fits inside the loop's limits. Where x + y divides by 7 the strength is the low byte of
    // that sum: at (347, 150) it is 497, which gives 241. The rest is fully selected.
    for (int y = 20; y < 280; ++y)
        for (int x = 30; x < 660; ++x)
            if ((x - 345) * (x - 345) + 6 * (y - 150) * (y - 150) < 310 * 310)
                mask.SetPixel(x, y, (x + y) % 7 == 0 ? static_cast<vorn::TBpp8>(x + y) : 255);
    panel->tabBar()->setCurrentIndex(2);
    QStandardItem* tab = panel->model()->item(2);
    // The kind number is read from the tab's own item here, so it needs no assumption about how
    // tabs and kinds are numbered.
    const QString folder = vorn::MaterialKindFolder(settings(), tab->data(MaterialItem::KindRole).toInt());
    // The selected pass has to come first, since the second one clears the mask.
    for (const bool selected : {true, false}) {
        SCOPED_TRACE(selected ? "selected" : "whole canvas");
        if (!selected)
            mask.Clear();
        // What the flattened document cut to the selection gives.
        vorn::TFlattenOptions options;
        // White with zero alpha, so areas without paint stay transparent in the expected picture.
        options.composite.background = 0x00FFFFFFu;
        // The same crop serves both passes; with the mask cleared it has to give the whole canvas.
        options.cropType = vorn::kCropSelection;
        vorn::TiledImage32 flat;
        vorn::FlattenDocument(flat, doc, options);
        QImage expected(flat.width, flat.height, QImage::Format_ARGB32);
        vorn::TiledImageToQImage(flat, expected, 0.0);

        // New materials are appended here, so the old row count is also the row of the one about
        // to be made.
        const int before = tab->rowCount();
        // Makes the kind itself current, so that the second pass does not start from the row added
        // by the first.
        panel->view()->setCurrentIndex(tab->index());
        panel->mActAddFromCanvas->trigger();
        ASSERT_EQ(tab->rowCount(), before + 1);
        const auto* made = dynamic_cast<const MaterialItem*>(tab->child(before));
        ASSERT_NE(made, nullptr);
        CloseEditor(panel->view(), made->index());
        // Comparing two images also compares their formats, and a loaded PNG may arrive in another
        // one, so it is converted to that of the expected picture.
        const QImage stored = QImage(folder + made->fileName()).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(stored.size(), expected.size());
        EXPECT_TRUE(stored == expected);
    }
}

TEST_F(MaterialPanel, PastingATileShowsTheBarAndOkAddsOneFillTextureStep)
{
    MaterialItem* item = addThroughDialog(0, png("tile.png", vorn::test::PasteTile()));
    ASSERT_NE(item, nullptr);
    WidgetChild* child = openCanvas(120, 80);
    // The selection box starts at (20, 10) and measures 40 x 30, so its centre is (20 + 20, 10 +
    // 15) = (40, 25).
    ASSERT_TRUE(child->document()->CurrentSelectionMask()->mask.FillRect(20, 10, 40, 30, 255));
    const std::vector<vorn::TBpp32> before = layerPixels(*child);

    // Where the window will take the selection box's centre (40, 25).
    const QPointF at = roundTrip(*child, 40.0, 25.0);
    panel->view()->setCurrentIndex(item->index());
    ASSERT_TRUE(panel->mActPaste->isEnabled());
    panel->mActPaste->trigger();
    WidgetMaterialPaste* bar = window->central->materialPasteBar;
    ASSERT_TRUE(bar->isPasting());
    EXPECT_EQ(bar->target(), child);
    EXPECT_TRUE(bar->isVisible());
    // Starting the bar does not touch the history; the step is recorded when OK is pressed.
    EXPECT_EQ(child->editor().History()->count, 0);
    QTest::mouseClick(bar->buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_FALSE(bar->isPasting());
    EXPECT_FALSE(bar->isVisible());
    // The count has to be checked before lastStep(), which needs a recorded step to read.
    ASSERT_EQ(child->editor().History()->count, 1);
    EXPECT_EQ(lastStep(*child).name, "Fill (Texture)");

    // The same fill made by the engine there.
    WidgetChild reference(nullptr);
    ASSERT_TRUE(reference.newDocument(120, 80, 72, 2));
    // The reference view gets the same size as the real one, so that both map document points to
    // the window alike and the paste starts from the same place.
    reference.resize(child->size());
    reference.updateLayout();
    ASSERT_TRUE(reference.document()->CurrentSelectionMask()->mask.FillRect(20, 10, 40, 30, 255));
    vorn::CMangaMaterialPaste paste(vorn::GetEngineContext()->settings.get());
    ASSERT_TRUE(paste.Load(item->imageFilePath(settings()).toStdWString(), true));
    // Begins at the point that came back from the window, not at the exact (40, 25), since the
    // real paste went through whole window pixels.
    ASSERT_TRUE(paste.Begin(*reference.editor().View(), at.x(), at.y()));
    paste.Apply(reference.editor().Tools()->EditContext());
    const std::vector<vorn::TBpp32> after = layerPixels(*child);
    // Without this check, two pastes that both changed nothing would pass the comparison that
    // follows.
    EXPECT_NE(after, before);
    EXPECT_EQ(after, layerPixels(reference));

    // The fill is a single step, so one undo has to bring back each pixel of the layer.
    child->undo();
    EXPECT_EQ(layerPixels(*child), before);
}

TEST_F(MaterialPanel, PastingAnItemPlacesItAtTheCanvasCentreAndPicksTheObjectTool)
{
    MaterialItem* item = addThroughDialog(2, solidPng("star.png", 20, 10, 0xFFFFCC00u));
    ASSERT_NE(item, nullptr);
    WidgetChild* child = openCanvas(120, 80);
    // Half of 120 x 80 is (60, 40), again taken as the window returns it.
    const QPointF at = roundTrip(*child, 60.0, 40.0);
    panel->view()->setCurrentIndex(item->index());
    panel->mActPaste->trigger();
    // An item is placed at once and does not go through the paste bar that tiles and tones use.
    EXPECT_FALSE(window->central->materialPasteBar->isPasting());
    const vorn::CMangaMaterial* placed = child->document()->ActiveLayer()->materials.GetCurrent();
    ASSERT_NE(placed, nullptr);
    // The placed position is in whole document pixels, so the fraction of the returned point is
    // cut off before comparing.
    EXPECT_DOUBLE_EQ(placed->state.x, static_cast<int>(at.x()));
    EXPECT_DOUBLE_EQ(placed->state.y, static_cast<int>(at.y()));
    EXPECT_EQ(lastStep(*child).name, "Add Material");
    EXPECT_EQ(window->currentToolIndex(), 13);
}

TEST_F(MaterialPanel, TilesAndTonesWaitForARasterLayer)
{
    MaterialItem* item = addThroughDialog(1, solidPng("tone.png", 16, 16, 0xFF000000u));
    ASSERT_NE(item, nullptr);
    WidgetChild* child = openCanvas(120, 80);
    int index = -1;
    ASSERT_NE(child->document()->AddVectorLayer(&index, true), nullptr);
    // The new vector layer must be the active one, or the paste would be tried on a raster layer
    // and the test would miss its case.
    ASSERT_TRUE(child->document()->ActiveLayer()->IsVector());
    // Counted after the layer was added, so that any step of its own is not mistaken for one made
    // by the paste.
    const int steps = child->editor().History()->count;
    panel->view()->setCurrentIndex(item->index());
    panel->mActPaste->trigger();
    EXPECT_FALSE(window->central->materialPasteBar->isPasting());
    EXPECT_EQ(child->editor().History()->count, steps);
}

TEST_F(MaterialPanel, RemovingAFolderAsksWithItsCountAndKeepsTheFiles)
{
    MaterialItemModel* model = panel->model();
    MaterialItem* folder = model->addFolder(model->index(0, 0));
    ASSERT_NE(folder, nullptr);
    folder->setText("Bricks");
    QStringList files;
    // The materials go straight into the folder through the model, without a dialog. Their image,
    // icon and preview paths are collected now, because the items are gone once the folder has
    // been removed.
    for (int i = 0; i < 3; ++i) {
        MaterialItem* m = model->addMaterialFile(folder->index(), solidPng(QString("b%1.png").arg(i), 4, 4, 0xFF000000u),
                                                 QString());
        ASSERT_NE(m, nullptr);
        files << m->imageFilePath(settings()) << m->iconFilePath(settings()) << m->previewFilePath(settings());
    }
    panel->view()->setCurrentIndex(folder->index());
    ASSERT_TRUE(panel->mActRemove->isEnabled());

    // Cancel comes first because it leaves the folder in place for the Ok pass, which removes it.
    // The same question, with the name and the count of 3, must appear both times.
    for (QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Ok}) {
        QString asked;
        test::answerNextModal<QMessageBox>([&asked, answer](QMessageBox* box) {
            asked = box->text() + "|" + box->informativeText();
            box->button(answer)->click();
        });
        panel->mActRemove->trigger();
        EXPECT_EQ(asked, "Do you want to remove \"Bricks\"?|A group is selected.\nThis group has 3 items.");
        EXPECT_EQ(model->item(0)->rowCount(), answer == QMessageBox::Cancel ? 1 : 0);
    }
    // Removal affects the list and material.ini, while all nine files stay on disk.
    for (const QString& f : files)
        EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    QSettings ini(vorn::MaterialKindFolder(settings(), 1) + "material.ini", QSettings::IniFormat);
    // No group is left in the file, neither the folder's own nor those of the materials inside it.
    EXPECT_TRUE(ini.childGroups().isEmpty());
}

TEST_F(MaterialPanel, AFolderGoesToTheEndOfTheFolderBlockWithItsLabelOpen)
{
    MaterialItem* m = addThroughDialog(1, solidPng("m.png", 4, 4, 0xFF000000u));
    ASSERT_NE(m, nullptr);
    CloseEditor(panel->view(), m->index());
    // The material is made current to show that a new folder does not go below the current row but
    // above the materials, at row 0.
    panel->view()->setCurrentIndex(m->index());
    panel->mActAddFolder->trigger();
    const QStandardItem* tone = panel->model()->item(1);
    ASSERT_EQ(tone->rowCount(), 2);
    EXPECT_EQ(tone->child(0)->text(), "New Group");
    EXPECT_EQ(panel->view()->currentIndex(), tone->child(0)->index());
    EXPECT_NE(EditorOn(panel->view(), tone->child(0)->index()), nullptr);
}

TEST_F(MaterialPanel, PictureOfTheDock)
{
    // Each picture is a 2 x 2 check: a and b are its colours, and w and h its full size, which
    // must be at least 2 because the loop divides by half of each.
    const struct {
        int tab;
        const char* name;
        QRgb a, b;
        int w, h;
    } kMaterials[] = {{0, "Bricks", 0xFFC06040u, 0xFFFFFFFFu, 32, 16}, {0, "Check", 0xFF202020u, 0xFFE0E0E0u, 8, 8},
                      {1, "Dots 10%", 0xFF000000u, 0x00000000u, 6, 6}, {1, "Lines", 0xFF303030u, 0x00FFFFFFu, 12, 4},
                      {2, "Sun", 0xFFFFB000u, 0x00000000u, 40, 40}};
    MaterialItem* shown = nullptr;
    for (const auto& m : kMaterials) {
        QImage q(m.w, m.h, QImage::Format_ARGB32);
        // For the 32 x 16 bricks each cell is 16 x 8, so (0, 0) takes colour b and (16, 0) takes
        // colour a.
        for (int y = 0; y < m.h; ++y)
            for (int x = 0; x < m.w; ++x)
                q.setPixel(x, y, ((x / (m.w / 2)) + (y / (m.h / 2))) % 2 ? m.a : m.b);
        MaterialItem* item = addThroughDialog(m.tab, png(QString(m.name) + ".png", q));
        ASSERT_NE(item, nullptr);
        CloseEditor(panel->view(), item->index());
        // Keeps the first tile, Bricks, which is the one whose colour is looked for in the preview
        // at the end.
        if (m.tab == 0 && !shown)
            shown = item;
    }
    panel->model()->addFolder(panel->model()->index(0, 0))->setText("Walls");
    panel->tabBar()->setCurrentIndex(0);
    panel->view()->setCurrentIndex(shown->index());
    // The preview has taken its size at a step of its resize timer.
    EXPECT_TRUE(test_support::waitForTimerSteps(*panel->preview(), 1));
    const QImage picture = window->materialDock->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(test_support::artifactsFolder() + QStringLiteral("/material_dock.png")));
    // The picture shows the chosen bricks in the preview.
    const QRect area(panel->preview()->mapTo(window->materialDock, QPoint(0, 0)), panel->preview()->size());
    // Counts exact matches of the brick colour inside the preview's area. The edges of a QRect are
    // inclusive, hence the <= in the loops, and valid() keeps the lookup within the grabbed
    // picture.
    int brick = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            brick += picture.valid(x, y) && picture.pixel(x, y) == kMaterials[0].a;
    EXPECT_GT(brick, 0);
}

} // namespace material_panel_test
