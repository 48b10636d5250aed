#pragma once
// A flat fingerprint of everything an edit or its undo may change, so that
// "undo gives the document back exactly" is one comparison: document
// settings, the layer table with its panel selection, every layer's kind,
// tree fields, properties, name and text offset, the pixels of its own
// store row by row, its material items, the objects of vector layers
// (style, geometry and, with the panel selection, their selection flags),
// and the current mask with its shape. Folder open states are left out:
// adding a layer opens its folders, and no record keeps them.
#include "engine/document/manga_document.h"
#include "engine/document/material_list.h"
#include "engine/history/layer_props.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace vorn::test {

using TDocState = std::vector<std::int64_t>;

template <class T>
void AddStorePixels(TDocState& s, const TiledImage<T>& store)
{
    s.push_back(store.width);
    s.push_back(store.height);
    for (int y = 0; y < store.height; ++y) {
        std::uint64_t hash = 1469598103934665603ull;
        for (int x = 0; x < store.width; ++x)
            hash = (hash ^ static_cast<std::uint64_t>(store.GetPixel(x, y))) * 1099511628211ull;
        s.push_back(static_cast<std::int64_t>(hash));
    }
}

// Geometry in 1/1024 pixel: a turn and its opposite give points back only to
// rounding.
inline std::int64_t Fixed(double v)
{
    return std::llround(v * 1024.0);
}

inline void AddVectorObjects(TDocState& s, const CMangaLayer& l, bool withSelection)
{
    s.push_back(l.objects.Count());
    s.push_back(withSelection ? l.objects.CurrentIndex() : 0);
    for (int i = 0; i < l.objects.Count(); ++i) {
        const CMangaVectorObject& o = *l.objects.Get(i);
        s.insert(s.end(), {withSelection && l.objects.IsSelected(i) ? 1 : 0, o.kind, o.visible, o.color, o.alpha, o.aa,
                           o.oddEven, o.r, o.round, Fixed(o.roundRate), Fixed(o.m), o.strokeOption, o.dpi,
                           Fixed(o.zoomx), Fixed(o.zoomy), o.repeatx, o.repeaty, Fixed(o.innerWidth),
                           Fixed(o.innerHeight), Fixed(o.outerWidth), Fixed(o.outerHeight), Fixed(o.cutSize), o.open,
                           Fixed(o.openOffset), o.box.x, o.box.y, o.box.width, o.box.height, Fixed(o.rot),
                           static_cast<std::int64_t>(o.name.size()), static_cast<std::int64_t>(o.points.Size()),
                           static_cast<std::int64_t>(o.strokePoints.size())});
        for (wchar_t c : o.name)
            s.push_back(c);
        for (const TPointD& p : o.points)
            s.insert(s.end(), {Fixed(p.x), Fixed(p.y)});
        for (const TPressurePoint& p : o.strokePoints)
            s.insert(s.end(), {Fixed(p.x), Fixed(p.y), Fixed(p.pressure)});
        s.push_back(o.bpp);
        if (o.bpp == 32)
            AddStorePixels(s, o.image32);
        else if (o.bpp == 8)
            AddStorePixels(s, o.image8);
        else if (o.bpp == 1)
            AddStorePixels(s, o.image1);
    }
}

// Every material item of the layer with its placement and pixels, the
// current item and, when there are items, the rendered overlay.
inline void AddMaterialItems(TDocState& s, const CMangaLayer& l, bool withSelection)
{
    const CMangaMaterialList& list = l.materials;
    s.push_back(list.Count());
    s.push_back(withSelection ? list.items.CurrentIndex() : 0);
    for (int k = 0; k < list.Count(); ++k) {
        const CMangaMaterial& item = *list.Get(k);
        const TMaterialState& m = item.state;
        s.insert(s.end(), {withSelection && list.items.IsSelected(k) ? 1 : 0, item.type, Fixed(m.x), Fixed(m.y),
                           Fixed(m.mulx), Fixed(m.muly), Fixed(m.rot), Fixed(m.x0), Fixed(m.y0), Fixed(m.x1),
                           Fixed(m.y1), static_cast<std::int64_t>(m.points.Size()), m.color, m.fw});
        for (const TPointD& p : m.points)
            s.insert(s.end(), {Fixed(p.x), Fixed(p.y)});
        AddStorePixels(s, item.image);
    }
    if (list.HasItems())
        AddStorePixels(s, list.overlay);
}

// withActive false leaves out the active index and the panel selection;
// withPanelSelection false only the latter.
inline TDocState DocumentStateOf(const CMangaDocument& doc, bool withActive = true, bool withPanelSelection = true)
{
    TDocState s{doc.width, doc.height, doc.dpi, doc.checkerBG, doc.bgColor, withActive ? doc.ActiveIndex() : 0,
                doc.LayerCount(), doc.masks.count};
    for (int i = 0; i < doc.LayerCount(); ++i) {
        const CMangaLayer& l = *doc.GetLayer(i);
        const TLayerProps p = PropsOfLayer(l);
        s.insert(s.end(), {withActive && withPanelSelection && doc.layers.IsSelected(i) ? 1 : 0, l.kind, l.id, l.parentId, l.group, p.mode,
                           p.visible, p.alpha, p.color, p.draft, p.locked, p.clipping, p.protectAlpha, p.ofsx, p.ofsy,
                           static_cast<std::int64_t>(p.moveOffsetX * 64), static_cast<std::int64_t>(p.moveOffsetY * 64),
                           p.masking, p.maskingType, p.effect, p.wcEdgePx, p.wcEdgeAlpha, p.halftoneType,
                           p.halftoneLine, p.halftoneDensityType, p.halftoneDensityValue, p.halftoneOriginX,
                           p.halftoneOriginY, p.aa, l.tofsx, l.tofsy, static_cast<std::int64_t>(l.name.size())});
        for (wchar_t c : l.name)
            s.push_back(c);
        switch (l.kind) {
        case kLayer1bpp:
            AddStorePixels(s, l.store1);
            break;
        case kLayer8bpp:
            AddStorePixels(s, l.store8);
            break;
        case kLayer32bpp:
        case kLayerText:
            AddStorePixels(s, l.store32);
            break;
        case kLayerVector:
            AddVectorObjects(s, l, withActive && withPanelSelection);
            break;
        default:
            break;
        }
        AddMaterialItems(s, l, withActive && withPanelSelection);
    }
    const CMangaSelection* mask = doc.CurrentSelectionMask();
    s.push_back(mask ? mask->shape : -1);
    if (mask)
        AddStorePixels(s, mask->mask);
    return s;
}

} // namespace vorn::test
