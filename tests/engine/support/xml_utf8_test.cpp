/*
 * Checks the conversion between wide strings and UTF-8, then helpers that read and write a TinyXML
 * tree. The conversion tests use fixed pairs in both directions, a sweep of code points and
 * damaged input. The XML tests each parse the same small document afresh, so a test that changes
 * attributes cannot disturb another, and the last one prints and reparses the tree to see that
 * written values survive.
 */
#include "engine/support/utf8.h"
#include "engine/support/xml.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace vorn {
namespace xml_utf8_test {

TEST(Utf8_Conversion, KnownBytesBothWaysIncludingOutsideTheBmp)
{
    struct Case {
        std::wstring wide;
        std::string utf8;
    };
    for (const Case& c : {Case{L"\u00e9", "\xc3\xa9"}, Case{L"A", "A"}, Case{L"", ""},
                          Case{L"\u20ac", "\xe2\x82\xac"}, Case{L"\U0001F600", "\xf0\x9f\x98\x80"},
                          Case{L"a\U00010348\u6f22z", "a\xf0\x90\x8d\x88\xe6\xbc\xa2z"}}) {
        EXPECT_EQ(WideToUtf8(c.wide), c.utf8);
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide);
    }
    // wchar_t has to be 32 bits wide here. The loop below relies on it too: a 16-bit counter would
    // wrap before 0x11000 and never end.
    EXPECT_EQ(Utf8ToWide("\xf0\x9f\x98\x80").size(), 1u) << "one wide element per code point";

    std::wstring all;
    for (wchar_t c = 1; c < 0x11000; c += 97) {
        // Surrogates have no valid UTF-8 form, so they could not come back unchanged.
        if (c < 0xd800 || c > 0xdfff)
            all.push_back(c);
    }
    all.push_back(static_cast<wchar_t>(0x10ffff));
    EXPECT_EQ(Utf8ToWide(WideToUtf8(all)), all);
}

TEST(Utf8_Conversion, ZeroCutsAndInvalidBytesBecomeReplacementCharacters)
{
    EXPECT_EQ(WideToUtf8(std::wstring(L"ab\0cd", 5)), "ab");
    // The literal is split because \xffb would be read as one escape. The final 0xc3 opens a
    // two-byte sequence that the length of 4 cuts off; the checks leave open what becomes of that
    // tail.
    const std::wstring bad = Utf8ToWide(std::string("a\xff" "b\xc3", 4));
    ASSERT_GE(bad.size(), 3u);
    EXPECT_EQ(bad.front(), L'a');
    EXPECT_EQ(bad[1], static_cast<wchar_t>(0xfffd));
    EXPECT_EQ(bad[2], L'b');
}

class XmlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // By index the layers are 0 (name a), 1 (id 1), 2 (name b, id 2) and 3 (a non-ASCII name);
        // the other element after the first must not shift them.
        doc_.Parse("<root>"
                   "<layer name='a'/><other/><layer id='1'/><layer name='b' id='2'/>"
                   "<layer name='\xc3\xa9\xf0\x9f\x98\x80'/>"
                   "</root>");
        ASSERT_FALSE(doc_.Error()) << doc_.ErrorDesc();
        root_ = doc_.RootElement();
        ASSERT_NE(root_, nullptr);
    }

    TiXmlDocument doc_;
    TiXmlElement* root_ = nullptr;
};

TEST_F(XmlTest, CountsNthAndLastChildren)
{
    EXPECT_EQ(XmlCountChildren(root_, "layer"), 4);
    EXPECT_EQ(XmlCountChildren(root_, "other"), 1);
    EXPECT_EQ(XmlCountChildren(root_, "none"), 0);
    EXPECT_EQ(XmlAttributeString(XmlNthChild(root_, "layer", 0), "name"), "a");
    EXPECT_EQ(XmlAttributeString(XmlNthChild(root_, "layer", 2), "id"), "2");
    EXPECT_EQ(XmlNthChild(root_, "layer", 4), nullptr);
    EXPECT_EQ(XmlNthChild(root_, "layer", -1), nullptr);
    EXPECT_EQ(XmlNthChild(root_, "none", 0), nullptr);
    EXPECT_EQ(XmlLastChild(root_, "layer"), XmlNthChild(root_, "layer", 3));
    EXPECT_EQ(XmlLastChild(root_, "none"), nullptr);
    EXPECT_EQ(XmlCountChildren(nullptr, "layer"), 0);
    EXPECT_EQ(XmlNthChild(nullptr, "layer", 0), nullptr);
}

TEST_F(XmlTest, FindByAttributeSkipsChildrenWithoutIt)
{
    EXPECT_EQ(XmlFindChildByAttribute(root_, "layer", "id", "2"), XmlNthChild(root_, "layer", 2));
    EXPECT_EQ(XmlFindChildByAttribute(root_, "layer", "name", "b"), XmlNthChild(root_, "layer", 2));
    EXPECT_EQ(XmlFindChildByAttribute(root_, "layer", "id", "3"), nullptr);
    EXPECT_EQ(XmlFindChildByAttribute(root_, "layer", "name", "A"), nullptr) << "values compare byte for byte";
    // A layer does have id 1, so the tag must match as well as the attribute.
    EXPECT_EQ(XmlFindChildByAttribute(root_, "other", "id", "1"), nullptr);
}

TEST_F(XmlTest, AttributesDefaultToEmptyAndWideValuesRoundTripAsUtf8)
{
    TiXmlElement* first = XmlNthChild(root_, "layer", 0);
    EXPECT_EQ(XmlAttributeString(first, "missing"), "");
    EXPECT_EQ(XmlAttributeWide(first, "missing"), L"");
    EXPECT_EQ(XmlAttributeW(nullptr, "name"), L"");
    EXPECT_EQ(XmlAttributeW(XmlLastChild(root_, "layer"), "name"), L"\u00e9\U0001F600");

    XmlSetAttributeWideRef(first, "name", L"\u6f22\U00010348");
    EXPECT_EQ(XmlAttributeString(first, "name"), "\xe6\xbc\xa2\xf0\x90\x8d\x88");
    XmlSetAttributeW(first, "title", L"x&y<z");
    XmlSetAttributeW(nullptr, "title", L"ignored");

    // The & and < must be written as entities, or the second parse would fail or give another
    // title.
    TiXmlPrinter printer;
    doc_.Accept(&printer);
    TiXmlDocument again;
    again.Parse(printer.CStr());
    ASSERT_FALSE(again.Error());
    TiXmlElement* reread = XmlNthChild(again.RootElement(), "layer", 0);
    EXPECT_EQ(XmlAttributeWide(reread, "name"), L"\u6f22\U00010348");
    EXPECT_EQ(XmlAttributeW(reread, "title"), L"x&y<z");
}

}  // namespace xml_utf8_test
} // namespace vorn
