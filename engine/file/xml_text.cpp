#include "engine/file/xml_text.h"

#include <cstring>
#include <new>
#include <string>

namespace vorn {

namespace {

// Longer than the longest UTF-8 step TinyXML takes from one byte.
constexpr std::size_t kEndPadding = 8;

} // namespace

bool ParseXmlText(TiXmlDocument& xml, const char* text, std::size_t size, TiXmlEncoding encoding)
{
    const std::size_t length = text ? strnlen(text, size) : 0;
    std::string padded;
    try {
        padded.reserve(length + kEndPadding);
        padded.assign(text ? text : "", length);
        padded.append(kEndPadding, '\0');
    } catch (const std::bad_alloc&) {
        return false;
    }
    xml.Parse(padded.c_str(), nullptr, encoding);
    return !xml.Error();
}

bool LoadXmlFile(TiXmlDocument& xml, std::FILE* file, TiXmlEncoding encoding)
{
    if (!file || std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    std::string text;
    try {
        char block[65536];
        std::size_t n = 0;
        bool afterCarriageReturn = false;
        while ((n = std::fread(block, 1, sizeof block, file)) > 0) {
            for (std::size_t i = 0; i < n; ++i) {
                const char c = block[i];
                if (!(c == '\n' && afterCarriageReturn))
                    text.push_back(c == '\r' ? '\n' : c);
                afterCarriageReturn = c == '\r';
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (std::ferror(file))
        return false;
    return ParseXmlText(xml, text.data(), text.size(), encoding);
}

} // namespace vorn
