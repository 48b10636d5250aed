#pragma once
// The selection kinds every pixel-changing command is tried under, laid into
// a document's current selection with the engine's own selection commands,
// compacted as those commands leave a mask (select all and the tile-aligned
// rectangles hold fill values only, no tile memory), and the checks that
// come with them: which pixels a command may change and byte-exact
// fingerprints of a layer's store.
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/material_item.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/selection_commands.h"
#include "engine/history/manga_history.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace vorn::test {

enum class ESelectionKind { None, All, TileRect, Lasso, Feathered, InverseTileRect };

inline constexpr ESelectionKind kAllSelectionKinds[] = {ESelectionKind::None,      ESelectionKind::All,
                                                        ESelectionKind::TileRect,  ESelectionKind::Lasso,
                                                        ESelectionKind::Feathered, ESelectionKind::InverseTileRect};

inline const char* SelectionKindName(ESelectionKind kind)
{
    switch (kind) {
    case ESelectionKind::None: return "none";
    case ESelectionKind::All: return "select all";
    case ESelectionKind::TileRect: return "tile-aligned rectangle";
    case ESelectionKind::Lasso: return "ragged lasso";
    case ESelectionKind::Feathered: return "feathered lasso";
    case ESelectionKind::InverseTileRect: return "inverse of a tile-aligned rectangle";
    }
    return "?";
}

// A ragged star around (150, 100): eleven points at radii alternating
// between 35 and 90 pixels, filled even-odd, so its edges cross tile lines
// at odd places.
struct TLassoStar {
    static constexpr int kPoints = 22;
    double px[kPoints];
    double py[kPoints];

    TLassoStar()
    {
        for (int i = 0; i < kPoints; ++i) {
            const double a = 6.283185307179586 * i / kPoints + 0.13;
            const double r = i % 2 ? 35.0 + 3 * (i % 5) : 90.0 - 4 * (i % 3);
            px[i] = 150 + r * std::cos(a);
            py[i] = 100 + r * std::sin(a);
        }
    }
};

inline bool InsideLasso(int x, int y)
{
    static const TLassoStar star;
    const double* px = star.px;
    const double* py = star.py;
    bool inside = false;
    const double cx = x + 0.5;
    const double cy = y + 0.5;
    for (int i = 0, j = TLassoStar::kPoints - 1; i < TLassoStar::kPoints; j = i++)
        if ((py[i] > cy) != (py[j] > cy) && cx < (px[j] - px[i]) * (cy - py[i]) / (py[j] - py[i]) + px[i])
            inside = !inside;
    return inside;
}

// The kind becomes the document's current selection; the history steps the
// selection commands took are dropped, so the command under test is the
// only step. The mask must have the document's size.
inline void ApplySelectionKind(CMangaDocument& doc, CMangaHistory& history, ESelectionKind kind)
{
    TEditContext context;
    context.document = &doc;
    context.history = &history;
    CMangaSelection& selection = *doc.CurrentSelectionMask();
    SelectClear(context);
    TiledImage8& mask = selection.mask;
    switch (kind) {
    case ESelectionKind::None:
        break;
    case ESelectionKind::All:
        SelectAll(context);
        break;
    case ESelectionKind::TileRect:
    case ESelectionKind::InverseTileRect:
        (void)mask.FillRect(128, 0, 128, mask.height, 255);
        mask.CompactAll();
        selection.shape = kSelectionRectangle;
        if (kind == ESelectionKind::InverseTileRect) {
            selection.RebuildLevels();
            SelectInverse(context);
            mask.CompactAll();
        }
        break;
    case ESelectionKind::Lasso:
    case ESelectionKind::Feathered:
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                if (InsideLasso(x, y))
                    mask.SetPixel(x, y, 255);
        selection.shape = kSelectionOther;
        if (kind == ESelectionKind::Feathered) {
            selection.RebuildLevels();
            SelectGauss(context, 6);
        }
        break;
    }
    selection.RebuildLevels();
    selection.outline.Build(mask);
    history.Clear();
}

// The mask value at a document position (0 outside the mask or without a
// selection).
inline int SelectedAt(const CMangaDocument& doc, int x, int y)
{
    const CMangaSelection* selection = doc.CurrentSelectionMask();
    if (!selection || x < 0 || y < 0 || x >= selection->mask.width || y >= selection->mask.height)
        return 0;
    return selection->mask.GetPixel(x, y);
}

