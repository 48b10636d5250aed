#pragma once
// Select > Transform and Select > Mesh Transform on a canvas window the main
// window's road has chosen: a floating transform is applied (or dropped when
// it has no change), else the active layer's pixels are lifted into a new
// one with its bar shown below the document area, an undo or redo memory
// stopped part way finished first (bad_alloc, nothing lifted, when it stops
// again).
class DocumentWindow;
class WidgetCentral;
class WindowServices;

enum class TransformKind { Free, Mesh };

// Nothing when the active layer has no editable content and nothing floats.
void runTransformCommand(DocumentWindow& window, WindowServices& services, WidgetCentral* central,
                         TransformKind kind);
