#include "engine/file/xml_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace vorn {

namespace {

// Longer than the longest UTF-8 step TinyXML takes from one byte.
constexpr std::size_t kEndPadding = 8;

// TinyXML's own character steps (protected in its base class): the depth
// count skips whitespace, names, quotes, entities and UTF-8 sequences exactly
// as the parser does, so both see the same markup.
struct TXmlSteps : TiXmlBase {
    using TiXmlBase::IsAlpha;
    using TiXmlBase::ReadName;
    using TiXmlBase::SkipWhiteSpace;
    using TiXmlBase::StringEqual;
};

enum class EXmlNode { None, Declaration, Comment, CData, Unknown, Element };

// TiXmlNode::Identify, without making the node.
EXmlNode ClassifyXmlNode(const char* p, TiXmlEncoding encoding)
{
    p = TXmlSteps::SkipWhiteSpace(p, encoding);
    if (!p || *p != '<')
        return EXmlNode::None;
    if (TXmlSteps::StringEqual(p, "<?xml", true, encoding))
        return EXmlNode::Declaration;
    if (TXmlSteps::StringEqual(p, "<!--", false, encoding))
        return EXmlNode::Comment;
    if (TXmlSteps::StringEqual(p, "<![CDATA[", false, encoding))
        return EXmlNode::CData;
    if (TXmlSteps::StringEqual(p, "<!", false, encoding))
        return EXmlNode::Unknown;
    if (TXmlSteps::IsAlpha(static_cast<unsigned char>(p[1]), encoding) || p[1] == '_')
        return EXmlNode::Element;
    return EXmlNode::Unknown;
}

// Parses a node that holds no elements with TinyXML's own parser of that
// kind (which never recurses); the position after it, or null where the
// parser fails. A declaration's encoding goes to outDeclaredEncoding.
const char* SkipXmlLeaf(const char* p, EXmlNode kind, TiXmlEncoding encoding, std::string* outDeclaredEncoding)
{
    switch (kind) {
    case EXmlNode::Declaration: {
        TiXmlDeclaration node;
        p = node.Parse(p, nullptr, encoding);
        if (outDeclaredEncoding)
            *outDeclaredEncoding = node.Encoding();
        return p;
    }
    case EXmlNode::Comment: {
        TiXmlComment node;
        return node.Parse(p, nullptr, encoding);
    }
    case EXmlNode::CData: {
        TiXmlText node("");
        node.SetCDATA(true);
        return node.Parse(p, nullptr, encoding);
    }
    default: {
        TiXmlUnknown node;
        return node.Parse(p, nullptr, encoding);
    }
    }
}

// An element whose content is being read: its name within the text.
struct TOpenXmlElement {
    const char* name;
    std::size_t length;
};

enum class EXmlTag { Failed, Closed, Opened };

// TiXmlElement::Parse up to its content: the start tag and its attributes.
// Opened leaves p at the content and adds the element to open. The most
// attributes any start tag has held is kept in mostAttributes.
EXmlTag ReadXmlStartTag(const char*& p, TiXmlEncoding encoding, std::vector<TOpenXmlElement>& open,
                        int& mostAttributes)
{
    p = TXmlSteps::SkipWhiteSpace(p, encoding);
    if (!p || *p != '<')
        return EXmlTag::Failed;
    p = TXmlSteps::SkipWhiteSpace(p + 1, encoding);
    const char* name = p;
    TIXML_STRING ignored;
    p = TXmlSteps::ReadName(p, &ignored, encoding);
    if (!p || !*p)
        return EXmlTag::Failed;
    const std::size_t nameLength = static_cast<std::size_t>(p - name);
    for (int attributes = 0;; ++attributes) {
        mostAttributes = std::max(mostAttributes, attributes);
        p = TXmlSteps::SkipWhiteSpace(p, encoding);
        if (!p || !*p)
            return EXmlTag::Failed;
        if (*p == '/') {
            if (p[1] != '>')
                return EXmlTag::Failed;
            p += 2;
            return EXmlTag::Closed;
        }
        if (*p == '>') {
            ++p;
            open.push_back({name, nameLength});
            return EXmlTag::Opened;
        }
        // A repeated attribute name fails TinyXML's parse here and not this
        // count; stopping later only counts more.
        TiXmlAttribute attribute;
        p = attribute.Parse(p, nullptr, encoding);
        if (!p || !*p)
            return EXmlTag::Failed;
    }
}

// The end of TiXmlElement::Parse: "</", the innermost open element's name,
// whitespace and ">"; false where the parser fails.
bool ReadXmlEndTag(const char*& p, TiXmlEncoding encoding, const TOpenXmlElement& element)
{
    if (p[0] != '<' || p[1] != '/' || std::strncmp(p + 2, element.name, element.length) != 0)
        return false;
    p = TXmlSteps::SkipWhiteSpace(p + 2 + element.length, encoding);
    if (!p || *p != '>')
        return false;
    ++p;
    return true;
}

} // namespace