// Every pixel of the layer's store of its kind (1, 8 or 32 bits), row by
// row, widened to 32 bits.
inline std::vector<TBpp32> StorePixels(const CMangaLayer& layer)
{
    const int w = layer.GetWidth();
    const int h = layer.GetHeight();
    std::vector<TBpp32> pixels;
    pixels.reserve(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.push_back(layer.kind == kLayer32bpp  ? layer.store32.GetPixel(x, y)
                             : layer.kind == kLayer8bpp ? TBpp32{layer.store8.GetPixel(x, y)}
                                                        : TBpp32{layer.store1.GetPixel(x, y)});
    return pixels;
}

// One layer as a command leaves it: kind, place and size of its store,
// every pixel of the store of its kind and where its material items sit.
struct TLayerPrint {
    int kind = 0;
    int ofsx = 0;
    int ofsy = 0;
    int width = 0;
    int height = 0;
    std::vector<TBpp32> pixels;
    std::vector<double> materials;

    bool operator==(const TLayerPrint& o) const
    {
        return kind == o.kind && ofsx == o.ofsx && ofsy == o.ofsy && width == o.width && height == o.height
            && pixels == o.pixels && materials == o.materials;
    }
    // The pixel at a document position; 0 off the store.
    TBpp32 At(int x, int y) const
    {
        x -= ofsx;
        y -= ofsy;
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
};

// The whole document byte for byte, as far as commands change it: its
// size, its layers, the active one and the current selection's mask.
struct TDocumentPrint {
    int width = 0;
    int height = 0;
    int active = -1;
    std::vector<TLayerPrint> layers;
    std::vector<TBpp8> selection;

    bool operator==(const TDocumentPrint& o) const
    {
        return width == o.width && height == o.height && active == o.active && layers == o.layers
            && selection == o.selection;
    }
    TBpp8 SelectedAt(int x, int y) const
    {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : selection[static_cast<std::size_t>(y) * width + x];
    }
};

inline TLayerPrint LayerPrint(const CMangaLayer& layer)
{
    TLayerPrint print;
    print.kind = layer.kind;
    print.ofsx = layer.ofsx;
    print.ofsy = layer.ofsy;
    print.width = layer.GetWidth();
    print.height = layer.GetHeight();
    print.pixels = StorePixels(layer);
    for (int i = 0; i < layer.materials.Count(); ++i) {
        print.materials.push_back(layer.materials.Get(i)->state.x);
        print.materials.push_back(layer.materials.Get(i)->state.y);
    }
    return print;
}

inline TDocumentPrint DocumentPrint(const CMangaDocument& doc)
{
    TDocumentPrint print;
    print.width = doc.width;
    print.height = doc.height;
    print.active = doc.ActiveIndex();
    for (int i = 0; i < doc.LayerCount(); ++i)
        print.layers.push_back(LayerPrint(*doc.GetLayer(i)));
    if (const CMangaSelection* selection = doc.CurrentSelectionMask())
        for (int y = 0; y < doc.height; ++y)
            for (int x = 0; x < doc.width; ++x)
                print.selection.push_back(selection->mask.GetPixel(x, y));
    return print;
}

// A pattern every command changes: colour and alpha ramps with transparent
// holes (32-bit), value ramps (8-bit), diagonal stripes (1-bit).
inline void PaintTestPattern(CMangaLayer& layer)
{
    for (int y = 0; y < layer.GetHeight(); ++y)
        for (int x = 0; x < layer.GetWidth(); ++x) {
            const bool hole = (x / 9 + y / 7) % 5 == 0;
            if (layer.kind == kLayer32bpp)
                layer.store32.SetPixel(x, y, hole ? 0u
                                                  : (TBpp32(128 + (x * 7 + y) % 128) << 24) | TBpp32((x * 3) % 256) << 16
                                                        | TBpp32((y * 5) % 256) << 8 | TBpp32((x + y) % 256));
            else if (layer.kind == kLayer8bpp)
                layer.store8.SetPixel(x, y, hole ? 0 : static_cast<TBpp8>(40 + (x * 3 + y * 2) % 200));
            else if (layer.kind == kLayer1bpp)
                layer.store1.SetPixel(x, y, static_cast<TBpp1>(((x + y) / 6) % 2));
        }
    layer.store32.CompactAll();
    layer.store8.CompactAll();
    layer.store1.CompactAll();
}

} // namespace vorn::test
