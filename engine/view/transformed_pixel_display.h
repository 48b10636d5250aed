#pragma once
// The current layer's floating pixels drawn by the display compositor in
// their new place, on top of what the layer itself still shows:
//   - pixels the move tool drags, shifted by the whole-pixel drag (with
//     Shift only along the larger axis);
//   - pixels under a free transform, through its affine, corner or mesh
//     geometry, drawn by the same routine that commits the transform into
//     the layer, so the live picture is the result the user will get.
// Both read the floating stores at the composition's level and draw into
// dest with the layer's operation. They only read the free transform, so
// concurrent strips may call them.
#include "engine/image/image32.h"
#include "engine/support/rect.h"

namespace vorn {

class CFreeTransform;

// Where one composition lands: document point (X, Y) on target pixel
// ((X - area.x) scale, (Y - area.y) scale + yOffset).
struct TComposePlace {
    TRect area;
    unsigned level = 0;
    double scale = 1.0;
    int yOffset = 0;
};

// The dragged pixels of a move or copy of the selection. layerX, layerY:
// the layer's offset; kind: the layer's effective kind (2 32-bit and 6 a
// folder's composite, 1 8-bit, 0 1-bit; anything else draws nothing).
// constrained: Shift held.
void DrawMovingPixels(const CFreeTransform& transform, int kind, int layerX, int layerY, bool constrained,
                      const TComposePlace& place, CImage32& dest, TPaintOp32& op);

// The transformed pixels (kinds 2 and 6 from the 32-bit store, 1 from the
// 8-bit store, 0 from the 1-bit store, or at a reduced level from its
// coverage level, always nearest) through the transform's mode at the given
// interpolation.
void DrawTransformedPixels(const CFreeTransform& transform, int kind, int interpolation, const TComposePlace& place,
                           CImage32& dest, TPaintOp32& op);

} // namespace vorn
