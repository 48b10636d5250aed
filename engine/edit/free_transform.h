#pragma once
// The pending move, free transform or mesh transform of the active layer's
// pixels: its geometry (the source rectangle with offsets, angle, scales and
// mirror of the affine mode; four free corners of the distort mode; a grid
// of mesh points) and the lifted pixels floating while the user edits.
// A canvas view owns one; the transform tools edit it, the display draws it
// and the "Layer Transform" command (layer_transform_command.h) commits it.
//
// Lifting takes the layer's pixels inside the selection (or its content)
// into floating stores with seven reduced levels, keeps the unmasked pixels
// to put back on cancel, and with `cut` removes the pixels from the layer.
// Without a selection the rectangle holds all the layer's content, so a
// cutting lift takes the layer's tiles whole, tile pointers and all, and
// leaves the layer an empty store: no pixel is copied, and the float store
// then also holds the unmasked pixels. A lift that does not cut copies the
// store tile by tile on every core. Either way the levels are those of the
// floating image itself, reduced straight from the store. Through a
// selection the rectangle is copied into stores of its own size. A folder
// lifts the composite of its members and keeps a copy of every member's
// store to put back.
//
// Corners are listed top-left, top-right, bottom-right, bottom-left of the
// source rectangle; mesh points row-major. Application thread only.
#include "engine/image/tile_levels.h"
#include "engine/image/tiled_image.h"
#include "engine/support/point_list.h"
#include "engine/support/rect.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vorn {

class CMangaDocument;
class CMangaLayer;
class CMangaSelection;
class CMangaView;

class CFreeTransform {
public:
    enum EMode { kAffine = 0, kDistort = 1, kMesh = 2 };

    CMangaView* view = nullptr; // the owner, not owned; may be null
    bool moving = false;
    bool cut = false;
    bool floating = false;
    int mode = kAffine;
    std::uint8_t wholePixels = 1;
    std::uint8_t fromCentre = 0;
    TRect sourceRect;
    double offsetX = 0.0;
    double offsetY = 0.0;
    double angle = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    std::uint8_t flip = 0;
    TPointList outlinePoints;
    std::uint8_t perspective = 1;
    TPointD corners[4] = {};
    std::vector<TPointD> mesh = std::vector<TPointD>(25);
    int meshColumns = 5;
    int meshRows = 5;
    std::uint8_t meshLinkColumn = 0;
    std::uint8_t meshLinkRow = 0;
    // The lifted rectangle exactly as it was (before the mask was applied).
    TiledImage32 unmasked32;
    TiledImage8 unmasked8;
    TiledImage1 unmasked1;
    // A folder's members as they were before a cutting lift (kind, store, id).
    std::vector<std::unique_ptr<CMangaLayer>> savedLayers;
    // The lifted pixels with the selection applied, the rectangle's size.
    TiledImage32 float32;
    TiledImage8 float8;
    TiledImage1 float1;
    // Reduced levels of the floating stores (base = the store).
    TTilePyramid32 levels32;
    TTilePyramid8 levels8;
    TTilePyramid1 levels1;
    // The rectangle's top-left in the layer's coordinates.
    int floatOriginX = 0;
    int floatOriginY = 0;
    // Pixel (x, y) of the floating image is pixel (x + storeX, y + storeY)
    // of the float stores, which read 0 everywhere outside the image: the
    // layer's coordinates (storeX = floatOriginX) when the lift took or
    // copied the layer's store whole, 0 when it copied the rectangle. The
    // levels are always the image's own, of its size, with no offset.
    int storeX = 0;
    int storeY = 0;
    // Where the pixels as they were before the lift are kept.
    enum EOriginal { kOriginalCopied = 0, kOriginalInFloat = 1, kOriginalInLayer = 2 };
    int original = kOriginalCopied;
    double dragX = 0.0;
    double dragY = 0.0;

    CFreeTransform();
    ~CFreeTransform();
    CFreeTransform(const CFreeTransform&) = delete;
    CFreeTransform& operator=(const CFreeTransform&) = delete;

    // --- Queries ---------------------------------------------------------------
    bool IsIdle() const { return mode == kAffine; }
    bool IsTransformMode() const { return mode == kDistort; }
    bool IsMeshMode() const { return mode == kMesh; }
    bool IsFloating() const { return floating; }
    double GetRawOffsetX() const { return offsetX; }
    double GetRawOffsetY() const { return offsetY; }
    double GetAngle() const { return angle; }
    double GetScaleX() const { return scaleX; }
    double GetScaleY() const { return scaleY; }
    bool IsFlipped() const { return flip != 0; }
    bool GetWholePixels() const { return wholePixels != 0; }
    static double UnitScale() { return 1.0; }
    // Rounded to a whole pixel (floor of value + 0.5) when both scales are 1
    // or whole pixels are asked for.
    double GetOffsetX() const;
    double GetOffsetY() const;
    TPointD GetCorner(int n) const { return corners[n & 3]; }
    // Indices clamped into the grid.
    TPointD GetMeshPoint(int column, int row) const;
    // Mean length of the corners' two diagonals over the source rectangle's
    // diagonal; 1.0 when either is 0.
    double GetAverageScale() const;
    static double GetMeshAverageScale() { return 1.0; }
    void GetCornerCentroid(double& x, double& y) const;
    void GetMeshCentroid(double& x, double& y) const;
    // The affine outline: the source rectangle scaled and turned about its
    // moved centre.
    void GetOutline(TPointList& out) const;
    bool HasChange() const;
    double GetDragX(bool constrain) const;
    double GetDragY(bool constrain) const;
    // The area, in the layer's coordinates, that applying a move touches.
    TRect GetMoveRect(const CMangaLayer& layer, bool constrain) const;

