// The canvas window and an open tool interaction, with real mouse and key
// events: Escape ends the drag in progress (the tool finishes it as of the
// last move, the pointer then only hovers, a held right button no longer
// counts), and the handles of a box object show the resize cursor of
// their side.
#include "canvas_events_fixture.h"

#include "engine/brush/brush_types.h"
#include "engine/brush/current_tool.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/selection.h"
#include "engine/document/vector_object.h"
#include "engine/edit/engine_context.h"
#include "engine/edit/material_commands.h"
#include "engine/history/manga_history.h"
#include "engine/view/canvas_view.h"
#include "engine/view/shape_tool.h"
#include "engine/view/snap_overlay.h"
#include "engine/view/tool_controller.h"

#include "tests/support/artifacts.h"
#include "tests/support/plain_pen.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace canvas_tool_interaction_test {

class CanvasToolInteractionTest : public canvas_events_fixture::CanvasEventsTest {
public:
    void SetUp() override
    {
        releaseKeys();
        vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
        vorn::test::UsePlainPen(tools, 5.0);
        tools.usePressure = false;
        tools.ResetColors();
        tools.transparentColor = false;
        tools.selectAA = false;
        tools.selectSquare = tools.selectFromCentre = tools.selectRound = false;
        tools.strokeShape = vorn::kStrokeFreehand;
        vorn::GetEngineContext()->settings->rightSpoit = false;
        ASSERT_NO_FATAL_FAILURE(openDocument(240, 160, 300, 220));
    }
    void TearDown() override
    {
        vorn::GetCurrentTool()->Clear();
        releaseKeys();
    }

    vorn::CMangaToolController& tools() { return *window.editor().Tools(); }
    void escape()
    {
        key(QEvent::KeyPress, Qt::Key_Escape);
        key(QEvent::KeyRelease, Qt::Key_Escape);
    }
    // Moves with the button held, in even steps from one document point
    // to another (a stroke needs a few samples before it draws).
    void moveAlong(double x0, double y0, double x1, double y1, Qt::MouseButton button)
    {
        constexpr int kSteps = 10;
        for (int i = 1; i <= kSteps; ++i)
            mouse(QEvent::MouseMove, at(x0 + (x1 - x0) * i / kSteps, y0 + (y1 - y0) * i / kSteps), button);
    }
    int alphaAt(int x, int y) { return static_cast<int>(layer().store32.GetPixel(x, y) >> 24); }
    bool selected(int x, int y) { return doc().CurrentSelectionMask()->mask.GetPixel(x, y) != 0; }
};

TEST_F(CanvasToolInteractionTest, EscapeEndsTheDragAsOfTheLastMove)
{
    struct TRow {
        const char* name;
        std::function<void(CanvasToolInteractionTest&)> prepare;
        Qt::MouseButton button;
        const char* step;
        // What the drag made reaches its last move before Escape (60, 50)
        // and not the point of the release (160, 120).
        std::function<void(CanvasToolInteractionTest&)> check;
    };
    const TRow rows[] = {
        {"rectangle selection", [](CanvasToolInteractionTest&) { vorn::GetCurrentTool()->SelectSelectRect(); },
         Qt::LeftButton, "Select (Rect)",
         [](CanvasToolInteractionTest& t) {
             EXPECT_TRUE(t.selected(45, 35));
             EXPECT_TRUE(t.selected(58, 48));
             EXPECT_FALSE(t.selected(100, 90));
         }},
        {"brush stroke", [](CanvasToolInteractionTest&) { vorn::GetCurrentTool()->SelectBrush(); }, Qt::LeftButton,
         "",
         [](CanvasToolInteractionTest& t) {
             EXPECT_GT(t.alphaAt(50, 40), 0);
             EXPECT_EQ(t.alphaAt(110, 85), 0);
             EXPECT_EQ(t.alphaAt(158, 118), 0);
         }},
        {"brush stroke erasing with the right button",
         [](CanvasToolInteractionTest& t) {
             vorn::GetCurrentTool()->SelectBrush();
             t.layer().store32.FillRect(0, 0, 240, 160, 0xff204060u);
             t.layer().RebuildLevels();
         },
         Qt::RightButton, "",
         [](CanvasToolInteractionTest& t) {
             EXPECT_EQ(t.alphaAt(50, 40), 0);
             EXPECT_EQ(t.alphaAt(110, 85), 255);
         }},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(window.newDocument(240, 160, 72, 2));
        row.prepare(*this);
        const int before = history().count;
        mouse(QEvent::MouseMove, at(40, 30), Qt::NoButton);
        mouse(QEvent::MouseButtonPress, at(40, 30), row.button);
        moveAlong(40, 30, 60, 50, row.button);
        escape();
        EXPECT_EQ(tools().shapeTools->pointerDown, 0);
        EXPECT_EQ(tools().shapeTools->pressed, 0);
        EXPECT_EQ(history().count, before + 1);
        EXPECT_EQ(lastStep(), row.step);
        // The button is still down: the pointer only hovers now, and its
        // release finishes nothing more.
        moveAlong(60, 50, 160, 120, row.button);
        mouse(QEvent::MouseButtonRelease, at(160, 120), row.button);
        EXPECT_EQ(history().count, before + 1);
        row.check(*this);
    }
}

