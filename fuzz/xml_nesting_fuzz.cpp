// libFuzzer entry for the count of element nesting that stands before every
// TinyXML parse of outside text: the input is the text, counted and then
// parsed by TinyXML itself in each encoding the readers use. The count must
// never fall short of the deepest element of the tree TinyXML builds (even
// from a text it rejects, TinyXML keeps what it read), and must equal it
// when TinyXML reads the text without error. A text the count refuses is
// not parsed: TinyXML's recursion is what the count protects.
#include "engine/file/xml_text.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

int ParsedDepth(const TiXmlNode& root)
{
    int deepest = 0;
    std::vector<std::pair<const TiXmlNode*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        const auto [node, level] = pending.back();
        pending.pop_back();
        for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
            const int childLevel = child->ToElement() ? level + 1 : level;
            deepest = std::max(deepest, childLevel);
            pending.emplace_back(child, childLevel);
        }
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    // As ParseXmlText hands it over: up to the first zero byte, then zeros.
    std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    text.append(8, '\0');
    for (const TiXmlEncoding encoding : {TIXML_DEFAULT_ENCODING, TIXML_ENCODING_UTF8, TIXML_ENCODING_LEGACY}) {
        const int counted = vorn::XmlNestingDepth(text.c_str(), encoding, vorn::kMaxXmlDepth);
        if (counted > vorn::kMaxXmlDepth)
            continue;
        TiXmlDocument xml;
        xml.Parse(text.c_str(), nullptr, encoding);
        const int parsed = ParsedDepth(xml);
        if (parsed > counted || (!xml.Error() && parsed != counted))
            __builtin_trap();
    }
    return 0;
}
