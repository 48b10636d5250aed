// Every freehand stroke reaches the point where the pen lifted, however few
// samples it has, and a stroke that ends on its first sample closes. Strokes
// are drawn on the real canvas window with mouse events and with pen
// (tablet) events, straight and round, with and without smoothing and the
// in/out taper; the layer's pixels are read at the release point and along
// the last segment, the stroke is undone in one step, and closed strokes are
// filled with the bucket, which must not leak out.
#include "canvas_window_fixture.h"

#include "engine/brush/brush_info.h"
#include "engine/brush/brush_types.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/change_notify.h"
#include "engine/document/selection.h"
#include "engine/history/manga_history.h"
#include "engine/support/numeric.h"
#include "engine/view/editor.h"
#include "engine/view/stroke_tool.h"
#include "engine/view/tool_controller.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

namespace stroke_release_test {

using canvas_window_fixture::CanvasWindowTest;

enum class Input { Mouse, Pen };
enum class Shape { Straight, Closed };

struct StrokeCase {
    int samples;    // the press and the moves; the release lies on the last
    Shape shape;
    int correction; // the brush's smoothing window
    bool taper;
    Input input;

    std::string name() const
    {
        std::ostringstream out;
        out << samples << " samples, " << (shape == Shape::Straight ? "straight" : "closed") << ", correction "
            << correction << (taper ? ", taper" : "") << (input == Input::Mouse ? ", mouse" : ", pen");
        return out.str();
    }
};

constexpr double kBrushSize = 16.0;
// The brush keeps this share of its size at zero pressure, so the tapered
// ends still cover the point they end on.
constexpr double kMinSizeRatio = 0.5;
constexpr int kPainted = 128;

class StrokeReleaseTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        CanvasWindowTest::SetUp();
        window->showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        child = addCanvas(400, 300, 72, L"strokes");
        ASSERT_NE(child, nullptr);
        vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
        tools.SetForeColor(0xff000000u);
        tools.bucketLeakGap = 0;
        tools.bucketExtend = 0;
        tools.strokeSpline = 1;
        window->setBrushTool();
        tools.stroke.SetBrush(tools.CurrentBrush());
        vorn::CBrushInfo& brush = *tools.CurrentBrush();
        brush.SetType(vorn::kBrushPen);
        brush.SetSizeParams(kBrushSize, true, false, kMinSizeRatio);
        brush.alpha = 1.0;
    }

    void TearDown() override
    {
        // The tool settings are the program's: the next test finds them as
        // this one did.
        vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
        tools.CurrentBrush()->Assign(savedBrush);
        tools.brushEraser.pressWidth = savedEraserPressWidth;
        tools.dotPixel = savedDotPixel;
        tools.bucketLeakGap = savedLeakGap;
        tools.bucketExtend = savedExtend;
        tools.strokeSpline = savedSpline;
        CanvasWindowTest::TearDown();
    }

