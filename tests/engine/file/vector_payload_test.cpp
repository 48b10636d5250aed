// Vector objects and material items inside a layer element: the value forms
// they are written in, the defaults and tolerances of reading, pixel entries
// in a pack, and elements a damaged file may hold. Whole-document round
// trips of every kind are in kvx_document_test.
#include "engine/document/manga_document.h"
#include "engine/document/material_list.h"
#include "engine/document/vector_object_list.h"
#include "engine/file/material_xml.h"
#include "engine/file/pack_reader.h"
#include "engine/file/pack_writer.h"
#include "engine/file/read_budget.h"
#include "engine/file/text_style_payload.h"
#include "engine/file/vector_payload.h"
#include "engine/file/xml_text.h"
#include "pack_test_files.h"
#include "tests/engine/document/document_fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

namespace vorn {
namespace vector_payload_test {

using test::BuildLayers;

// An element parsed from text; owns the document it lives in.
class TElement {
public:
    // A constructor has no return value for ASSERT to use, so a parse error is only recorded here,
    // with the text that caused it, and the test goes on.
    explicit TElement(const std::string& text)
    {
        xml_.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
        EXPECT_FALSE(xml_.Error()) << text;
    }
    // Skips a declaration or comment before the root and gives null when the text holds no
    // element. The pointer lives as long as this TElement, so keep the object in a named variable
    // while reading from it.
    const TiXmlElement* Get() const { return xml_.FirstChildElement(); }

private:
    TiXmlDocument xml_;
};

// Stream printing drops indents and line breaks, so an element with its children comes out as one
// line that a test can compare with a literal.
std::string Print(const TiXmlElement& e)
{
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    e.Accept(&printer);
    return printer.CStr();
}

// Layer 0 is where tests build objects, layer 1 is where they read them back, and layer 2 is a
// raster layer for the material tests. All three are 200 x 100, which the default frame rectangle
// and the budget of a read without a pack depend on.
class PayloadTest : public PackFileTest {
protected:
    void SetUp() override
    {
        PackFileTest::SetUp();
        BuildLayers(doc, {{kLayerVector, 1, -1}, {kLayerVector, 2, -1}, {kLayer32bpp, 3, -1}}, 200, 100);
    }
    CMangaLayer& Source() { return *doc.GetLayer(0); }
    CMangaLayer& Target() { return *doc.GetLayer(1); }
    CMangaVectorObject& Add()
    {
        CMangaVectorObject* o = Source().objects.AppendNew();
        EXPECT_NE(o, nullptr);
        o->SetDocument(&doc);
        return *o;
    }
    // Reads the "S" children of text into the target layer, without a pack.
    void Read(const std::string& text)
    {
        // The reader takes the parent element and walks its children, hence the wrapping Layer.
        // With a null reader there are no pixel entries to load.
        const TElement e("<Layer>" + text + "</Layer>");
        EXPECT_TRUE(ReadKvxLayerPayload(Target(), e.Get(), nullptr, "p", nullptr, nullptr));
    }
    // Clears the list first, so the object is at index 0. Use the returned reference before the
    // next Read1, which empties the list it points into.
    CMangaVectorObject& Read1(const std::string& s)
    {
        Target().objects.Clear();
        Read(s);
        EXPECT_EQ(Target().objects.Count(), 1) << s;
        return *Target().objects.Get(0);
    }
    // The source's objects written with a pack at path, then read into the
    // target through a reader of that pack.
    void RoundTripThroughPack(const char* path, const std::string& prefix)
    {
        // The element stays in memory and never enters the pack, which receives just the pixel
        // entries. Both halves must use the same prefix, since entry names are built from it.
        TiXmlElement written("Layer");
        {
            // The inner block ends the writer's life before the reader opens the same path. An
            // ASSERT that fails in this helper leaves the helper, not the test that called it.
            CFile pack;
            ASSERT_TRUE(pack.OpenWrite(Path(path)));
            ASSERT_TRUE(WriteKvxLayerPayload(Source(), &written, &pack, prefix));
            ASSERT_TRUE(FinishPack(pack));
        }
        CPacReader reader;
        ASSERT_TRUE(reader.Open(Path(path)));
        EXPECT_TRUE(ReadKvxLayerPayload(Target(), &written, &reader, prefix, nullptr, nullptr));
    }