int XmlNestingDepth(const char* text, TiXmlEncoding encoding, int limit, int* outMostAttributes)
{
    int unasked = 0;
    int& mostAttributes = outMostAttributes ? *outMostAttributes : unasked;
    mostAttributes = 0;
    if (!text || !*text)
        return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    if (encoding == TIXML_ENCODING_UNKNOWN && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
        encoding = TIXML_ENCODING_UTF8;
    std::vector<TOpenXmlElement> open;
    int deepest = 0;
    const char* p = TXmlSteps::SkipWhiteSpace(text, encoding);
    // The document's nodes, as TiXmlDocument::Parse takes them. A failure
    // anywhere inside an element ends the whole parse.
    while (p && *p) {
        const EXmlNode kind = ClassifyXmlNode(p, encoding);
        if (kind == EXmlNode::None)
            break;
        if (kind != EXmlNode::Element) {
            std::string declared;
            p = SkipXmlLeaf(p, kind, encoding, &declared);
            // The first declaration settles an encoding left open.
            if (encoding == TIXML_ENCODING_UNKNOWN && kind == EXmlNode::Declaration) {
                const bool utf8 = declared.empty() ||
                                  TXmlSteps::StringEqual(declared.c_str(), "UTF-8", true, TIXML_ENCODING_UNKNOWN) ||
                                  TXmlSteps::StringEqual(declared.c_str(), "UTF8", true, TIXML_ENCODING_UNKNOWN);
                encoding = utf8 ? TIXML_ENCODING_UTF8 : TIXML_ENCODING_LEGACY;
            }
            p = TXmlSteps::SkipWhiteSpace(p, encoding);
            continue;
        }
        deepest = std::max(deepest, 1);
        if (deepest > limit)
            return limit + 1;
        if (ReadXmlStartTag(p, encoding, open, mostAttributes) == EXmlTag::Failed)
            return deepest;
        // The content of the innermost open element (TiXmlElement::ReadValue):
        // entering a child's content and going on after a child take the
        // same step, so one loop walks the whole element.
        const char* withWhiteSpace = p;
        p = TXmlSteps::SkipWhiteSpace(p, encoding);
        while (!open.empty()) {
            // Content that ends without its end tag fails the parse.
            if (!p || !*p)
                return deepest;
            if (*p != '<') {
                TiXmlText node("");
                p = node.Parse(TiXmlBase::IsWhiteSpaceCondensed() ? p : withWhiteSpace, nullptr, encoding);
            } else if (TXmlSteps::StringEqual(p, "</", false, encoding)) {
                if (!ReadXmlEndTag(p, encoding, open.back()))
                    return deepest;
                open.pop_back();
            } else {
                const EXmlNode child = ClassifyXmlNode(p, encoding);
                if (child != EXmlNode::Element) {
                    p = SkipXmlLeaf(p, child, encoding, nullptr);
                } else {
                    // The parser recurses here: one level per element whose
                    // start tag it reads.
                    deepest = std::max(deepest, static_cast<int>(open.size()) + 1);
                    if (deepest > limit)
                        return limit + 1;
                    if (ReadXmlStartTag(p, encoding, open, mostAttributes) == EXmlTag::Failed)
                        return deepest;
                }
            }
            withWhiteSpace = p;
            p = TXmlSteps::SkipWhiteSpace(p, encoding);
        }
    }
    return deepest;
}

bool ParseXmlText(TiXmlDocument& xml, const char* text, std::size_t size, TiXmlEncoding encoding)
{
    const std::size_t length = text ? strnlen(text, size) : 0;
    std::string padded;
    padded.reserve(length + kEndPadding);
    padded.assign(text ? text : "", length);
    padded.append(kEndPadding, '\0');
    int mostAttributes = 0;
    if (XmlNestingDepth(padded.c_str(), encoding, kMaxXmlDepth, &mostAttributes) > kMaxXmlDepth ||
        mostAttributes > kMaxXmlAttributes) {
        xml.SetError(TiXmlBase::TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, encoding);
        return false;
    }
    xml.Parse(padded.c_str(), nullptr, encoding);
    return !xml.Error();
}

bool LoadXmlFile(TiXmlDocument& xml, std::FILE* file, TiXmlEncoding encoding, std::size_t maxBytes)
{
    if (!file || std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    // A file on the disk is read to the length it has as the read starts:
    // what another program appends meanwhile is never read, and one that
    // is cut short meanwhile fails.
    struct stat info {};
    const int fd = ::fileno(file);
    const bool plain = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const auto length = plain ? static_cast<std::uint64_t>(info.st_size) : 0;
    if (plain && length > maxBytes)
        return false;
    std::string text;
    std::size_t read = 0;
    if (plain)
        text.reserve(static_cast<std::size_t>(length));
    char block[65536];
    bool afterCarriageReturn = false;
    for (;;) {
        const std::size_t wanted =
            plain ? static_cast<std::size_t>(std::min<std::uint64_t>(sizeof block, length - read)) : sizeof block;
        const std::size_t n = wanted > 0 ? std::fread(block, 1, wanted, file) : 0;
        if (n == 0)
            break;
        read += n;
        if (read > maxBytes)
            return false;
        for (std::size_t i = 0; i < n; ++i) {
            const char c = block[i];
            if (!(c == '\n' && afterCarriageReturn))
                text.push_back(c == '\r' ? '\n' : c);
            afterCarriageReturn = c == '\r';
        }
    }
    // A read that races with a cut may yield zeros for the bytes cut: the
    // length is asked again.
    if (std::ferror(file) || (plain && (read != length || ::fstat(fd, &info) != 0 ||
                                        static_cast<std::uint64_t>(info.st_size) < length)))
        return false;
    return ParseXmlText(xml, text.data(), text.size(), encoding);
}

} // namespace vorn
