// The text style record: unit conversions, family resolution, the sticky
// column flag, and the JSON form of the presets (every key validated before
// anything changes).
#include "engine/text/text_engine.h"
#include "engine/text/text_style.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace text_style_test {

using namespace vorn;

// An engine whose families are given by the test; draws nothing.
class CListEngine : public CTextEngineBase {
public:
    // The pure virtual answers are fixed constants, because these tests only read the engine's
    // family list and never draw with it.
    bool GetCapability2() const override { return false; }
    bool SupportsCharSpacing() const override { return true; }
    bool SupportsVertical() const override { return false; }
    bool SupportsStrikeOut() const override { return true; }
    // Left empty so that the list holds just what a test adds through AddNamed, whatever fonts the
    // machine has.
    void BuildFamilyList() override {}
    std::unique_ptr<CTextRendererBase> CreateRenderer() override { return nullptr; }
    std::wstring GetName() const override { return L"list"; }

    // KeepFamily takes over the unique_ptr and hands back a plain pointer, which Add then lists.
    // The engine owns the family, so the returned pointer must not be used after the engine is
    // gone. The name also serves as the display name, and the charset is 0.
    CFontFamilyBase* AddNamed(const std::wstring& name, bool vertical = false)
    {
        CFontFamilyBase* f = KeepFamily(std::make_unique<CFontFamilyBase>(name, name, 0, vertical));
        Add(f);
        return f;
    }
};

TEST(TextStyle_Units, PointsArePixelsAtTheGivenDpiCappedAt512)
{
    struct Case {
        int unit;
        double value;
        int dpi;
        int wholePixels;
    };
    const Case cases[] = {
        {0, 10.0, 350, 48},     // 48.61 truncated
        {0, 10.0, 600, 83},     // 83.33 truncated
        {0, 200.0, 350, 512},   // capped, not 972
        {1, 1000.0, 350, 1000}, // pixels are never capped
        {0, -4.0, 350, -19},    // margins may be negative: no lower bound
        {2, 30.0, 350, 30},     // an unknown unit counts as pixels here
    };
    for (const Case& c : cases) {
        TTextStyle s;
        s.unit = c.unit;
        // The cast drops the fraction toward zero, which matters for the negative case: -4 * 350 /
        // 72 is -19.44 and gives -19, where rounding down would give -20.
        EXPECT_EQ(static_cast<int>(s.ToPixels(c.value, c.dpi)), c.wholePixels) << c.unit << " " << c.value;
    }
}

TEST(TextStyle_Units, PixelsToPointsGuardsZeroDpi)
{
    TTextStyle s;
    s.unit = 1;
    // 350 pixels at 350 dpi are one inch, hence 72 points.
    EXPECT_DOUBLE_EQ(s.ToPoints(350.0, 350), 72.0);
    // The conversion divides by the dpi, so zero needs its own answer, 0, instead of an infinity.
    EXPECT_DOUBLE_EQ(s.ToPoints(350.0, 0), 0.0);
    s.unit = 2;
    EXPECT_DOUBLE_EQ(s.ToPoints(30.0, 350), 30.0);
}

TEST(TextStyle_Family, ResolvesByExactNameElseTheDefault)
{
    CListEngine engine;
    CFontFamilyBase* gothic = engine.AddNamed(L"Gothic");
    CFontFamilyBase* serif = engine.AddNamed(L"Serif");
    engine.SetDefaultFamily(gothic);
    TTextStyle s;
    s.engine = &engine;
    // No family has been set and no name chosen by the test, so the engine's default answers.
    EXPECT_EQ(s.ResolveFontFamily(), gothic);
    s.SetFont(L"Serif", 0);
    EXPECT_EQ(s.ResolveFontFamily(), serif);
    s.SetFont(L"serif", 0);
    EXPECT_EQ(s.ResolveFontFamily(), gothic) << "names compare exactly";
    s.SetFamily(serif);
    // The field is written directly because SetFont would also clear the family, and the point
    // here is a name and a family that disagree.
    s.font = L"Gothic";
    EXPECT_EQ(s.ResolveFontFamily(), serif) << "a set family wins over the name";
    // Resolving by family leaves the pointer as it was set.
    EXPECT_EQ(s.family, serif);
}

