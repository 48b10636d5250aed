#pragma once
// The engine-wide display and behaviour settings shared by every document
// and canvas view: what the view draws over the picture, how it zooms and
// rotates, the comic-frame gaps, the layer thumbnail size, the view's
// buffering flags and where the last copied area came from.
//
// Plain data: the user interface writes the fields directly and the engine
// reads them directly, without change notification. GUI thread only.
#include "engine/document/dab_dither.h"
#include "engine/support/pixel_types.h"
#include "engine/support/zoom_steps.h"

#include <cstdint>
#include <vector>

namespace vorn {

class CMangaDocument;

// Opaque mid grey for selection highlights.
constexpr TBpp32 SelectionHighlightColor()
{
    return 0xff808080u;
}

class CEngineSettings {
public:
    // Stores the resolution the next new-from-clipboard document takes; 0
    // stands for the default 600 dpi.
    void SetResolution(int dpi);

    // Where a paste into document goes: the position of the last copied area
    // when it was copied from that very document, else (0, 0).
    void PendingOffsetFor(int& xOut, int& yOut, const CMangaDocument* document) const;

    void SetThumbnailSize(int size);
    int ThumbnailSize() const;

    // The 25 steps 1/64 .. 64 of BuiltZoomSteps, replacing the table.
    void BuildZoomSteps();
    // The built table with two steps between every two neighbours (73).
    void RefineZoomSteps();

    // Last copied area: its position, the resolution of its document and the
    // document itself (compared only, never dereferenced, so it may dangle).
    int pendingX = 0;
    int pendingY = 0;
    int defaultResolution = 600;
    const CMangaDocument* pendingOwner = nullptr;

    // Cleared while draft layers are deleted, so no outline of a vanishing
    // selection is drawn.
    bool drawSelectionOutline = true;
    bool noViewInterpolation = false;
    // Tints the finished view image green (0xff00ff00 at opacity 48).
    bool greenTint = false;

    // Select pen (selectPenErase 0) or select eraser (1) is the tool: the
    // selection shows as a tint and strokes paint into it.
    bool selectPenMode = false;
    int selectPenErase = 0;
    TBpp32 selectPenTintColor = 0xffff0000u;
    std::uint8_t selectPenTintOpacity = 96;

    // Selection display outside select-pen mode: 0 nothing, 1 outline,
    // 2 tint, 3 outline and tint.
    int highlightMode = 1;
    TBpp32 highlightColor = 0xff0000ffu;
    std::uint8_t highlightOpacity = 96;

    bool showRulers = true;
    // Non-zero: the rulers are cleared but carry no scale.
    int rulerTicksOff = 0;

    // Grid: unit 0 pixels, 1 centimetres (other values draw no grid);
    // every gridSub-th line is a main line.
    int gridUnit = 1;
    bool showGrid = true;
    int gridPixelX = 100;
    int gridPixelY = 100;
    double gridCmX = 1.0;
    double gridCmY = 1.0;
    int gridSub = 1;

    // The pixel grid replaces the grid from pixelGridMinZoom on; every
    // pixelGridMajor-th line is stronger.
    bool showPixelGrid = true;
    int pixelGridMajor = 8;
    double pixelGridMinZoom = 6.0;

    bool showGuides = true;
    bool showBrushSize = false;
    bool hideGridWhileSnapping = false;
    bool useExtraViewImage = true;
    // Degrees per view-rotation command.
    int rotateStep = 30;

    // Gaps between comic frames, in millimetres (frameGapUnit 0) or pixels (1).
    int frameGapX = 2;
    int frameGapY = 6;
    int frameGapUnit = 0;

    int thumbnailSize = 36;
    bool zoomAtCentre = false;
    // Swaps zoom in and out of the mouse wheel on the canvas and the panels.
    bool invertWheel = false;
    // Kept in the configuration file and edited by the preferences dialog;
    // no engine behaviour reads them.
    int zoomType = 0;
    int zoomDir = 0;
    // The right mouse button picks a colour instead of erasing.
    bool rightSpoit = false;
    bool forceViewInterpolation = false;
    // View buffering, switched on by the engine context's edit mode.
    bool useMarginBuffer = false;
    bool useTileCache = false;
    bool editModeFlagB = false;
    bool editModeFlagC = true;

    // Transparency checkerboard; cell side in view pixels (layer property
    // previews use half of it).
    TBpp32 checkerColor1 = 0xfff8f8f8u;
    TBpp32 checkerColor2 = 0xffe8e8e8u;
    int checkerCell = 16;

    // Ascending zoom factors offered by zoom in and out.
    std::vector<double> zoomSteps = BuiltZoomSteps();
    // Turns a gradient's coverage into the pixels of 1-bit layers.
    TDabDither dither;
};

} // namespace vorn
