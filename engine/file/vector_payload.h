#pragma once
// The objects of a vector layer as "S" children of its element in the
// native document's XML part: one element per object, in list order, with
// plain attributes (kind, style, box, points); image and text objects keep
// their pixels in a pack entry named by the entry prefix and the object's
// index ("layer3vector5"), stored as zlib row blocks of their depth.
//
// The same vocabulary makes a standalone vector-layer document under a "VL"
// root, without pixels.
//
// The readers never trust the text: a number that does not convert keeps
// the field's fresh value, point lists are read in whole groups only, and
// sizes and positions are bounded before they reach an object.
//
// Text objects carry their style and lines in the same element; a text
// object without stored pixels is drawn anew from its style. A 3D object
// carries its scene (scene3d_payload.h).
//
// Application thread only.
#include "engine/support/progress.h"

#include <string>

class TiXmlDocument;
class TiXmlElement;
class TiXmlNode;

namespace vorn {

class CFile;
class CFontList;
class CMangaLayer;
class CPacReader;

// A value without fraction as an integer, else at most three decimals
// (fewer when they suffice); within 0.0001 of an integer the integer.
std::string FormatPayloadNumber(double value);

// value truncated toward zero to a multiple of 1/8, 1/128 or 1/1024.
void TruncateToEighths(double& value);
void TruncateTo128ths(double& value);
void TruncateTo1024ths(double& value);

// Appends one "S" element per object of layer to element. With a pack the
// pixels of image and text objects are written as entries prefix + index;
// false when such an entry could not be written (the elements before it
// stay appended). pack may be null.
[[nodiscard]] bool WriteKvxLayerPayload(const CMangaLayer& layer, TiXmlElement* element, CFile* pack,
                                        const std::string& prefix);

// Appends one object per "S" child of element to layer's list (at most the
// list's capacity; further elements are skipped), the last one read current
// and selected, then redraws the layer's thumbnail. pack, fontList and
// progress may be null. False when part of an object was refused (a 3D mesh
// that cannot be shown, a text without its pixels whose drawing anew would
// pass what the read may still spend: the pack's read budget, or without
// one the layer's own pixel bytes); every other object is read all the
// same.
bool ReadKvxLayerPayload(CMangaLayer& layer, const TiXmlElement* element, CPacReader* pack,
                         const std::string& prefix, const CFontList* fontList, TProgressCallback progress);

// Appends to xml a declaration and a "VL" root with "w" and "h" holding the
// layer's "S" elements (no pixels).
bool WriteKvxVectorLayerXml(int width, int height, const CMangaLayer& layer, TiXmlDocument& xml);
// Reads the "S" children of the first "VL" child of node into layer; false
// when there is none.
bool ReadKvxVectorLayerXml(CMangaLayer& layer, const TiXmlNode* node, const CFontList* fontList,
                           TProgressCallback progress);

} // namespace vorn