TEST_F(CanvasToolInteractionTest, AfterEscapeTheLeftButtonDrawsAgain)
{
    vorn::GetCurrentTool()->SelectBrush();
    mouse(QEvent::MouseMove, at(40, 30), Qt::NoButton);
    mouse(QEvent::MouseButtonPress, at(40, 30), Qt::RightButton);
    moveAlong(40, 30, 60, 30, Qt::RightButton);
    escape();
    // The right button's release went elsewhere; a left drag paints.
    mouse(QEvent::MouseMove, at(40, 100), Qt::NoButton);
    mouse(QEvent::MouseButtonPress, at(40, 100));
    moveAlong(40, 100, 120, 100, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, at(120, 100));
    EXPECT_GT(alphaAt(80, 100), 0);
    EXPECT_EQ(tools().shapeTools->pointerDown, 0);
}

TEST_F(CanvasToolInteractionTest, BoxHandlesShowTheResizeCursorOfTheirSide)
{
    int index = -1;
    vorn::CMangaLayer* vectors = doc().AddVectorLayer(&index, false);
    ASSERT_NE(vectors, nullptr);
    doc().SetActiveLayer(index);
    vorn::CMangaVectorObject* box = vectors->objects.InsertNew(-1);
    ASSERT_NE(box, nullptr);
    box->SetDocument(&doc());
    box->SetRect(40, 30, 120, 80);
    vorn::GetCurrentTool()->SelectPath();
    vorn::GetCurrentTool()->pathSub = 0;
    // Handles 0 top-left, 1 top, 2 top-right, 3 right, 4 bottom-right,
    // 5 bottom, 6 bottom-left, 7 left.
    const struct {
        double x, y;
        Qt::CursorShape shape;
    } kHandles[] = {
        {40, 30, Qt::SizeFDiagCursor},  {100, 30, Qt::SizeVerCursor}, {160, 30, Qt::SizeBDiagCursor},
        {160, 70, Qt::SizeHorCursor},   {160, 110, Qt::SizeFDiagCursor}, {100, 110, Qt::SizeVerCursor},
        {40, 110, Qt::SizeBDiagCursor}, {40, 70, Qt::SizeHorCursor},
    };
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        mouse(QEvent::MouseMove, at(kHandles[i].x, kHandles[i].y), Qt::NoButton);
        EXPECT_EQ(tools().anchorHitRecord.anchorIndex, i);
        EXPECT_EQ(window.cursor().shape(), kHandles[i].shape);
    }
    // Away from the handles the path tool's own cursor comes back.
    mouse(QEvent::MouseMove, at(200, 140), Qt::NoButton);
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
}

} // namespace canvas_tool_interaction_test