public:
    MainWindow& main() { return *window; }

    // Document points of a case, as whole widget pixels mapped back, so the
    // points checked are exactly those the events carried.
    std::vector<QPointF> strokePoints(const StrokeCase& c) const
    {
        std::vector<QPointF> doc;
        const int n = c.samples;
        for (int i = 0; i < n; ++i) {
            if (c.shape == Shape::Straight) {
                doc.emplace_back(80.0 + 240.0 * i / (n - 1), 150.0);
            } else {
                const double a = 2.0 * vorn::kPi * (i % (n - 1)) / (n - 1);
                doc.emplace_back(200.0 + 90.0 * std::cos(a), 150.0 + 90.0 * std::sin(a));
            }
        }
        std::vector<QPointF> out;
        for (const QPointF& p : doc)
            out.push_back(docOf(toWidget(p)));
        return out;
    }

    QPointF toWidget(QPointF doc) const
    {
        double x = 0.0;
        double y = 0.0;
        child->editor().View()->DocToWidget(doc.x(), doc.y(), x, y);
        return QPointF(std::round(x), std::round(y));
    }

    QPointF docOf(QPointF widget) const
    {
        double x = 0.0;
        double y = 0.0;
        child->editor().View()->WidgetToDoc(widget.x(), widget.y(), x, y);
        return QPointF(x, y);
    }

    int alpha(QPointF doc) const
    {
        const vorn::TBpp32 p = child->document()->ActiveLayer()->store32.GetPixel(static_cast<int>(doc.x()),
                                                                                   static_cast<int>(doc.y()));
        return static_cast<int>(p >> 24);
    }

    // The layer and the selection, as one list of values.
    std::vector<int> work() const
    {
        const vorn::CMangaDocument& doc = *child->document();
        const vorn::CMangaSelection* mask = doc.CurrentSelectionMask();
        std::vector<int> out;
        for (int y = 0; y < doc.height; ++y)
            for (int x = 0; x < doc.width; ++x) {
                out.push_back(static_cast<int>(doc.ActiveLayer()->store32.GetPixel(x, y)));
                out.push_back(mask ? mask->mask.GetPixel(x, y) : 0);
            }
        return out;
    }

    // The whole layer in one colour, as a command would leave it.
    void fillLayer(vorn::TBpp32 colour)
    {
        vorn::CMangaLayer& layer = *child->document()->ActiveLayer();
        layer.store32.Fill(colour);
        vorn::NotifyLayerChanged(*child->document(), layer, true);
    }

    // The most paint on the pixels within radius of a point.
    int alphaNear(QPointF doc, int radius) const
    {
        int most = 0;
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (dx * dx + dy * dy <= radius * radius)
                    most = std::max(most, alpha(doc + QPointF(dx, dy)));
        return most;
    }

    int undoable() const
    {
        const vorn::CMangaHistory& h = *child->editor().History();
        return h.count + h.undoOffset;
    }

    void press(Input input, QPointF doc)
    {
        if (input == Input::Mouse)
            mouse(child, QEvent::MouseButtonPress, toWidget(doc));
        else
            pen(child, QEvent::TabletPress, toWidget(doc), 0.8);
    }
    void move(Input input, QPointF doc)
    {
        if (input == Input::Mouse)
            mouse(child, QEvent::MouseMove, toWidget(doc));
        else
            pen(child, QEvent::TabletMove, toWidget(doc), 0.8);
    }
    void release(Input input, QPointF doc)
    {
        if (input == Input::Mouse)
            mouse(child, QEvent::MouseButtonRelease, toWidget(doc));
        else
            pen(child, QEvent::TabletRelease, toWidget(doc), 0.0);
    }

    void undo()
    {
        window->onEditMenu();
        window->ui->action_EditUndo->trigger();
    }

    void checkStroke(const StrokeCase& c);

    WidgetChild* child = nullptr;

private:
    const vorn::CBrushInfo savedBrush = *vorn::GetEngineContext()->tools->CurrentBrush();
    const bool savedEraserPressWidth = vorn::GetEngineContext()->tools->brushEraser.pressWidth;
    const int savedDotPixel = vorn::GetEngineContext()->tools->dotPixel;
    const int savedLeakGap = vorn::GetEngineContext()->tools->bucketLeakGap;
    const int savedExtend = vorn::GetEngineContext()->tools->bucketExtend;
    const int savedSpline = vorn::GetEngineContext()->tools->strokeSpline;
};

