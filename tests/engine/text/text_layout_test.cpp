// The layout rules against fixed metrics: every character 20 wide and 30
// high, so spacing, line stacking, italic widening and alignment show as
// exact numbers.
#include "engine/text/text_renderer.h"

#include <gtest/gtest.h>

namespace text_layout_test {

using namespace vorn;

// The cell is not square, so a mix-up of width and height changes the expected numbers.
constexpr int kCharWidth = 20;
constexpr int kCharHeight = 30;

struct TDrawnChar {
    int x;
    int y;
};

// Records where characters were drawn.
struct TFixedMetrics {
    std::vector<TDrawnChar> drawn;

    TCharDrawer Drawer()
    {
        // The cell rectangle is reported whether or not drawing is asked for, so measuring and
        // drawing see the same metrics. The lambda holds a pointer to this object, which must
        // therefore outlive the returned drawer.
        return [this](const std::u16string&, std::size_t, int x, int y, TRect& r, bool draw) {
            r = TRect(x, y, kCharWidth, kCharHeight);
            if (draw)
                drawn.push_back({x, y});
            return 1;
        };
    }
};

TRect MeasureLine(const std::wstring& line, int spacing)
{
    TFixedMetrics m;
    TRect bounds;
    // Each wchar_t becomes one char16_t, which is enough for the plain letters these tests
    // measure.
    std::u16string text(line.begin(), line.end());
    LayOutString(text, 0, 0, spacing, bounds, false, m.Drawer());
    return bounds;
}

TEST(TextLayout_String, CharacterSpacingMovesAndWidensCells)
{
    struct Case {
        int spacing;
        int secondX;
        int boundsWidth;
    };
    // Positive spacing is counted after the last character too: 2 * (20 + 5) = 50. Negative
    // spacing moves the second cell to 15 but does not cut it, so the width is 15 + 20 = 35 rather
    // than 30.
    for (const Case c : {Case{5, 25, 50}, Case{-5, 15, 35}, Case{0, 20, 40}}) {
        TFixedMetrics m;
        // The bounds start with junk values so that any field the layout fails to overwrite shows
        // up in the checks.
        TRect bounds(99, 99, 99, 99);
        LayOutString(u"AB", 10, 7, c.spacing, bounds, true, m.Drawer());
        ASSERT_EQ(m.drawn.size(), 2u);
        EXPECT_EQ(m.drawn[0].x, 10) << c.spacing;
        EXPECT_EQ(m.drawn[1].x - 10, c.secondX) << c.spacing;
        EXPECT_EQ(m.drawn[1].y, 7);
        EXPECT_EQ(bounds.x, 10);
        EXPECT_EQ(bounds.y, 7);
        EXPECT_EQ(bounds.width, c.boundsWidth) << c.spacing;
        EXPECT_EQ(bounds.height, kCharHeight);
    }
}

TEST(TextLayout_String, MeasuringDrawsNothing)
{
    TFixedMetrics m;
    TRect bounds;
    LayOutString(u"ABC", 0, 0, 0, bounds, false, m.Drawer());
    EXPECT_TRUE(m.drawn.empty());
    EXPECT_EQ(bounds.width, 60);
}

// The block of two lines "AB" and "ABCD" with line spacing, and where the
// second line lands.
struct TBlockCase {
    int lineSpacing;
    bool italic;
    int align;
    int edge;
    int blockWidth;
    int blockHeight;
    int secondLineY;
    int firstLineX;
};

TEST(TextLayout_Block, SpacingItalicAndAlignment)
{
    const std::vector<std::wstring> lines = {L"AB", L"ABCD"};
    // The lines are 40 and 80 wide. Heights are 2 * (30 + 4) = 68 and, for negative spacing, 2 *
    // 30 = 60 although the second line starts at 26. Right alignment starts the short line at 104
    // - 40 = 64, centring at (80 - 40) / 2 = 20.
    const TBlockCase cases[] = {
        {4, false, 0, 0, 80, 68, 34, 0},   // spacing counted after every line, the last one too
        {-4, false, 0, 0, 80, 60, 26, 0},  // negative spacing keeps every line's full height
        {0, true, 0, 0, 104, 60, 30, 0},   // italic at 48 adds 24 on the right
        {0, true, 2, 0, 104, 60, 30, 64},  // right aligned: ends at the block's right edge
        {0, false, 1, 0, 80, 60, 30, 20},  // centred: halves truncated
        {0, false, 0, 3, 80, 60, 33, 3},   // the outline margin offsets everything
    };
    for (const TBlockCase& c : cases) {
        // The 48 is the size the italic widening is taken from, half of it being 24, and the 0
        // after it is the extra height.
        const TTextBlock block = MeasureTextBlock(lines, c.lineSpacing, c.italic, 48, 0, [](const std::wstring& l) {
            return MeasureLine(l, 0);
        });
        EXPECT_EQ(block.width, c.blockWidth) << c.lineSpacing << " " << c.italic << " " << c.align;
        EXPECT_EQ(block.height, c.blockHeight) << c.lineSpacing << " " << c.italic << " " << c.align;
        std::vector<TDrawnChar> starts;
        DrawTextBlock(block, lines, c.edge, c.align, c.lineSpacing, [&](const std::wstring& l, int x, int y) {
            starts.push_back({x, y});
            // MeasureLine lays the text out at the origin, so the rectangle is moved to the
            // requested position before it is handed back.
            TRect r = MeasureLine(l, 0);
            r.x = x;
            r.y = y;
            return r;
        });
        ASSERT_EQ(starts.size(), 2u);
        EXPECT_EQ(starts[0].x, c.firstLineX) << c.align;
        EXPECT_EQ(starts[0].y, c.edge);
        EXPECT_EQ(starts[1].y, c.secondLineY) << c.lineSpacing;
    }
}

TEST(TextLayout_Block, NoLinesGiveAnEmptyBlockPlusExtraHeight)
{
    const auto measure = [](const std::wstring& l) { return MeasureLine(l, 0); };
    // With no lines the spacing of 4 must not count even once, so the height is just the extra
    // height: 0 here and 3 below.
    const TTextBlock plain = MeasureTextBlock({}, 4, false, 10, 0, measure);
    EXPECT_EQ(plain.width, 0);
    EXPECT_EQ(plain.height, 0);
    const TTextBlock qtPath = MeasureTextBlock({}, 4, false, 10, 3, measure);
    EXPECT_EQ(qtPath.height, 3);
}

TEST(TextLayout_Surface, OversizedBlocksAreRefused)
{
    EXPECT_TRUE(TextSurfaceFits(1000, 1000));
    // One past the side limit must fail even when the other side is just 10.
    EXPECT_FALSE(TextSurfaceFits(kMaxTextSurfaceSide + 1, 10));
    // This asks for 900 million pixels, and the next call has a negative side; both must be
    // refused.
    EXPECT_FALSE(TextSurfaceFits(30000, 30000));
    EXPECT_FALSE(TextSurfaceFits(-1, 10));
}

} // namespace text_layout_test

namespace text_layout_test {

TEST(TextLayout_Limits, HugeSpacingsAndLineCountsStayRefusableWithoutOverflow)
{
    TFixedMetrics m;
    TRect bounds;
    const std::u16string many(5000, u'W');
    // 5000 characters at a spacing of 1000000 come to about 5 billion, beyond a 32-bit int. A
    // wrapped sum could look like a small or negative width, so the result has to stay large
    // enough to be refused.
    LayOutString(many, 0, 0, 1000000, bounds, false, m.Drawer());
    EXPECT_FALSE(TextSurfaceFits(bounds.width, 30));
    LayOutString(many, 0, 0, -1000000, bounds, false, m.Drawer());
    // A huge negative spacing must not pull the width below that of a single cell.
    EXPECT_GE(bounds.width, 20);
    const std::vector<std::wstring> lines(100000, L"A");
    // 100000 lines of 30 + 30000 add up to 3003000000, again past the largest 32-bit int, this
    // time in the height.
    const TTextBlock block = MeasureTextBlock(lines, 30000, false, 10, 0, [](const std::wstring& l) {
        return MeasureLine(l, 0);
    });
    EXPECT_FALSE(TextSurfaceFits(block.width, block.height));
}

} // namespace text_layout_test
