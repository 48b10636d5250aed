#pragma once
// Finishing a drawn text block: coverage from brightness (dark text on
// white), the text colour, the outline under the text, the quarter turn of
// vertical text and the free rotation. Free functions without state;
// application thread only.
//
// Each leaves its output as it was when a working image cannot be made.
#include "engine/support/progress.h"
#include "engine/text/text_renderer.h"

namespace vorn {

class CImage1;
class CImage32;
struct TTextStyle;

// The surface (dark text on white, the outline margin already around the
// block) becomes the coloured image of its size: coverage = 255 - luminance,
// the colour's own alpha ignored; with edgePixel > 0 the coverage grown by
// edgePixel (round with edgeRound, else square) is painted first in
// edgeColor. The surface's alpha is made opaque. False, output unchanged,
// when an image cannot be made.
bool ColorizeTextCoverage(CImage32& output, CImage32& surface, const TTextStyle& style);
// From a coverage mask (255 text, 0 paper) of the output's size: the same
// colouring, the outline grown by edgePixel even when that is 0.
bool ColorizeTextMask(CImage32& output, const class CImage8& coverage, const TTextStyle& style);
// A quarter turn clockwise: new (x, y) = old (y, oldHeight - 1 - x).
bool RotateImage1QuarterTurn(CImage1& image, TProgressCallback progress);
// Turns the image by rotRad about its centre into the rounded-up bounding
// box; positive angles turn clockwise on screen. Exactly 0 or not finite:
// the image stays as it is. False, the image unturned, when the turned box
// would pass maxArea pixels or the sizes of any surface, or cannot be made.
bool RotateTextImage(CImage32& image, const TTextStyle& style, long long maxArea = kMaxTextSurfaceArea);
// The turn at the end of a drawing limited to maxArea: a drawing held below
// the surfaces' own limit fails (false) where its turn does not fit; any
// other keeps its text unturned then. False, the text unturned, when memory
// runs out for the turn.
bool TurnDrawnText(CImage32& image, const TTextStyle& style, long long maxArea);
// For an image whose alpha already holds the coverage: colour and outline
// (hollow outline text when the colour is fully transparent), then the
// rotation.
void OutlineAlphaText(CImage32* image, const TTextStyle* style);

} // namespace vorn
