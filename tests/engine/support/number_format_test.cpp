/*
 * Checks the conversions between text and numbers or bools: hex, decimal integers, short and
 * 17-digit doubles, and a bounded printf-style formatter. Several tests format a value, parse the
 * text back and expect the same value; the random ones use fixed seeds, so a failure repeats.
 * Decimal parsing turns empty text into zero or a given default and throws on malformed text,
 * while hex and bool parsing return a value even for stray text. The last test switches the
 * process locale and must put it back for whatever runs after it.
 */
#include "engine/support/number_format.h"
#include "engine/support/number_parse.h"

#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <clocale>
#include <cstring>
#include <random>
#include <string>

namespace vorn {
namespace number_format_test {

TEST(NumberFormat_Hex, CaseAndPaddingRules)
{
    struct Case {
        std::uint32_t v;
        int minDigits;
        const char* text;
    };
    // minDigits is a lower bound, not a width to cut to: 0x1234 with 2 keeps its four digits. Zero
    // or a negative count still gives one digit.
    for (const Case& c : {Case{255, 4, "00FF"}, Case{0x1234, 2, "1234"}, Case{0, 0, "0"}, Case{0, -3, "0"},
                          Case{0xdeadbeef, 0, "DEADBEEF"}, Case{0xabc, 8, "00000ABC"}})
        EXPECT_EQ(FormatHex(c.v, c.minDigits), c.text) << c.v << " " << c.minDigits;
    // The padding stops at 32 characters, here 31 zeros and the digit.
    EXPECT_EQ(FormatHex(1, 40), std::string(31, '0') + "1");

    EXPECT_EQ(ByteToHex(0xAB), "ab");
    EXPECT_EQ(ByteToHex(0x05), "05");
    const std::uint8_t bytes[] = {0x01, 0xff, 0x7e};
    EXPECT_EQ(BytesToHex(bytes, 3), "01ff7e");
    EXPECT_EQ(BytesToHex(bytes, 0), "");
    EXPECT_EQ(BytesToHex(bytes, -1), "");
}

TEST(NumberFormat_Hex, ParseAcceptsBothCasesAndCountsStrayCharactersAsOne)
{
    struct Case {
        const char* text;
        std::uint32_t value;
    };
    // A stray character counts as the digit 1, so "1g" is 1 * 16 + 1 = 17. With nine digits the
    // first is shifted out of the 32 bits, which leaves 0x23456789.
    for (const Case& c : {Case{"ff", 255}, Case{"FF", 255}, Case{"1g", 17}, Case{"", 0}, Case{"DeadBeef", 0xdeadbeef},
                          Case{"123456789", 0x23456789}, Case{"zz", 0x11}})
        EXPECT_EQ(ParseHex(c.text), c.value) << c.text;

    std::mt19937 rng(7);
    for (int i = 0; i < 1000; ++i) {
        const std::uint32_t v = rng();
        // The padding asks for up to 11 digits, but a 32-bit value fills at most eight; the extra
        // ones are leading zeros and do not change the parsed value.
        EXPECT_EQ(ParseHex(FormatHex(v, static_cast<int>(rng() % 12))), v);
    }
}

TEST(NumberFormat_Bool, WordsRoundTripAndParsingIsCaseSensitive)
{
    // The second argument is returned for text that is neither word; 7 cannot be mistaken for a
    // parsed 0 or 1.
    EXPECT_EQ(ParseBool(FormatBool(true), 7), 1);
    EXPECT_EQ(ParseBool(FormatBool(false), 7), 0);
    for (const char* other : {"True", "FALSE", "1", "", "true "})
        EXPECT_EQ(ParseBool(other, 7), 7) << other;
    EXPECT_EQ(ParseBoolDefaultFalse("true"), 1);
    EXPECT_EQ(ParseBoolDefaultFalse("yes"), 0);
    EXPECT_EQ(ParseBoolDefaultFalse(nullptr), 0);
}

TEST(NumberFormat_Double, DefaultStreamFormattingAndFewestDecimals)
{
    struct Case {
        double x;
        const char* text;
    };
    // Six significant digits are kept: 100000 fits, while 1000000 needs seven and switches to
    // exponent form.
    for (const Case& c : {Case{0.1, "0.1"}, Case{2.0, "2"}, Case{1.5e6, "1.5e+06"}, Case{100000, "100000"},
                          Case{1000000, "1e+06"}, Case{-0.25, "-0.25"}, Case{1.0 / 3, "0.333333"}})
        EXPECT_EQ(FormatDouble(c.x), c.text) << c.text;

    struct NumberCase {
        double x;
        int decimals;
        const char* text;
    };
    // decimals is an upper limit and trailing zeros are dropped, so 2.0001 with 2 gives "2". With
    // -1 the fraction is cut off, not rounded: 7.9 gives "7". A value that rounds to zero loses
    // its minus sign, and 5e9 is written out although it exceeds an int.
    for (const NumberCase& c :
         {NumberCase{1.5, 2, "1.5"}, NumberCase{2.0001, 2, "2"}, NumberCase{1.25, 3, "1.25"},
          NumberCase{1.2345, 2, "1.23"}, NumberCase{-0.5, 1, "-0.5"}, NumberCase{-0.0001, 2, "0"},
          NumberCase{7.9, -1, "7"}, NumberCase{3.0, 0, "3"}, NumberCase{12.75, 1, "12.8"},
          NumberCase{5e9, 2, "5000000000"}, NumberCase{5e9 + 0.5, 2, "5000000000.5"}})
        EXPECT_EQ(FormatNumber(c.x, c.decimals), c.text) << c.x << " " << c.decimals;
    EXPECT_EQ(FormatNumberW(1.25, 3), L"1.25");
}

TEST(NumberFormat_Int, DecimalFormsAndLexicalRoundTrip)
{
    // INT_MIN has no positive counterpart in an int, so a formatter that simply negates its input
    // would overflow there.
    for (int v : {0, 1, -1, 42, INT_MAX, INT_MIN}) {
        EXPECT_EQ(StringToInt(FormatInt(v)), v);
        const std::wstring wide = FormatIntW(v);
        EXPECT_EQ(std::string(wide.begin(), wide.end()), FormatInt(v));
    }
    EXPECT_EQ(FormatIntW(INT_MIN), L"-2147483648");
    EXPECT_EQ(StringToInt("+17"), 17);
    EXPECT_EQ(StringToInt(""), 0);
    EXPECT_EQ(StringToIntOr("", -5), -5);
    EXPECT_EQ(StringToIntOr("12", -5), 12);
    // The whole text must be a number in range: a leading space, a trailing letter and INT_MAX + 1
    // all throw.
    for (const char* bad : {"12a", " 12", "1.5", "2147483648", "-", "0x10"})
        EXPECT_THROW(StringToInt(bad), boost::bad_lexical_cast) << bad;
}

TEST(NumberFormat_Double, SeventeenDigitsReadBackExactly)
{
    // 17 significant digits are enough to tell any two doubles apart, which the exact comparison
    // in the loop below relies on.
    EXPECT_EQ(DoubleToWide(0.1), L"0.10000000000000001");
    EXPECT_EQ(StringToDouble(""), 0.0);
    EXPECT_EQ(StringToDouble("2.5e-3"), 0.0025);
    for (const char* bad : {"1.5x", "abc", " 1", "1e"})
        EXPECT_THROW(StringToDouble(bad), boost::bad_lexical_cast) << bad;

    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> dist(-1e6, 1e6);
    for (int i = 0; i < 500; ++i) {
        // The power of ten runs from -10 to 9, so the values cover very small and very large
        // magnitudes.
        const double x = dist(rng) * std::pow(10.0, static_cast<int>(rng() % 20) - 10);
        const std::wstring wide = DoubleToWide(x);
        EXPECT_EQ(StringToDouble(std::string(wide.begin(), wide.end())), x);
    }
}

TEST(NumberFormat_String, TruncatesLikeSnprintf)
{
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    // The result is the length of the full text "ab-12345", not of what was stored. Size 4 holds
    // three characters and the terminator, and the byte after them stays untouched.
    EXPECT_EQ(FormatString(buf, 4, "%s-%d", "ab", 12345), 8);
    EXPECT_STREQ(buf, "ab-");
    EXPECT_EQ(buf[4], 'x');

    std::memset(buf, 'x', sizeof buf);
    // With size 0 not even a terminator is written, so a null buffer is accepted too and the call
    // just measures.
    EXPECT_EQ(FormatString(buf, 0, "%d", 7), 1);
    EXPECT_EQ(buf[0], 'x');
    EXPECT_EQ(FormatString(nullptr, 0, "%s", "hello"), 5);
}

// Qt sets the process locale from the user's environment; file text must not
// change with it. Needs a German locale installed on the machine.
TEST(NumberFormat_Locale, GermanUserLocaleDoesNotChangeFileText)
{
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const char* german = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
        if (std::setlocale(LC_ALL, name)) {
            german = name;
            break;
        }
    }
    // A failed setlocale leaves the locale unchanged, so skipping here needs no restore.
    if (!german)
        GTEST_SKIP() << "no German locale is installed (locale -a); locale independence not checked";

    char probe[16];
    // Plain snprintf follows the locale; without a comma here the checks below would prove
    // nothing.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5") << "the locale " << german << " should use a decimal comma";

    char buf[32];
    EXPECT_EQ(FormatString(buf, sizeof buf, "%.2f", 1.5), 4);
    EXPECT_STREQ(buf, "1.50");
    EXPECT_EQ(FormatDouble(1.5), "1.5");
    EXPECT_EQ(FormatNumber(1.25, 3), "1.25");
    EXPECT_EQ(FormatNumber(1.2345, 2), "1.23");
    EXPECT_EQ(DoubleToWide(0.1), L"0.10000000000000001");
    EXPECT_EQ(StringToDouble("1.5"), 1.5);
    EXPECT_THROW(StringToDouble("1,5"), boost::bad_lexical_cast);
    EXPECT_EQ(StringToInt("1234567"), 1234567);
    EXPECT_EQ(FormatInt(1234567), "1234567");

    // The checks above are EXPECTs, so a failed comparison still reaches this restore.
    std::setlocale(LC_ALL, before.c_str());
}

}  // namespace number_format_test
} // namespace vorn
