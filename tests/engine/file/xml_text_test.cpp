// XML texts from files: a text cut inside a UTF-8 sequence parses to a plain
// error without reading past its end (the sanitizer build watches that),
// files read with their line breaks made "\n", texts nested deeper or with
// elements wider than any file of ours refused before TinyXML parses them,
// and the counts of depth and attributes checked against the trees TinyXML
// itself builds.
#include "engine/file/xml_text.h"
#include "tests/support/xml_tree_depth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace vorn {
namespace xml_text_test {

using test::TreeDepth;

int CountDepth(const std::string& text, TiXmlEncoding encoding, int limit = kMaxXmlDepth,
               int* outMostAttributes = nullptr)
{
    const std::string padded = text + std::string(8, '\0');
    return XmlNestingDepth(padded.c_str(), encoding, limit, outMostAttributes);
}

std::string Repeat(const std::string& piece, int times)
{
    std::string out;
    out.reserve(piece.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

const TiXmlEncoding kEncodings[] = {TIXML_DEFAULT_ENCODING, TIXML_ENCODING_UTF8, TIXML_ENCODING_LEGACY};

} // namespace xml_text_test

namespace {

using namespace xml_text_test;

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

TEST(XmlText, FilesLongerThanTheirLimitAreNotRead)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const std::string content = "<a b=\"" + std::string(1000, 'x') + "\" />";
    ASSERT_EQ(std::fwrite(content.data(), 1, content.size(), file), content.size());
    TiXmlDocument whole;
    EXPECT_TRUE(LoadXmlFile(whole, file, TIXML_DEFAULT_ENCODING, content.size()));
    TiXmlDocument cut;
    EXPECT_FALSE(LoadXmlFile(cut, file, TIXML_DEFAULT_ENCODING, content.size() - 1));
    EXPECT_EQ(cut.FirstChild(), nullptr);
    std::fclose(file);
}

// Each level hides its markup somewhere a scan that does not take TinyXML's
// own steps would lose count: quotes holding ">" and "/>", comments, CDATA,
// unknown nodes and declarations between the levels, an entity that runs
// past a quote, a UTF-8 lead byte that swallows the quote after it, and a
// byte-order mark inside a tag (the last two only where TinyXML reads UTF-8).
const struct {
    const char* name;
    std::string open;
    std::string close;
    bool utf8Only;
} kNestingForms[] = {
    {"plain", "<a>", "</a>", false},
    {"attributes", "<a x=\"1\" y='2'>", "</a>", false},
    {"quoted ends", "<a x=\"/>\" y='</a>'>", "</a>", false},
    {"text before", "text &amp; more<a>", "</a>", false},
    {"comment before", "<!-- </a> --><a>", "</a>", false},
    {"cdata before", "<![CDATA[</a>]]><a>", "</a>", false},
    {"unknown before", "<!x/><a>", "</a>", false},
    {"declaration before", "<?xml version=\"1.0\"?><a>", "</a>", false},
    {"spaces and names", "<_a-b.c:d\t\n>", "</_a-b.c:d\n>", false},
    {"entity past the quote", "<a x=\"&#x\"/>x1;\">", "</a>", false},
    {"utf-8 lead before the quote", "<a x=\"\xe0\"/>\">", "</a>", true},
    {"byte-order mark in the tag", "<a \xef\xbb\xbf>", "</a>", true},
};

// The encodings a form nests in, with what a text needs in front to be read
// in it.
std::vector<std::pair<TiXmlEncoding, std::string>> NestingEncodings(bool utf8Only)
{
    if (utf8Only)
        return {{TIXML_ENCODING_UTF8, ""},
                {TIXML_DEFAULT_ENCODING, "\xef\xbb\xbf"},
                {TIXML_DEFAULT_ENCODING, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"}};
    return {{TIXML_DEFAULT_ENCODING, ""}, {TIXML_ENCODING_UTF8, ""}, {TIXML_ENCODING_LEGACY, ""}};
}

TEST(XmlText, NestingBeyondTheLimitIsRefusedBeforeTheParse)
{
    for (const auto& form : kNestingForms) {
        for (const auto& [encoding, prefix] : NestingEncodings(form.utf8Only)) {
            SCOPED_TRACE(std::string(form.name) + ", encoding " + std::to_string(encoding) + ", prefix " + prefix);
            // Within a root element, so that text may come first.
            const auto text = [&](int levels) {
                return prefix + "<r>" + Repeat(form.open, levels - 1) + Repeat(form.close, levels - 1) + "</r>";
            };
            // Up to the limit TinyXML parses it, to exactly the level counted.
            const std::string deepest = text(kMaxXmlDepth);
            TiXmlDocument accepted;
            EXPECT_TRUE(ParseXmlText(accepted, deepest.data(), deepest.size(), encoding)) << accepted.ErrorDesc();
            EXPECT_EQ(TreeDepth(accepted), kMaxXmlDepth);
            EXPECT_EQ(CountDepth(deepest, encoding), kMaxXmlDepth);
            // One level more, and 100,000 (far beyond the stack TinyXML's
            // recursion has), are refused before TinyXML sees them.
            for (const int levels : {kMaxXmlDepth + 1, 100000}) {
                const std::string deeper = text(levels);
                TiXmlDocument xml;
                EXPECT_FALSE(ParseXmlText(xml, deeper.data(), deeper.size(), encoding)) << levels;
                EXPECT_TRUE(xml.Error());
                EXPECT_EQ(xml.FirstChild(), nullptr);
            }
        }
    }
}

// TinyXML looks each attribute up among those before it, so an element of
// 100,000 attributes would take half a minute; one past the limit is
// refused before TinyXML sees it, wherever the element stands.
TEST(XmlText, ElementsWithMoreAttributesThanTheLimitAreRefusedBeforeTheParse)
{
    const auto attributes = [](int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += (i % 2 ? " a" : " b") + std::to_string(i) + (i % 2 ? "=\"1\"" : "='x'");
        return out;
    };
    const struct {
        const char* name;
        std::string before;
        std::string after;
    } kPlaces[] = {
        {"root", "<r", " />"},
        {"child after a comment", "<r><!-- <a x=\"1\"> --><c", "></c></r>"},
        {"deeper, after a sibling", "<r><a><b y=\"/>\" /><c", "/></a></r>"},
    };
    for (const auto& place : kPlaces) {
        for (const TiXmlEncoding encoding : kEncodings) {
            SCOPED_TRACE(std::string(place.name) + ", encoding " + std::to_string(encoding));
            const std::string widest = place.before + attributes(kMaxXmlAttributes) + place.after;
            TiXmlDocument accepted;
            EXPECT_TRUE(ParseXmlText(accepted, widest.data(), widest.size(), encoding)) << accepted.ErrorDesc();
            int parsedMost = 0;
            (void)TreeDepth(accepted, &parsedMost);
            EXPECT_EQ(parsedMost, kMaxXmlAttributes);
            for (const int n : {kMaxXmlAttributes + 1, 100000}) {
                const std::string wider = place.before + attributes(n) + place.after;
                int counted = 0;
                (void)CountDepth(wider, encoding, kMaxXmlDepth, &counted);
                EXPECT_EQ(counted, n);
                TiXmlDocument xml;
                EXPECT_FALSE(ParseXmlText(xml, wider.data(), wider.size(), encoding)) << n;
                EXPECT_TRUE(xml.Error());
                EXPECT_EQ(xml.FirstChild(), nullptr);
            }
        }
    }
}

// Random documents of elements whose tags and content hold the same traps
// (quotes with markup, entities and UTF-8 leads that run past a quote, a
// byte-order mark in a tag, comments, CDATA, unknown nodes and declarations
// between the elements), half of them then cut or spliced at random. Each
// is counted and parsed in every encoding at depths TinyXML parses safely:
// the count is never below the depth of the tree TinyXML builds (even from
// a text it rejects, TinyXML keeps what it read), and equals it when
// TinyXML reads the text without error.
class RandomXml {
public:
    explicit RandomXml(std::uint32_t seed) : random_(seed) {}

    std::string Document()
    {
        static const char* const prefixes[] = {"", "", "\xef\xbb\xbf", "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>",
                                               "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "<!-- c -->\n"};
        std::string text = prefixes[Below(6)] + Element(1, 1 + static_cast<int>(Below(40)));
        if (Below(2) == 0)
            for (int edits = 1 + static_cast<int>(Below(3)); edits > 0; --edits)
                Edit(text);
        return text;
    }

private:
    std::size_t Below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

    // One in eight pieces is a trap, the rest plain.
    const char* Pick(const std::vector<const char*>& traps, const std::vector<const char*>& plain)
    {
        return Below(8) == 0 ? traps[Below(traps.size())] : plain[Below(plain.size())];
    }

    // An element on the way down to level `deepest`, with a few shallow
    // siblings of the next element beside it.
    std::string Element(int level, int deepest)
    {
        static const std::vector<const char*> names = {"a", "b", "_x.y", "c-d:e", "\xc3\xa9"};
        static const std::vector<const char*> traps = {" x=\"/>\"", " y='</a>'", " z=\"&#x\"/>x1;\"",
                                                       " w=\"\xe0\"/>\"", " \xef\xbb\xbf"};
        static const std::vector<const char*> plain = {" v=\"&amp;&lt;\"", " u = 'v' ", " t=\"1\"", " s='2'",
                                                       " r=\"\""};
        const std::string name = names[Below(names.size())];
        std::string text = "<" + name;
        for (std::size_t n = Below(3); n > 0; --n)
            text += Pick(traps, plain);
        if (level >= deepest)
            return text + (Below(2) == 0 ? "/>" : "></" + name + ">");
        text += ">";
        const std::size_t children = 1 + Below(3);
        const std::size_t down = Below(children);
        for (std::size_t i = 0; i < children; ++i)
            text += i == down ? Element(level + 1, deepest) : Below(2) == 0 ? Leaf() : Element(level + 1, level + 1);
        return text + "</" + name + (Below(4) == 0 ? " >" : ">");
    }

    std::string Leaf()
    {
        static const std::vector<const char*> traps = {"&#x\"</a>x1;", "\xe0<a>", "\xe0\"", "<!-- \xe0--> -->",
                                                       "< a>"};
        static const std::vector<const char*> plain = {
            "text &amp; more", "&#x41;", "&#65;", " \n\r\t", "<!-- </a> -->", "<![CDATA[</a><a>]]>", "<!x/>",
            "<?xml version=\"1.0\"?>", "words"};
        return Pick(traps, plain);
    }

    void Edit(std::string& text)
    {
        static const char* const splices[] = {"<a>", "</a>", "\"", "'", "/>", ">", "<!--", "-->", "]]>", "&#x", "\xe0", "<"};
        const std::size_t at = Below(text.size() + 1);
        if (Below(2) == 0)
            text.insert(at, splices[Below(12)]);
        else
            text.erase(at, 1 + Below(5));
    }

    std::mt19937 random_;
};

TEST(XmlText, DepthAndAttributeCountsMatchTheTreesTinyXmlBuilds)
{
    RandomXml documents(20240611);
    int exact = 0;
    int nestedExact = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::string text = documents.Document();
        for (const TiXmlEncoding encoding : kEncodings) {
            int countedAttributes = 0;
            const int counted = CountDepth(text, encoding, kMaxXmlDepth, &countedAttributes);
            ASSERT_LE(counted, kMaxXmlDepth);
            TiXmlDocument xml;
            const bool parsed = ParseXmlText(xml, text.data(), text.size(), encoding);
            int treeAttributes = 0;
            const int tree = TreeDepth(xml, &treeAttributes);
            ASSERT_LE(tree, counted) << "encoding " << encoding << ": " << text;
            ASSERT_LE(treeAttributes, countedAttributes) << "encoding " << encoding << ": " << text;
            if (parsed) {
                ASSERT_EQ(tree, counted) << "encoding " << encoding << ": " << text;
                ASSERT_EQ(treeAttributes, countedAttributes) << "encoding " << encoding << ": " << text;
                ++exact;
                nestedExact += tree > 3;
            }
        }
    }
    // The sweep reaches nested trees that parse, not only broken texts.
    EXPECT_GT(exact, 1000);
    EXPECT_GT(nestedExact, 500);
}

} // namespace
} // namespace vorn
