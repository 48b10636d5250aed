/*
 * Turns numbers, flags, names and colours into attribute text and back. The integer, real and
 * colour readers parse into a local value and assign the target only once the whole text has
 * passed, so a failed read keeps the caller's default. Those three also accept a null element and
 * treat it like an absent attribute, while the setters need a real one.
 */
#include "engine/file/document_xml_values.h"

#include "engine/support/number_format.h"
#include "engine/support/utf8.h"
#include "engine/support/xml.h"

#include <tinyxml.h>

#include <cmath>
#include <locale>
#include <sstream>

namespace vorn {
namespace {

const char* Text(const TiXmlElement* element, const char* name)
{
    return element ? element->Attribute(name) : nullptr;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

void SetXmlInt(TiXmlElement* element, const char* name, int value)
{
    element->SetAttribute(name, FormatInt(value).c_str());
}

void SetXmlReal(TiXmlElement* element, const char* name, double value)
{
    element->SetAttribute(name, FormatDouble(value).c_str());
}

void SetXmlBool(TiXmlElement* element, const char* name, bool value)
{
    element->SetAttribute(name, value ? "true" : "false");
}

void SetXmlName(TiXmlElement* element, const char* name, const std::wstring& value)
{
    element->SetAttribute(name, WideToUtf8(value).c_str());
}

void SetXmlColour(TiXmlElement* element, const char* name, std::uint32_t value)
{
    element->SetAttribute(name, FormatHex(value, 8).c_str());
}

bool HasXmlValue(const TiXmlElement* element, const char* name)
{
    const char* text = Text(element, name);
    return text && *text;
}

bool ReadXmlInt(const TiXmlElement* element, const char* name, int& out)
{
    const char* text = Text(element, name);
    if (!text || !*text)
        return true;
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    // A sign with nothing after it is malformed, not 0.
    if (!*p)
        return false;
    std::int64_t value = 0;
    for (; *p; ++p) {
        if (!IsDigit(*p))
            return false;
        value = value * 10 + (*p - '0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
        // The bound is one above the largest int because the sign is applied later: 2147483648
        // passes here and is refused below, -2147483648 is accepted.
        if (value > std::int64_t{2147483648})
            return false;
    }
    if (negative)
        value = -value;
    if (value > 2147483647 || value < -std::int64_t{2147483648})
        return false;
    out = static_cast<int>(value);
    return true;
}

bool ReadXmlReal(const TiXmlElement* element, const char* name, double& out)
{
    const char* text = Text(element, name);
    if (!text || !*text)
        return true;
    // Only the characters of a decimal real: no blanks, hex, "inf" or "nan".
    for (const char* p = text; *p; ++p)
        if (!IsDigit(*p) && *p != '.' && *p != '-' && *p != '+' && *p != 'e' && *p != 'E')
            return false;
    std::istringstream in{std::string(text)};
    // The classic locale keeps the point as decimal separator whatever the program's global locale
    // is.
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    // The character filter still lets through text such as "1-2"; the stream reads 1 and stops,
    // and the peek finds the rest and refuses it.
    if (in.fail() || in.peek() != std::char_traits<char>::eof() || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

void ReadXmlBool(const TiXmlElement* element, const char* name, bool& out)
{
    const std::string text = XmlAttributeString(element, name);
    if (text == "true")
        out = true;
    else if (text == "false")
        out = false;
}

void ReadXmlFlag(const TiXmlElement* element, const char* name, std::uint8_t& out)
{
    // Going through bool also normalises the target: a flag of 5 with no usable text comes back as
    // 1.
    bool value = out != 0;
    ReadXmlBool(element, name, value);
    out = value ? 1 : 0;
}

bool ReadXmlColour(const TiXmlElement* element, const char* name, std::uint32_t& out)
{
    const char* text = Text(element, name);
    if (!text || !*text)
        return true;
    std::uint32_t value = 0;
    int digits = 0;
    for (const char* p = text; *p; ++p, ++digits) {
        const char c = *p;
        int d;
        if (IsDigit(c))
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        // A ninth digit is refused even after leading zeros, as the shift below would push the
        // first one out.
        if (digits >= 8)
            return false;
        // Shorter text fills the low digits: "FF00" gives 0x0000FF00, so its alpha is 0.
        value = (value << 4) | static_cast<std::uint32_t>(d);
    }
    out = value;
    return true;
}

} // namespace vorn
