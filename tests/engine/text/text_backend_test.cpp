// The two text backends on real fonts, pinned to Debian's DejaVu and IPA
// Gothic through a fontconfig file of our own, so that every machine sees
// the same families. Checks properties, not exact pixels: grey levels on the
// smooth path, only full coverage on the plain path, a 1-bit result, and
// vertical faces that swap the block and stand wide glyphs upright.
#include "engine/image/image1.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/image/image_view_win32.h"
#include "engine/text/gdi/dib_section.h"
#include "engine/text/gdi/font_list.h"
#include "engine/text/gdi/gdi_label.h"
#include "engine/text/gdi/text_engine_win.h"
#include "engine/text/text_engine_qt.h"
#include "engine/text/text_style.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

namespace text_backend_test {

using namespace vorn;

// Fontconfig reads its file when the font database first loads, after main
// has started; this runs before main.
const bool kFontsPinned = [] {
    // The final 1 replaces a value already in the environment, so a setting on the developer's
    // machine cannot bring in other families.
    setenv("FONTCONFIG_FILE", VORN_TEST_DATA_DIR "/fonts/fonts.conf", 1);
    return true;
}();

// Putting @ in front of this name gives the vertical variant of the face.
const wchar_t* const kJapanese = L"IPAGothic";
const wchar_t* const kLatin = L"DejaVu Sans";

// Looks only for the folders the two packages install into, so a folder without its fonts still
// counts as present.
bool FontsPresent()
{
    return QDir(QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic")).exists() &&
           QDir(QStringLiteral("/usr/share/fonts/truetype/dejavu")).exists();
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, and from a helper it
// would leave only the helper while the test ran on.
#define REQUIRE_FONTS()                                                                                               \
    if (!FontsPresent())                                                                                              \
    GTEST_SKIP() << "fonts-dejavu-core and fonts-ipafont-gothic are not installed"

// Unit 1 makes cs a height in pixels, so these styles have a 40-pixel cell whatever the dpi passed
// to Render; the dpi test switches to unit 0, points. SetFamily also turns columns on when the
// face is a vertical one.
TTextStyle StyleFor(CTextEngineBase* engine, const std::wstring& face, const std::wstring& text)
{
    TTextStyle s;
    s.engine = engine;
    s.SetFamily(engine->Find(face));
    s.unit = 1;
    s.cs = 40;
    s.AddLine(text);
    return s;
}

// Collects the distinct alpha levels. Unsmoothed text gives exactly two, 0 and 255, and a larger
// set means there are greys.
std::set<int> Alphas(const CImage32& image)
{
    std::set<int> values;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            values.insert(static_cast<int>(image.GetPixel(x, y) >> 24));
    return values;
}

// Ink bounds of the alpha (or of set bits).
TRect InkBounds(const CImage32& image)
{
    // Pixels with alpha up to 128 are left out, so faint smoothing at the edges does not widen the
    // bounds.
    TRect r;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if ((image.GetPixel(x, y) >> 24) > 128)
                r.Unite(TRect(x, y, 1, 1));
    return r;
}

TEST(TextNative_Families, JapaneseFacesFirstWithVerticalVariants)
{
    REQUIRE_FONTS();
    CTextEngineWin* engine = GetGdiTextEngine();
    const CFontFamilyBase* ja = engine->Find(kJapanese);
    const CFontFamilyBase* vertical = engine->Find(std::wstring(L"@") + kJapanese);
    const CFontFamilyBase* latin = engine->Find(kLatin);
    ASSERT_NE(ja, nullptr);
    ASSERT_NE(vertical, nullptr);
    ASSERT_NE(latin, nullptr);
    EXPECT_EQ(ja->charset, kCharsetShiftJis);
    EXPECT_EQ(latin->charset, kCharsetAnsi);
    EXPECT_TRUE(vertical->GetForceColumn());
    EXPECT_FALSE(ja->GetForceColumn());
    int listed = 0;
    // The vertical variant has its own name with the @, so it does not add to this count.
    for (const CFontFamilyBase* f : engine->GetFamilies())
        listed += f->name == kJapanese;
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(engine->GetDefaultFamily(), engine->GetFamilies().front()) << "no MS UI Gothic here";
    EXPECT_EQ(GetGdiFontCharset(kJapanese), 128);
    // An unknown face is answered with 0, not with an error.
    EXPECT_EQ(GetGdiFontCharset(L"No Such Face"), 0);
    EXPECT_EQ(engine->GetName(), L"native");
}

TEST(TextNative_Families, FirstListingWinsAndThePreferredFaceIsDefault)
{
    // An engine of its own, so that rebuilding its list leaves the shared one alone for the other
    // tests.
    CTextEngineWin engine;
    // Five entries leave four families, because the second A is dropped and its charset 0 does not
    // replace the 128. The preferred face becomes the default although it stands third.
    engine.BuildFromListing({{L"A", 128}, {L"@A", 128}, {L"MS UI Gothic", 128}, {L"A", 0}, {L"B", 0}});
    ASSERT_EQ(engine.GetFamilies().size(), 4u);
    EXPECT_EQ(engine.Find(L"A")->charset, 128);
    EXPECT_EQ(engine.GetDefaultFamily()->name, L"MS UI Gothic");
    ASSERT_NE(engine.GetSecondFamily(), nullptr);
    EXPECT_EQ(dynamic_cast<CFontFamilyWin*>(engine.GetSecondFamily())->kind, 1);
    EXPECT_EQ(dynamic_cast<CFontFamilyWin*>(engine.GetThirdFamily())->kind, 0);
    EXPECT_EQ(engine.Find(L""), nullptr) << "stock entries stay outside the list";
    // Building again must forget the old default; without the preferred face, the first entry
    // takes its place.
    engine.BuildFromListing({{L"B", 0}, {L"C", 0}});
    EXPECT_EQ(engine.GetDefaultFamily()->name, L"B");
}

TEST(TextNative_Draw, SmoothPathHasGreysPlainPathOnlyFullCoverage)
{
    REQUIRE_FONTS();
    CTextEngineWin* engine = GetGdiTextEngine();
    for (const bool smooth : {true, false}) {
        TTextStyle s = StyleFor(engine, kLatin, L"Rag 0");
        s.antialias = smooth;
        s.color = 0xff204060u;
        CImage32 image;
        s.Render(image, 350);
        const std::set<int> alphas = Alphas(image);
        // Both ends must occur: untouched background and fully covered pixels. A blank or
        // completely filled image would fail here.
        EXPECT_TRUE(alphas.count(0) && alphas.count(255)) << smooth;
        EXPECT_EQ(alphas.size() > 2, smooth) << "greys only when smooth";
        EXPECT_GT(image.height, 30);
        EXPECT_LT(image.height, 60) << "a 40-pixel cell";
        // Samples the leftmost ink column at half height, which falls on the stem of the R. Alpha
        // is masked off because a smoothed edge may be partly covered; the colour itself must be
        // the style's own there, not mixed with the background.
        EXPECT_EQ(image.GetPixel(InkBounds(image).x, InkBounds(image).y + InkBounds(image).height / 2) & 0xffffff,
                  0x204060u);
    }
}

TEST(TextNative_Draw, MonoGivesBitsOfThePlainBlock)
{
    REQUIRE_FONTS();
    CTextEngineWin* engine = GetGdiTextEngine();
    TTextStyle s = StyleFor(engine, kLatin, L"Mono");
    s.AddLine(L"two");
    s.antialias = 0;
    CImage32 plain;
    s.Render(plain, 350);
    CImage1 mono;
    // Rendered from the same style as the plain image, so the two can be compared pixel by pixel;
    // a bit is set exactly where the plain path has alpha 255.
    s.RenderForVector(mono, 350);
    EXPECT_EQ(mono.width, plain.width);
    EXPECT_EQ(mono.height, plain.height);
    int set = 0;
    for (int y = 0; y < mono.height; ++y)
        for (int x = 0; x < mono.width; ++x) {
            set += mono.GetPixel(x, y);
            EXPECT_EQ(mono.GetPixel(x, y) != 0, (plain.GetPixel(x, y) >> 24) == 255);
        }
    // Two blank images would agree everywhere, so some ink is required.
    EXPECT_GT(set, 50);
}

TEST(TextNative_Draw, VerticalFaceSwapsTheBlockAndStandsWideGlyphsUpright)
{
    REQUIRE_FONTS();
    CTextEngineWin* engine = GetGdiTextEngine();
    // The character is a single horizontal stroke, which makes its direction easy to measure: if
    // the glyph lay on its side, the stroke would run down the column.
    TTextStyle across = StyleFor(engine, kJapanese, L"一一一");
    TTextStyle down = StyleFor(engine, std::wstring(L"@") + kJapanese, L"一一一");
    EXPECT_EQ(down.column, 1) << "the vertical face forces columns";
    CImage32 a;
    CImage32 d;
    across.Render(a, 350);
    down.Render(d, 350);
    EXPECT_GT(a.width, a.height);
    EXPECT_GT(d.height, d.width);
    // The length of the line is kept when it becomes a column, give or take a few pixels of
    // rounding.
    EXPECT_NEAR(d.height, a.width, 4);
    // The stroke of each 一 still runs across the column after both turns.
    TRect firstGlyph;
    // Searches only a square at the top, as high as the column is wide, which is about one glyph.
    // The ink of the whole column would be tall even with upright glyphs and prove nothing.
    for (int y = 0; y < d.width; ++y)
        for (int x = 0; x < d.width; ++x)
            if ((d.GetPixel(x, y) >> 24) > 128)
                firstGlyph.Unite(TRect(x, y, 1, 1));
    EXPECT_GT(firstGlyph.width, 3 * firstGlyph.height);
    CImage1 mono;
    down.RenderForVector(mono, 350);
    EXPECT_GT(mono.height, mono.width) << "the 1-bit path turns too";
}

TEST(TextNative_Draw, RefusedSurfaceKeepsTheOldImage)
{
    REQUIRE_FONTS();
    TTextStyle s = StyleFor(GetGdiTextEngine(), kLatin, L"WWWWWWWWWWWWWWWW");
    // Sixteen wide letters at this size need a surface too large to be made. Render must then give
    // up before it resizes or clears the caller's image.
    s.cs = 100000;
    CImage32 image(7, 5);
    image.Fill(0x12345678u);
    s.Render(image, 350);
    EXPECT_EQ(image.width, 7);
    EXPECT_EQ(image.GetPixel(3, 3), 0x12345678u);
    CImage1 mono(7, 5);
    s.RenderForVector(mono, 350);
    EXPECT_EQ(mono.width, 7);
}

TEST(TextNative_Draw, DpiArgumentScalesPointsWithoutChangingTheStyle)
{
    REQUIRE_FONTS();
    TTextStyle s = StyleFor(GetGdiTextEngine(), kLatin, L"Hg");
    // Unit 0 takes cs as points, 72 to the inch: 10 points are 48.6 pixels at 350 dpi and 83.3 at
    // 600. Cut to 48 and 83, they give the ratio of about 1.73 expected below.
    s.unit = 0;
    s.cs = 10;
    CImage32 at350;
    CImage32 at600;
    s.Render(at350, 350);
    s.Render(at600, 600);
    // The dpi argument counts for one call only; after rendering at 600 the style still holds 350.
    EXPECT_EQ(s.dpi, 350);
    EXPECT_NEAR(static_cast<double>(at600.height) / at350.height, 83.0 / 48.0, 0.12);
}

TEST(TextQt_Draw, ThreeExtraRowsAndNoMonoDrawing)
{
    REQUIRE_FONTS();
    CTextEngineQt* engine = GetQtTextEngine();
    EXPECT_EQ(engine->GetName(), L"qt");
    // Capitals and low letters share font and size, so a height taken from the font's own line
    // metrics would be equal for both.
    TTextStyle caps = StyleFor(engine, kLatin, L"HHH");
    TTextStyle low = StyleFor(engine, kLatin, L"xxx");
    CImage32 a;
    CImage32 b;
    caps.Render(a, 350);
    low.Render(b, 350);
    EXPECT_GT(a.height, b.height) << "line height follows the characters' own boxes";
    EXPECT_GT(Alphas(a).size(), 2u);
    // The ink ends 3 rows (plus a little antialiasing) above the bottom.
    const TRect ink = InkBounds(a);
    EXPECT_GE(a.height - (ink.y + ink.height), 3);
    // Filled beforehand, so that both a resize and a cleared pixel would show: this engine has to
    // leave a 1-bit image as it is.
    CImage1 mono(5, 5);
    (void)mono.Fill(1);
    caps.RenderForVector(mono, 350);
    EXPECT_EQ(mono.width, 5);
    EXPECT_EQ(mono.GetPixel(2, 2), 1);
    // Without lines there is no text height, and only the three extra rows remain.
    TTextStyle empty;
    empty.engine = engine;
    CImage32 none;
    empty.Render(none, 350);
    EXPECT_EQ(none.height, 3);
}

TEST(TextQt_Families, DefaultFamilyExistsAndForeignEntriesDrawWithIt)
{
    REQUIRE_FONTS();
    CTextEngineQt* engine = GetQtTextEngine();
    ASSERT_NE(engine->GetDefaultFamily(), nullptr);
    EXPECT_NE(engine->Find(kLatin), nullptr);
    // A plain base entry that is not from this engine's list. The style holds just its address, so
    // it has to outlive the call to Render.
    CFontFamilyBase foreign(L"DejaVu Sans");
    TTextStyle s = StyleFor(engine, kLatin, L"Ab");
    s.family = &foreign;
    CImage32 image;
    s.Render(image, 350);
    EXPECT_GT(InkBounds(image).width, 10);
}

// Rows are padded to whole groups of four bytes: 1 pixel takes 4 bytes, and 33 pixels need 5,
// which become 8.
TEST(TextDib_Section, RowsPaddingAndBitOrder)
{
    CDibSection dib;
    ASSERT_TRUE(dib.Create1(1, 1));
    EXPECT_EQ(dib.RowBytes(), 4);
    ASSERT_TRUE(dib.Create1(33, 2));
    EXPECT_EQ(dib.RowBytes(), 8);
    EXPECT_EQ(dib.bits[0], 0) << "cleared to black";
    dib.bits[0] = 0x80; // leftmost pixel of the top row
    CImage1 image;
    dib.CopyTo1Bit(image);
    ASSERT_EQ(image.width, 33);
    EXPECT_EQ(image.GetPixel(0, 0), 1);
    // Pixel 7 is the one that would be set if the bits were read from the lowest up.
    EXPECT_EQ(image.GetPixel(7, 0), 0);
    EXPECT_EQ(image.GetPixel(0, 1), 0);
    CImage8 grey(2, 2);
    dib.CopyTo8(grey); // another depth: nothing
    // A failed Create1 also gives up the earlier surface, so there is no device left. Release must
    // cope with that, and with being called twice.
    EXPECT_FALSE(dib.Create1(0, 5));
    EXPECT_EQ(dib.Dc(), nullptr);
    dib.Release();
    dib.Release();
    ASSERT_TRUE(dib.Create24(2, 1));
    dib.bits[0] = 10; // red, green, blue in memory
    dib.bits[1] = 20;
    dib.bits[2] = 30;
    CImage32 colour(2, 1);
    dib.CopyTo32(colour);
    // 10, 20 and 30 are 0a, 14 and 1e, with red highest below the alpha. The section stores no
    // alpha, so the copy comes out opaque.
    EXPECT_EQ(colour.GetPixel(0, 0), 0xff0a141eu);
}

TEST(TextDib_Section, PaintedTextBecomesSetBits)
{
    REQUIRE_FONTS();
    CDibSection dib;
    ASSERT_TRUE(dib.Create1(40, 40));
    {
        // The inner scope ends the painter before the bits are read, so that its drawing is
        // finished by then.
        QPainter p(dib.Dc());
        p.fillRect(5, 5, 10, 10, Qt::white);
    }
    CImage1 image;
    dib.CopyTo1Bit(image);
    EXPECT_EQ(image.GetPixel(6, 6), 1);
    EXPECT_EQ(image.GetPixel(20, 20), 0);
}

TEST(TextDib_PackedHeader, PaletteAndBitsStayInsideTheBlock)
{
    // A core header of 12 bytes, two colours of 3 bytes and one padded row of 4. The bits
    // therefore start at 12 + 6 = 18.
    std::vector<std::uint8_t> core(12 + 2 * 3 + 4, 0);
    core[0] = 12;
    core[10] = 1; // 1 bit per pixel
    EXPECT_EQ(DibPaletteSize(core.data(), static_cast<std::int64_t>(core.size())), 2);
    EXPECT_EQ(DibBits(core.data(), static_cast<std::int64_t>(core.size()), nullptr), core.data() + 18)
        << "core colour tables hold 3-byte entries";
    // A 40-byte info header followed by three 4-byte colour masks. Bytes 44 and 45 are the green
    // mask, 0x07e0 in little-endian order: six bits of green, which marks the 565 layout.
    std::vector<std::uint8_t> info(40 + 12, 0);
    info[0] = 40;
    info[14] = 16;
    info[16] = 3;
    info[44] = 0xe0;
    info[45] = 0x07;
    bool is565 = false;
    // Offset 52 is also the end of this block. A pointer to the end is accepted, as no pixel is
    // read here; with 44 bytes the masks themselves do not fit.
    EXPECT_EQ(DibBits(info.data(), static_cast<std::int64_t>(info.size()), &is565), info.data() + 52);
    EXPECT_TRUE(is565);
    EXPECT_EQ(DibBits(info.data(), 44, nullptr), nullptr) << "masks beyond the block";
    info[14] = 8;
    info[16] = 0;
    // The header alone decides the count: 8 bits per pixel give 256 entries. These would take 1024
    // bytes after the header, far beyond the 52 present, so DibBits answers null.
    EXPECT_EQ(DibPaletteSize(info.data(), static_cast<std::int64_t>(info.size())), 256);
    EXPECT_EQ(DibBits(info.data(), static_cast<std::int64_t>(info.size()), nullptr), nullptr);
    // Eight bytes are less than a header, so nothing in it may be relied on and the count is 0.
    EXPECT_EQ(DibPaletteSize(info.data(), 8), 0);
}

TEST(TextLabel_Aligned, PlacesInTheBox)
{
    REQUIRE_FONTS();
    CGdiLabel label;
    label.SetFace(kLatin, 0);
    label.SetHeight(20);
    // Declared before the painter, so that the painter is destroyed first and does not outlive the
    // surface it draws on.
    CImageViewWin32 image(200, 100);
    QPainter painter(image.PaintDevice());
    TRect measured;
    // Draws once at the origin to learn the text's size, from which the expected positions below
    // are worked out.
    label.DrawString(&painter, L"Ab", 0, 0, measured, false);
    ASSERT_GT(measured.width, 5);
    EXPECT_EQ(measured.height, 20);
    const TRect box(10, 20, 100, 60);
    struct Case {
        int align;
        int x;
        int y;
    };
    // Alignments 0, 4 and 8 are the top left, centre and bottom right of the box. For a text 30
    // wide and 20 high, 4 gives x = 10 + 50 - 15 = 45 and y = 20 + 30 - 10 = 40, and 8 gives 80
    // and 60. With -1 the box's top still counts, but x is 0 and not the box's left edge.
    const Case cases[] = {
        {0, 10, 20},
        {4, 10 + 50 - measured.width / 2, 20 + 30 - measured.height / 2},
        {8, 110 - measured.width, 80 - measured.height},
        {-1, 0, 20},
    };
    for (const Case& c : cases) {
        TRect bounds;
        label.DrawAligned(&painter, L"Ab", box, c.align, bounds);
        EXPECT_EQ(bounds.x, c.x) << c.align;
        EXPECT_EQ(bounds.y, c.y) << c.align;
    }
}

TEST(TextFontList, ListsOnceWithTheFirstCharset)
{
    REQUIRE_FONTS();
    CFontList list;
    list.Enumerate(true);
    const int count = list.GetCount();
    ASSERT_GT(count, 1);
    EXPECT_EQ(list.GetCharset(kJapanese), 128);
    EXPECT_EQ(list.GetCharset(kLatin), 0);
    // 0 is the charset of the Latin face and also the answer for a missing one, so it does not
    // tell whether a face is listed.
    EXPECT_EQ(list.GetCharset(L"missing"), 0);
    list.Enumerate(true);
    EXPECT_EQ(list.GetCount(), count) << "a second run refills, not doubles";
    list.Enumerate(false);
    EXPECT_EQ(list.GetCharset(kJapanese), 0);
    EXPECT_EQ(list.GetName(-1), L"");
    EXPECT_EQ(list.GetName(count), L"");
    EXPECT_EQ(list.GetEnumRecord(count), nullptr);
    // Starts at 5 so that the -1 shows FindName writes the index even when it finds nothing.
    int index = 5;
    EXPECT_FALSE(list.FindName(L"missing", index));
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(list.Add(kLatin, TFontEnumRecord{}));
}

// Two captions for people to look at, kept in build/artifacts.
TEST(TextCaptions, ScreenshotOfVerticalJapaneseAndRotatedOutlinedEnglish)
{
    REQUIRE_FONTS();
    CTextEngineWin* engine = GetGdiTextEngine();
    TTextStyle ja = StyleFor(engine, std::wstring(L"@") + kJapanese, L"吹き出しの");
    ja.AddLine(L"縦書きテキスト。");
    ja.lm = 8;
    TTextStyle en = StyleFor(engine, kLatin, L"Rotated caption");
    en.AddLine(L"with an outline");
    en.align = 1;
    en.color = 0xff1040a0u;
    en.edgePixel = 4;
    en.edgeRound = 1;
    // The angle is in radians, about 20 degrees.
    en.rotRad = -0.35;
    CImage32 a;
    CImage32 b;
    ja.Render(a, 350);
    en.Render(b, 350);
    // The extra 60 is a margin of 20 on the left, between the captions and on the right; the extra
    // 40 is 20 above and below. Hence the second caption starts at a.width + 40.
    QImage sheet(a.width + b.width + 60, std::max(a.height, b.height) + 40, QImage::Format_ARGB32);
    sheet.fill(QColor(235, 235, 225));
    QPainter p(&sheet);
    // Copies the pixels into a QImage with the same alpha-first layout, then draws that, so
    // transparent parts let the sheet's background show through.
    const auto put = [&](const CImage32& img, int x0) {
        QImage q(img.width, img.height, QImage::Format_ARGB32);
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                q.setPixel(x, y, img.GetPixel(x, y));
        p.drawImage(x0, 20, q);
    };
    put(a, 20);
    put(b, a.width + 40);
    // The painter must be finished before the sheet is saved.
    p.end();
    // The folder is taken from the program's own place, not the current directory, so the picture
    // lands there wherever the tests are started.
    const QString folder = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../artifacts"));
    QDir().mkpath(folder);
    EXPECT_TRUE(sheet.save(folder + QStringLiteral("/text_captions.png")));
    EXPECT_GT(a.height, a.width);
    EXPECT_GT(Alphas(b).size(), 2u);
}

} // namespace text_backend_test

namespace text_backend_test {

TEST(TextEngine_Switch, NativeEngineIsCurrentUntilAnotherIsChosen)
{
    // The current engine is shared by the whole process. Null goes back to the native one, both
    // here, so that an earlier choice does not matter, and at the end for the tests that follow.
    SetCurrentTextEngine(nullptr);
    EXPECT_TRUE(IsGdiTextEngineCurrent());
    EXPECT_EQ(GetCurrentTextEngine(), GetGdiTextEngine());
    EXPECT_EQ(UseQtTextEngine(), GetQtTextEngine());
    EXPECT_FALSE(IsGdiTextEngineCurrent());
    TTextStyle s;
    EXPECT_EQ(s.GetEngine(), GetQtTextEngine()) << "a style without an engine draws with the current one";
    EXPECT_EQ(UseGdiTextEngine(), GetGdiTextEngine());
    EXPECT_TRUE(IsGdiTextEngineCurrent());
    // This is false although the native engine's @ faces do set columns, so the answer must not be
    // read as a statement about those faces.
    EXPECT_FALSE(GetGdiTextEngine()->SupportsVertical());
    EXPECT_TRUE(GetQtTextEngine()->GetCapability2());
    EXPECT_FALSE(GetGdiTextEngine()->GetCapability2());
    SetCurrentTextEngine(nullptr);
}

TEST(TextEngine_Devices, ARendererIgnoresTheOtherBackendsDevice)
{
    REQUIRE_FONTS();
    QImage surface(50, 50, QImage::Format_RGB32);
    QPainter painter(&surface);
    // Both devices wrap the same painter, so only the kind of device can make a renderer turn the
    // call away.
    CFontDeviceQt qtDevice(&painter);
    CFontDeviceWin nativeDevice(&painter);
    const auto native = GetGdiTextEngine()->CreateRenderer();
    const auto qt = GetQtTextEngine()->CreateRenderer();
    // Odd starting values, so that any write by a mismatched call shows. Those calls come before
    // size and family are set on the native renderer.
    TRect bounds(1, 2, 3, 4);
    native->DrawString(&qtDevice, L"A", 0, 0, bounds, false);
    qt->DrawString(&nativeDevice, L"A", 0, 0, bounds, false);
    EXPECT_EQ(bounds, TRect(1, 2, 3, 4));
    // With its own device the renderer does write the bounds, replacing the 1, 2, 3, 4 from above;
    // the height is the size set here.
    native->size = 20;
    native->family = GetGdiTextEngine()->Find(kLatin);
    native->DrawString(&nativeDevice, L"", 5, 6, bounds, false);
    EXPECT_EQ(bounds.x, 5);
    EXPECT_EQ(bounds.width, 1);
    EXPECT_EQ(bounds.height, 20) << "an empty string is one pixel wide and a cell high";
}

} // namespace text_backend_test
