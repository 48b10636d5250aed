#pragma once
// The work of the Layer menu's commands that ask a dialog first, once the
// main window's common road has chosen the canvas window: each runs its
// dialog modally, then the engine operation that records the undo step, and
// refreshes. A cancelled dialog, or a document without a history, changes
// nothing.
class DocumentWindow;
class WindowServices;

// A halftone layer from the dialog's screen, unless the document is full.
// True when the document's resolution is too low for halftone screens and
// the user agreed, at the window's one warning, to change it.
bool addHalftoneLayerByDialog(DocumentWindow& window, WindowServices& services);
void rotateActiveLayerByDialog(DocumentWindow& window, WindowServices& services);
void mergeAllLayersByDialog(DocumentWindow& window, WindowServices& services);
// The current frame item divided into the dialog's rows and columns.
void divideFrameByDialog(DocumentWindow& window, WindowServices& services);
// The new frames the dialog places (at the margin or at the comic guide's
// inner or outer frame), with its line width, which is kept for the next
// time; true when the dialog was accepted.
bool addFramesByDialog(DocumentWindow& window, WindowServices& services);
// The selected frame item's border width and colour through its dialog,
// as one undo step; nothing for other items.
void editFrameBorderByDialog(DocumentWindow& window, WindowServices& services);
