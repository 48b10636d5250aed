#pragma once
// Flattening a document into one 32-bit tiled image, cropped to the
// selection or to a box taken from the comic-page guide, and merging all
// layers into one.
//
// Application thread only: the composites run with slot -1 and must not
// overlap a parallel band render of the same document.
#include "engine/document/compositor.h"
#include "engine/image/tiled_image.h"
#include "engine/support/rect.h"

#include <cstdint>
#include <string>

namespace vorn {

class CMangaDocument;

// Values of TFlattenOptions::cropType.
enum EFlattenCrop : std::int32_t {
    kCropAuto = 0,      // the selection's box when something is selected, else the canvas
    kCropGuide = 1,     // the trim box when the guide is shown, else the canvas
    kCropSelection = 2, // the selection's box
    kCropCanvas = 3,
    kCropTrim = 4,
    kCropBleed = 5,     // the trim box with the bleed on every side
    kCropMarks = 6,     // a page with crop marks around it
    kCropCustom = 7,    // a custom box with crop marks
};

struct TFlattenOptions {
    TCompositeOptions composite;
    std::int32_t cropType = kCropAuto;
    // Box of kCropCustom, in cm.
    double customWidthCm = -1.0;
    double customHeightCm = -1.0;
    // Merging all keeps the layers that are not in the composite (hidden,
    // draft and, with composite.excludeText, text layers).
    bool preserveUnmerged = false;
    // Document pixels; set by ComputeCropRect. x and y are negative for a box
    // larger than the canvas.
    TRect crop;

    // Transparent white over the checkerboard, else the document's colour.
    void SetBackgroundFromDocument(const CMangaDocument& document);
    // Sets crop (and may settle cropType to kCropSelection or kCropCanvas).
    // False when the type needs the guide and the guide is not in use, for
    // kCropSelection with nothing selected, and for an unknown type.
    [[nodiscard]] bool ComputeCropRect(const CMangaDocument& document);
};

// Smallest rectangle holding every non-zero value of the mask, clipped to
// it; empty when nothing is selected (tiles of zeros included).
TRect SelectionBounds(const TiledImage8& mask);

// The target becomes the flattened document: the composite, cut to the
// selection's box (outside and partly selected pixels losing alpha by the
// mask) or, while the guide is shown, to the trim box or a page around the
// canvas (centred; a larger box leaves transparent margins) with the crop
// marks drawn around it. The document's pixels are not changed (the
// layers' incomplete edge results are drawn again first). False, the target
// left empty, when memory ran out for the page or a part of its composite.
bool FlattenDocument(TiledImage32& target, CMangaDocument& document, const TFlattenOptions& options);

} // namespace vorn
