/*
 * Checks one-bit images, where a row is a run of whole bytes and may end in spare bits beyond the
 * width. Small pictures are built with Filled or FromPattern, changed by pixel, fill or blit
 * calls, and compared as '#' and '.' strings made by Bits. Because Bits sees pixels and not spare
 * bits, some tests also look at raw bytes, on which uniformity and equality depend. Calls within a
 * test build on one another, so their order matters.
 */
#include "engine/image/image1.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vorn {
namespace image1_test {

// Uses EXPECT because a fatal ASSERT returns without a value and would not compile in a function
// that returns an image.
CImage1 Filled(int w, int h, int bit)
{
    CImage1 img(w, h);
    EXPECT_TRUE(img.Fill(bit));
    return img;
}

// Column 0 is the leftmost character, although it is the lowest bit of its byte.
std::string Bits(const CImage1& img, int y)
{
    std::string s;
    for (int x = 0; x < img.width; ++x)
        s += img.GetPixel(x, y) ? '#' : '.';
    return s;
}

TEST(Image1_Pixels, BitsAreLeastSignificantFirst)
{
    CImage1 img = Filled(10, 2, 0);
    EXPECT_EQ(img.bytesPerRow, 2);
    // Pixel 9 is bit 1 of byte 1, hence 0x02. Row 1 starts at byte 2, as ten pixels take two
    // bytes.
    img.SetPixel(9, 0, 1);
    EXPECT_EQ(img.Data()[1], 0x02);
    EXPECT_EQ(img.Data()[0], 0x00);
    img.SetPixel(0, 1, 3); // only bit 0 of the value counts
    EXPECT_EQ(img.Data()[2], 0x01);
    img.SetPixel(0, 1, 2);
    EXPECT_EQ(img.Data()[2], 0x00);
    img.SetPixel(3, 1, 1, 0); // the opacity of this form is ignored
    EXPECT_EQ(img.GetPixel(3, 1), 1);
    img.SetPixelFast(4, 1, 1);
    EXPECT_EQ(Bits(img, 1), "...##.....");

    img.SetPixel(10, 0, 1);
    img.SetPixel(-1, 0, 1);
    img.SetPixel(0, 2, 1);
    EXPECT_EQ(Bits(img, 0), ".........#");
    EXPECT_EQ(img.GetPixel(10, 0), 0);
    EXPECT_EQ(img.ConstGetPixel(-1, 1), 0);

    img.SetByte(12 - 4, 0, 0xa5); // the byte holding pixel 8: pixels 8..15
    EXPECT_EQ(img.GetByte(9, 0), 0xa5);
    // Pixel 10 would share the byte just written, but the position is tested against the width of
    // 10, so the read gives 0.
    EXPECT_EQ(img.GetByte(10, 0), 0);
    EXPECT_EQ(img.BytePtr(8, 1), img.Data() + 3);
    EXPECT_EQ(img.BytePtr(10, 1), nullptr);
    int bit = -1;
    EXPECT_EQ(img.BitPtr(9, 1, bit), img.Data() + 3);
    EXPECT_EQ(bit, 1);
    // Preset to -1 to show that a failed lookup returns null and leaves the bit index as it was.
    bit = -1;
    EXPECT_EQ(img.BitPtr(0, 2, bit), nullptr);
    EXPECT_EQ(bit, -1);
    EXPECT_EQ(img.RowPtr(1), img.Data() + 2);
    EXPECT_EQ(img.ConstRowPtr(2), nullptr);
    EXPECT_EQ(img.RowPtr(-1), nullptr);
}

TEST(Image1_Pixels, BlendOrAndByOpacityAndValueBit)
{
    CImage1 img = Filled(8, 1, 0);
    // Opacity acts as a threshold: 127 leaves the pixel alone, while 128 and above writes the
    // value bit, which may also clear, as the call with value 0 and opacity 200 does.
    img.BlendPixel(0, 0, 1, 127);
    img.BlendPixel(1, 0, 1, 128);
    img.BlendPixel(2, 0, 1, 255);
    EXPECT_EQ(Bits(img, 0), ".##.....");
    img.BlendPixel(2, 0, 0, 200);
    img.OrPixel(3, 0, 1);
    img.OrPixel(1, 0, 0); // does not clear
    EXPECT_EQ(Bits(img, 0), ".#.#....");
    img.AndPixel(1, 0, 1); // does not change a set pixel
    img.AndPixel(3, 0, 0);
    EXPECT_EQ(Bits(img, 0), ".#......");
}

TEST(Image1_Pixels, WrappedReads)
{
    CImage1 img = Filled(10, 3, 0);
    img.SetPixel(9, 2, 1);
    img.SetPixel(0, 0, 1);
    // Coordinates wrap in both directions: (-1, -1) and (19, 5) both reach (9, 2), and (-10, 3)
    // reaches (0, 0). A bare % would leave -1 negative.
    EXPECT_EQ(img.GetPixelWrapped(-1, -1), 1);
    EXPECT_EQ(img.GetPixelWrapped(-10, 3), 1);
    EXPECT_EQ(img.GetPixelWrapped(19, 5), 1);
    EXPECT_EQ(img.GetPixelWrapped(18, 5), 0);
}

// Each set bit adds 64, and four bits give 255 instead of 256 so that the result fits a byte.
TEST(Image1_Coverage2x2, CountsOfTheBlockInStepsOf64)
{
    // Rows 0 and 1 of a 16 x 3 image hold a pattern; row 2 is the last.
    CImage1 img = Filled(16, 3, 0);
    img.SetPixel(0, 0, 1);
    img.SetPixel(1, 0, 1);
    img.SetPixel(0, 1, 1); // block (0, 0): three bits
    img.SetPixel(2, 0, 1);
    img.SetPixel(3, 0, 1);
    img.SetPixel(2, 1, 1);
    img.SetPixel(3, 1, 1); // block (2, 0): four bits in partly set bytes
    img.SetPixel(7, 0, 1);
    img.SetPixel(8, 0, 1); // block (7, 0) sees only column 7
    img.SetPixel(5, 2, 1);
    img.SetPixel(6, 2, 1);
    img.SetByte(8, 1, 0xff);
    img.SetByte(8, 2, 0xff);
    struct Case {
        int x, y;
        int expected;
    };
    // At (7, 0) the bits of column 8 are set in both rows, yet the result is 64, since that column
    // lies in the next byte. Row -1 still counts row 0 below it, but column -1 gives 0 although
    // column 0 is set.
    const Case cases[] = {
        {0, 0, 192}, {2, 0, 255}, {1, 0, 192}, {4, 0, 0},   {7, 0, 64},
        {5, 2, 128}, // last row: row 3 is outside and counts as clear
        {4, 2, 64},  {0, -1, 128}, // row -1 outside, row 0 counts
        {8, 1, 255}, // both bytes 0xff
        {16, 0, 0},  {-1, 0, 0},  {0, 3, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(img.Coverage2x2(c.x, c.y), c.expected) << c.x << "," << c.y;
        // The fast form is called only where the column and both rows are inside the image; column
        // 7 must still give the same 64.
        if (c.x >= 0 && c.x < 16 && c.y >= 0 && c.y + 1 < 3) {
            EXPECT_EQ(img.Coverage2x2Fast(c.x, c.y), c.expected) << c.x << "," << c.y;
        }
    }
}

TEST(Image1_FillRect, RunsAtOddBitOffsetsStayInsideTheRectangle)
{
    CImage1 img = Filled(20, 3, 0);
    EXPECT_TRUE(img.FillRect(3, 0, 13, 2, 1));
    EXPECT_EQ(Bits(img, 0), "...#############....");
    EXPECT_EQ(Bits(img, 1), "...#############....");
    EXPECT_EQ(Bits(img, 2), "....................");
    // Clips to columns 5..19 of rows 1 and 2 and clears them; row 0 shares no byte with these rows
    // and must not change.
    EXPECT_TRUE(img.FillRect(5, 1, 100, 9, 0));
    EXPECT_EQ(Bits(img, 1), "...##...............");
    EXPECT_EQ(Bits(img, 0), "...#############....");
    // Only a low byte of exactly 1 sets.
    EXPECT_TRUE(img.FillRect(0, 2, 2, 1, 0x101));
    EXPECT_TRUE(img.FillRect(-3, 0, 5, 1, 2));
    EXPECT_EQ(Bits(img, 2), "##..................");
    EXPECT_EQ(Bits(img, 0), "...#############....");
    // The width counts from column -3, so columns 0 and 1 are set and column 2 stays clear.
    EXPECT_TRUE(img.FillRect(-3, 0, 5, 1, 1));
    EXPECT_EQ(Bits(img, 0), "##.#############....");
    // The spare bits 20..23 of each row stay clear.
    EXPECT_EQ(img.Data()[2] & 0xf0, 0);
    EXPECT_FALSE(img.FillRect(20, 0, 3, 3, 1));
    EXPECT_FALSE(img.FillRect(0, -3, 3, 3, 1));
    EXPECT_FALSE(img.FillRect(0, 0, 0, 3, 1));
}

TEST(Image1_Tests, WholeBytesIncludingSpareBits)
{
    CImage1 img = Filled(9, 1, 1);
    // Fill writes whole bytes, so the seven spare bits after pixel 8 are set too.
    EXPECT_EQ(img.Data()[1], 0xff);
    EXPECT_TRUE(img.IsUniform(1));
    EXPECT_TRUE(img.IsUniformFirst());
    int first = -1;
    EXPECT_TRUE(img.IsUniformGet(first));
    EXPECT_EQ(first, 1);

    // Nine pixels set one by one leave the spare bits clear: not uniform.
    CImage1 drawn = Filled(9, 1, 0);
    for (int x = 0; x < 9; ++x)
        drawn.SetPixel(x, 0, 1);
    // The second byte is 0x01 here and not 0xff. For the same reason Equals below finds a
    // difference although the nine pixels agree.
    EXPECT_FALSE(drawn.IsUniform(1));
    EXPECT_FALSE(drawn.IsUniformGet(first));
    EXPECT_EQ(first, 1);
    EXPECT_FALSE(drawn.Equals(img));
    EXPECT_TRUE(Filled(9, 4, 0).IsClear());
    EXPECT_FALSE(drawn.IsClear());
    // Both images have nine clear pixels, so it is the dimensions that make them unequal.
    EXPECT_FALSE(Filled(9, 1, 0).Equals(Filled(1, 9, 0)));

    CImage1 copy(drawn);
    EXPECT_TRUE(copy.Equals(drawn));
    CImage1 assigned(30, 30);
    EXPECT_TRUE(assigned.Assign(img));
    // Holds only if Assign carries the spare bits over along with the pixels.
    EXPECT_TRUE(assigned.Equals(img));
    EXPECT_EQ(assigned.width, 9);
}

// The first row sets the width, so h must be at least 1 and later rows at least as long, as they
// are read unchecked. Characters other than '#' mean clear.
CImage1 FromPattern(const char* const* rows, int h)
{
    const int w = static_cast<int>(std::string(rows[0]).size());
    CImage1 img = Filled(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.SetPixel(x, y, rows[y][x] == '#');
    return img;
}

TEST(Image1_Blit, RunsAtOddBitOffsetsByMode)
{
    const char* const sourceRows[] = {"#.##..#.###.", "............"};
    const CImage1 source = FromPattern(sourceRows, 2);
    struct Case {
        int mode;
        const char* before;
        const char* after;
    };
    // Source bits 3..9 ("#..#.##") onto destination bits 5..11.
    const Case cases[] = {
        {0, "####################", "######..#.##########"},
        {0, "....................", ".....#..#.##........"},
        {2, "..#.#.#.#.#.#.#.#.#.", "..#.###.#.###.#.#.#."},
        {1, "..#.#.#.#.#.#.#.#.#.", "..#.#...#.#.#.#.#.#."},
        {3, "..#.#.#.#.#.#.#.#.#.", "..#.###....##.#.#.#."},
        {4, "####################", "#####.##.#..########"},
        {26, "..#.#.#.#.#.#.#.#.#.", "..#.#.#.#.#.#.#.#.#."},
    };
    // Judged by the results, mode 0 copies, 1 ands, 2 ors and 3 xors; mode 4 writes the inverted
    // source onto set bits. Mode 26 changes nothing but still returns true.
    for (const Case& c : cases) {
        // Both rows start alike, so row 1 shows whether a blit of height 1 strays below its
        // rectangle.
        const char* const rows[] = {c.before, c.before};
        CImage1 img = FromPattern(rows, 2);
        TPaintOp8 op;
        op.mode = static_cast<EPaintMode>(c.mode);
        EXPECT_TRUE(img.BlitRect(op, 5, 0, source, 3, 0, 7, 1));
        EXPECT_EQ(Bits(img, 0), c.after) << "mode " << c.mode;
        EXPECT_EQ(Bits(img, 1), c.before) << "mode " << c.mode;
    }
}

TEST(Image1_Blit, ClipsAndCopiesWholeSources)
{
    const char* const sourceRows[] = {"#.##..#.###.", "#..........#"};
    const CImage1 source = FromPattern(sourceRows, 2);
    CImage1 img = Filled(10, 2, 0);
    // Source columns 3..11 land on columns 0..8 of row 1; source row 1 would fall on row 2 and is
    // cut.
    EXPECT_TRUE(img.Copy(-3, 1, source));
    EXPECT_EQ(Bits(img, 0), "..........");
    EXPECT_EQ(Bits(img, 1), "#..#.###..");
    // Destination row -1 cuts source row 0; column 7 leaves three columns.
    EXPECT_TRUE(img.CopyRect(7, -1, source, 0, 0, 12, 2));
    EXPECT_EQ(Bits(img, 0), ".......#..");
    EXPECT_EQ(Bits(img, 1), "#..#.###..");
    EXPECT_FALSE(img.Copy(10, 0, source));
    EXPECT_FALSE(img.CopyRect(0, 0, source, 0, 2, 4, 4));
    TPaintOp8 orOp;
    orOp.mode = EPaintMode::kOr;
    // Two source columns fit, "#." in both rows. Column 8 becomes set, and the clear source bit
    // leaves column 9 as it was.
    EXPECT_TRUE(img.Blit(orOp, 8, 0, source));
    EXPECT_EQ(Bits(img, 0), ".......##.");
    EXPECT_EQ(Bits(img, 1), "#..#.####.");
}

}  // namespace image1_test
} // namespace vorn
