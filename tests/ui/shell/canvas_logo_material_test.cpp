// The canvas window's logo menu and its placing of materials, in the real
// main window: the menu offers Clear Layer only for raster pixels and clears
// them as one step, the web entries say the service is missing, the
// material strip shows its five pictures and its property button opens the
// frame dialog, a material
// dropped on the document area lands where it was dropped, and a pending
// paste keeps the text tool from opening a text layer under it.
#include "canvas_window_fixture.h"

#include "app/desktop_opener.h"
#include "engine/blend/blend_kernels.h"
#include "engine/document/material_item.h"
#include "engine/edit/material_commands.h"
#include "engine/history/manga_history.h"
#include "engine/image/picture_file.h"
#include "engine/view/canvas_view.h"
#include "engine/view/snap_overlay.h"
#include "engine/view/tool_controller.h"
#include "support/artifacts.h"
#include "ui/canvas/widget_central.h"
#include "ui/dialogs/comic_frame_dialogs.h"
#include "ui/dialogs/dialog_text.h"
#include "ui/kit/material_item_model.h"
#include "ui/panels/widget_material.h"
#include "ui/canvas/widget_material_paste.h"

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace canvas_logo_material_test {

using canvas_window_fixture::CanvasWindowTest;

// The helpers drive the logo menu with real mouse events. pressLogo opens it by a press on the
// canvas and hands it to a callback run from a timer; entries and click work on the open menu;
// lastStep and noteShown read what a choice left behind. The tests on materials use the same
// window but press on the overlay's strip, drop on the central widget or switch between two
// documents. A layout has to be drawn before a test can read the rectangles it aims at.
class CanvasLogoMaterial : public CanvasWindowTest {
protected:
    WidgetChild* openCanvas(int w, int h)
    {
        WidgetChild* child = addCanvas(w, h, 72, L"Untitled");
        QCoreApplication::processEvents();
        return child;
    }

    // Presses the logo button; `inMenu` runs on the menu while it is open
    // and must close it.
    static void pressLogo(WidgetChild& child, std::function<void(QMenu*)> inMenu)
    {
        // The logo counts as the last of the view's buttons, so this lookup depends on their
        // order: a button appended after it would be pressed instead.
        const vorn::TRect r = child.editor().View()->buttons.back().rect;
        bool opened = false;
        // The timer is started before the press, because the press does not return until the menu
        // has closed. That also keeps the reference to the local flag valid while the callback
        // runs.
        QTimer::singleShot(10, [&opened, inMenu] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            opened = menu != nullptr;
            if (menu)
                inMenu(menu);
        });
        // If the callback leaves a popup open, this closes it after three seconds, so that the
        // test fails instead of hanging. It captures nothing, since it can fire after this
        // function has returned.
        QTimer::singleShot(3000, [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
        mouse(&child, QEvent::MouseButtonPress, QPointF(r.x + r.width / 2, r.y + r.height / 2));
        EXPECT_TRUE(opened) << "the logo menu opened";
    }

    static QStringList entries(QMenu* menu)
    {
        QStringList out;
        // One list comparison checks text, order and enabled state together: a separator becomes
        // "|" and a disabled entry gets a suffix, as in "Clear Layer (off)".
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("|") : a->text() + (a->isEnabled() ? "" : " (off)"));
        return out;
    }

    static void click(QMenu* menu, const QString& text)
    {
        for (QAction* a : menu->actions())
            if (a->text() == text) {
                // A click at the entry's place, rather than a trigger of the action, lets the menu
                // close itself as it does for a user, and pressLogo waits for that.
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(a).center());
                return;
            }
        // A missing entry is reported and the menu closed by hand, or the press would wait for the
        // three-second timer.
        ADD_FAILURE() << "no entry " << text.toStdString();
        menu->close();
    }

    static const vorn::THistoryRecord& lastStep(WidgetChild& child)
    {
        // writeIndex is one past the newest record, and Slot turns that index into a place in the
        // undo array. The result means something only once a step has been recorded.
        const vorn::CMangaHistory& h = *child.editor().History();
        return h.undo[vorn::CMangaHistory::Slot(h.writeIndex - 1)];
    }

    // An open, non-modal note with this text.
    static bool noteShown(const QString& text)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->text() == text) {
                // The note is closed once found, so a second lookup for the same text cannot be
                // satisfied by the first note.
                box->close();
                return true;
            }
        return false;
    }
};