TEST(TextStyle_Family, ColumnStaysOnceAFamilyForcedIt)
{
    CListEngine engine;
    CFontFamilyBase* vertical = engine.AddNamed(L"@Gothic", true);
    CFontFamilyBase* plain = engine.AddNamed(L"Gothic");
    TTextStyle s;
    // The vertical flag of the family, not the @ in its name, is passed on here: SetFamily turns
    // column to 1 and takes over the family's name as the font.
    s.SetFamily(vertical);
    EXPECT_EQ(s.column, 1);
    EXPECT_EQ(s.font, L"@Gothic");
    // A plain family does not reset column, so switching back to horizontal text has to be done by
    // writing the field itself.
    s.SetFamily(plain);
    EXPECT_EQ(s.column, 1);
    // Choosing by name drops the family pointer; otherwise the old family would keep winning over
    // the new name when resolved.
    s.SetFont(L"Other", 128);
    EXPECT_EQ(s.family, nullptr);
    EXPECT_EQ(s.charset, 128);
}

TEST(TextStyle_Lines, FirstLineAndJoin)
{
    TTextStyle s;
    EXPECT_EQ(s.GetFirstLine(), L"");
    s.AddLine(L"A");
    // An empty line counts as a line and keeps its separators, which is why the join below has two
    // newlines in a row.
    s.AddLine(L"");
    s.AddLine(L"C");
    EXPECT_EQ(s.GetLineCount(), 3);
    EXPECT_EQ(JoinLines(s.lines, L"\n"), L"A\n\nC");
    EXPECT_EQ(JoinLines({}, L","), L"");
    TTextStyle copy;
    // Gives the copy a line of its own, so that a CopyFrom that appended instead of replacing
    // would show.
    copy.AddLine(L"old");
    copy.CopyFrom(s);
    EXPECT_EQ(copy.lines, s.lines);
}

std::string DefaultJson()
{
    // The name and the display name differ so that a mix-up of the two keys shows in the text.
    static CFontFamilyBase family(L"Gothic", L"Gothic UI", 128, false);
    TTextStyle s;
    s.family = &family;
    std::string out;
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot stand in a
    // function that returns a string.
    EXPECT_TRUE(s.ToJson(out));
    return out;
}

TEST(TextStyle_Json, DefaultStyleWritesSortedCompactKeys)
{
    const std::string json = DefaultJson();
    // Colours are written as unsigned decimals: 4278190080 is 0xff000000 and 4294967295 is
    // 0xffffffff.
    for (const char* part : {"\"color\":4278190080", "\"edgeColor\":4294967295", "\"dpi\":350", "\"charSize\":10",
                             "\"aa\":true", "\"charset\":128", "\"displayName\":\"Gothic UI\""})
        EXPECT_NE(json.find(part), std::string::npos) << part << " in " << json;
    EXPECT_EQ(json.find(", "), std::string::npos);
    EXPECT_EQ(json.find(": "), std::string::npos);
    EXPECT_LT(json.find("\"aa\""), json.find("\"align\""));
    // If the key were missing, find would give npos, the largest value, and the comparison would
    // fail.
    EXPECT_LT(json.find("\"vertical\""), json.rfind('}'));
}

