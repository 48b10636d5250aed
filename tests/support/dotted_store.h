#pragma once
// A large store whose every tile holds one black dot: a copy of it holds
// every tile, as a painted page does, while the few pixels to check stay
// easy to name. For tests that measure what a command holds at once.
#include "engine/document/manga_document.h"
#include "engine/image/tiled_image.h"

#include <QImage>

#include <algorithm>

#include <gtest/gtest.h>

namespace test {

constexpr int kDotX = 9;
constexpr int kDotY = 5;

inline void DotEveryTile(vorn::TiledImage32& store)
{
    for (int y = kDotY; y < store.height; y += vorn::kTileSize)
        for (int x = kDotX; x < store.width; x += vorn::kTileSize)
            store.SetPixel(x, y, 0xff000000u);
}

// A one-layer 32-bit document of such a layer, its reduced levels built;
// false when it cannot be made.
inline bool MakeDottedDocument(vorn::CMangaDocument& doc, int width, int height)
{
    if (!doc.Create(width, height, vorn::kLayer32bpp) || !doc.ActiveLayer())
        return false;
    vorn::CMangaLayer& layer = *doc.ActiveLayer();
    DotEveryTile(layer.store32);
    layer.RebuildLevels();
    return true;
}

// A picture of such a store, read where its dots are and beside one, where
// it holds `beside`.
inline void ExpectDottedPicture(const QImage& picture, int width, int height, QRgb beside)
{
    ASSERT_EQ(picture.size(), QSize(width, height));
    EXPECT_EQ(picture.pixel(kDotX, kDotY), 0xff000000u);
    EXPECT_EQ(picture.pixel(kDotX + 1, kDotY), beside);
    const int far = (std::min(width - kDotX, height - kDotY) - 1) / vorn::kTileSize * vorn::kTileSize;
    EXPECT_EQ(picture.pixel(kDotX + far, kDotY + far), 0xff000000u);
}

} // namespace test
