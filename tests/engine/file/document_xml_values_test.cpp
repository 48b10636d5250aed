// The attribute value forms of the native document's XML part: strict
// numbers, flags, colours, and the six-digit reals.
#include "engine/file/document_xml_values.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

namespace vorn {
namespace document_xml_values_test {

TEST(DocumentXmlValues, IntegersAreWholeDecimalTextOrMalformed)
{
    struct TCase {
        const char* text;
        bool ok;
        int value;  // what the target holds afterwards (it starts at 7)
    };
    // An empty attribute counts as absent: the read succeeds and the target keeps its 7. Malformed
    // text, blanks on either side and values beyond 32 bits fail and also leave the target alone.
    // The lowest value is built by subtraction because 2147483648 does not fit an int.
    const TCase cases[] = {
        {"", true, 7},          {"0", true, 0},           {"-12", true, -12},       {"+5", true, 5},
        {"2147483647", true, 2147483647},                 {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 7}, {"-2147483649", false, 7}, {"99999999999999999999", false, 7},
        {" 5", false, 7},       {"5 ", false, 7},         {"0x10", false, 7},       {"1.0", false, 7},
        {"-", false, 7},        {"1e3", false, 7},        {"abc", false, 7},
    };
    for (const TCase& c : cases) {
        TiXmlElement e("E");
        e.SetAttribute("v", c.text);
        int value = 7;
        EXPECT_EQ(ReadXmlInt(&e, "v", value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
    TiXmlElement absent("E");
    int value = 7;
    EXPECT_TRUE(ReadXmlInt(&absent, "v", value));
    EXPECT_EQ(value, 7);
}

TEST(DocumentXmlValues, RealsAreCompleteDecimalNumbers)
{
    struct TCase {
        const char* text;
        bool ok;
        double value;
    };
    // A leading point and exponents are accepted. A decimal comma, "inf", "nan" and 1e999, which
    // overflows a double, are refused and leave the 9.0 in place.
    const TCase cases[] = {
        {"1234.57", true, 1234.57}, {"-0.5", true, -0.5}, {".25", true, 0.25},  {"1e+06", true, 1e6},
        {"3E-2", true, 0.03},       {"10", true, 10.0},   {"", true, 9.0},      {"1,5", false, 9.0},
        {" 1", false, 9.0},         {"1 ", false, 9.0},   {"inf", false, 9.0},  {"nan", false, 9.0},
        {"1e999", false, 9.0},      {"1.2.3", false, 9.0}, {"e", false, 9.0},
    };
    for (const TCase& c : cases) {
        TiXmlElement e("E");
        e.SetAttribute("v", c.text);
        double value = 9.0;
        EXPECT_EQ(ReadXmlReal(&e, "v", value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
}

TEST(DocumentXmlValues, WrittenFormsReadBack)
{
    TiXmlElement e("E");
    // Reals keep six significant digits: 1234.5678 becomes "1234.57", and a million needs seven
    // digits, so it turns to the exponent form.
    SetXmlReal(&e, "a", 0.3);
    SetXmlReal(&e, "b", 1234.5678);
    SetXmlReal(&e, "c", 1000000.0);
    SetXmlInt(&e, "d", -2147483647 - 1);
    SetXmlColour(&e, "e", 0x0a0b0c0du);
    SetXmlBool(&e, "f", false);
    EXPECT_STREQ(e.Attribute("a"), "0.3");
    EXPECT_STREQ(e.Attribute("b"), "1234.57");
    EXPECT_STREQ(e.Attribute("c"), "1e+06");
    EXPECT_STREQ(e.Attribute("d"), "-2147483648");
    EXPECT_STREQ(e.Attribute("e"), "0A0B0C0D");
    EXPECT_STREQ(e.Attribute("f"), "false");
    double b = 0.0;
    ASSERT_TRUE(ReadXmlReal(&e, "b", b));
    // The rounded value comes back, not 1234.5678, so writing a real can lose precision.
    EXPECT_EQ(b, 1234.57);

    struct TColour {
        const char* text;
        bool ok;
        std::uint32_t value;
    };
    // Hex digits of either case are read, and fewer than eight are allowed: "abc" is 0xabc. A
    // ninth digit or a letter outside the hex range is refused, and the target keeps its 5.
    const TColour colours[] = {{"ff00aa11", true, 0xff00aa11u}, {"FF00AA11", true, 0xff00aa11u},
                               {"abc", true, 0xabcu},           {"123456789", false, 5u},
                               {"12g4", false, 5u},             {"", true, 5u}};
    for (const TColour& c : colours) {
        TiXmlElement x("E");
        x.SetAttribute("c", c.text);
        std::uint32_t value = 5;
        EXPECT_EQ(ReadXmlColour(&x, "c", value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    struct TFlag {
        const char* text;
        bool value;
    };
    for (const TFlag& f : {TFlag{"true", true}, TFlag{"false", false}, TFlag{"TRUE", true}, TFlag{"1", true}}) {
        TiXmlElement x("E");
        x.SetAttribute("f", f.text);
        // Starts as true, so "false" is the one text here that has to change it. "TRUE" and "1"
        // must not clear the flag.
        bool value = true;
        ReadXmlBool(&x, "f", value);
        EXPECT_EQ(value, f.value) << f.text;
    }
}

}  // namespace document_xml_values_test
} // namespace vorn
