#pragma once
// The painting engine's one process-wide object: it owns the records every
// document window shares (snap and guide settings, tool settings, engine
// settings), keeps the edit mode and the default pointer button, and makes
// every document, binding each to its snap and engine settings.
//
// The application reaches it through GetEngineContext, which creates it on
// first use; it is never freed, so it outlives every document it made.
// Application thread only; the first call is not guarded against races.
#include "engine/brush/tool_settings.h"
#include "engine/document/engine_settings.h"
#include "engine/document/snap_settings.h"
#include "engine/image/tiled_image.h"

#include <cstdint>
#include <memory>

namespace vorn {

class CImage1;
class CImage8;
class CImage32;
class CMangaDocument;

class CEngineContext {
public:
    // Builds the three records with their defaults and applies edit mode 0.
    CEngineContext();
    ~CEngineContext();
    CEngineContext(const CEngineContext&) = delete;
    CEngineContext& operator=(const CEngineContext&) = delete;

    // Stores mode; 0, 1 and 2 also set the engine settings' buffering flags
    // (useMarginBuffer, useTileCache, editModeFlagB, editModeFlagC), other
    // values leave them.
    void SetEditMode(int mode);
    // Hides rulers and grid; the main window calls it once at start-up.
    void ClearStartupFlags();
    // Keeps the low byte: 1 left, 2 right, 4 middle, 0 none.
    void SetDefaultPointerButton(int button);
    std::uint8_t DefaultPointerButton() const { return defaultPointerButton; }

    // --- Document factory --------------------------------------------------------
    // Every document is bound to this context's snap and engine settings and
    // belongs to the caller. All but NewDocument give null, and leave nothing
    // behind, when the request is invalid or the layer cannot be allocated.

    // 10 x 10 with no layers; the caller sizes it.
    std::unique_ptr<CMangaDocument> NewDocument() const;
    // One layer of layerKind (0 1-bit, 1 8-bit, 2 32-bit); sides 1..32760.
    // dpi <= 0 gives 600.
    std::unique_ptr<CMangaDocument> NewDocumentOfSize(int width, int height, int layerKind, int dpi) const;
    // One layer holding a copy of the last non-null source in the order
    // 32-bit, 8-bit, 1-bit, the document taking its size. Null when every
    // source is null or the chosen one is empty or larger than a document.
    std::unique_ptr<CMangaDocument> NewDocumentFromTiles(const TiledImage32* store32, const TiledImage8* store8,
                                                         const TiledImage1* store1, int dpi) const;
    std::unique_ptr<CMangaDocument> NewDocumentFromImages(const CImage32* image32, const CImage8* image8,
                                                          const CImage1* image1, int dpi) const;
    // One 32-bit layer holding the source narrowed to the high byte of each
    // 16-bit channel.
    std::unique_ptr<CMangaDocument> NewDocumentFromTiled64(const TiledImage64* source, int dpi) const;

    // Owned for the context's life; the user interface and the tools write
    // the records directly.
    const std::unique_ptr<TSnapSettings> snap;
    const std::unique_ptr<CToolSettings> tools;
    const std::unique_ptr<CEngineSettings> settings;
    std::int32_t editMode = 0;
    // Reported for a pointer the canvas editor has no entry for.
    std::uint8_t defaultPointerButton = 0;
};

// The process-wide context, created on the first call.
CEngineContext* GetEngineContext();
// The same object.
CEngineContext* GetEngineContextWrap();

} // namespace vorn
