#pragma once
// A text layer read back from a file is drawn again from its stored style:
// the picture must be the stored pixels, w x h, to the last byte.
#include "engine/document/manga_layer.h"
#include "engine/image/image32.h"

#include <gtest/gtest.h>

namespace test_support {

inline void ExpectRedrawnAsStored(const vorn::CMangaLayer& read, int resolution, int w, int h)
{
    vorn::CImage32 again;
    ASSERT_TRUE(read.textStyle.Render(again, resolution));
    ASSERT_EQ(again.width, w);
    ASSERT_EQ(again.height, h);
    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            differing += again.GetPixel(x, y) != read.store32.GetPixel(x, y);
    EXPECT_EQ(differing, 0);
}

} // namespace test_support
