#pragma once
// A live filter preview: the visible part of the current layer (plus a
// margin), copied at the reduced level the display uses for the zoom, which
// a filter dialog filters in place. While active, the view's compositor draws
// the copy in place of the current layer's pixels with the layer's blend
// mode, opacity, clipping and masking. GUI thread only; the compositor's
// workers only read it.
#include "engine/image/tiled_image.h"
#include "engine/support/rect.h"

#include <cstdint>

namespace vorn {

class CMangaView;
class CMangaLayer;

class CFilterPreview {
public:
    explicit CFilterPreview(CMangaView* owner) : view(owner) {}
    CFilterPreview(const CFilterPreview&) = delete;
    CFilterPreview& operator=(const CFilterPreview&) = delete;

    // Activates the preview and copies the current layer's pixels over the
    // visible rectangle grown by margin preview pixels, the levels mended
    // first (MendLayerLevels). Without a document
    // or current layer nothing is copied and the preview stays inactive.
    void Refresh(int margin);
    // The visible document part in the current layer's coordinates at the
    // preview level (128 document pixels more to the right and below); sets
    // scale, and maskLevel to the selection's mask at that level while a
    // selection is in use (null otherwise), its levels mended first. The empty rectangle without a
    // current layer.
    TRect ComputeVisibleRect();
    // The part of it a filter works on, as OK does: limited to the
    // selection's tiles while a selection is in use, so a filter that reads
    // neighbours stops at the same edge in the preview as on the layer.
    TRect ComputeSelectionRect();
    void GetLayerOffset(int& outX, int& outY) const;
    // The current layer's reduced levels, and its edge result's, made whole
    // where an update that memory stopped left them incomplete, with what
    // the layer derives from them; for readers that copy a level (Refresh,
    // a dialog that reads the layer's level itself). False when some level
    // the layer shows is still incomplete, or without a current layer.
    bool MendLayerLevels();
    void Clear();
    bool IsActive() const { return active != 0; }
    std::int64_t MemoryUse() const;

    // Level n and scale 2^-n for the view's zoom (level 0 above 1/2).
    static int LevelForZoom(double zoom, double& outScale);

    CMangaView* view = nullptr;
    TiledImage32 preview32;
    TiledImage8 preview8;
    TiledImage1 preview1;
    TiledImage8* maskLevel = nullptr;  // not owned
    double scale = 1.0;
    std::uint8_t active = 0;

private:
    CMangaLayer* CurrentLayer() const;
};

} // namespace vorn