    CMangaDocument doc{nullptr, nullptr};
};

TEST(PayloadNumbers, ShortDecimalFormAndTruncation)
{
    struct Case {
        double value;
        const char* text;
    };
    // Decimals are cut short where the value is exact in binary (0.5, 0.25) but stay three long
    // where it is not (0.3 gives 0.300), so trailing zeros are not simply trimmed. 1.00004 loses
    // what lies past the third decimal, and 3e9 is beyond a 32-bit int.
    for (const Case& c : {Case{2, "2"}, Case{0.5, "0.5"}, Case{0.25, "0.25"}, Case{0.3, "0.300"}, Case{1.00004, "1"},
                          Case{-12.125, "-12.125"}, Case{-0.75, "-0.75"}, Case{3e9, "3000000000"}})
        EXPECT_EQ(FormatPayloadNumber(c.value), c.text) << c.value;

    struct Trunc {
        void (*fn)(double&);
        double in;
        double out;
    };
    // Truncation goes toward zero: -1.3 is -10.4 eighths, becomes -10 and gives -1.25, where
    // rounding down would give -1.375. Likewise 0.01 is 1.28 parts of 128 and becomes 1/128. The
    // results are sums of powers of two, so comparing doubles for equality is exact.
    for (const Trunc& t : {Trunc{TruncateToEighths, 1.3, 1.25}, Trunc{TruncateToEighths, -1.3, -1.25},
                           Trunc{TruncateTo128ths, 0.01, 0.0078125}, Trunc{TruncateTo1024ths, 2.0009, 2.0}}) {
        double v = t.in;
        t.fn(v);
        EXPECT_EQ(v, t.out) << t.in;
    }
}

// Writes one plain and one fully set object, compares the exact text, then reads the same element
// back. The literals fix the order of the attributes as well as their values.
TEST_F(PayloadTest, CommonAttributesAreWrittenOnlyWhereTheyDifferAndReadStrictly)
{
    CMangaVectorObject& black = Add();
    black.SetRect(1, 2, 3, 4);
    CMangaVectorObject& stroke = Add();
    stroke.SetStroke({{0, 0, 1}}, 2, 0, true);
    stroke.alpha = 128;
    // The top byte 0x80 must not reach the file: it is written as FF8000 and comes back as
    // 0xffff8000. Opacity travels separately in the alpha field set above.
    stroke.color = 0x80ff8000u;
    TiXmlElement layer("Layer");
    ASSERT_TRUE(WriteKvxLayerPayload(Source(), &layer, nullptr, "p"));
    const TiXmlElement* first = layer.FirstChildElement("S");
    ASSERT_NE(first, nullptr);
    // No "c" is written for the default black, while name, visible and alpha appear even at their
    // defaults.
    EXPECT_EQ(Print(*first), "<S aa=\"false\" name=\"\" visible=\"true\" alpha=\"255\" type=\"rect\" x=\"1\" y=\"2\" "
                             "w=\"3\" h=\"4\" />");
    // A stroke carries no "type", so a missing type has to read as a stroke. Its opacity is
    // written twice, as "alpha" and "a", and reading uses the first.
    EXPECT_EQ(Print(*first->NextSiblingElement("S")),
              "<S c=\"FF8000\" aa=\"false\" name=\"\" visible=\"true\" alpha=\"128\" r=\"2\" a=\"128\" p=\"0,0,1\" />");

    ASSERT_TRUE(ReadKvxLayerPayload(Target(), &layer, nullptr, "p", nullptr, nullptr));
    ASSERT_EQ(Target().objects.Count(), 2);
    EXPECT_EQ(Target().objects.Get(0)->color, 0xff000000u);
    EXPECT_EQ(Target().objects.Get(1)->color, 0xffff8000u) << "alpha is not stored";
    EXPECT_EQ(Target().objects.CurrentIndex(), 1) << "the last object read is current";
    EXPECT_TRUE(Target().objects.IsSelected(1));

    // Only "true" is true; "a" is not read; "alpha" that is no integer
    // keeps the fresh value.
    const CMangaVectorObject& o = Read1("<S aa=\"1\" visible=\"yes\" alpha=\"x\" a=\"7\" r=\"3\" />");
    EXPECT_FALSE(o.aa);
    EXPECT_FALSE(o.visible);
    EXPECT_EQ(o.alpha, 255);
    // The element names no type, which is how the writer marks a stroke.
    EXPECT_EQ(o.kind, kVectorStroke);
    EXPECT_EQ(o.r, 3);
}

// Each element leaves attributes out, so the values checked include what the reader fills in for
// that kind.
TEST_F(PayloadTest, KindsReadWithTheirOwnDefaults)
{
    // Empty items in a number list are skipped: the double comma and the trailing one leave
    // 1,2,3,4, which is two points. An item that is not a number ends the list instead, as the
    // damaged cases show.
    const CMangaVectorObject& line = Read1("<S type=\"line\" r=\"2\" p=\"1,2,,3,4,\" />");
    EXPECT_EQ(line.kind, kVectorLine);
    ASSERT_EQ(line.points.Size(), 2u);
    EXPECT_EQ(line.points[1].x, 3);
    EXPECT_EQ(line.points[1].y, 4);
    // The default depends on the kind: 0.5 for a line here, 1.0 for the polygon below.
    EXPECT_EQ(line.roundRate, 0.5);

    const CMangaVectorObject& poly = Read1("<S type=\"poly\" p=\"0,0,5,5,0,5\" />");
    EXPECT_EQ(poly.kind, kVectorPolygon);
    EXPECT_EQ(poly.roundRate, 1.0);
    EXPECT_FALSE(poly.oddEven);

    const CMangaVectorObject& ellipse = Read1("<S type=\"ellipse\" x=\"1.9\" y=\"-1.9\" w=\"10\" h=\"5\" "
                                              "round=\"true\" />");
    EXPECT_TRUE(ellipse.round);
    EXPECT_EQ(ellipse.box, TRect(1, -1, 10, 5)) << "truncated toward zero";

    const CMangaVectorObject& frame = Read1("<S type=\"frect\" x=\"10\" y=\"10\" w=\"-4\" h=\"-6\" r=\"2.7\" />");
    // A negative size is turned around, not dropped: x becomes 10 - 4 = 6 with width 4, and y
    // becomes 10 - 6 = 4 with height 6.
    EXPECT_EQ(frame.box, TRect(6, 4, 4, 6));
    // The line width is cut to a whole number, 2.7 to 2, and not rounded to 3.
    EXPECT_EQ(frame.r, 2);

    // A kind the file does not know keeps the common values; written back
    // with them only, it reads as a stroke without points.
    const CMangaVectorObject& odd = Read1("<S type=\"spline\" name=\"keep\" c=\"00ff00\" visible=\"false\" />");
    EXPECT_EQ(odd.kind, kVectorEmpty);
    EXPECT_EQ(odd.name, L"keep");
    EXPECT_EQ(odd.color, 0xff00ff00u);
    EXPECT_FALSE(odd.visible);

    const CMangaVectorObject& comic = Read1("<S type=\"comic\" name=\"P\" innerWidth=\"15\" open=\"true\" />");
    EXPECT_EQ(comic.kind, kVectorComicGuide);
    EXPECT_EQ(comic.innerWidth, 15);
    EXPECT_EQ(comic.outerWidth, 0) << "absent page values read as 0";
    EXPECT_TRUE(comic.open);

    // "rot" is read though never written.
    EXPECT_EQ(Read1("<S type=\"rect\" rot=\"0.5\" />").rot, 0.5);
}

// Nothing a damaged element holds may crash, overflow or read past a list.
TEST_F(PayloadTest, DamagedAttributesKeepDefaultsAndBounds)
{
    // Mixes values far outside int, nan and inf, text where a number belongs, and lists that end
    // in the middle of a point, across the kinds of object.
    const std::vector<std::string> damaged = {
        "<S type=\"rect\" x=\"1e308\" y=\"-1e308\" w=\"nan\" h=\"inf\" />",
        "<S type=\"frect\" x=\"abc\" w=\"9e99\" r=\"-9e99\" />",
        "<S type=\"line\" r=\"1e300\" p=\"1,2,3\" />",
        "<S p=\"1,2,3,4,5\" r=\"x\" m=\"y\" />",
        "<S type=\"poly\" p=\"1,x,3,4\" roundRate=\"q\" />",
        "<S type=\"img\" x=\"1e20\" dpi=\"z\" zoomx=\"w\" repeatx=\"1.5\" />",
        "<S type=\"text\" ofsx=\"abc\" ofsy=\"1\" />",
        "<S type=\"comic\" innerWidth=\"wide\" />",
        "<S type=\"3d\" x=\"1e300\" w=\"-1e300\" />",
        "<S alpha=\"99999\" />",
    };
    // Converting a double such as 1e308 or nan to int is undefined in C++, so limits have to be
    // applied before the conversion. The bound checked is 1 << 24, or 16,777,216.
    for (const std::string& s : damaged) {
        const CMangaVectorObject& o = Read1(s);
        EXPECT_LE(std::abs(o.box.x), 1 << 24) << s;
        EXPECT_LE(std::abs(o.box.width), 1 << 24) << s;
        EXPECT_LE(std::abs(o.r), 1 << 24) << s;
    }
    // Five numbers make one stroke point of three, and the left-over 4 and 5 are dropped.
    EXPECT_EQ(Read1("<S p=\"1,2,3,4,5\" />").strokePoints.size(), 1u) << "whole groups of three only";
    // Plain points take two numbers, so the third is left over and dropped.
    EXPECT_EQ(Read1("<S type=\"line\" p=\"1,2,3\" />").points.Size(), 1u);
    // The 1 has no partner when the list stops at x, and the valid 3,4 after it is not picked up,
    // so no point is made.
    EXPECT_EQ(Read1("<S type=\"poly\" p=\"1,x,3,4\" />").points.Size(), 0u) << "the list ends at a bad number";
    // 255 is both the top of the range and the fresh value, so this holds whether the reader
    // clamps 99999 or ignores it.
    EXPECT_EQ(Read1("<S alpha=\"99999\" />").alpha, 255);
    // Coordinates and line width have different limits. Coordinates stop at plus or minus
    // 16,777,216 and keep their sign, while the width stops at 16,384.
    const CMangaVectorObject& far = Read1("<S type=\"line\" p=\"1e300,-1e300,2,3\" r=\"1e9\" />");
    ASSERT_EQ(far.points.Size(), 2u);
    EXPECT_EQ(far.points[0].x, 1 << 24);
    EXPECT_EQ(far.points[0].y, -(1 << 24));
    EXPECT_EQ(far.r, 1 << 14);
    EXPECT_EQ(Read1("<S type=\"frame\" r=\"-4\" />").r, 0) << "no negative line width";
    // The position is taken as a pair: ofsy is a valid 1, yet it is dropped because ofsx cannot be
    // read.
    EXPECT_EQ(Read1("<S type=\"text\" ofsx=\"abc\" ofsy=\"1\" />").box.y, 0) << "a bad position changes nothing";
    // An unreadable width is not the same as an absent one: here the object's fresh 18 survives,
    // while an absent page value reads as 0.
    EXPECT_EQ(Read1("<S type=\"comic\" innerWidth=\"wide\" />").innerWidth, 18) << "the fresh value stays";
}

// Rounding is read within the share of a corner the option bars offer, so a
// rate no painter could set cannot stretch every outline; rates within it
// keep their value.
TEST_F(PayloadTest, RoundingRateStaysWithinAWholeCorner)
{
    // Covers values inside the range, both ends, and values past either end. For a polygon, nan
    // gives 1.0, which is also its default; nan fails every ordered comparison, so a plain range
    // check would not catch it.
    const struct {
        const char* type;
        const char* rate;
        double read;
    } cases[] = {
        {"poly", "0.25", 0.25}, {"poly", "1", 1.0}, {"poly", "0", 0.0}, {"poly", "65536", 1.0},
        {"poly", "-3", 0.0}, {"poly", "1e300", 1.0}, {"poly", "nan", 1.0}, {"rect", "0.6", 0.6},
        {"rect", "1.5", 1.0}, {"rect", "-0.2", 0.0},
    };
    for (const auto& c : cases) {
        // The same string serves both kinds, so the rect also carries a point list.
        const std::string s = std::string("<S type=\"") + c.type + "\" round=\"true\" roundRate=\"" + c.rate
            + "\" p=\"0,0,50,0,25,40\" />";
        const CMangaVectorObject& o = Read1(s);
        EXPECT_TRUE(o.round) << s;
        EXPECT_EQ(o.roundRate, c.read) << s;
    }
}

TEST_F(PayloadTest, TheListHoldsAtMostItsCapacity)
{
    // Each x holds its own index, which shows below which objects were kept: the first ones in
    // file order, with the last five dropped.
    std::string many;
    for (int i = 0; i < kVectorObjectCapacity + 5; ++i)
        many += "<S type=\"rect\" x=\"" + std::to_string(i) + "\" />";
    // Read also expects success, so dropping the surplus is not reported as a failure.
    Read(many);
    ASSERT_EQ(Target().objects.Count(), kVectorObjectCapacity);
    EXPECT_EQ(Target().objects.Get(kVectorObjectCapacity - 1)->box.x, kVectorObjectCapacity - 1);

    // An empty layer writes nothing and reads back empty.
    Target().objects.Clear();
    TiXmlElement layer("Layer");
    // Nothing was added to the source in this test, so its list is empty here.
    ASSERT_TRUE(WriteKvxLayerPayload(Source(), &layer, nullptr, "p"));
    EXPECT_EQ(layer.FirstChild(), nullptr);
    EXPECT_TRUE(ReadKvxLayerPayload(Target(), &layer, nullptr, "p", nullptr, nullptr));
    EXPECT_EQ(Target().objects.Count(), 0);
}

// Writes an 8-bit image, a 1-bit image, a blank 32-bit image and a text, at indexes 0 to 3, then
// checks both the objects read back and the raw entries in the pack.
TEST_F(PayloadTest, PixelsTravelInEntriesNamedByTheObjectsIndex)
{
    TiledImage8 grey;
    ASSERT_TRUE(grey.Resize(300, 200));
    // The first and the last pixel are set, so an image cut short or shifted on the way would
    // show.
    grey.SetPixel(299, 199, 77);
    grey.SetPixel(0, 0, 5);
    ASSERT_TRUE(Add().SetImage8(grey, kVectorImage));
    TiledImage1 bits;
    ASSERT_TRUE(bits.Resize(100, 3));
    bits.SetPixel(99, 2, 1);
    CMangaVectorObject& one = Add();
    ASSERT_TRUE(one.SetImage1(bits, kVectorImage));
    // Position and pixels are stored apart: the box read back must join this position with the
    // image's 100 x 3 size.
    one.SetPosition(-4, 9);
    TiledImage32 empty;
    // Resized but never painted, so there are no rows to store. Its entry still exists, with size
    // 0, and so the text after it keeps index 3.
    ASSERT_TRUE(empty.Resize(10, 10));
    ASSERT_TRUE(Add().SetImage32(empty, kVectorImage));
    TiledImage32 glyphs;
    ASSERT_TRUE(glyphs.Resize(5, 5));
    glyphs.SetPixel(2, 2, 0xff102030u);
    CMangaVectorObject& text = Add();
    ASSERT_TRUE(text.SetImage32(glyphs, kVectorText));
    text.SetPosition(30, 40);

    RoundTripThroughPack("p.pac", "layer2vector");
    ASSERT_EQ(Target().objects.Count(), 4);
    const CMangaVectorObject& g = *Target().objects.Get(0);
    EXPECT_EQ(g.kind, kVectorImage);
    EXPECT_EQ(g.bpp, 8);
    EXPECT_EQ(g.box, TRect(0, 0, 300, 200));
    EXPECT_EQ(g.image8.GetPixel(299, 199), 77);
    EXPECT_EQ(g.image8.GetPixel(0, 0), 5);
    const CMangaVectorObject& b = *Target().objects.Get(1);
    EXPECT_EQ(b.bpp, 1);
    EXPECT_EQ(b.box, TRect(-4, 9, 100, 3));
    EXPECT_EQ(b.image1.GetPixel(99, 2), 1);
    EXPECT_EQ(Target().objects.Get(2)->kind, kVectorEmpty) << "an entry without rows gives no pixels";
    const CMangaVectorObject& t = *Target().objects.Get(3);
    EXPECT_EQ(t.kind, kVectorText);
    EXPECT_EQ(t.box, TRect(30, 40, 5, 5)) << "loading the pixels keeps the text's place";
    EXPECT_EQ(t.image32.GetPixel(2, 2), 0xff102030u);

    // Reads the entries directly, since the checks on objects above say nothing about how the rows
    // are stored.
    CPacReader reader;
    ASSERT_TRUE(reader.Open(Path("p.pac")));
    TPacEntryHeader header;
    std::vector<std::uint8_t> rows;
    ASSERT_TRUE(reader.ReadEntry("layer2vector1", header, rows));
    EXPECT_EQ(header.compression, kPacZlib);
    // 100 pixels need 13 bytes, padded to 16, and every row has 4 bytes more, giving 3 x 20 = 60.
    // All three rows are stored although the one set pixel is in the last.
    EXPECT_EQ(rows.size(), 3u * (4 + 16)) << "a 1-bit row of 100 pixels takes 16 bytes";
    ASSERT_TRUE(reader.ReadEntry("layer2vector2", header, rows));
    EXPECT_EQ(header.originalSize, 0u);

    // Deleting the first object renumbers the next one's entry.
    Source().objects.RemoveAt(0);
    // Reading appends to the list, so it is emptied to make index 0 the first object of the second
    // pack.
    Target().objects.Clear();
    RoundTripThroughPack("q.pac", "layer2vector");
    CPacReader again;
    ASSERT_TRUE(again.Open(Path("q.pac")));
    // The 1-bit image was entry 1 and is now entry 0. With three objects left the names end at 2,
    // so a name ending in 3 must not be found.
    ASSERT_TRUE(again.FindEntry("layer2vector0", header));
    EXPECT_EQ(Target().objects.Get(0)->bpp, 1);
    EXPECT_FALSE(again.FindEntry("layer2vector3", header));
}

// Four objects fail to get pixels for different reasons: no entry, a width of 40000, a depth of 16
// bits, and a text without an entry.
TEST_F(PayloadTest, MissingOrUnusableEntriesLeaveObjectsWithoutPixels)
{
    {
        CFile pack;
        ASSERT_TRUE(pack.OpenWrite(Path("e.pac")));
        // The pack itself is sound and its entries v1 and v2 can be found, but their eight bytes
        // are no picture. They belong to the second and third objects; the first and fourth have
        // no entry.
        const std::uint8_t junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        ASSERT_TRUE(WritePacEntry(pack, junk, 8, "v1", kPacZlib));
        ASSERT_TRUE(WritePacEntry(pack, junk, 8, "v2", kPacZlib));
        ASSERT_TRUE(FinishPack(pack));
    }
    CPacReader reader;
    ASSERT_TRUE(reader.Open(Path("e.pac")));
    const TElement e("<Layer>"
                     "<S type=\"img\" x=\"5\" y=\"5\" width=\"10\" height=\"10\" bpp=\"32\" />"
                     "<S type=\"img\" width=\"40000\" height=\"10\" bpp=\"8\" />"
                     "<S type=\"img\" width=\"10\" height=\"10\" bpp=\"16\" />"
                     "<S type=\"text\" name=\"N\" ofsx=\"3\" ofsy=\"4\" width=\"2\" height=\"2\" bpp=\"32\">"
                     "<Line text=\"T\" /></S>"
                     "</Layer>");
    // Still succeeds: images left without pixels do not fail the read, unlike a text whose drawing
    // the budget refuses.
    EXPECT_TRUE(ReadKvxLayerPayload(Target(), e.Get(), &reader, "v", nullptr, nullptr));
    ASSERT_EQ(Target().objects.Count(), 4);
    for (int i = 0; i < 3; ++i) {
        // The objects stay in the list as empty ones, so the index of those after them, and with
        // it their entry names, does not shift.
        EXPECT_EQ(Target().objects.Get(i)->kind, kVectorEmpty) << i;
        EXPECT_EQ(Target().objects.Get(i)->box, TRect()) << "an object without a box takes no position";
    }
    const CMangaVectorObject& text = *Target().objects.Get(3);
    EXPECT_EQ(text.kind, kVectorText);
    // The text of the Line replaces the stored name "N".
    EXPECT_EQ(text.name, L"T");
    EXPECT_EQ(text.box.x, 3);
    EXPECT_EQ(text.box.y, 4);
}

// A text object whose pixels the file does not hold is drawn anew: a few
// bytes can ask for a picture of hundreds of megapixels, and a file can
// hold thousands of them. Each drawing may make no surface larger than the
// read's budget has left and pays for its picture; a read without a pack's
// budget pays from one of the layer's own pixels (200 x 100 here).
TEST_F(PayloadTest, TextDrawnAnewIsPaidFromTheReadsBudget)
{
    const auto text = [](int pixels, int characters) {
        return "<S type=\"text\" font=\"Sans\" unit=\"pixel\" cs=\"" + std::to_string(pixels) +
               "\" rotRad=\"0.3\"><Line text=\"" + std::string(static_cast<std::size_t>(characters), 'W') +
               "\" /></S>";
    };
    // An undrawn text keeps its kind and place in the list, so the kind alone does not tell; the
    // box must also be larger than one pixel both ways.
    const auto drawn = [&](int i) {
        const CMangaVectorObject& o = *Target().objects.Get(i);
        return o.kind == kVectorText && o.box.width > 1 && o.box.height > 1;
    };

    // Without a pack: a small text fits the layer's own pixels, one of about
    // 11,000 x 3,500 pixels does not, and the small one after it still fits.
    {
        Target().objects.Clear();
        const TElement e("<Layer>" + text(12, 3) + text(120, 90) + text(12, 3) + "</Layer>");
        EXPECT_FALSE(ReadKvxLayerPayload(Target(), e.Get(), nullptr, "p", nullptr, nullptr))
            << "an object left without its picture is reported";
        ASSERT_EQ(Target().objects.Count(), 3);
        EXPECT_TRUE(drawn(0));
        EXPECT_FALSE(drawn(1));
        EXPECT_EQ(Target().objects.Get(1)->image32.width, 0) << "no picture was made for it";
        // A refused drawing costs nothing, and the read goes on to later objects instead of
        // stopping at the first refusal.
        EXPECT_TRUE(drawn(2));
    }

    // Under a document's budget: forty texts of about 600 KB of picture each
    // against 2 MB draw only what the budget holds, and every one drawn is
    // paid for.
    {
        {
            // An empty pack is enough: the budget hangs on a reader, and a reader needs a file to
            // open.
            CFile pack;
            ASSERT_TRUE(pack.OpenWrite(Path("t.pac")));
            ASSERT_TRUE(FinishPack(pack));
        }
        CPacReader reader;
        ASSERT_TRUE(reader.Open(Path("t.pac")));
        // 2 << 20 is 2,097,152 bytes. The reader keeps a plain pointer, so the budget must stay
        // alive for as long as the reader is used.
        CReadBudget budget(std::int64_t{2} << 20);
        reader.budget = &budget;
        std::string many;
        for (int i = 0; i < 40; ++i)
            many += text(48, 24);
        Target().objects.Clear();
        const TElement e("<Layer>" + many + "</Layer>");
        EXPECT_FALSE(ReadKvxLayerPayload(Target(), e.Get(), &reader, "p", nullptr, nullptr));
        ASSERT_EQ(Target().objects.Count(), 40);
        std::int64_t paid = 0;
        int count = 0;
        for (int i = 0; i < 40; ++i) {
            if (!drawn(i))
                continue;
            ++count;
            const TRect& box = Target().objects.Get(i)->box;
            // Four bytes a pixel over the whole box, computed in 64 bits before multiplying.
            paid += std::int64_t{4} * box.width * box.height;
        }
        // At about 600 KB each, three texts fit in 2 MB. The bounds are loose because the size of
        // the box depends on the font the machine supplies.
        EXPECT_GE(count, 1);
        EXPECT_LT(count, 10) << "far fewer than the forty asked for";
        // An exact match shows two things: each picture is charged at its box size, and refused
        // ones add nothing.
        EXPECT_EQ(budget.Inflated(), paid);
        EXPECT_LE(budget.Inflated(), budget.Limit());
        EXPECT_FALSE(budget.Exceeded()) << "a drawing refused is not a damaged entry";
    }
}

// Without a pack there is nowhere to put pixels, so the image object keeps its element but comes
// back empty, while the rectangle returns whole.
TEST_F(PayloadTest, StandaloneLayerDocumentCarriesNoPixels)
{
    Add().SetRect(1, 2, 3, 4);
    TiledImage32 pixels;
    ASSERT_TRUE(pixels.Resize(4, 4));
    pixels.SetPixel(1, 1, 0xffffffffu);
    ASSERT_TRUE(Add().SetImage32(pixels, kVectorImage));
    TiXmlDocument xml;
    EXPECT_TRUE(WriteKvxVectorLayerXml(640, 480, Source(), xml));
    TiXmlPrinter printer;
    xml.Accept(&printer);
    const std::string text = printer.CStr();
    // rfind with position 0 tests for a prefix: it matches at the very start or not at all.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>", 0), 0u) << text;
    EXPECT_NE(text.find("<VL w=\"640\" h=\"480\">"), std::string::npos);
    // No attribute may point to a pack entry, since none goes with this document.
    EXPECT_EQ(text.find("bin="), std::string::npos);

    // Parsed again from the printed text, so that printing and encoding are part of the round
    // trip.
    TiXmlDocument back;
    back.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    EXPECT_TRUE(ReadKvxVectorLayerXml(Target(), &back, nullptr, nullptr));
    ASSERT_EQ(Target().objects.Count(), 2);
    EXPECT_EQ(Target().objects.Get(0)->box, TRect(1, 2, 3, 4));
    EXPECT_EQ(Target().objects.Get(1)->kind, kVectorEmpty);

    TiXmlDocument other;
    other.Parse("<Other />", nullptr, TIXML_ENCODING_UTF8);
    // A document whose root is not the expected element is refused.
    EXPECT_FALSE(ReadKvxVectorLayerXml(Target(), &other, nullptr, nullptr));
}

// The inputs of the payload fuzz target's seed corpus, some of them found
// by fuzzing, read as that target reads them (a first byte choosing the
// reader); each one read twice into one layer, so that the second read
// meets what the first one left.
TEST_F(PayloadTest, FuzzSeedInputsReadRepeatedly)
{
    // The macro must expand to a string literal, as it is joined to the rest of the path at
    // compile time.
    const QDir folder(QStringLiteral(VORN_TEST_DATA_DIR "/../../fuzz/corpus/payload_xml_fuzz"));
    const QStringList names = folder.entryList(QDir::Files);
    // A wrong path gives an empty list, and the loop would then pass without reading anything.
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = f.readAll();
        ASSERT_FALSE(bytes.isEmpty());
        TiXmlDocument xml;
        // Skips the byte that chooses the reader. QByteArray ends its data with a zero, which
        // Parse needs to find the end. Parse errors are not checked, as damaged inputs are
        // expected; just a root element is required.
        xml.Parse(bytes.constData() + 1, nullptr, TIXML_ENCODING_UTF8);
        const TiXmlElement* root = xml.FirstChildElement();
        ASSERT_NE(root, nullptr) << name.toStdString();
        for (int round = 0; round < 2; ++round) {
            // A first byte of 'A', 65, gives 65 % 4 = 1 and so the text style reader. Results are
            // ignored because a damaged input may rightly fail; what counts is that both reads
            // return.
            switch (bytes[0] % 4) {
            case 0:
                (void)ReadKvxLayerPayload(Target(), root, nullptr, "p", nullptr, nullptr);
                break;
            case 1:
                ReadKvxTextLayer(root, Target().textStyle, nullptr);
                break;
            case 2:
                (void)ReadKvxMaterial(Target(), root, nullptr, "m");
                break;
            default:
                (void)ReadKvxVectorLayerXml(Target(), &xml, nullptr, nullptr);
                break;
            }
        }
    }
}

// Reads nine elements, good and damaged, then writes the result to a pack and reads it into
// another layer.
TEST_F(PayloadTest, MaterialElementsReadWithDefaultsAndSurviveDamage)
{
    CMangaLayer& raster = *doc.GetLayer(2);
    const TElement e("<Layer>"
                     "<Material type=\"frameRect\" />"
                     "<Material type=\"framePoly\" num=\"3\" x0=\"7\" y0=\"8\" />"
                     "<Material type=\"framePoly\" num=\"0\" />"
                     "<Material type=\"framePoly\" num=\"2000000000\" />"
                     "<Material type=\"framePoly\" num=\"x\" />"
                     "<Material type=\"bitmap\" width=\"5\" height=\"5\" x=\"10.75\" y=\"4\" mulx=\"q\" />"
                     "<Material type=\"bitmap\" width=\"999999\" height=\"-1\" />"
                     "<Material type=\"unknown\" />"
                     "<Material type=\"frameRect\" fw=\"x\" red=\"300\" green=\"-5\" blue=\"abc\" />"
                     "</Layer>");
    EXPECT_TRUE(ReadKvxMaterial(raster, e.Get(), nullptr, "layer2overlay"));
    CMangaMaterialList& list = raster.materials;
    // Nine elements give five materials: the polygons with a count of 0, 2000000000 or "x" and the
    // unknown type are left out. The count has to be checked before points are made, or two
    // billion would be asked for.
    ASSERT_EQ(list.Count(), 5);
    const TMaterialState& rect = list.Get(0)->state;
    EXPECT_EQ(list.Get(0)->type, kMaterialFrameRect);
    // With no corners given, the frame takes the whole layer, from 0 to its height of 100.
    EXPECT_EQ(rect.x0, 0);
    EXPECT_EQ(rect.y1, 100);
    EXPECT_EQ(rect.fw, 4);
    EXPECT_EQ(rect.color, 0xff000000u);
    const TMaterialState& poly = list.Get(1)->state;
    // "num" alone sets how many points there are. Only point 0 has coordinates in the element, so
    // the others become 0,0.
    ASSERT_EQ(poly.points.Size(), 3u);
    EXPECT_EQ(poly.points[0].x, 7);
    EXPECT_EQ(poly.points[2].x, 0);
    EXPECT_EQ(poly.points[2].y, 0);
    // Bitmaps whose pixels are missing still join the list, 1 x 1.
    EXPECT_EQ(list.Get(2)->type, kMaterialBitmap);
    EXPECT_EQ(list.Get(2)->image.width, 1);
    EXPECT_EQ(list.Get(2)->state.x, 10.75);
    EXPECT_EQ(list.Get(2)->state.mulx, 1.0);
    EXPECT_EQ(list.Get(3)->image.width, 1);
    EXPECT_EQ(list.Get(4)->state.fw, 4);
    // 300 becomes 255, -5 becomes 0, and the unreadable blue also gives 0.
    EXPECT_EQ(list.Get(4)->state.color, 0xffff0000u) << "channels are clamped";

    // Written back: positions are whole pixels, frames keep their values.
    TiXmlElement out("Layer");
    {
        CFile pack;
        ASSERT_TRUE(pack.OpenWrite(Path("m.pac")));
        ASSERT_TRUE(WriteKvxMaterial(raster, &out, pack, "layer2overlay"));
        ASSERT_TRUE(FinishPack(pack));
    }
    // Steps past the two frames to the bitmap at index 2. The number at the end of its entry name
    // counts every material, not just bitmaps.
    const TiXmlElement* bitmap = out.FirstChildElement("Material")->NextSiblingElement()->NextSiblingElement();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(Print(*bitmap), "<Material type=\"bitmap\" width=\"1\" height=\"1\" bpp=\"32\" x=\"10\" y=\"4\" "
                              "mulx=\"1\" muly=\"1\" rot=\"0\" bin=\"layer2overlay2\" />");
    CPacReader reader;
    ASSERT_TRUE(reader.Open(Path("m.pac")));
    CMangaLayer& back = Target();
    EXPECT_TRUE(ReadKvxMaterial(back, &out, &reader, "layer2overlay"));
    ASSERT_EQ(back.materials.Count(), 5);
    // Reading keeps the fraction of 10.75 but writing cuts it to 10, so a position can change in
    // the first round trip.
    EXPECT_EQ(back.materials.Get(2)->state.x, 10);
    EXPECT_EQ(back.materials.Get(1)->state.points.Size(), 3u);
}

// The widest frame the program keeps is written as one element that the
// parse of outside text still takes, and read back whole; a count past it
// leaves the frame out.
TEST_F(PayloadTest, TheWidestFrameIsWrittenAndReadBackWhole)
{
    CMangaLayer& raster = *doc.GetLayer(2);
    TMaterialState s;
    // The coordinates follow from the index, so a lost or shifted point shows at the end of the
    // list: point 7 is (7, 1) and point 203 is (3, 40).
    for (int i = 0; i < kMaxFramePoints; ++i)
        s.points.Push(i % 200, i / 5);
    s.fw = 2;
    raster.materials.AddFrame(s, false, true);
    TiXmlElement out("Layer");
    {
        CFile pack;
        ASSERT_TRUE(pack.OpenWrite(Path("w.pac")));
        ASSERT_TRUE(WriteKvxMaterial(raster, &out, pack, "w"));
        ASSERT_TRUE(FinishPack(pack));
    }
    // Not const, because the count inside it is edited below.
    std::string text = Print(out);
    TiXmlDocument parsed;
    // Uses the parse meant for outside text and not a plain Parse, so that its limits are tested
    // against the longest element the writer can make.
    ASSERT_TRUE(ParseXmlText(parsed, text.data(), text.size(), TIXML_ENCODING_UTF8)) << parsed.ErrorDesc();
    EXPECT_TRUE(ReadKvxMaterial(Target(), parsed.RootElement(), nullptr, "w"));
    ASSERT_EQ(Target().materials.Count(), 1);
    const TPointList& back = Target().materials.Get(0)->state.points;
    ASSERT_EQ(back.Size(), static_cast<std::size_t>(kMaxFramePoints));
    EXPECT_EQ(back[kMaxFramePoints - 1].x, (kMaxFramePoints - 1) % 200);
    EXPECT_EQ(back[kMaxFramePoints - 1].y, (kMaxFramePoints - 1) / 5);

    const std::string num = "num=\"" + std::to_string(kMaxFramePoints) + "\"";
    // Raises the count by one and leaves the points as they are, so the count alone decides. The
    // quotes in the search text keep it from matching part of a longer number.
    text.replace(text.find(num), num.size(), "num=\"" + std::to_string(kMaxFramePoints + 1) + "\"");
    TiXmlDocument past;
    ASSERT_TRUE(ParseXmlText(past, text.data(), text.size(), TIXML_ENCODING_UTF8));
    // Removes the frame of the first read, so the count of 0 below speaks for the second one. The
    // read still succeeds although it leaves the frame out.
    Target().materials.items.Clear();
    EXPECT_TRUE(ReadKvxMaterial(Target(), past.RootElement(), nullptr, "w"));
    EXPECT_EQ(Target().materials.Count(), 0);
}

}  // namespace vector_payload_test
} // namespace vorn
