// libFuzzer entry for the count of element nesting and attributes that
// stands before every TinyXML parse of outside text: the input is the text,
// counted and then parsed by TinyXML itself in each encoding the readers
// use. Neither count may fall short of the deepest element or the widest
// element of the tree TinyXML builds (even from a text it rejects, TinyXML
// keeps what it read), and each must equal it when TinyXML reads the text
// without error. A text the counts refuse is not parsed: TinyXML's
// recursion and its attribute lookups are what they protect.
#include "engine/file/xml_text.h"
#include "tests/support/xml_tree_depth.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    // As ParseXmlText hands it over: up to the first zero byte, then zeros.
    std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    text.append(8, '\0');
    for (const TiXmlEncoding encoding : {TIXML_DEFAULT_ENCODING, TIXML_ENCODING_UTF8, TIXML_ENCODING_LEGACY}) {
        int countedAttributes = 0;
        const int counted = vorn::XmlNestingDepth(text.c_str(), encoding, vorn::kMaxXmlDepth, &countedAttributes);
        if (counted > vorn::kMaxXmlDepth || countedAttributes > vorn::kMaxXmlAttributes)
            continue;
        TiXmlDocument xml;
        xml.Parse(text.c_str(), nullptr, encoding);
        int parsedAttributes = 0;
        const int parsed = vorn::test::TreeDepth(xml, &parsedAttributes);
        if (parsed > counted || (!xml.Error() && parsed != counted))
            __builtin_trap();
        if (parsedAttributes > countedAttributes || (!xml.Error() && parsedAttributes != countedAttributes))
            __builtin_trap();
    }
    return 0;
}
