// A pending material paste takes the canvas window's pointer, except while
// the cursor shows a view manipulation: the hand tool (or Space) scrolls
// the view and leaves the paste where it was, and its cursor shows.
#include "ui/panels/widget_material_paste.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/material_paste.h"
#include "engine/history/manga_history.h"
#include "engine/support/current_tool.h"
#include "engine/support/engine_context.h"
#include "engine/view/canvas_view.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_transform.h"
#include "platform/key_state.h"
#include "ui/canvas/widget_child.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace canvas_material_paste_test {

constexpr int kDocW = 120;
constexpr int kDocH = 80;

std::vector<std::uint32_t> layerPixels(WidgetChild& window)
{
    const vorn::CMangaLayer& layer = *window.document()->ActiveLayer();
    std::vector<std::uint32_t> out;
    for (int y = 0; y < kDocH; ++y)
        for (int x = 0; x < kDocW; ++x)
            out.push_back(layer.store32.GetPixel(x, y));
    return out;
}

class CanvasMaterialPaste : public ::testing::Test {
protected:
    void SetUp() override
    {
        vorn::KeyStateService().Clear();
        ASSERT_TRUE(dir.isValid());
        QImage tile(6, 4, QImage::Format_ARGB32);
        tile.fill(qRgba(20, 120, 220, 255));
        for (int x = 0; x < 3; ++x)
            tile.setPixel(x, 1, qRgba(250, 40, 10, 255));
        tilePath = dir.filePath(QStringLiteral("tile.png"));
        ASSERT_TRUE(tile.save(tilePath));
        for (WidgetChild* w : {&window, &reference}) {
            ASSERT_TRUE(w->newDocument(kDocW, kDocH, 72, 2));
            w->resize(kDocW + 20, kDocH + 20);
            w->setReady(true);
            w->updateLayout();
        }
        bar.activeWindow = [this] { return &window; };
    }
    void TearDown() override
    {
        vorn::GetCurrentTool()->SelectBrush();
        vorn::KeyStateService().Clear();
    }

    // The layer the reference window gets for the paste placed at (10, 12)
    // and moved by (dx, dy).
    std::vector<std::uint32_t> pasted(double dx, double dy)
    {
        vorn::CMangaMaterialPaste paste(vorn::GetEngineContext()->settings.get());
        EXPECT_TRUE(paste.Load(tilePath.toStdWString(), true));
        vorn::CMangaView& view = *reference.editor().View();
        EXPECT_TRUE(paste.Begin(view, 10.0, 12.0));
        if (dx != 0.0 || dy != 0.0)
            paste.MoveBy(view, dx, dy, false);
        paste.Apply(reference.editor().Tools()->EditContext());
        return layerPixels(reference);
    }

    // A press, a move with the button held (the window tracks no bare
    // moves) and the release.
    void dragOnCanvas(QPoint from, QPoint to)
    {
        QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &move);
        QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, to);
    }

    QTemporaryDir dir;
    QString tilePath;
    WidgetChild window{nullptr};
    WidgetChild reference{nullptr};
    WidgetMaterialPaste bar;
};

TEST_F(CanvasMaterialPaste, TheHandToolScrollsTheViewAndLeavesThePasteWhereItIs)
{
    vorn::GetCurrentTool()->SelectHand();
    bar.beginPaste(10.0, 12.0, tilePath, true);
    ASSERT_TRUE(window.hasPendingMaterialPaste());
    const vorn::CViewTransform& t = *window.editor().View()->transform;
    const double scrollX = t.scrollX;
    window.updateToolCursor();
    EXPECT_NE(window.cursor().shape(), Qt::SizeAllCursor) << "the hand shows";
    dragOnCanvas(QPoint(40, 40), QPoint(55, 44));
    EXPECT_NE(t.scrollX, scrollX) << "the view scrolled";
    EXPECT_TRUE(bar.isPasting());
    QTest::mouseClick(bar.buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(layerPixels(window), pasted(0.0, 0.0)) << "the paste did not follow the hand";
}

TEST_F(CanvasMaterialPaste, OtherToolsDragThePasteAndShowItsCursor)
{
    vorn::GetCurrentTool()->SelectBrush();
    bar.beginPaste(10.0, 12.0, tilePath, true);
    const vorn::CViewTransform& t = *window.editor().View()->transform;
    const double scrollX = t.scrollX;
    dragOnCanvas(QPoint(20, 20), QPoint(25, 22));
    EXPECT_EQ(window.cursor().shape(), Qt::SizeAllCursor);
    EXPECT_EQ(t.scrollX, scrollX);
    EXPECT_EQ(window.editor().History()->count, 0) << "no stroke";
    QTest::mouseClick(bar.buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(layerPixels(window), pasted(5.0, 2.0));
}

} // namespace canvas_material_paste_test
