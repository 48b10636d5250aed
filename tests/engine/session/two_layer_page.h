#pragma once
// The page the headless engine's sweeps start from.
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/session/headless_engine.h"

namespace vorn::test {

constexpr int kTwoLayerWidth = 300;
constexpr int kTwoLayerHeight = 200;

// A page with pixels on tiles of the bottom layer and of a second layer
// above it, the upper one active.
inline void TwoLayers(CHeadlessEngine& engine)
{
    engine.NewDocument32(kTwoLayerWidth, kTwoLayerHeight);
    CMangaDocument& doc = *engine.document;
    doc.GetLayer(0)->store32.FillRect(10, 10, 200, 150, 0xff336699u);
    doc.GetLayer(0)->RebuildLevels();
    engine.AddLayer32();
    CMangaLayer& upper = *doc.ActiveLayer();
    upper.store32.FillRect(150, 60, 140, 130, 0x80ff2000u);
    upper.RebuildLevels();
}

} // namespace vorn::test
