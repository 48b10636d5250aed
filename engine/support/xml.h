#pragma once
// Lookups over TinyXML elements for the XML parts of the native formats.
// Attribute values are UTF-8. Anything missing gives null or an empty string;
// a null element is treated as an element without children or attributes.
#include <string>

class TiXmlElement;

namespace vorn {

int XmlCountChildren(const TiXmlElement* element, const char* name);
// The n-th (0-based) child element with that tag name, or null.
TiXmlElement* XmlNthChild(TiXmlElement* element, const char* name, int n);
TiXmlElement* XmlLastChild(TiXmlElement* element, const char* name);
// The first child with that tag name whose attribute equals value byte for
// byte; children without the attribute do not match.
TiXmlElement* XmlFindChildByAttribute(TiXmlElement* element, const char* name, const char* attribute,
                                      const char* value);

std::string XmlAttributeString(const TiXmlElement* element, const char* attribute);
std::wstring XmlAttributeWide(const TiXmlElement* element, const char* attribute);
inline std::wstring XmlAttributeW(const TiXmlElement* element, const char* attribute)
{
    return XmlAttributeWide(element, attribute);
}
inline bool XmlHasText(const TiXmlElement* element, const char* attribute)
{
    return !XmlAttributeString(element, attribute).empty();
}
inline bool XmlIsTrue(const TiXmlElement* element, const char* attribute)
{
    return XmlAttributeString(element, attribute) == "true";
}

// Sets (or replaces) the attribute to the UTF-8 form of value.
void XmlSetAttributeWideRef(TiXmlElement* element, const char* attribute, const std::wstring& value);
inline void XmlSetAttributeW(TiXmlElement* element, const char* attribute, std::wstring value)
{
    XmlSetAttributeWideRef(element, attribute, value);
}

} // namespace vorn
