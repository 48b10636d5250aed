#pragma once
// The modifier mode of a canvas window, derived from the keys held (the
// controller's key history): Space scrolls, the non-convert key or
// Space+Shift or Space+Alt rotate, Ctrl+Alt drags the brush size,
// Space+Ctrl zooms in and Space+Ctrl+Alt out, Alt picks colours, Shift draws
// straight lines (only with the pointer in the view), A picks layers.
// The key handlers themselves are members of the tool controller
// (keyboard_modes.cpp).
namespace vorn {

class CModifierQuery;

// Later rules override earlier ones; "only" means exactly these keys.
int DeriveModifierMode(const CModifierQuery& keys, bool pointerInView);

} // namespace vorn
