// No command loses pixels while Select > Transform holds them lifted out of
// the layer. For every entry of the main window's menus: a small document
// with painted layers and a selection, Select > Transform, the entry
// triggered (its dialogs answered as offered), the transform ended if it
// still floats, then every step undone: the document must be exactly the
// one before the transform, and redoing every step must give back what the
// command made. A command that records the document while the pixels are
// lifted brings the hole back with its undo.
#include "canvas_window_fixture.h"

#include "app/desktop_opener.h"
#include "engine/document/engine_settings.h"
#include "engine/document/snap_settings.h"
#include "engine/edit/layer_structure_commands.h"
#include "engine/edit/shape_selection_commands.h"
#include "engine/history/manga_history.h"
#include "support/document_state.h"
#include "tests/support/paste_tile.h"
#include "ui/canvas/widget_central.h"
#include "ui/canvas/widget_material_paste.h"
#include "ui/dialogs/printer_choice.h"
#include "ui/kit/document_edit_context.h"
#include "ui/kit/material_item_model.h"
#include "ui/panels/widget_material.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

namespace floating_transform_sweep_test {

using canvas_window_fixture::CanvasWindowTest;

// Every file dialog answered as cancelled.
class CancellingProvider : public FileDialogProvider {
public:
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString directory(QWidget*, const QString&, const QString&) override { return {}; }
};

// The entries the user reaches: visible actions of visible menus, depth first.
void collectCommands(QMenu* menu, std::vector<QAction*>& out)
{
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        if (action->menu())
            collectCommands(action->menu(), out);
        else
            out.push_back(action);
    }
}

// The pixels of every layer, for a count of what differs.
std::vector<std::vector<std::uint32_t>> layerStores(const vorn::CMangaDocument& doc)
{
    std::vector<std::vector<std::uint32_t>> out;
    for (int i = 0; i < doc.LayerCount(); ++i) {
        const vorn::CMangaLayer& layer = *doc.GetLayer(i);
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < doc.height; ++y)
            for (int x = 0; x < doc.width; ++x)
                pixels.push_back(layer.kind == vorn::kLayer8bpp   ? layer.store8.GetPixel(x, y)
                                 : layer.kind == vorn::kLayer1bpp ? layer.store1.GetPixel(x, y)
                                                                  : layer.store32.GetPixel(x, y));
        out.push_back(std::move(pixels));
    }
    return out;
}

int differingPixels(const std::vector<std::vector<std::uint32_t>>& a, const std::vector<std::vector<std::uint32_t>>& b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size())
            return -1;
        for (std::size_t k = 0; k < a[i].size(); ++k)
            n += a[i][k] != b[i][k] ? 1 : 0;
    }
    return n;
}

class FloatingTransformSweepTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        CanvasWindowTest::SetUp();
        window->setProMode(true);
        ASSERT_NO_FATAL_FAILURE(activateMaximised());
        setFileDialogProvider(&provider);
        setPrinterSource([] { return std::unique_ptr<QPrinter>(); });
        setDesktopOpener([](const QUrl&) { return true; });
        QImage clip(16, 16, QImage::Format_ARGB32);
        clip.fill(Qt::red);
        QGuiApplication::clipboard()->setImage(clip);
    }

    void TearDown() override
    {
        // The menus reach global settings: the next test starts from these.
        *vorn::GetEngineContext()->settings = settings;
        vorn::TSnapSettings& snap = *vorn::GetEngineContext()->snap;
        snap.SetSnapKind(snapKind);
        snap.editing = snapEditing;
        snap.fourPointCount = snapFourPoints;
        snap.curvePoints.Clear();
        vorn::GetEngineContext()->tools->SetForeColor(fore);
        vorn::GetEngineContext()->tools->SetBackColor(back);
        setDesktopOpener({});
        setPrinterSource({});
        setFileDialogProvider(nullptr);
        CanvasWindowTest::TearDown();
    }

    // Two colour layers with paint (the upper one active), a selection over
    // paint of both, and no step to undo.
    WidgetChild* freshDocument()
    {
        WidgetChild* child = addCanvas(300, 200, 72, L"Untitled");
        vorn::AddLayerByKind(editContextOf(*child), vorn::kAdd32bpp);
        vorn::CMangaDocument& doc = *child->document();
        for (int i = 0; i < doc.LayerCount(); ++i) {
            vorn::CMangaLayer& layer = *doc.GetLayer(i);
            for (int y = 30; y < 100; ++y)
                for (int x = 30 + 40 * i; x < 120 + 40 * i; ++x)
                    layer.store32.SetPixel(x, y, 0xff000000u | (x * 2u << 16) | (y * 2u << 8) | (0x40u * i));
            layer.RebuildLevels();
        }
        doc.InvalidateAllCompositeTiles();
        vorn::SelectRect(editContextOf(*child), 50, 40, 120, 80, 0, 0, vorn::kSelectReplace);
        child->editor().History()->Clear();
        child->invalidateView();
        return child;
    }

    static int undoable(WidgetChild& child)
    {
        const vorn::CMangaHistory& h = *child.editor().History();
        return h.count + h.undoOffset;
    }

    // The test's own document active again, after a command that opened
    // another; false when the command closed it.
    bool backTo(WidgetChild* child)
    {
        for (DocumentWindow* open : window->documentWindows())
            if (open == child) {
                for (QMdiSubWindow* sub : window->central->mdiArea->subWindowList())
                    if (sub->widget() == child)
                        window->central->mdiArea->setActiveSubWindow(sub);
                QCoreApplication::processEvents();
                return true;
            }
        return false;
    }

    // Select > Transform, the command, the transform ended if it still
    // floats, then every step undone and redone.
    void checkWhileFloating(const std::string& name, const std::function<void(WidgetChild&)>& command)
    {
        SCOPED_TRACE(name);
        WidgetChild* child = freshDocument();
        ASSERT_NE(child, nullptr);
        vorn::CMangaDocument& doc = *child->document();
        const vorn::test::TDocState original = vorn::test::DocumentStateOf(doc);
        const auto originalPixels = layerStores(doc);

        window->ui->action_SelectTransform->trigger();
        ASSERT_TRUE(child->isTransformFloating());
        ASSERT_GT(differingPixels(layerStores(doc), originalPixels), 0) << "the transform lifted nothing";
        {
            test::ModalAccept answers;
            command(*child);
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(backTo(child)) << "the command closed the document";
        if (child->isTransformFloating())
            child->finishTransform(false);
        const vorn::test::TDocState result = vorn::test::DocumentStateOf(doc);
        const auto resultPixels = layerStores(doc);

        const int steps = undoable(*child);
        for (int i = 0; i < steps; ++i)
            child->undo();
        EXPECT_EQ(differingPixels(layerStores(doc), originalPixels), 0)
            << "pixels differ after undoing the " << steps << " steps";
        EXPECT_TRUE(vorn::test::DocumentStateOf(doc) == original) << "undo does not give the document back";
        if (steps > 0) {
            for (int i = 0; i < steps; ++i)
                child->redo();
            EXPECT_EQ(differingPixels(layerStores(doc), resultPixels), 0) << "redo does not give the result back";
            EXPECT_TRUE(vorn::test::DocumentStateOf(doc) == result) << "redo does not give the result back";
        }
        closeDocumentsUnasked();
    }

    CancellingProvider provider;
    const vorn::CEngineSettings settings = *vorn::GetEngineContext()->settings;
    const int snapKind = vorn::GetEngineContext()->snap->snapKind;
    const bool snapEditing = vorn::GetEngineContext()->snap->editing;
    const int snapFourPoints = vorn::GetEngineContext()->snap->fourPointCount;
    const vorn::TBpp32 fore = vorn::GetEngineContext()->tools->ForeColor();
    const vorn::TBpp32 back = vorn::GetEngineContext()->tools->BackColor();
};

TEST_F(FloatingTransformSweepTest, EveryMenuCommandKeepsTheLiftedPixels)
{
    std::vector<QAction*> commands;
    for (QAction* top : window->menuBar()->actions())
        if (top->isVisible() && top->menu())
            collectCommands(top->menu(), commands);
    ASSERT_GT(commands.size(), 150u);
    // These close the document the test looks at.
    // These close the document the test looks at, or the program (a new
    // language takes effect at the next start).
    std::vector<QAction*> quitting = {window->ui->action_FileClose, window->ui->action_FileCloseProject};
    collectCommands(window->ui->menu_HelpLanguage, quitting);
    for (QAction* action : commands)
        if (std::find(quitting.begin(), quitting.end(), action) == quitting.end())
            checkWhileFloating(action->objectName().toStdString(), [action](WidgetChild&) { action->trigger(); });
}

// A material from the material panel dropped onto the canvas over the lifted
// pixels: a picture becomes an item of the layer at once, a tile starts a
// paste that its bar's OK applies.
TEST_F(FloatingTransformSweepTest, MaterialsDroppedOnTheCanvasKeepTheLiftedPixels)
{
    window->createMaterialDock(false);
    MaterialItemModel* model = window->materialPanel->model();
    QTemporaryDir dir;
    const QString picture = vorn::test::SavePasteTile(dir);
    ASSERT_FALSE(picture.isEmpty());
    const struct {
        const char* name;
        int kindRow;
    } drops[] = {{"a tile", 0}, {"a tone", 1}, {"a picture item", 2}};
    for (const auto& drop : drops) {
        MaterialItem* item = model->addMaterialFile(model->index(drop.kindRow, 0), picture, QStringLiteral("tile"));
        ASSERT_NE(item, nullptr) << drop.name;
        const QByteArray bytes = item->toByteArray();
        checkWhileFloating(drop.name, [this, bytes](WidgetChild& child) {
            double x = 0.0;
            double y = 0.0;
            child.editor().View()->DocToWidget(80.0, 60.0, x, y);
            QMimeData data;
            data.setData(MaterialItemModel::materialMimeType, bytes);
            QDropEvent event(child.mapTo(window->central, QPoint(static_cast<int>(x), static_cast<int>(y))),
                             Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            window->central->dropEvent(&event);
            WidgetMaterialPaste* bar = window->central->materialPasteBar;
            if (bar->isPasting())
                bar->applyPaste();
        });
    }
}

} // namespace floating_transform_sweep_test
