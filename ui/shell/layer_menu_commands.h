#pragma once
// The work of the Layer menu's commands that need no dialog, once the main
// window's common road (guard, pending transform, busy test) has chosen the
// canvas window: one engine operation each, which records its undo step and
// refuses locked or hidden layers, then the refresh of what it changed.
class DocumentWindow;
class WindowServices;

// The layer list and the navigator rebuilt and the window's view dropped,
// after a change of the layer table.
void refreshAfterLayerTableChange(DocumentWindow& window, WindowServices& services);

// A layer of the add code's kind (vorn::EAddLayerCode) above the active one;
// nothing when the document holds as many layers as it can. A new 3D layer
// takes the name of its menu entry in the interface language.
void addLayerOfKind(DocumentWindow& window, WindowServices& services, int code);

// The layer-table commands of the menu and the layer dock's buttons.
enum class LayerTableCommand { Duplicate, MergeDown, MergeFolder, CombineInFolder, Remove };
// Remove never takes the last layer of a document.
void changeLayerTable(DocumentWindow& window, WindowServices& services, LayerTableCommand command);

// The active layer converted to 32, 8 or 1 bits a pixel.
void convertActiveLayer(DocumentWindow& window, WindowServices& services, int bits);

// Mask (type 0) or stencil (1) on a plain 8-bit active layer: the same kind
// again switches masking off, the other kind changes type with masking kept
// on. Recorded as the layer's properties; other layers are left alone.
void convertActiveLayerMasking(DocumentWindow& window, int type);

// The active layer (or the chosen layers) moved to one of the nine places
// of the canvas, 0 top left to 8 bottom right, row by row; the status line
// tells when the content could not go all the way.
void alignActiveLayers(DocumentWindow& window, WindowServices& services, int place);

// Fills the selection (or the whole layer) with the fore colour, opaque.
void fillLayerWithForeColour(DocumentWindow& window, WindowServices& services);
void clearActiveLayers(DocumentWindow& window, WindowServices& services);
void flipActiveLayerVertically(DocumentWindow& window, WindowServices& services);
void mirrorActiveLayer(DocumentWindow& window, WindowServices& services);

// The active layer's protect-alpha, clipping or lock flag negated through
// the layer property bar, which records the change (and may refuse clipping
// with a message) with its box showing the new state; then the bar follows
// the active layer, also when `window` is null (no document, or busy).
enum class LayerFlag { ProtectAlpha, Clipping, Lock };
void toggleActiveLayerFlag(DocumentWindow* window, LayerFlag flag);

// The current material item back to 100 % scale, or to no rotation.
void resetMaterialScale(DocumentWindow& window, WindowServices& services);
void resetMaterialRotation(DocumentWindow& window, WindowServices& services);
void rasterizeLayerMaterials(DocumentWindow& window, WindowServices& services);
