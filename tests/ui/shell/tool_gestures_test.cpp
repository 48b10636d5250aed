// Every tool of the tool bar given the smallest and the odd gestures a
// painter makes: a click, a drag of one pixel, a pen tap, a drag released
// outside the window, a quick drag of two samples, a second button clicked
// during a drag, Escape during a drag and another tool's shortcut during a
// drag. Whatever the gesture, nothing stays pressed, a change is one undo
// step that undo takes back, and no step changes nothing; the tool does its
// work where the gesture put it: a pen tap leaves a dot as a click does, a
// drag reaches its release point whatever other button was clicked on the
// way, and Escape ends the drag where it was. The text tool opens one text
// for one gesture, and Escape during a handle drag of the free transform
// puts the pixels back without the rest of the drag doing anything.
#include "canvas_window_fixture.h"

#include "engine/brush/brush_info.h"
#include "engine/brush/brush_types.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/change_notify.h"
#include "engine/document/selection.h"
#include "engine/history/manga_history.h"
#include "engine/view/editor.h"
#include "engine/view/shape_tool.h"
#include "engine/view/stroke_tool.h"
#include "engine/view/tool_controller.h"
#include "ui/dialogs/dialog_text.h"

#include <QKeyEvent>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>

namespace tool_gestures_test {

using canvas_window_fixture::CanvasWindowTest;

enum class Gesture { Click, OnePixel, PenTap, ReleaseOutside, TwoSamples, SecondButton, Escape, ToolShortcut };

const char* nameOf(Gesture g)
{
    switch (g) {
    case Gesture::Click: return "click";
    case Gesture::OnePixel: return "one-pixel drag";
    case Gesture::PenTap: return "pen tap";
    case Gesture::ReleaseOutside: return "released outside";
    case Gesture::TwoSamples: return "two samples";
    case Gesture::SecondButton: return "second button";
    case Gesture::Escape: return "Escape";
    case Gesture::ToolShortcut: return "tool shortcut";
    }
    return "";
}

// Where a drag from P to Q leaves the tool's work.
enum class Marks {
    None,    // nowhere the test can name
    Path,    // along the pointer's path: P, halfway, Q
    Segment, // along the straight line from P to the release
    Corners, // the box's outline: P, Q and the corner between them
    Centre,  // inside the box
    Whole,   // everywhere: P and Q
};

constexpr int kDone = 128;
// The brushes keep this share of their size at no pressure, so the ends of
// a stroke cover the points they end on.
constexpr double kMinSizeRatio = 0.5;
// Moves between two points of a drag, as a steady hand gives them.
constexpr int kDragSteps = 6;
constexpr vorn::TBpp32 kBlack = 0xff000000u;

class ToolGesturesTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        CanvasWindowTest::SetUp();
        window->showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        child = addCanvas(400, 300, 72, L"gestures");
        ASSERT_NE(child, nullptr);
        vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
        tools.SetForeColor(kBlack);
        tools.bucketLeakGap = 0;
        tools.bucketExtend = 0;
    }

    void TearDown() override
    {
        vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
        tools.CurrentBrush()->Assign(savedBrush);
        tools.strokeShape = savedShape;
        tools.bucketLeakGap = savedLeakGap;
        tools.bucketExtend = savedExtend;
        tools.brushEraser.pressWidth = savedEraserPressWidth;
        CanvasWindowTest::TearDown();
    }

