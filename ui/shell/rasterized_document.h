#pragma once
// File > Rasterize: a flattened copy of a document in a new untitled canvas
// window, as one layer of the depth the dialog chooses (32-bit colour, 8-bit
// grey or 1-bit). The source is untouched.
class DocumentWindow;
class WidgetChild;
class WindowServices;

// The new window, not yet in the document area; null when the source is not
// ready for output, the dialog was cancelled or the copy could not be made.
WidgetChild* makeRasterizedCopy(DocumentWindow& source, WindowServices& services);
