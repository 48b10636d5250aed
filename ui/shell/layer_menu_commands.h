#pragma once
// The work of the Layer menu's commands that need no dialog, once the main
// window's common road (guard, pending transform, busy test) has chosen the
// canvas window: one engine operation each, which records its undo step and
// refuses locked or hidden layers, then the refresh of what it changed.
class DocumentWindow;
class WindowServices;

// Fills the selection (or the whole layer) with the fore colour, opaque.
void fillLayerWithForeColour(DocumentWindow& window, WindowServices& services);
void clearActiveLayers(DocumentWindow& window, WindowServices& services);
void flipActiveLayerVertically(DocumentWindow& window, WindowServices& services);
void mirrorActiveLayer(DocumentWindow& window, WindowServices& services);
// The current material item back to 100 % scale, or to no rotation.
void resetMaterialScale(DocumentWindow& window);
void resetMaterialRotation(DocumentWindow& window);
void rasterizeLayerMaterials(DocumentWindow& window, WindowServices& services);
