#pragma once
// What every editing command of a canvas window works on. The tool
// controller of the window carries these four links in this order (view,
// current tool, history, tool settings); until it hands them over itself,
// the caller fills the record. The document is the view's document, named
// here as well so that a command never needs the view to reach it.
//
// Borrowed pointers, none owned. document and history must be set for every
// command; view, currentTool and toolSettings may be null where the command
// does not use them (its header says so). Application thread only.
namespace vorn {

class CMangaDocument;
class CMangaHistory;
class CToolSettings;
class ICanvasLink;
struct TCurrentTool;

struct TEditContext {
    ICanvasLink* view = nullptr;
    TCurrentTool* currentTool = nullptr;
    CMangaHistory* history = nullptr;
    CToolSettings* toolSettings = nullptr;
    CMangaDocument* document = nullptr;
    // A press of a selection, fill, move or transform tool is being dragged:
    // the fill and clear commands wait for its release.
    bool pressInProgress = false;
};

} // namespace vorn
