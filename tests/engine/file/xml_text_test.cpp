// XML texts from files: a text cut inside a UTF-8 sequence parses to a plain
// error without reading past its end (the sanitizer build watches that), and
// files read with their line breaks made "\n".
#include "engine/file/xml_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vorn {
namespace {

TEST(XmlText, TextsCutInsideAUtf8SequenceStayWithinTheirBytes)
{
    // After a whole root element the rest is not read as XML: that text
    // parses; everywhere else the cut sequence is an error.
    const struct {
        const char* text;
        bool parses;
    } kCases[] = {
        {"<a b=\"1\" />\xe6\xbc", true},  {"<a b=\"1\" /><\xf0\x9f", false}, {"<\xe6", false},
        {"<a \xf0\x9f\x98", false},       {"<a b=\"\xe6\xbc", false},         {"<a>\xc3", false},
        {"<a><!-- \xe6", false},           {"<a b=\"1\" c\xe6\xbc", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        // Exactly the text's bytes on the heap, no terminator: the parser's
        // only protection is the copy it is given.
        const std::string bytes(c.text);
        const std::vector<char> exact(bytes.begin(), bytes.end());
        TiXmlDocument xml;
        EXPECT_EQ(ParseXmlText(xml, exact.data(), exact.size(), TIXML_ENCODING_UTF8), c.parses);
        if (c.parses) {
            EXPECT_NE(xml.FirstChildElement("a"), nullptr);
        }
    }
}

TEST(XmlText, ParsingStopsAtTheFirstZeroByteAndKeepsWholeDocuments)
{
    const std::string text("<a b=\"\xe6\xbc\xa2\"><c /></a>\0<broken", 28);
    TiXmlDocument xml;
    ASSERT_TRUE(ParseXmlText(xml, text.data(), text.size(), TIXML_ENCODING_UTF8));
    const TiXmlElement* a = xml.FirstChildElement("a");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->Attribute("b"), "\xe6\xbc\xa2");
    EXPECT_NE(a->FirstChildElement("c"), nullptr);
    EXPECT_EQ(a->NextSiblingElement(), nullptr);
}

TEST(XmlText, FilesReadWithTheirLineBreaksMadeNewlines)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const std::string content = "<a b=\"one\r\ntwo\rthree\nfour\" />\r\n";
    ASSERT_EQ(std::fwrite(content.data(), 1, content.size(), file), content.size());
    TiXmlDocument xml;
    ASSERT_TRUE(LoadXmlFile(xml, file, TIXML_DEFAULT_ENCODING));
    std::fclose(file);
    const TiXmlElement* a = xml.FirstChildElement("a");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->Attribute("b"), nullptr);
    EXPECT_STREQ(a->Attribute("b"), "one\ntwo\nthree\nfour");
}

} // namespace
} // namespace vorn
