#pragma once
// A compact front end to the painting engine that bundles everything one
// canvas needs without the application's windows: its own snap, tool and
// engine settings, an undo history, a document, a view, a navigator view and
// a tool controller. Its members are thin fixed sequences over the engine:
// the undo record each writes first (always with the empty name), the call,
// the invalidation of the view's tiles after undo and redo. The application
// itself never uses it. GUI thread only.
//
// Layer indices given to the property members must be valid (0 <= index <
// layer count): the caller guarantees it.
//
// An undo or redo memory stopped part way leaves a page that is neither
// before nor after its step. Every member that changes the page or records
// a step finishes that try first (bad_alloc when it stops again), and so
// do the filter previews, whose application records over the page they
// show. The members that only read (the getters, the Can* questions, the view, the
// navigator and the outline) show the page as it stands, as the window's
// canvas, navigator and panels do after such a stop: they take indices of
// that page, which the finished step may number otherwise, and a redraw
// that ran the step's remainder could run out of memory with nothing asked.
#include "engine/support/pixel_types.h"

#include <memory>
#include <string>

class QPainter;

namespace vorn {

class CEngineSettings;
class CImage32;
class CMangaDocument;
class CMangaHistory;
class CMangaLayer;
class CMangaToolController;
class CMangaView;
class CNavigatorView;
class CToolSettings;
struct TFilterContext;
struct TSnapSettings;

class CHeadlessEngine {
public:
    CHeadlessEngine();
    ~CHeadlessEngine();
    CHeadlessEngine(const CHeadlessEngine&) = delete;
    CHeadlessEngine& operator=(const CHeadlessEngine&) = delete;

    // --- View and navigator -----------------------------------------------------
    // Drops the view's tiles when forced or when the history changed since the
    // last time.
    void InvalidateIfHistoryChanged(bool force);
    void ResizeView(int width, int height);
    void RenderNavigator(int width, int height);
    // The marching ants of a selection that holds anything; false otherwise.
    bool DrawSelectionOutline(QPainter* target);

    // --- Documents (each resets the view's mirror and angle) --------------------
    CMangaView* NewDocument32(int width, int height);
    CMangaView* NewDocument1(int width, int height);
    CMangaView* NewDocument8(int width, int height);
    // The image as a one-layer document; false when it cannot be made.
    bool OpenImage(const void* target, const CImage32& image);
    // 0 rotate left, 1 rotate right, 2 mirror, 3 upside down; any other code
    // changes nothing. The view stays centred on the same document point.
    // False, the document and the undo list as they were, when memory ran
    // out.
    bool RotateOrFlip(int code);
    bool ResizeCanvas(int width, int height, int anchor);
    // False, nothing recorded, when a layer's content lies too far out to
    // scale with the picture.
    bool ResizeImage(int width, int height);

    // --- Layers --------------------------------------------------------------------
    void AddLayer32();
    void AddLayer1();
    void AddLayer8();
    void AddFolder();
    CMangaLayer* AddLayer32Recorded();
    void DuplicateLayers();
    void DeleteLayers();
    void MoveLayerUp();
    void MoveLayerDown();
    // Only with an active layer above another one.
    void MergeDown();
    void MergeFolder();
    bool CanMoveLayerUp() const;
    bool CanMoveLayerDown() const;
    bool CanMergeDown() const;
    bool CanDropLayer(int from, int to, bool* outForbidden) const;
    bool CanToggleClipping(int below) const;
    int GetLayerDepth(int index) const;

    // --- Layer properties by index ---------------------------------------------------
    // The setters set the layer at the index on the page once a stopped try
    // is finished; nothing when that page has no layer there.
    bool IsLayerVisible(int index) const;
    void SetLayerVisible(int index, bool visible);
    int GetLayerOpacity(int index) const;
    void SetLayerOpacity(int index, int opacity);
    int GetLayerBlendMode(int index) const;
    void SetLayerBlendMode(int index, int mode);
    TBpp32 GetLayerColor(int index) const;
    void SetLayerColor(int index, TBpp32 colour);
    std::wstring GetLayerName(int index) const;
    void SetLayerName(int index, const std::wstring& name);
    bool GetLayerClipping(int index) const;
    void SetLayerClipping(int index, bool clipping);
    bool GetLayerProtectAlpha(int index) const;
    void SetLayerProtectAlpha(int index, bool protect);
    bool IsFolderOpen(int index) const;
    void SetFolderOpen(int index, bool open);
    // 1, 8 or 32 for raster layers, 0 for a folder, -1 for any other kind.
    int GetLayerBitDepth(int index) const;