TEST_F(CanvasLogoMaterial, ClearLayerIsOfferedForRasterPixelsOnlyAndClearsInOneStep)
{
    WidgetChild* child = openCanvas(200, 150);
    vorn::CMangaDocument& doc = *child->document();
    const QStringList offered{"Clear Layer", "|", "Share Image on Nivorcast ...", "Open Nivorcast's Website ..."};
    QStringList off = offered;
    off[0] += " (off)";

    pressLogo(*child, [&](QMenu* menu) {
        EXPECT_EQ(entries(menu), off) << "an empty layer";
        menu->close();
    });
    int index = -1;
    ASSERT_NE(doc.AddVectorLayer(&index, true), nullptr);
    pressLogo(*child, [&](QMenu* menu) {
        EXPECT_EQ(entries(menu), off) << "a vector layer";
        menu->close();
    });
    doc.SetActiveLayer(0);
    ASSERT_TRUE(doc.ActiveLayer()->IsRaster());
    // Pixels that became a fill value still count.
    ASSERT_TRUE(doc.ActiveLayer()->store32.FillRect(0, 0, 128, 128, 0xFF102030u));
    // Compacting the evenly filled block leaves the layer without tiles although it is painted, so
    // a menu that only looked for tiles would wrongly grey out the entry.
    doc.ActiveLayer()->store32.CompactAll();
    ASSERT_FALSE(doc.ActiveLayer()->store32.HasTiles());
    // The count is taken after the fill, so the comparison below measures the menu command alone.
    const int steps = child->editor().History()->count;
    pressLogo(*child, [&](QMenu* menu) {
        EXPECT_EQ(entries(menu), offered) << "a painted raster layer";
        click(menu, "Clear Layer");
    });
    EXPECT_EQ(alphaAt(*child, QPoint(10, 10)), 0);
    EXPECT_EQ(child->editor().History()->count, steps + 1);
    EXPECT_EQ(lastStep(*child).name, "Clear (Selected)");
    // The press on the button left no tool operation behind that would
    // refuse the next command.
    EXPECT_FALSE(window->isMenuForbidden());
}

TEST_F(CanvasLogoMaterial, TheWebEntriesSayTheServiceIsMissingAndOpenNothing)
{
    WidgetChild* child = openCanvas(120, 90);
    int opened = 0;
    setDesktopOpener([&opened](const QUrl&) {
        ++opened;
        return true;
    });
    for (const char* entry : {"Open Nivorcast's Website ...", "Share Image on Nivorcast ..."}) {
        pressLogo(*child, [entry](QMenu* menu) { click(menu, entry); });
        EXPECT_TRUE(noteShown("The web service is not available.")) << entry;
    }
    EXPECT_EQ(opened, 0);

    // The opener holds a reference to a local variable of this test, so it has to be taken out
    // before the test ends.
    setDesktopOpener(nullptr);
}

