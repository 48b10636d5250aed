#pragma once
// The attribute part of a vector object: its kind, visibility, colour and
// the settings each kind reads. A plain record whose field order and
// defaults are shared with the file reader, the tools and the undo history.
#include "engine/support/pixel_types.h"

#include <cstdint>
#include <string>

namespace vorn {

// Values of TVectorStyle::kind.
enum EVectorKind : std::int32_t {
    kVectorEmpty = 0,
    kVectorRect = 1,
    kVectorPolygon = 2,
    kVectorEllipse = 3,
    kVectorFrame = 5,
    kVectorRectFrame = 6,
    kVectorImage = 11,
    kVectorText = 12,
    kVectorStroke = 20,
    kVectorLine = 21,
    kVectorComicGuide = 30,
    kVectorScene3D = 31,
};

struct TVectorStyle {
    std::int32_t kind = kVectorEmpty;
    bool visible = true;
    std::wstring name;
    TBpp32 color = 0xff000000u;
    std::uint8_t alpha = 255;
    bool aa = false;
    bool oddEven = false;
    // Line width in document pixels.
    std::int32_t r = 1;
    bool round = false;
    double roundRate = 1.0;
    double m = 0.0;
    bool strokeOption = true;
    std::int32_t dpi = 600;
    double zoomx = 1.0;
    double zoomy = 1.0;
    std::int32_t repeatx = 1;
    std::int32_t repeaty = 1;
    // The comic page block, in centimetres.
    double innerWidth = 18.0;
    double innerHeight = 27.0;
    double outerWidth = 22.0;
    double outerHeight = 31.0;
    double cutSize = 0.3;
    bool open = false;
    double openOffset = 0.0;
    bool mark = false;

    bool IsPathKind() const { return kind == 2 || kind == 5 || kind == 20 || kind == 21; }
    bool IsBoxKind() const
    {
        return kind == 1 || kind == 3 || kind == 6 || kind == 11 || kind == 12 || kind == 31;
    }
    bool IsShapeBoxKind() const { return kind == 1 || kind == 3 || kind == 6 || kind == 31; }
    bool IsRectShapeKind() const { return kind == 1 || kind == 3 || kind == 6; }
    bool IsPolylineKind() const { return kind == 2 || kind == 5 || kind == 21; }
    bool HasLineWidth() const { return kind == 5 || kind == 6 || kind == 20 || kind == 21; }
    bool IsDrawnShapeKind() const { return (kind >= 1 && kind <= 5) || kind == 20 || kind == 21; }
    bool IsRectOrPolygon() const { return kind == 1 || kind == 2; }
    bool IsStroke() const { return kind == 20; }
    bool IsNotComicGuide() const { return kind != 30; }

    // The page block at the default page (18 x 27 inside 22 x 31 cm) and at
    // the smaller one (15 x 22 inside 18.2 x 25.7 cm).
    void SetDefaultPage() { SetPage(18.0, 27.0, 22.0, 31.0); }
    void SetSmallPage() { SetPage(15.0, 22.0, 18.2, 25.7); }

private:
    void SetPage(double iw, double ih, double ow, double oh)
    {
        innerWidth = iw;
        innerHeight = ih;
        outerWidth = ow;
        outerHeight = oh;
        cutSize = 0.3;
        open = false;
        openOffset = 0.0;
    }
};

} // namespace vorn
