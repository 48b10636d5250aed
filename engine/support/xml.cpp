/*
 * Finds TinyXML child elements by tag name and reads or sets their attributes. The functions check
 * their pointers, so the null from a failed lookup can go straight into the next call. Elements
 * returned are the tree's own nodes, not copies.
 */
#include "engine/support/xml.h"

#include "engine/support/utf8.h"

#include <tinyxml.h>

#include <cstring>

namespace vorn {

int XmlCountChildren(const TiXmlElement* element, const char* name)
{
    if (!element || !name)
        return 0;
    int count = 0;
    for (const TiXmlElement* child = element->FirstChildElement(name); child; child = child->NextSiblingElement(name))
        ++count;
    return count;
}

TiXmlElement* XmlNthChild(TiXmlElement* element, const char* name, int n)
{
    if (!element || !name || n < 0)
        return nullptr;
    TiXmlElement* child = element->FirstChildElement(name);
    // Running out of children ends the loop early, so an n past the last match gives null.
    for (int i = 0; child && i < n; ++i)
        child = child->NextSiblingElement(name);
    return child;
}

TiXmlElement* XmlLastChild(TiXmlElement* element, const char* name)
{
    // Three matches ask for index 2; no match asks for -1, which XmlNthChild answers with null.
    return XmlNthChild(element, name, XmlCountChildren(element, name) - 1);
}

TiXmlElement* XmlFindChildByAttribute(TiXmlElement* element, const char* name, const char* attribute,
                                      const char* value)
{
    if (!element || !name || !attribute || !value)
        return nullptr;
    for (TiXmlElement* child = element->FirstChildElement(name); child; child = child->NextSiblingElement(name)) {
        const char* found = child->Attribute(attribute);
        // The null test must come first, as strcmp cannot take the null of an absent attribute.
        if (found && std::strcmp(found, value) == 0)
            return child;
    }
    return nullptr;
}

std::string XmlAttributeString(const TiXmlElement* element, const char* attribute)
{
    const char* value = element && attribute ? element->Attribute(attribute) : nullptr;
    // An absent attribute and an empty one give the same result, so callers cannot tell them
    // apart.
    return value ? std::string(value) : std::string();
}

std::wstring XmlAttributeWide(const TiXmlElement* element, const char* attribute)
{
    return Utf8ToWide(XmlAttributeString(element, attribute));
}

void XmlSetAttributeWideRef(TiXmlElement* element, const char* attribute, const std::wstring& value)
{
    if (element && attribute)
        element->SetAttribute(attribute, WideToUtf8(value).c_str());
}

} // namespace vorn
