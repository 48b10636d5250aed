/*
 * Checks that case conversion in place touches ASCII letters only, and how SplitString treats
 * empty pieces.
 */
#include "engine/support/string_ops.h"

#include <gtest/gtest.h>

namespace vorn {
namespace string_ops_test {

TEST(StringOps_Case, OnlyAsciiLettersChange)
{
    std::wstring s = L"Abc-XYZ \u00c4\u00e4 \U0001F600 z";
    ToLowerW(s);
    EXPECT_EQ(s, L"abc-xyz \u00c4\u00e4 \U0001F600 z");
    ToUpperW(s);
    EXPECT_EQ(s, L"ABC-XYZ \u00c4\u00e4 \U0001F600 Z");
}

TEST(StringOps_Split, EmptyPiecesFollowTheDelimiterRules)
{
    using Pieces = std::vector<std::string>;
    struct Case {
        const char* text;
        const char* delimiter;
        Pieces pieces;
    };
    // Each delimiter ends a piece, even an empty one, while the rest after the last delimiter
    // counts only if it is not empty: "," gives one piece and "" none. An empty delimiter leaves
    // the text whole.
    for (const Case& c : {Case{"a,b,", ",", {"a", "b"}}, Case{",a", ",", {"", "a"}}, Case{"a,,b", ",", {"a", "", "b"}},
                          Case{"", ",", {}}, Case{"abc", ",", {"abc"}}, Case{"a::b::", "::", {"a", "b"}},
                          Case{",", ",", {""}}, Case{"a,b", "", {"a,b"}}})
        EXPECT_EQ(SplitString(c.text, c.delimiter), c.pieces) << '"' << c.text << "\" by \"" << c.delimiter << '"';
}

}  // namespace string_ops_test
} // namespace vorn