void StrokeReleaseTest::checkStroke(const StrokeCase& c)
{
    SCOPED_TRACE(c.name());
    vorn::CBrushInfo& brush = *vorn::GetEngineContext()->tools->CurrentBrush();
    brush.correction = c.correction;
    brush.iriNuki = c.taper;
    const std::vector<QPointF> points = strokePoints(c);
    const std::vector<vorn::TBpp32> blank = layerPixels(*child);
    const int stepsBefore = undoable();

    press(c.input, points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        move(c.input, points[i]);
    // While the pen is still down the stroke trails it by a few samples
    // only: a long stroke already shows its first half.
    if (c.samples >= 50) {
        EXPECT_GE(alpha(points[points.size() / 2]), kPainted) << "the live stroke lags";
    }
    release(c.input, points.back());

    ASSERT_FALSE(child->editor().Tools()->strokeTool->strokePending);
    EXPECT_EQ(undoable(), stepsBefore + 1) << "a stroke is one undo step";
    // A long stroke that ends away from its start keeps the push toward the
    // pen it always had, which stops short by up to about a ninth of its
    // last sample spacing; a short or closed one is pushed on to the pen.
    const QPointF lastStep = points.back() - points[points.size() - 2];
    const bool longOpen = c.samples >= 5 && c.shape == Shape::Straight;
    const int reach = longOpen ? static_cast<int>(std::hypot(lastStep.x(), lastStep.y()) / 9.0) : 0;
    EXPECT_GE(alphaNear(points.back(), reach), kPainted) << "the stroke stops short of the release point";
    // The stroke tool rounds the corners of a few widely spaced samples, so
    // only a straight or densely sampled stroke runs along its last segment.
    if (c.shape == Shape::Straight || c.samples >= 50) {
        const QPointF a = points[points.size() - 2];
        const QPointF b = points.back();
        for (double t : {0.25, 0.5, 0.75})
            EXPECT_GE(alpha(a + (b - a) * t), kPainted) << "the last segment is open at " << t;
    }
    const std::vector<vorn::TBpp32> painted = layerPixels(*child);

    // A closed stroke holds the bucket's fill inside. It is poured where the
    // stroke surely runs round the centre: a dense circle, or the square of
    // five samples without the window's smoothing.
    if (c.shape == Shape::Closed && (c.samples >= 50 || (c.samples == 5 && c.correction == 0))) {
        const QPointF centre(200.0, 150.0);
        const QPointF outside(20.0, 20.0);
        window->setBucketTool();
        mouse(child, QEvent::MouseButtonPress, toWidget(centre));
        mouse(child, QEvent::MouseButtonRelease, toWidget(centre));
        EXPECT_GE(alpha(centre), kPainted) << "the bucket filled nothing";
        EXPECT_EQ(alpha(outside), 0) << "the fill leaked out of the closed stroke";
        undo();
        EXPECT_EQ(layerPixels(*child), painted);
        window->setBrushTool();
    }

    undo();
    EXPECT_EQ(layerPixels(*child), blank) << "one undo does not take the whole stroke back";
    EXPECT_EQ(undoable(), stepsBefore);
}

TEST_F(StrokeReleaseTest, EveryStrokeReachesTheReleaseAndClosedOnesClose)
{
    for (int samples : {2, 3, 4, 5, 50})
        for (Shape shape : {Shape::Straight, Shape::Closed})
            for (int correction : {0, 5})
                for (bool taper : {false, true})
                    for (Input input : {Input::Mouse, Input::Pen}) {
                        // Two samples make no loop.
                        if (shape == Shape::Closed && samples < 3)
                            continue;
                        checkStroke({samples, shape, correction, taper, input});
                    }
}

// The other tools that follow the pointer from press to release: the
// eraser, the dot pen and the select pen go the stroke's way, and the lasso
// encloses the path drawn. Four samples each; every one counts.
TEST_F(StrokeReleaseTest, OtherToolsKeepEverySampleOfAShortDrag)
{
    using Self = StrokeReleaseTest;
    struct ToolCase {
        const char* name;
        std::function<void(Self&)> prepare;
        std::vector<QPointF> points;
        // How much of its work the tool did at a document point, 0..255.
        std::function<int(Self&, QPointF)> done;
        // Points that must be done besides the release point and the last
        // segment (or, for an outline, instead of them).
        std::vector<QPointF> alsoDone;
        bool outline;
    };
    const std::vector<QPointF> line = {{80, 150}, {160, 150}, {240, 150}, {320, 150}};
    const std::vector<QPointF> square = {{80, 60}, {240, 60}, {240, 220}, {80, 220}};
    const auto paint = [](Self& t, QPointF p) { return t.alpha(p); };
    const auto selected = [](Self& t, QPointF p) {
        const vorn::CMangaSelection* mask = t.child->document()->CurrentSelectionMask();
        return mask ? static_cast<int>(mask->mask.GetPixel(static_cast<int>(p.x()), static_cast<int>(p.y()))) : 0;
    };
    const ToolCase cases[] = {
        {"eraser",
         [](Self& t) {
             t.fillLayer(0xff000000u);
             // Its size kept to the end, where the release's low pressure
             // would narrow it.
             vorn::GetEngineContext()->tools->brushEraser.pressWidth = false;
             t.main().setEraserTool();
         },
         line, [](Self& t, QPointF p) { return 255 - t.alpha(p); }, {}, false},
        {"dot pen",
         [](Self& t) {
             vorn::GetEngineContext()->tools->dotPixel = 3;
             t.main().setDotTool();
         },
         line, paint, {}, false},
        {"select pen", [](Self& t) { t.main().setSelectPenTool(); }, line, selected, {}, false},
        {"lasso", [](Self& t) { t.main().setLassoTool(); }, square, selected, {{90, 70}, {160, 140}}, true},
    };
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare(*this);
        std::vector<QPointF> points;
        for (const QPointF& p : c.points)
            points.push_back(docOf(toWidget(p)));
        const std::vector<int> before = work();
        const int stepsBefore = undoable();
        press(Input::Mouse, points.front());
        for (std::size_t i = 1; i < points.size(); ++i)
            move(Input::Mouse, points[i]);
        release(Input::Mouse, points.back());
        EXPECT_EQ(undoable(), stepsBefore + 1);
        std::vector<QPointF> mustBeDone = c.alsoDone;
        if (!c.outline) {
            const QPointF a = points[points.size() - 2];
            const QPointF b = points.back();
            for (double t : {0.25, 0.5, 0.75, 1.0})
                mustBeDone.push_back(a + (b - a) * t);
        }
        for (const QPointF& p : mustBeDone)
            EXPECT_GE(c.done(*this, p), kPainted) << "nothing done at " << p.x() << ", " << p.y();
        undo();
        EXPECT_TRUE(work() == before) << "one undo does not take it back";
        fillLayer(0);
    }
}

} // namespace stroke_release_test
