#pragma once
// How the dock panels reach the active document: the main window of the
// application context and its active canvas window. Every panel handler
// starts here and does nothing (or only repaints) when there is none.
// GUI thread only.
#include "engine/edit/edit_context.h"

class DocumentWindow;
class QColor;
class WindowServices;

namespace vorn {
class CImage32;
class CMangaDocument;
class CMangaHistory;
class CMangaLayer;
class CMangaToolController;
class CMangaView;
} // namespace vorn

// Null until the main window exists.
WindowServices* panelMainWindow();
// The canvas window of the active sub-window, or null.
DocumentWindow* activeDocumentWindow();
// The active canvas window when its document may take a command that
// records an undo step: null without one and while it is busy (a tool
// operation runs, the document is locked or the engine is busy), the same
// test the main window's commands pass.
DocumentWindow* commandDocumentWindow();

// The parts of a canvas window the panels use; null for a null window.
vorn::CMangaDocument* documentOf(DocumentWindow* window);
vorn::CMangaView* viewOf(DocumentWindow* window);
vorn::CMangaHistory* historyOf(DocumentWindow* window);
vorn::CMangaToolController* toolsOf(DocumentWindow* window);
// The editing context of the window's tool controller (document, view,
// history, current tool, tool settings).
vorn::TEditContext panelEditContext(DocumentWindow& window);

// Converts the image in place through the display colour management of the
// window's document (soft-proofed while its CMYK view is on), so panels show
// colours as the canvas does; unchanged without a window or while the
// document's colour management is off.
void applyViewColorProfile(DocumentWindow* window, vorn::CImage32& image);

// The document area's background colour, as the panels paint their ground;
// false before the main window has its document area.
bool documentAreaBackground(QColor& out);

// The main window's dispatcher and undo buttons; nothing without it.
void refreshPanels(int flags);
void refreshUndoButtons();
// Ends a pending free transform of the active window.
void cancelPendingTransformOfMain();