TEST_F(CanvasLogoMaterial, TheMaterialStripsPropertyButtonEditsTheCurrentFrame)
{
    WidgetChild* child = openCanvas(200, 150);
    vorn::CMangaEditor& editor = child->editor();
    // The 3 is the frame's line width: the dialog has to show it first, and undo has to bring it
    // back after the change to 9.
    ASSERT_TRUE(vorn::AddMaterialKoma(editor.Tools()->EditContext(), 20, 20, 100, 80, 3, false));
    const vorn::CMangaMaterial* frame = child->document()->ActiveLayer()->materials.GetCurrent();
    ASSERT_NE(frame, nullptr);
    const int steps = editor.History()->count;
    window->setPathTool();
    // The strip the overlay draws under the current frame: five square
    // buttons, the fifth opens the properties.
    editor.View()->Redraw();
    const vorn::TRect strip = editor.View()->snapOverlay->buttonBarRect;
    ASSERT_GT(strip.height, 0);
    // Each cell is as wide as the strip is high, so the fifth begins four heights in and its
    // middle is half a height further. With a height of 24 that is 96 + 12 = 108 from the left.
    const QPointF properties(strip.x + 4 * strip.height + strip.height / 2.0, strip.y + strip.height / 2.0);
    int shownWidth = 0;
    // The answer is set up before the press, because the modal dialog holds up the press until it
    // is closed.
    test::answerNextModal<DialogMaterialProp>([&shownWidth](DialogMaterialProp* dialog) {
        shownWidth = dialog->lineWidth();
        dialog->setLineWidth(9);
        dialog->accept();
    });
    mouse(child, QEvent::MouseButtonPress, properties);
    mouse(child, QEvent::MouseButtonRelease, properties);
    EXPECT_EQ(shownWidth, 3);
    EXPECT_EQ(frame->state.fw, 9);
    EXPECT_EQ(editor.History()->count, steps + 1);
    child->undo();
    // The current material is fetched again here, so the check does not rely on the earlier
    // pointer surviving the undo.
    EXPECT_EQ(child->document()->ActiveLayer()->materials.GetCurrent()->state.fw, 3);
}

TEST_F(CanvasLogoMaterial, TheMaterialStripShowsTheFivePicturesOfItsButtons)
{
    WidgetChild* child = openCanvas(240, 180);
    vorn::CMangaEditor& editor = child->editor();
    ASSERT_TRUE(vorn::AddMaterialKoma(editor.Tools()->EditContext(), 30, 20, 120, 80, 3, false));
    window->setPathTool();
    editor.View()->Redraw();
    const vorn::TRect strip = editor.View()->snapOverlay->buttonBarRect;
    ASSERT_EQ(strip.width, 5 * strip.height);
    const vorn::CImage32& display = *editor.View()->displayImage;
    // The order is that of the cells from left to right, since the index is also used to find the
    // cell on the display.
    const char* const pictures[] = {"rot", "up", "down", "delete", "prop"};
    // Each cell is its picture over the strip's white, drawn whole or
    // dimmed (a button that cannot act now): never a blank square.
    for (int slot = 0; slot < 5; ++slot) {
        vorn::CImage32 icon;
        ASSERT_EQ(vorn::ReadPictureImage(QStringLiteral(":/images/material_op_%1.png").arg(pictures[slot]), icon),
                  vorn::EPictureRead::Ok);
        // With the picture as wide as its cell, pixels can be compared one to one without scaling.
        ASSERT_EQ(icon.width, strip.height) << pictures[slot];
        // Blends each picture pixel over opaque white at the given opacity and compares it with
        // the display. 255 stands for a button drawn whole, 64 for a dimmed one at about a
        // quarter.
        const auto drawnAt = [&](std::uint8_t opacity) {
            for (int y = 0; y < icon.height; ++y)
                for (int x = 0; x < icon.width; ++x) {
                    vorn::TBpp32 expected = 0xffffffffu;
                    vorn::BlendOverPixel32(expected, icon.ConstGetPixel(x, y), opacity);
                    const vorn::TBpp32 shown = display.ConstGetPixel(strip.x + slot * strip.height + x, strip.y + y);
                    // The three low bytes are compared with a leeway of 2 for rounding; the top
                    // byte, alpha, is left out.
                    for (int shift = 0; shift < 24; shift += 8)
                        if (std::abs(int((shown >> shift) & 0xff) - int((expected >> shift) & 0xff)) > 2)
                            return false;
                }
            return true;
        };
        EXPECT_TRUE(drawnAt(255) || drawnAt(64)) << "button " << pictures[slot];
    }
    EXPECT_DOUBLE_EQ(editor.Tools()->handleTolerance, 7.0);
    child->requestFullRepaint();
    // The saved strip is for looking at by eye; the test itself only asks that writing it
    // succeeds.
    EXPECT_TRUE(child->grab().toImage().save(test_support::artifactsFolder() + QStringLiteral("/canvas_material_strip.png")));
}

