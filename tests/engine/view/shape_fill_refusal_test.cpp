// Fill shapes finished with each of their allocations refused in turn: a
// fill that ran out of memory leaves the layer and the undo list as they
// were and the tool as it starts, so the next shape the painter draws is
// the new one alone, not the failed one carried on.
#include "tests/engine/view/editor_fixture.h"

#include "engine/view/shape_tool.h"
#include "support/document_state.h"
#include "support/failing_allocations.h"
#include "support/multithreading_switch.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace vorn::test {
namespace shape_fill_refusal_test {

class ShapeFillRefusal;

struct TFillCase {
    const char* name;
    // Chooses the tool and gives the shape all but its last event, with
    // every allocation granted.
    std::function<void(ShapeFillRefusal&)> prepare;
    // The event that fills, run with an allocation refused.
    std::function<void(ShapeFillRefusal&)> finish;
    // What the window passes on after it, given whether it failed.
    std::function<void(ShapeFillRefusal&, bool)> after;
    // A whole new shape of the same tool, away from the first.
    std::function<void(ShapeFillRefusal&)> next;
};

void PrintTo(const TFillCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShapeFillRefusal : public EditorTest, public ::testing::WithParamInterface<TFillCase> {
public:
    void Fresh()
    {
        TearDown();
        SetUp();
        ToolSettings().fillAA = false;
        ToolSettings().fillAlpha = 255;
        ToolSettings().fillRound = false;
        ToolSettings().fillSquare = ToolSettings().fillFromCentre = false;
        GetParam().prepare(*this);
    }

    void Click(double x, double y)
    {
        Mouse(QEvent::MouseMove, x, y);
        Mouse(QEvent::MouseButtonPress, x, y);
        Mouse(QEvent::MouseButtonRelease, x, y);
    }
    // The press and drag of a box, (20, 20) to (70, 60).
    void PressAndDrag()
    {
        Mouse(QEvent::MouseMove, 20, 20);
        Mouse(QEvent::MouseButtonPress, 20, 20);
        Mouse(QEvent::MouseMove, 45, 40);
        Mouse(QEvent::MouseMove, 70, 60);
    }
    void Lift() { Mouse(QEvent::MouseButtonRelease, 70, 60); }
    void Drag(double x0, double y0, double x1, double y1)
    {
        Mouse(QEvent::MouseMove, x0, y0);
        Mouse(QEvent::MouseButtonPress, x0, y0);
        Mouse(QEvent::MouseMove, x1, y1);
        Mouse(QEvent::MouseButtonRelease, x1, y1);
    }
    // The points of a triangle around (45, 40).
    void Triangle()
    {
        Click(20, 20);
        Click(70, 20);
        Click(45, 65);
    }
    // As the canvas window passes a double-click on: the release of its
    // first click finishes the points, then come its press, which a
    // failure to finish skips, and its release.
    void FinishPoints() { Tools().OnDoubleClickRelease(); }
    void EndDoubleClick(double x, double y, bool finishFailed)
    {
        if (!finishFailed)
            Tools().OnDoubleClickPress(1, x, y, 1.0);
        Mouse(QEvent::MouseButtonRelease, x, y);
    }
    void NextTriangle()
    {
        Click(110, 80);
        Click(150, 80);
        Click(130, 120);
        FinishPoints();
        EndDoubleClick(130, 120, false);
    }
    bool PaintedAt(int x, int y) { return (Layer().store32.GetPixel(x, y) >> 24) != 0; }
};

const std::vector<TFillCase>& Cases()
{
    static const std::vector<TFillCase> cases = {
        {"Polygon",
         [](ShapeFillRefusal& t) {
             GetCurrentTool()->SelectFillPolygon();
             t.Triangle();
         },
         [](ShapeFillRefusal& t) { t.FinishPoints(); }, [](ShapeFillRefusal& t, bool threw) { t.EndDoubleClick(45, 65, threw); },
         [](ShapeFillRefusal& t) { t.NextTriangle(); }},
        {"Ellipse",
         [](ShapeFillRefusal& t) {
             GetCurrentTool()->SelectFillEllipse();
             t.PressAndDrag();
         },
         [](ShapeFillRefusal& t) { t.Lift(); }, [](ShapeFillRefusal&, bool) {},
         [](ShapeFillRefusal& t) { t.Drag(110, 80, 150, 120); }},
        {"Rect",
         [](ShapeFillRefusal& t) {
             GetCurrentTool()->SelectFillRect();
             t.PressAndDrag();
         },
         [](ShapeFillRefusal& t) { t.Lift(); }, [](ShapeFillRefusal&, bool) {},
         [](ShapeFillRefusal& t) { t.Drag(110, 80, 150, 120); }},
    };
    return cases;
}

TEST_P(ShapeFillRefusal, AFailedFillLeavesTheToolAsItStarts)
{
    // Coverage tiles are made on the calling thread, where allocations are
    // refused.
    const TMultithreading serial(false);
    const TFillCase& c = GetParam();

    Fresh();
    const TDocState before = DocumentStateOf(Document());
    // The checked allocations only: the layer's and the coverage's tiles,
    // which a fill meets when memory runs out. Qt's wait cursor allocates
    // too, and is left whole by no refusal.
    const int used = CountAllocations([&] { c.finish(*this); }, EAllocations::kChecked);
    ASSERT_NE(DocumentStateOf(Document()), before) << "the fill must paint for the sweep to mean anything";
    ASSERT_EQ(History().count, 1);
    ASSERT_GT(used, 0);

    int failures = 0;
    for (const TRefusalSweep& sweep : kRefusalSweeps) {
        for (int at = 0; at < used; ++at) {
            Fresh();
            const TRefusedRun refused =
                RunRefusing(at, sweep.refusals, EAllocations::kChecked, [&] { c.finish(*this); });
            if (!refused.threw) {
                c.after(*this, false);
                continue;
            }
            ++failures;
            const std::string where = std::string(c.name) + ", " + sweep.what + ": allocation " +
                                      std::to_string(at) + " of " + std::to_string(used);
            EXPECT_TRUE(DocumentStateOf(Document()) == before) << where << ", the layer changed";
            EXPECT_EQ(History().count, 0) << where << ", a step stayed";
            // As it starts already when the failed event ends, whatever
            // events follow.
            EXPECT_TRUE(Tools().polygonPoints.empty()) << where << ", the points stayed";
            EXPECT_EQ(Tools().shapeTools->pressed, 0) << where << ", the press goes on";
            // The next shape is the new one alone.
            c.after(*this, true);
            c.next(*this);
            EXPECT_EQ(History().count, 1) << where;
            EXPECT_TRUE(PaintedAt(130, 100)) << where;
            EXPECT_FALSE(PaintedAt(45, 35)) << where << ", the failed shape came back";
            if (::testing::Test::HasFailure())
                return;
        }
    }
    EXPECT_GT(failures, 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Fills, ShapeFillRefusal, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TFillCase>& info) { return std::string(info.param.name); });

} // namespace shape_fill_refusal_test
} // namespace vorn::test
