#pragma once
// The work of the Select menu's commands once the main window's common road
// has chosen the canvas window: one engine selection command each, which
// records its undo step, then the refresh of the window and the panels.
// The dialog commands do nothing when their dialog is cancelled.
class DocumentWindow;
class WindowServices;

enum class SelectionCommand { All, Clear, Inverse };
// Repaints the window; the option bars' Deselect buttons are the caller's.
void changeSelection(DocumentWindow& window, SelectionCommand command);

// The selection taken from the active layer's pixels: their opacity
// (vorn::kSelectFromOpacity) or the darkness of the opaque ones
// (vorn::kSelectFromBrightness).
void selectFromActiveLayer(DocumentWindow& window, WindowServices& services, int source);

// The selection grown (Expand) or shrunk (Contract) by the dialog's width.
enum class SelectionGrowth { Expand, Contract };
void growSelectionByDialog(DocumentWindow& window, WindowServices& services, SelectionGrowth growth);

// A border along the selection's edge painted in the fore colour, with the
// dialog's position, width and corners, which it keeps for the next time.
void drawSelectionBorderByDialog(DocumentWindow& window, WindowServices& services);