    // --- Edits -----------------------------------------------------------------
    void AddDrag(double dx, double dy);
    void SetAngle(double a);
    void SetWholePixels(bool on) { wholePixels = on ? 1 : 0; }
    void ToggleFlip();
    void ResetCorners();
    void Recompute();
    void SetMeshGrid(int columns, int rows);
    void Translate(double dx, double dy);
    void TranslateMesh(double dx, double dy);
    void RotateCorners(double cx, double cy, double a);
    void RotateMesh(double cx, double cy, double a);
    void TruncateMeshPoint(int i);

    // --- Floating pixels -----------------------------------------------------------
    // Lifts the layer's pixels inside the selection (null or empty: the
    // layer's content), removing them from the layer with cut; grow widens
    // the rectangle by 1. Resets offsets, angle, scales, flip, mode and drag.
    // False, nothing floating and the layer as it was, when the floating
    // pixels cannot be had whole.
    bool Lift(CMangaDocument& document, CMangaLayer& layer, const CMangaSelection* selection, bool cut, bool grow);
    // Lift of the active layer with the current selection, cutting and
    // growing, then floating; the mode forms set mode 1 (corners reset) or 2
    // (mesh laid over the rectangle). A lift that fails floats nothing.
    void BeginTransform(CMangaDocument& document);
    void BeginTransformMode1(CMangaDocument& document);
    void BeginMeshTransform(CMangaDocument& document);
    // A move (cut) or copy of the selection; a lift that fails moves nothing.
    void BeginMove(CMangaDocument& document, bool cutPixels);
    // Frees every floating store and level and the saved members; not
    // floating or moving any more.
    void ClearFloating();
    // The unmasked copy written back where it was lifted (a folder's members
    // take their saved tiles back, by id, leaving the saved copies empty);
    // levels rebuilt there. The floating pixels stay.
    void PasteBack(CMangaDocument& document, CMangaLayer& layer);
    // PasteBack of the active layer, then ClearFloating. A store taken whole
    // goes back whole, with its levels, when the layer's store is still
    // empty.
    void CancelFloat(CMangaDocument& document);
    // A store taken whole lent back to the layer while the layer's store is
    // still empty (true), so the layer's store reads as it was before the
    // lift (its levels do not), and taken again; between the two nothing
    // may change either store.
    [[nodiscard]] bool LendOriginal(CMangaLayer& layer);
    void TakeBackOriginal(CMangaLayer& layer);
    // The floating pixels written at the dragged position (whole pixels;
    // with Shift held only along the larger axis), then ClearFloating. With
    // cut the selection (or, without one, the source rectangle) is removed
    // first. 8-bit pixels are combined by their maximum, so overlapping
    // coverage never turns into unrelated bit patterns. A folder moves the
    // selected pixels of each visible, unlocked member by the same drag.
    // False when the result could not be had whole (the caller takes its
    // step back).
    bool ApplyToLayer(CMangaDocument& document);

private:
    void ResetForLift(bool cutPixels);
    // The whole store of a raster layer lifted without a selection.
    template <class T, class TLevel>
    bool LiftWhole(CMangaLayer& layer, TiledImage<T>& store, TTilePyramid<T, TLevel>& layerLevels,
                   TiledImage<T>& floating, TTilePyramid<T, TLevel>& floatingLevels, bool cutPixels);
    // The lifted pixels of a raster layer written moved by (dx, dy), after
    // cutting the source when the lift cut.
    void WriteMoved(CMangaLayer& layer, const TiledImage8* mask, int dx, int dy);
    // The floating picture of a folder is its composite, which cannot be
    // written back into its members: each visible, unlocked member moves its
    // own selected pixels instead. False when a member's pixels could not
    // be lifted or written whole; the members before it have moved.
    static bool MoveFolderMembers(CMangaDocument& document, const CMangaLayer& folder,
                                  const CMangaSelection* selection, bool cutPixels, int dx, int dy);
    // The folder's composite floated and, with cut, its members kept and
    // cut; false, the members as they were, when either cannot be whole.
    bool LiftFolder(CMangaDocument& document, CMangaLayer& folder, const TiledImage8* mask, bool cutPixels);
    // False when a level could not be sized or made whole.
    bool RebuildFloatLevels();
};

} // namespace vorn
