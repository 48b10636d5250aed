#pragma once
// A text style as attributes and "Line" children of an XML element: the
// text layer's "Layer" element and a text object's "S" element share this
// vocabulary. Not stored here: the charset (read as 0), the resolved
// family, the dpi, the text colour and anti-aliasing (the callers' own
// attributes) and the edge colour's alpha (read as opaque).
//
// Reading trusts nothing: a size, margin, edge width or angle that is not a
// number ends the numeric step there (the values before it stay), the rest
// of the style and the lines are still read. Application thread only.
class TiXmlElement;

namespace vorn {

class CFontList;
struct TTextStyle;

void WriteKvxTextLayer(TiXmlElement* element, const TTextStyle& style);
// Replaces the style's lines with the element's; fontList is not used.
void ReadKvxTextLayer(const TiXmlElement* element, TTextStyle& style, const CFontList* fontList);

} // namespace vorn
