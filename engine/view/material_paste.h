#pragma once
// Pasting a tone or tile material from the material library over the
// current layer: the material's pattern is laid over the layer (repeated for
// a tile, once for a tone), the user drags, turns and scales it while the
// view's filter preview shows the result in the visible area, and Apply
// fills the layer through the selection with "Fill (Texture)", one undo
// step. Nothing of the paste is stored in the document.
//
// The paste bar owns one object and reuses it: Load a material (a picture
// file or a QImage; colour pictures are kept as 32-bit, grey ones as 8-bit
// ink, black-and-white ones as 1-bit), then Begin, any number of MoveBy,
// SetRotation and SetZoom (live while a slider or the pointer still moves),
// then Apply or ClearPreview. The pattern's reduced level matching the zoom
// is used, so shrunken patterns are sampled from small images.
//
// Application thread only; the fill itself uses the thread pool.
#include "engine/image/tile_levels.h"
#include "engine/image/tiled_image.h"

#include <QImage>

#include <string>

namespace vorn {

class CEngineSettings;
class CMangaView;
struct TEditContext;
struct TTextureParams;

class CMangaMaterialPaste {
public:
    // Not owned; its dither serves 1-bit previews (may be null).
    explicit CMangaMaterialPaste(CEngineSettings* settings);
    virtual ~CMangaMaterialPaste();
    CMangaMaterialPaste(const CMangaMaterialPaste&) = delete;
    CMangaMaterialPaste& operator=(const CMangaMaterialPaste&) = delete;

    // --- The material held --------------------------------------------------
    // The paste holds the material of this path (exact comparison).
    bool HasPath(const std::wstring& p, bool isTile) const;
    std::wstring GetPath() const { return path; }
    void SetPath(const std::wstring& p) { path = p; }
    // Every store and level emptied, no material (bpp 0), no path.
    void Reset();
    // Reads the picture at the path (any format Qt reads) and holds it; a
    // tile repeats, a tone is placed once. False, with the material held
    // before kept, when the file cannot be read.
    bool Load(const std::wstring& file, bool isTile);
    // The same from an image already read; the path only names it.
    bool LoadImage(const QImage& image, const std::wstring& name, bool isTile);

    // --- Placing ----------------------------------------------------------------
    // Starts at a document point (or a point of the view, in view pixels):
    // no shift, no turn, zoom 1, preview drawn.
    bool Begin(CMangaView& view, double x, double y);
    bool BeginAtScreen(CMangaView& view, double vx, double vy);
    // Drags the pattern by view pixels.
    bool MoveBy(CMangaView& view, double dx, double dy, bool live);
    bool SetRotation(CMangaView& view, double radians, bool live);
    bool SetZoom(CMangaView& view, double zoom, bool live);
    // Draws the preview into the view's filter preview; true.
    bool UpdatePreview(CMangaView& view, bool live);
    // Ends the preview and fills the active layer ("Fill (Texture)"); nothing
    // for a 1-bit material or a zoom of 2^-7 or less. A reduced level of the
    // pattern that memory can still not make whole ends it with a bad_alloc
    // before anything is recorded.
    void Apply(const TEditContext& context);
    void ClearPreview(CMangaView& view);

    // The placements the preview and Apply hand to the texture fill; false
    // when nothing is drawn (no reduced level for the zoom, no material).
    bool PreviewParams(const CMangaView& view, bool live, TTextureParams& out) const;
    bool ApplyParams(const TEditContext& context, TTextureParams& out, int& outLevel) const;

    // Level n (0..6) and its scale for a zoom; -1 at 2^-7 or less.
    static int LevelForZoom(double zoom, double& outScale);

    CEngineSettings* settings = nullptr;
    std::wstring path;
    // 32, 8 or 1 for the store in use; anything else means none.
    int bpp = -1;
    bool repeat = false;
    TiledImage32 pixels32;
    TTilePyramid32 levels32;
    TiledImage8 pixels8;
    TTilePyramid8 levels8;
    TiledImage1 pixels1;
    TTilePyramid1 levels1;
    double shiftX = 0.0;
    double shiftY = 0.0;
    double anchorX = 0.0;
    double anchorY = 0.0;
    double rotation = 0.0;
    double zoom = 1.0;

private:
    // The pattern's levels made whole where memory stopped their build (a
    // placement drawn at a reduced scale reads one); false when some level
    // is still incomplete.
    bool MendLevels();
    // Level n of the 32-bit or 8-bit store (0 the store itself), null when
    // missing.
    const TiledImage32* Level32(int n) const;
    const TiledImage8* Level8(int n) const;
};

} // namespace vorn