public:
    MainWindow& main() { return *window; }

    QPointF toWidget(QPointF doc) const
    {
        double x = 0.0;
        double y = 0.0;
        child->editor().View()->DocToWidget(doc.x(), doc.y(), x, y);
        return QPointF(std::round(x), std::round(y));
    }

    // The document point a widget pixel stands for.
    QPointF onPixel(QPointF doc) const
    {
        const QPointF w = toWidget(doc);
        double x = 0.0;
        double y = 0.0;
        child->editor().View()->WidgetToDoc(w.x(), w.y(), x, y);
        return QPointF(x, y);
    }

    void send(QEvent::Type type, QPointF widget, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent e(type, widget, child->mapToGlobal(widget.toPoint()), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(child, &e);
    }
    void press(QPointF doc) { send(QEvent::MouseButtonPress, toWidget(doc), Qt::LeftButton, Qt::LeftButton); }
    void moveTo(QPointF widget) { send(QEvent::MouseMove, widget, Qt::NoButton, Qt::LeftButton); }
    void move(QPointF doc) { moveTo(toWidget(doc)); }
    void releaseAt(QPointF widget) { send(QEvent::MouseButtonRelease, widget, Qt::LeftButton, Qt::NoButton); }
    void release(QPointF doc) { releaseAt(toWidget(doc)); }
    void clickRight(QPointF doc)
    {
        send(QEvent::MouseButtonPress, toWidget(doc), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
        send(QEvent::MouseButtonRelease, toWidget(doc), Qt::RightButton, Qt::LeftButton);
    }
    void key(int qtKey)
    {
        QKeyEvent down(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &down);
        QKeyEvent up(QEvent::KeyRelease, qtKey, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &up);
    }

    void drag(QPointF from, QPointF to)
    {
        for (int i = 1; i <= kDragSteps; ++i)
            move(from + (to - from) * (double(i) / kDragSteps));
    }

    void run(Gesture g, QPointF p, QPointF q)
    {
        const QPointF half = (p + q) / 2.0;
        switch (g) {
        case Gesture::Click:
            press(p);
            release(p);
            break;
        case Gesture::OnePixel:
            press(p);
            moveTo(toWidget(p) + QPointF(1, 0));
            releaseAt(toWidget(p) + QPointF(1, 0));
            break;
        case Gesture::PenTap:
            pen(child, QEvent::TabletPress, toWidget(p), 0.6);
            pen(child, QEvent::TabletRelease, toWidget(p), 0.0);
            break;
        case Gesture::ReleaseOutside: {
            press(p);
            drag(p, q);
            // Out past the window's left edge.
            const QPointF outside(-40.0, toWidget(q).y());
            const QPointF from = toWidget(q);
            for (int i = 1; i <= kDragSteps; ++i)
                moveTo(from + (outside - from) * (double(i) / kDragSteps));
            releaseAt(outside);
            break;
        }
        case Gesture::TwoSamples:
            press(p);
            move(q);
            release(q);
            break;
        case Gesture::SecondButton:
            press(p);
            drag(p, half);
            clickRight(half);
            drag(half, q);
            release(q);
            break;
        case Gesture::Escape:
            press(p);
            drag(p, half);
            key(Qt::Key_Escape);
            drag(half, q);
            release(q);
            break;
        case Gesture::ToolShortcut:
            press(p);
            drag(p, half);
            window->ui->action_ToolHand->trigger();
            drag(half, q);
            release(q);
            break;
        }
    }

    int alphaAt(int x, int y) const
    {
        return static_cast<int>(child->document()->ActiveLayer()->store32.GetPixel(x, y) >> 24);
    }
    int selectedAt(int x, int y) const
    {
        const vorn::CMangaSelection* mask = child->document()->CurrentSelectionMask();
        return mask ? mask->mask.GetPixel(x, y) : 0;
    }

    // The most of a measure on the pixels within one pixel of a point.
    static int near(QPointF p, const std::function<int(int, int)>& measure)
    {
        int most = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                most = std::max(most, measure(static_cast<int>(p.x()) + dx, static_cast<int>(p.y()) + dy));
        return most;
    }

    // The layer's pixels and the selection, as one list.
    std::vector<int> work() const
    {
        const vorn::CMangaDocument& doc = *child->document();
        std::vector<int> out;
        for (vorn::TBpp32 p : layerPixels(*child))
            out.push_back(static_cast<int>(p));
        for (int y = 0; y < doc.height; ++y)
            for (int x = 0; x < doc.width; ++x)
                out.push_back(selectedAt(x, y));
        return out;
    }

    void fillLayer(vorn::TBpp32 colour)
    {
        vorn::CMangaLayer& layer = *child->document()->ActiveLayer();
        layer.store32.Fill(colour);
        vorn::NotifyLayerChanged(*child->document(), layer, true);
    }

    void clearSelection()
    {
        if (vorn::CMangaSelection* mask = child->document()->CurrentSelectionMask())
            mask->Clear();
    }

    int undoable() const
    {
        const vorn::CMangaHistory& h = *child->editor().History();
        return h.count + h.undoOffset;
    }

    void undo()
    {
        window->onEditMenu();
        window->ui->action_EditUndo->trigger();
    }

    // Nothing of the gesture is left pressed or pending.
    void expectIdle() const
    {
        const vorn::CMangaToolController& tools = *child->editor().Tools();
        EXPECT_EQ(tools.shapeTools->pointerDown, 0);
        EXPECT_EQ(tools.shapeTools->pressed, 0);
        EXPECT_FALSE(tools.strokeTool->strokePending);
        EXPECT_EQ(child->editor().PointerCount(), 0);
    }

    WidgetChild* child = nullptr;

private:
    const vorn::CBrushInfo savedBrush = *vorn::GetEngineContext()->tools->CurrentBrush();
    const int savedShape = vorn::GetEngineContext()->tools->strokeShape;
    const int savedLeakGap = vorn::GetEngineContext()->tools->bucketLeakGap;
    const int savedExtend = vorn::GetEngineContext()->tools->bucketExtend;
    const bool savedEraserPressWidth = vorn::GetEngineContext()->tools->brushEraser.pressWidth;
};

TEST_F(ToolGesturesTest, EveryToolGivesTheSmallestGesturesASoundResult)
{
    using Self = ToolGesturesTest;
    struct ToolCase {
        const char* name;
        std::function<void(Self&)> prepare;
        // How much of its work the tool did at a document pixel, 0..255.
        std::function<int(Self&, int, int)> done;
        bool marksClick; // a click, a one-pixel drag and a pen tap leave work at the point
        Marks marks;     // where a drag leaves it
        bool neverChanges;
    };
    const auto brush = [](int type, int shape) {
        return [type, shape](Self& t) {
            t.main().setBrushTool();
            vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
            vorn::CBrushInfo& b = *tools.CurrentBrush();
            b.SetType(type);
            b.SetSizeParams(12.0, true, false, kMinSizeRatio);
            b.alpha = 1.0;
            b.correction = 0;
            b.iriNuki = false;
            tools.stroke.SetBrush(&b);
            tools.strokeShape = shape;
        };
    };
    const auto paint = [](Self& t, int x, int y) { return t.alphaAt(x, y); };
    const auto erased = [](Self& t, int x, int y) { return 255 - t.alphaAt(x, y); };
    const auto selected = [](Self& t, int x, int y) { return t.selectedAt(x, y); };
    const auto nothing = [](Self&, int, int) { return 0; };
    const ToolCase cases[] = {
        {"pen brush", brush(vorn::kBrushPen, vorn::kStrokeFreehand), paint, true, Marks::Path, false},
        {"airbrush", brush(vorn::kBrushAir, vorn::kStrokeFreehand), paint, true, Marks::Path, false},
        {"watercolour", brush(vorn::kBrushWatercolor, vorn::kStrokeFreehand), paint, true, Marks::Path, false},
        {"line", brush(vorn::kBrushPen, vorn::kStrokeLine), paint, true, Marks::Segment, false},
        {"rectangle", brush(vorn::kBrushPen, vorn::kStrokeRectangle), paint, true, Marks::Corners, false},
        {"eraser",
         [](Self& t) {
             t.fillLayer(kBlack);
             // Its size kept to the end, where the release's low pressure
             // would narrow it.
             vorn::GetEngineContext()->tools->brushEraser.pressWidth = false;
             t.main().setEraserTool();
         },
         erased, true, Marks::Path, false},
        {"dot pen", [](Self& t) { t.main().setDotTool(); }, paint, true, Marks::Path, false},
        {"select pen", [](Self& t) { t.main().setSelectPenTool(); }, selected, true, Marks::Path, false},
        {"gradient", [](Self& t) { t.main().setGradTool(); }, paint, false, Marks::Whole, false},
        {"bucket", [](Self& t) { t.main().setBucketTool(); }, paint, true, Marks::Whole, false},
        {"fill rectangle", [](Self& t) { t.main().setFillTool(); }, paint, false, Marks::Centre, false},
        {"select rectangle", [](Self& t) { t.main().setSelectTool(); }, selected, false, Marks::Centre, false},
        {"lasso", [](Self& t) { t.main().setLassoTool(); }, selected, false, Marks::None, false},
        {"magic wand", [](Self& t) { t.main().setWandTool(); }, selected, true, Marks::Whole, false},
        {"move",
         [](Self& t) {
             t.fillLayer(kBlack);
             t.main().setMoveTool();
         },
         nothing, false, Marks::None, false},
        {"hand", [](Self& t) { t.main().setHandTool(); }, nothing, false, Marks::None, true},
        {"eyedropper", [](Self& t) { t.main().setSpoitTool(); }, nothing, false, Marks::None, true},
    };
    const Gesture gestures[] = {Gesture::Click,        Gesture::OnePixel,     Gesture::PenTap,
                                Gesture::ReleaseOutside, Gesture::TwoSamples, Gesture::SecondButton,
                                Gesture::Escape,       Gesture::ToolShortcut};
    for (const ToolCase& c : cases)
        for (Gesture g : gestures) {
            SCOPED_TRACE(std::string(c.name) + ", " + nameOf(g));
            fillLayer(0);
            clearSelection();
            vorn::GetEngineContext()->tools->strokeShape = vorn::kStrokeFreehand;
            c.prepare(*this);
            const QPointF p = onPixel({150, 120});
            const QPointF q = onPixel({260, 180});
            const std::vector<int> before = work();
            const int steps = undoable();

            run(g, p, q);
            expectIdle();
            const bool changed = work() != before;
            EXPECT_EQ(undoable() - steps, changed ? 1 : 0) << "a change is one undo step, no change none";
            if (c.neverChanges) {
                EXPECT_FALSE(changed);
            }

            const auto doneAt = [&](QPointF at) {
                return near(at, [&](int x, int y) { return c.done(*this, x, y); });
            };
            // Where the gesture must have left the tool's work; a drag ended by
            // Escape ends halfway.
            std::vector<QPointF> mustBeDone;
            const bool clickLike = g == Gesture::Click || g == Gesture::OnePixel || g == Gesture::PenTap;
            const QPointF end = g == Gesture::Escape ? (p + q) / 2.0 : q;
            if (clickLike) {
                if (c.marksClick) {
                    mustBeDone.push_back(p);
                } else if (g != Gesture::OnePixel) {
                    EXPECT_FALSE(changed) << "a click with this tool does nothing";
                }
            } else if (g == Gesture::ReleaseOutside) {
                // The path turns at Q, where a stroke rounds its corner.
                if (c.marks == Marks::Path)
                    mustBeDone = {p, (p + q) / 2.0};
                else if (c.marks != Marks::None)
                    mustBeDone = {p};
            } else {
                switch (c.marks) {
                case Marks::None: break;
                case Marks::Path:
                case Marks::Segment: mustBeDone = {p, (p + end) / 2.0, end}; break;
                case Marks::Corners: mustBeDone = {p, end, QPointF(end.x(), p.y())}; break;
                case Marks::Centre: mustBeDone = {(p + end) / 2.0}; break;
                case Marks::Whole: mustBeDone = {p, q}; break;
                }
            }
            for (const QPointF& at : mustBeDone)
                EXPECT_GE(doneAt(at), kDone) << "nothing done at " << at.x() << ", " << at.y();
            // After Escape the rest of the drag only hovers.
            if (g == Gesture::Escape && c.marks != Marks::None && c.marks != Marks::Whole) {
                EXPECT_LT(doneAt(q), kDone) << "the drag went on after Escape";
            }

            if (undoable() > steps) {
                undo();
                EXPECT_TRUE(work() == before) << "undo does not take the gesture back";
            }
            window->setBrushTool();
        }
}

// The pen's first sample carries no pressure, so that a stroke starts thin;
// a tap has no other sample. With the brushes' own settings, whose size
// goes to nothing at no pressure, a tap still leaves a dot as a click does.
TEST_F(ToolGesturesTest, APenTapLeavesADotAsAClickDoes)
{
    using Self = ToolGesturesTest;
    struct TapCase {
        const char* name;
        std::function<void(Self&)> prepare;
        std::function<int(Self&, int, int)> done;
    };
    const auto pressureSized = [](vorn::CBrushInfo& b) {
        b.SetType(vorn::kBrushPen);
        b.SetSizeParams(12.0, true, false, 0.0);
        b.alpha = 1.0;
        b.iriNuki = false;
    };
    const TapCase cases[] = {
        {"brush",
         [&](Self& t) {
             t.main().setBrushTool();
             pressureSized(*vorn::GetEngineContext()->tools->CurrentBrush());
         },
         [](Self& t, int x, int y) { return t.alphaAt(x, y); }},
        {"eraser",
         [](Self& t) {
             t.fillLayer(kBlack);
             vorn::GetEngineContext()->tools->brushEraser.pressWidth = true;
             t.main().setEraserTool();
         },
         [](Self& t, int x, int y) { return 255 - t.alphaAt(x, y); }},
        {"select pen",
         [&](Self& t) {
             t.main().setSelectPenTool();
             pressureSized(*vorn::GetEngineContext()->tools->CurrentBrush());
         },
         [](Self& t, int x, int y) { return t.selectedAt(x, y); }},
    };
    for (const TapCase& c : cases) {
        SCOPED_TRACE(c.name);
        fillLayer(0);
        clearSelection();
        c.prepare(*this);
        const QPointF p = onPixel({150, 120});
        const std::vector<int> before = work();
        const int steps = undoable();
        run(Gesture::PenTap, p, p);
        expectIdle();
        EXPECT_GE(near(p, [&](int x, int y) { return c.done(*this, x, y); }), kDone) << "the tap left no dot";
        EXPECT_EQ(undoable(), steps + 1);
        undo();
        EXPECT_TRUE(work() == before);
        window->setBrushTool();
    }
}

// A text is placed by the release of the button that pressed: a right-button
// click during the drag opens no second text.
TEST_F(ToolGesturesTest, TheTextToolOpensOneTextForOneGesture)
{
    window->setTextTool();
    const QPointF p = onPixel({150, 120});
    const QPointF q = onPixel({260, 180});
    const int layers = child->document()->LayerCount();
    for (Gesture g : {Gesture::Click, Gesture::TwoSamples, Gesture::SecondButton}) {
        SCOPED_TRACE(nameOf(g));
        const test::ModalWatch watch;
        run(g, p, q);
        EXPECT_EQ(watch.seen.size(), 1) << "one gesture opened " << watch.seen.join(QStringLiteral(", ")).toStdString();
        expectIdle();
        EXPECT_EQ(child->document()->LayerCount(), layers);
    }
}

// Escape during a drag on the free transform puts the lifted pixels back;
// the rest of the drag, the button still down, neither transforms nor
// paints with the tool beneath.
TEST_F(ToolGesturesTest, EscapeDuringATransformDragPutsThePixelsBackAndTheDragEnds)
{
    struct Drag {
        const char* name;
        QPointF from; // a point of the transformed block or one of its corners
    };
    const Drag drags[] = {{"move", {150, 120}}, {"corner", {190, 150}}};
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.name);
        fillLayer(0);
        vorn::CMangaLayer& layer = *child->document()->ActiveLayer();
        for (int y = 90; y < 150; ++y)
            for (int x = 110; x < 190; ++x)
                layer.store32.SetPixel(x, y, 0xff2040c0u);
        vorn::NotifyLayerChanged(*child->document(), layer, true);
        window->setBrushTool();
        const std::vector<int> before = work();
        const int steps = undoable();
        window->ui->action_SelectTransform->trigger();
        ASSERT_TRUE(child->isTransformFloating());

        const QPointF p = onPixel(d.from);
        const QPointF q = onPixel(d.from + QPointF(70, 50));
        run(Gesture::Escape, p, q);
        EXPECT_FALSE(child->isTransformFloating());
        expectIdle();
        EXPECT_TRUE(work() == before) << "the layer is not as it was";
        EXPECT_EQ(undoable(), steps);
    }
}

} // namespace tool_gestures_test