TEST(TextStyle_Json, RoundTripKeepsValuesAndLines)
{
    CFontFamilyBase family(L"ゴシック", L"ゴシック", 128, true);
    TTextStyle s;
    s.family = &family;
    s.font = L"ゴシック";
    s.unit = 1;
    s.cm = -4;
    s.lm = -4;
    // 40.5 here and 0.25 below are exact in binary, so the comparisons after reading can be exact
    // too.
    s.cs = 40.5;
    s.bold = s.strike = 1;
    s.align = 2;
    s.antialias = 0;
    // The top bit is set, so a trip through a signed 32-bit number would show.
    s.color = 0x80ff0000u;
    s.edgePixel = 3;
    s.edgeRound = 1;
    s.rotRad = 0.25;
    std::string json;
    ASSERT_TRUE(s.ToJson(json));
    TTextStyle r;
    // Lines are not part of the preset; this one has to survive the reading.
    r.AddLine(L"kept");
    ASSERT_TRUE(r.FromJson(json));
    EXPECT_EQ(r.unit, 1);
    EXPECT_EQ(r.cm, -4);
    EXPECT_EQ(r.lm, -4);
    EXPECT_EQ(r.cs, 40.5);
    EXPECT_EQ(r.bold, 1);
    EXPECT_EQ(r.strike, 1);
    EXPECT_EQ(r.italic, 0);
    EXPECT_EQ(r.align, 2);
    EXPECT_EQ(r.antialias, 0);
    EXPECT_EQ(r.color, 0x80ff0000u);
    EXPECT_EQ(r.edgePixel, 3);
    EXPECT_EQ(r.edgeRound, 1);
    EXPECT_EQ(r.rotRad, 0.25);
    EXPECT_EQ(r.font, L"ゴシック");
    ASSERT_NE(r.family, nullptr);
    EXPECT_NE(r.family, &family) << "reading makes a plain entry of its own";
    EXPECT_EQ(r.family->name, L"ゴシック");
    EXPECT_EQ(r.family->charset, 128);
    EXPECT_TRUE(r.family->GetForceColumn());
    EXPECT_EQ(r.lines, std::vector<std::wstring>{L"kept"});
    TTextStyle copy(r);
    // Drops r's hold on the entry that FromJson made. The copy must share ownership and not just
    // the pointer, or the next line would read freed memory.
    r = TTextStyle();
    EXPECT_EQ(copy.family->name, L"ゴシック") << "a copy keeps the read entry alive";
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    // Changes the first occurrence only. A pattern that is not found fails the test, so a case
    // cannot pass or fail on unaltered text.
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// An object holding an object, levels deep.
std::string Nested(int levels)
{
    // Nested(2) gives {"a":{"a":1}}.
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "{\"a\":";
    return text + "1" + std::string(static_cast<std::size_t>(levels), '}');
}

TEST(TextStyle_Json, NumbersTruncateAndColoursKeepLow32Bits)
{
    struct Case {
        std::string from;
        std::string to;
        int align;
        TBpp32 colour;
    };
    // Fractions go toward zero, so 2.9 reads as 2 and -0.5 as 0. Of a colour the low 32 bits
    // remain: -1 has them all set, and 4294967296 is 2 to the power 32, which leaves 0.
    const Case cases[] = {
        {"\"align\":0", "\"align\":2.9", 2, 0xff000000u},
        {"\"align\":0", "\"align\":-0.5", 0, 0xff000000u},
        {"\"color\":4278190080", "\"color\":-1", 0, 0xffffffffu},
        {"\"color\":4278190080", "\"color\":4294967295", 0, 0xffffffffu},
        {"\"color\":4278190080", "\"color\":4294967296", 0, 0u},
    };
    for (const Case& c : cases) {
        TTextStyle r;
        // A value no case expects, so a result of 0 proves that the key was read.
        r.align = 7;
        ASSERT_TRUE(r.FromJson(Replace(DefaultJson(), c.from, c.to))) << c.to;
        EXPECT_EQ(r.align, c.align) << c.to;
        EXPECT_EQ(r.color, c.colour) << c.to;
    }
}

TEST(TextStyle_Json, BadTextLeavesTheStyleUnchanged)
{
    const std::string good = DefaultJson();
    const std::string bad[] = {
        "",
        "not json",
        "[1,2,3]",
        "{}",
        Replace(good, "\"rot\":0,", ""),                      // a missing key, late in the order
        Replace(good, "\"edgeRound\":false", "\"edgeRound\":0"), // wrong type
        Replace(good, "\"charSize\":10", "\"charSize\":\"10\""),
        Replace(good, "\"name\":\"Gothic\"", "\"name\":1"),   // inside the family object
        Replace(good, "\"fontFamily\":{", "\"fontFamily\":[{"),
        // Nested 100,000 deep: as a whole, and as an extra member of a
        // style that is otherwise good.
        std::string(100000, '[') + std::string(100000, ']'),
        Replace(good, "\"rot\":0,", "\"rot\":0,\"deep\":" + Nested(100000) + ","),
    };
    for (const std::string& text : bad) {
        TTextStyle s;
        // These values differ from those in the text, so a reader that stored keys as it went
        // would be caught when a later key fails.
        s.cs = 33;
        s.bold = 1;
        s.edgeRound = 1;
        s.AddLine(L"x");
        EXPECT_FALSE(s.FromJson(text)) << text;
        EXPECT_EQ(s.cs, 33) << text;
        EXPECT_EQ(s.bold, 1) << text;
        EXPECT_EQ(s.edgeRound, 1) << text;
        EXPECT_EQ(s.family, nullptr) << text;
    }
}

TEST(TextStyle_Json, MembersNestedWithinTheParsersDepthAreIgnored)
{
    // The same extra member as the refused one above, at a depth the
    // parser takes: the style reads.
    TTextStyle s;
    // The unknown key is skipped, not refused; with the style's own object around it the text is
    // 51 objects deep.
    EXPECT_TRUE(s.FromJson(Replace(DefaultJson(), "\"rot\":0,", "\"rot\":0,\"deep\":" + Nested(50) + ",")));
    EXPECT_NE(s.family, nullptr);
}

TEST(TextStyle_Json, WritingNeedsAFamilyAndFiniteNumbers)
{
    CFontFamilyBase family(L"F");
    TTextStyle s;
    std::string out = "untouched";
    EXPECT_FALSE(s.ToJson(out));
    s.family = &family;
    // JSON has no notation for NaN or infinity, so such a style cannot be written.
    s.rotRad = std::nan("");
    EXPECT_FALSE(s.ToJson(out));
    // Made finite again, so that the infinite size alone causes the next refusal.
    s.rotRad = 0;
    s.cs = INFINITY;
    EXPECT_FALSE(s.ToJson(out));
    // The output string is assigned only on success; three failed calls have left it alone.
    EXPECT_EQ(out, "untouched");
}

} // namespace text_style_test