    // --- History ----------------------------------------------------------------------
    // The step's update flags (0 when there was none). A step that could not
    // put the document back whole ends in a bad_alloc, after the view's
    // tiles were dropped: it moved through the history all the same.
    int Undo(const void* target);
    int Redo(const void* target);
    bool CanUndo() const;
    bool CanRedo() const;

    // --- Filters (headless_filters.cpp) -----------------------------------------------
    // Previews work on the view's filter preview, applications on the active
    // layer as one undo step. Layers of a kind the filter does not take are
    // left alone, with no record. Both first finish an undo or redo memory
    // stopped part way (bad_alloc when it stops again), so the preview
    // shows the page the application will record over.
    void PreviewHsv(int hue, int saturationPercent, int valuePercent);
    void ApplyHsv(int hue, int saturationPercent, int valuePercent);
    void PreviewExtractLine(int low, int mid, int high);
    // toEightBit records the whole layer and converts it to 8 bits after.
    void ApplyExtractLine(int low, int mid, int high, bool toEightBit);
    void ApplyExtractLineKeep(int low, int mid, int high);
    void ApplyGrayscale();
    // Colour and grey layers. The preview's cells shrink with its scale,
    // never below one pixel. The application records every whole cell it
    // may write, also where cells reach past the selection's tiles.
    void PreviewMosaic(int cellSize);
    void ApplyMosaic(int cellSize);
    // The Japanese-pattern texture fill (RenderPatternTile) turned by angle
    // degrees and sampled smoothly when the low byte of antiAlias is set.
    // The preview takes colour, grey and 1-bit layers; the application is
    // the texture fill's one undo step, on the layers it takes.
    void PreviewPattern(int pattern, int size, int angle, int antiAlias, TBpp32 fore, TBpp32 back, int density);
    void ApplyPattern(int pattern, int size, int angle, int antiAlias, TBpp32 fore, TBpp32 back, int density);

    CMangaDocument* document = nullptr;
    CMangaView* view = nullptr;
    CNavigatorView* navigator = nullptr;
    CToolSettings* tools = nullptr;
    TSnapSettings* snap = nullptr;
    CMangaToolController* controller = nullptr;
    CEngineSettings* settings = nullptr;
    CMangaHistory* history = nullptr;
    int lastHistorySerial = 0;

private:
    CMangaView* NewDocument(int width, int height, int kind);
    int StepHistory(int direction, const void* target);
    void ResetViewTransform();
    // The layer at the index once a stopped undo or redo is finished; null
    // when that page has none there.
    CMangaLayer* LayerToSet(int index);
    // The layer-properties record of the active layer, before a change.
    void RecordActiveProperties();
    void Recomposite();
    bool PreviewContext(TFilterContext& context);
    // The active layer when it is of one of the two kinds (the same kind
    // twice for one), with the context over the filter area; else null.
    CMangaLayer* ApplyContext(TFilterContext& context, int acceptedKind, int otherKind);

    // Owners of the parts above.
    std::unique_ptr<TSnapSettings> ownedSnap;
    std::unique_ptr<CToolSettings> ownedTools;
    std::unique_ptr<CEngineSettings> ownedSettings;
    std::unique_ptr<CMangaHistory> ownedHistory;
    std::unique_ptr<CMangaDocument> ownedDocument;
    std::unique_ptr<CMangaView> ownedView;
    std::unique_ptr<CNavigatorView> ownedNavigator;
    std::unique_ptr<CMangaToolController> ownedController;
};

// degrees / 180 x pi.
double DegreesToRadians(int degrees);
// The gamma of line extraction from the three level points: a mid point
// within one of the middle of low .. high + 1 gives 1.0.
double LevelGamma(int low, int mid, int high);

} // namespace vorn
