#pragma once
// The engine side of one canvas window: it owns the document, the view that
// shows it, the undo history and the tool controller, and it is where all
// canvas pointer input enters the engine. The editor keeps a table of the
// pointers that are down: while one is down its events go to the tools;
// while two or more are down they pan and pinch-zoom the view (zoom only,
// never the angle), previewed at most every 30 ms and applied when a finger
// lifts. Pen samples of tablet events go to the tool controller directly.
//
// The canvas window embeds one editor by value. GUI thread only.
#include "engine/image/image32.h"
#include "engine/support/rect.h"
#include "engine/view/pointer_route.h"

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;
class QRect;

namespace vorn {

class CMangaDocument;
class CMangaHistory;
class CMangaToolController;
class CMangaView;

class CMangaEditor {
public:
    CMangaEditor();
    ~CMangaEditor();
    CMangaEditor(const CMangaEditor&) = delete;
    CMangaEditor& operator=(const CMangaEditor&) = delete;

    // --- Pointer routing -------------------------------------------------------------
    // Positions in view pixels. The mouse and tablet path passes id -1 and
    // kind 5 for the right button, else 3; touch passes its contact id, kind
    // 0 and pressure 1. Results are the tool's update flags, or 0.
    int OnPointerPress(double x, double y, double pressure, int id, int kind);
    int OnPointerMove(double x, double y, double pressure, int id);
    int OnPointerRelease(double x, double y, double pressure, int id);

    // --- Pointer table ---------------------------------------------------------------------
    // 1 for kind 3, 2 for kind 5, 4 for kind 4; the engine context's
    // default for touch, the other kinds and unknown ids.
    int GetPointerButton(int id) const;
    void RemovePointer(int id);
    const TPointerEntry* FindPointer(int id) const;
    bool HasPointer(int id) const { return FindPointer(id) != nullptr; }
    bool HasPointerOfKind(int kind) const;
    bool HasTouchPointer() const { return HasPointerOfKind(kPointerTouch); }
    int PointerCount() const { return static_cast<int>(pointers.size()); }
    bool IsGesture() const { return pointers.size() >= 2; }
    bool IsSinglePointer() const { return pointers.size() == 1; }
    int LastPointerId() const { return pointers.empty() ? -1 : pointers.back().id; }
    int PressCount() const { return pressCount; }
    int MsSincePointerTime(int id) const;
    void GetStartCentroid(double& outX, double& outY) const;
    void GetCurrentCentroid(double& outX, double& outY) const;
    void GetCentroidShift(double& outX, double& outY) const;
    double GetPinchRatio() const { return PointerPinchRatio(pointers); }

    // --- Document and view -----------------------------------------------------------------
    // A document of one layer of that kind (0 1-bit, 1 8-bit, 2 32-bit);
    // returns the stored resolution (600 for 0 or less). On failure the old
    // document stays and 0 is returned.
    int NewDocument(int width, int height, int kind, int resolution);
    int NewDocument32(int width, int height, int resolution) { return NewDocument(width, height, 2, resolution); }
    // Takes ownership; null is refused.
    void ReplaceDocument(std::unique_ptr<CMangaDocument> replacement);
    void ResizeView(int width, int height);
    int Wheel(int delta);
    // The step's update flags (0 when there was none); a step that could
    // not put the document back whole ends in a bad_alloc, having moved
    // through the history all the same.
    int Undo();
    int Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    // A command that records an undo step, or writes the document out,
    // refuses while this holds: a tool operation runs (a stroke from its
    // first sample to its end, or another tool's press and drag), a
    // whole-document operation holds the document's lock, or the engine is
    // busy (the last two are the engine commands' own refusal,
    // EditingRefused). The one test behind every command's entry, whether a
    // menu, a shortcut, a dock control or a dialog leads to it.
    bool IsBusy() const;
    // A stroke runs from its first sample to its end, or another tool's
    // press and drag.
    bool ToolOperationRuns() const;
    const CImage32& RenderSnapshot(int width, int height);
    void SnapshotPlacement(double& outScale, double& outX, double& outY) const;
    bool PendingPaintBounds(TRect& outRect) const;
    // The queued patches' region from the first patch's image (clearing the
    // list), else the event rectangle from the display image.
    void Paint(QPainter& painter, const QRect& eventRect);

    CMangaDocument* Document() const { return document.get(); }
    CMangaView* View() const { return view.get(); }
    CMangaHistory* History() const { return history.get(); }
    CMangaToolController* Tools() const { return tools.get(); }

    std::unique_ptr<CMangaDocument> document;
    std::unique_ptr<CMangaToolController> tools;
    std::unique_ptr<CMangaView> view;
    std::unique_ptr<CMangaHistory> history;
    std::vector<TPointerEntry> pointers;
    std::uint8_t gestureActive = 0;
    int lastPreviewMs = 0;
    int pressCount = 0;
    CImage32 snapshotImage;
    double snapshotScale = 1.0;
    double shiftX = 0.0;
    double shiftY = 0.0;
    double pinchRatio = 1.0;

private:
    TPointerEntry* FindEntry(int id);
    void UpdateGestureValues();
    // Zoom by the pinch about the start centroid, its document point placed
    // under the current centroid.
    void ApplyGesture();
};

} // namespace vorn
