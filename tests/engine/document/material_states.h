#pragma once
// Material items for the material tests: how a bitmap item is placed, the
// frame of a rectangle item, and bitmaps whose pixels tell where they came
// from.
#include "engine/document/material_item.h"
#include "engine/image/image32.h"

#include <gtest/gtest.h>

namespace vorn::test {

// A bitmap item centred at (x, y), scaled by (mulx, muly), turned by rot.
inline TMaterialState Placement(double x, double y, double mulx = 1, double muly = 1, double rot = 0)
{
    TMaterialState s;
    s.x = x;
    s.y = y;
    s.mulx = mulx;
    s.muly = muly;
    s.rot = rot;
    return s;
}

// A rectangle item from (x0, y0) to (x1, y1) with a frame fw wide.
inline TMaterialState Rect(double x0, double y0, double x1, double y1, int fw = 1,
                           TBpp32 colour = TMaterialState().color)
{
    TMaterialState s;
    s.x0 = x0;
    s.y0 = y0;
    s.x1 = x1;
    s.y1 = y1;
    s.fw = fw;
    s.color = colour;
    return s;
}

// Opaque pixels, each (v * stepV) << 8 | (u * stepU): with steps of 1 the
// colour codes the position.
inline CImage32 CodedPixels(int w, int h, int stepU = 1, int stepV = 1)
{
    CImage32 pixels;
    EXPECT_TRUE(pixels.Resize(w, h));
    for (int v = 0; v < h; ++v)
        for (int u = 0; u < w; ++u)
            *pixels.PixelPtr(u, v) =
                0xff000000u | static_cast<TBpp32>((v * stepV) << 8) | static_cast<TBpp32>(u * stepU);
    return pixels;
}

} // namespace vorn::test