TEST_F(CanvasLogoMaterial, AMaterialDroppedOnTheDocumentAreaLandsWhereItWasDropped)
{
    // The dock has to be created first, since the model that takes the new material is reached
    // through its panel.
    window->createMaterialDock(false);
    MaterialItemModel* model = window->materialPanel->model();
    QTemporaryDir dir;
    QImage picture(10, 10, QImage::Format_ARGB32);
    picture.fill(0xFF00A0FFu);
    ASSERT_TRUE(picture.save(dir.filePath("dot.png")));
    MaterialItem* item = model->addMaterialFile(model->index(2, 0), dir.filePath("dot.png"), "dot");
    ASSERT_NE(item, nullptr);

    WidgetChild* child = openCanvas(300, 200);
    const QPoint onCanvas(70, 50);
    // The target is worked out before the drop, so nothing the drop does to the view can shift the
    // expected point.
    const QPoint expected = docPoint(*child, onCanvas);
    QMimeData data;
    data.setData(MaterialItemModel::materialMimeType, item->toByteArray());
    // The event goes to the central widget, so the canvas point is mapped into that widget's
    // coordinates; the drop code has to find its way back to the canvas.
    QDropEvent drop(child->mapTo(window->central, onCanvas), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    window->central->dropEvent(&drop);

    const vorn::CMangaMaterial* placed = child->document()->ActiveLayer()->materials.GetCurrent();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(QPoint(static_cast<int>(placed->state.x), static_cast<int>(placed->state.y)), expected);
    EXPECT_EQ(lastStep(*child).name, "Add Material");
}

TEST_F(CanvasLogoMaterial, APendingPasteKeepsTheTextToolFromPlacingText)
{
    window->createMaterialDock(false);
    QTemporaryDir dir;
    QImage tile(4, 4, QImage::Format_ARGB32);
    tile.fill(0xFF808080u);
    ASSERT_TRUE(tile.save(dir.filePath("grey.png")));

    WidgetChild* target = openCanvas(160, 120);
    WidgetChild* other = openCanvas(160, 120);
    // The tool first: switching tools drops a pending paste.
    window->setTextTool();
    QMdiArea* area = window->central->mdiArea;
    // subWindowList gives the windows in creation order by default, so first() is the target and
    // last() the other document; the assertions on currentChild confirm it.
    area->setActiveSubWindow(area->subWindowList().first());
    ASSERT_EQ(window->currentChild(), target);
    WidgetMaterialPaste* bar = window->central->materialPasteBar;
    // The paste starts only after the target is active, because a change of document ends it, as
    // the second half shows.
    bar->beginPaste(10.0, 10.0, dir.filePath("grey.png"), true);
    ASSERT_TRUE(bar->isPasting());
    const int targetLayers = target->document()->LayerCount();

    // One watch covers both halves: its count stays at 0 while the paste waits and reaches 1 with
    // the click in the other document.
    test::ModalWatch watch;
    mouse(target, QEvent::MouseButtonPress, QPointF(60, 50));
    mouse(target, QEvent::MouseButtonRelease, QPointF(60, 50));
    EXPECT_EQ(watch.seen.size(), 0) << "no text dialog while a paste waits";
    EXPECT_EQ(target->document()->LayerCount(), targetLayers);

    // Another document made active ends the paste at once: its click asks
    // for a new text.
    area->setActiveSubWindow(area->subWindowList().last());
    ASSERT_EQ(window->currentChild(), other);
    EXPECT_FALSE(bar->isPasting());
    const int layers = other->document()->LayerCount();
    mouse(other, QEvent::MouseButtonPress, QPointF(60, 50));
    mouse(other, QEvent::MouseButtonRelease, QPointF(60, 50));
    EXPECT_EQ(watch.seen.size(), 1);
    EXPECT_EQ(other->document()->LayerCount(), layers) << "a cancelled text leaves no layer";
}

} // namespace canvas_logo_material_test