namespace text_style_test {

// Hand-edited preset files: seeded mutations of a valid text either read
// whole or leave the style exactly as it was.
TEST(TextStyle_Json, MutatedTextReadsWholeOrNotAtAll)
{
    const std::string good = DefaultJson();
    // A fixed seed makes each run try the same texts, so a failure can be repeated.
    std::uint32_t seed = 12345u;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The lowest bits of a generator that wraps at a power of two repeat after a few steps, so
        // they are shifted out before the small remainders are taken.
        return seed >> 8;
    };
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = good;
        const int edits = 1 + static_cast<int>(next() % 3);
        for (int k = 0; k < edits; ++k) {
            // Three edits remove at most 24 characters, far fewer than the text has, so the size
            // is never 0 here.
            const std::size_t at = next() % text.size();
            switch (next() % 3) {
            case 0:
                text[at] = static_cast<char>(next() & 0xff);
                break;
            case 1:
                // Near the end erase stops at the last character, so the count may run past it.
                text.erase(at, 1 + next() % 8);
                break;
            default:
                // The 11 must match the number of characters in the literal; a larger one would
                // reach its terminating null.
                text.insert(at, 1, "{}[],:\"0-e."[next() % 11]);
                break;
            }
        }
        TTextStyle s;
        s.cs = 77;
        s.edgeRound = 1;
        if (s.FromJson(text)) {
            ++accepted;
            EXPECT_NE(s.family, nullptr);
        } else {
            EXPECT_EQ(s.cs, 77) << text;
            EXPECT_EQ(s.edgeRound, 1) << text;
            EXPECT_EQ(s.family, nullptr) << text;
        }
    }
    // Both bounds together show that each branch above has run; with only one kind of outcome the
    // loop would prove half of the rule.
    EXPECT_GT(accepted, 0);
    EXPECT_LT(accepted, 3000);
}

} // namespace text_style_test

namespace text_style_test {

TEST(TextStyle_Json, NumbersBeyondTheDoubleRangeAreRefused)
{
    TTextStyle s;
    s.cs = 5;
    // 1e999 is well-formed as JSON but lies beyond the largest double, about 1.8e308, and must not
    // arrive as infinity, which ToJson could not write back.
    EXPECT_FALSE(s.FromJson(Replace(DefaultJson(), "\"charSize\":10", "\"charSize\":1e999")));
    EXPECT_EQ(s.cs, 5);
}

} // namespace text_style_test
