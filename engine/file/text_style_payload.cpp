/*
 * Stores a text style as attributes plus one child per line of text, and reads it back over a
 * style the caller supplies. What a missing attribute does depends on the field: the plain flags
 * are reset to 0, whereas unit, alignment and the edge and rotation values keep what the style
 * already held. The caller's starting values therefore matter.
 */
#include "engine/file/text_style_payload.h"

#include "engine/support/number_format.h"
#include "engine/support/number_parse.h"
#include "engine/support/utf8.h"
#include "engine/support/xml.h"
#include "engine/text/text_style.h"

#include <tinyxml.h>

#include <exception>

namespace vorn {

namespace {

void Set(TiXmlElement* e, const char* name, const std::string& value)
{
    e->SetAttribute(name, value.c_str());
}

std::uint8_t Flag(const TiXmlElement* e, const char* name)
{
    // Just the exact text "true" counts; "1", "True" or a missing attribute give 0.
    return XmlAttributeString(e, name) == "true" ? 1 : 0;
}

} // namespace

void WriteKvxTextLayer(TiXmlElement* e, const TTextStyle& style)
{
    Set(e, "type", "text");
    Set(e, "font", WideToUtf8(style.font));
    Set(e, "unit", style.unit == 1 ? "pixel" : "pt");
    Set(e, "cs", FormatDouble(style.cs));
    Set(e, "lm", FormatDouble(style.lm));
    Set(e, "cm", FormatDouble(style.cm));
    Set(e, "column", FormatBool(style.column != 0));
    Set(e, "bold", FormatBool(style.bold != 0));
    Set(e, "italic", FormatBool(style.italic != 0));
    Set(e, "strike", FormatBool(style.strike != 0));
    Set(e, "under", FormatBool(style.under != 0));
    Set(e, "align", style.align == 1 ? "center" : style.align == 2 ? "bottom" : "top");
    // An edge of width 0 is left out along with its colour and rounding, so those two do not
    // survive a round trip, and the reader leaves the target's edge fields alone.
    if (style.edgePixel != 0) {
        Set(e, "edgePixel", FormatInt(style.edgePixel));
        Set(e, "edgeColor", FormatHex(style.edgeColor & 0x00ffffffu, 6));
        Set(e, "edgeRound", FormatBool(style.edgeRound != 0));
    }
    Set(e, "rotRad", FormatDouble(style.rotRad));
    for (const std::wstring& line : style.lines) {
        auto* child = new TiXmlElement("Line");
        Set(child, "text", WideToUtf8(line));
        e->LinkEndChild(child);
    }
}

void ReadKvxTextLayer(const TiXmlElement* e, TTextStyle& style, const CFontList*)
{
    style.SetFont(Utf8ToWide(XmlAttributeString(e, "font")), 0);
    style.column = Flag(e, "column");
    style.bold = Flag(e, "bold");
    style.italic = Flag(e, "italic");
    style.strike = Flag(e, "strike");
    style.under = Flag(e, "under");
    const std::string unit = XmlAttributeString(e, "unit");
    if (unit == "pt")
        style.unit = 0;
    else if (unit == "pixel")
        style.unit = 1;
    const std::string align = XmlAttributeString(e, "align");
    // An unrecognised word, "top" included, leaves the alignment as it was; "right" is taken as
    // another spelling of 2.
    if (align == "center")
        style.align = 1;
    else if (align == "bottom" || align == "right")
        style.align = 2;
    const std::string edgeColour = XmlAttributeString(e, "edgeColor");
    if (!edgeColour.empty())
        style.edgeColor = ParseHex(edgeColour) | 0xff000000u;
    // The order decides what a bad number costs. If lm is not a number, cs and cm are already
    // replaced, while lm, edgePixel, rotRad and edgeRound keep their old values.
    try {
        style.cs = StringToDouble(XmlAttributeString(e, "cs"));
        style.cm = StringToDouble(XmlAttributeString(e, "cm"));
        style.lm = StringToDouble(XmlAttributeString(e, "lm"));
        const std::string edgePixel = XmlAttributeString(e, "edgePixel");
        if (!edgePixel.empty())
            style.edgePixel = StringToInt(edgePixel);
        const std::string rot = XmlAttributeString(e, "rotRad");
        if (!rot.empty())
            style.rotRad = StringToDouble(rot);
        // Tested for presence first, since Flag alone would turn a missing attribute into 0.
        if (!XmlAttributeString(e, "edgeRound").empty())
            style.edgeRound = Flag(e, "edgeRound");
    } catch (const std::exception&) {
        // The values read so far stay; the rest keep what they held.
    }
    style.lines.clear();
    for (const TiXmlElement* line = e->FirstChildElement("Line"); line; line = line->NextSiblingElement("Line"))
        style.AddLine(Utf8ToWide(XmlAttributeString(line, "text")));
}

} // namespace vorn
