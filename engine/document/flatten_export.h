#pragma once
// The flattened document handed to a callback band by band (the document's
// 128-row bands) as 1-, 8- or 32-bit images, cropped by the crop rectangle
// that TFlattenOptions::ComputeCropRect put into the options: the whole
// canvas (crop type 3), a box (4, 5) or a page around the canvas (6, 7).
// Only one band of the composite is held at a time; for a page the comic
// guide's crop marks are drawn over it.
//
// The callback gets the band image, which the export destroys after the
// call, and the caller's value; a non-zero result stops the export, which
// then returns it. Results: 0 when every band was delivered, -1 for a crop
// type outside 3..7 or a band image that cannot be allocated, -2 when the
// composite's band cannot be allocated.
//
// Calling thread only (slot -1); the document must not change meanwhile.
namespace vorn {

class CImage1;
class CImage8;
class CImage32;
class CMangaDocument;
struct TFlattenOptions;

using TBandCallback1 = int (*)(CImage1& band, int userData);
using TBandCallback8 = int (*)(CImage8& band, int userData);
using TBandCallback32 = int (*)(CImage32& band, int userData);

// Bits set under dark opaque-enough pixels (kColourNormal).
int FlattenBands1(CMangaDocument& document, const TFlattenOptions& options, TBandCallback1 callback, int userData);
// Ink amount: (255 - luminance) x alpha / 255; margins 0.
int FlattenBands8(CMangaDocument& document, const TFlattenOptions& options, TBandCallback8 callback, int userData);
// The composite's pixels; margins in the options' background colour.
int FlattenBands32(CMangaDocument& document, const TFlattenOptions& options, TBandCallback32 callback,
                   int userData);

} // namespace vorn
