#include "engine/brush/brush_tip.h"

#include "engine/blend/blend_kernels.h"
#include "engine/support/pixel_values.h"

#include <cstdint>
#include <new>

namespace vorn {

TBrushTip::TBrushTip()
{
    levels[0] = this;
    maskLevels[0] = &mask;
    for (int i = 1; i < kLevelCount; ++i) {
        levels[i] = &ownedLevels_[i - 1];
        maskLevels[i] = &ownedMaskLevels_[i - 1];
    }
    CImage32 empty;
    empty.Fill(0);
    if (!BuildLevels(empty))
        throw std::bad_alloc();
}

int TBrushTip::LevelSide(int n, int level)
{
    double f = 1.0;
    for (int i = 0; i < level; ++i)
        f *= 0.5;
    int side = static_cast<int>(n * f);
    if (side & 1)
        ++side;
    return side < 1 ? 1 : side;
}

bool TBrushTip::BuildLevels(const CImage32& source)
{
    hasTransparency = false;
    // A tip short of its image, a level or the mask would draw every later
    // dab wrong, and the mask is written over the image's size without
    // checks: building stops at the first image that cannot be sized.
    if (!Assign(source))
        return false;

    // Each level is reduced from the one above, not from the full image, so
    // the cost of the whole pyramid stays a third of one pass.
    for (int i = 1; i < kLevelCount; ++i) {
        CImage32& level = *levels[i];
        if (!level.Resize(LevelSide(width, i), LevelSide(height, i)))
            return false;
        level.Fill(0);
        const CImage32& above = *levels[i - 1];
        for (int y = 0; y < above.height; y += 2)
            for (int x = 0; x < above.width; x += 2) {
                const TBpp32 mean = above.Average2x2(x, y);
                if (mean != 0)
                    level.SetPixel(x / 2, y / 2, mean);
            }
    }

    if (!mask.Resize(width, height))
        return false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const TBpp32 c = GetPixelFast(x, y);
            if ((c >> 24) < 255)
                hasTransparency = true;
            TBpp32 onWhite = 0xffffffffu;
            BlendNormal32(onWhite, c, 255);
            const std::uint8_t bgr[3] = {static_cast<std::uint8_t>(onWhite), static_cast<std::uint8_t>(onWhite >> 8),
                                         static_cast<std::uint8_t>(onWhite >> 16)};
            mask.SetPixelFast(x, y, static_cast<TBpp8>(255 - Luminance(bgr)));
        }

    for (int i = 1; i < kLevelCount; ++i) {
        CImage8& level = *maskLevels[i];
        if (!level.Resize(LevelSide(width, i), LevelSide(height, i)))
            return false;
        (void)level.Fill(0);
        const CImage8& above = *maskLevels[i - 1];
        for (int y = 0; y < above.height; y += 2)
            for (int x = 0; x < above.width; x += 2) {
                const TBpp8 mean = above.Average2x2(x, y);
                if (mean != 0)
                    level.SetPixel(x / 2, y / 2, mean);
            }
    }
    return true;
}

} // namespace vorn
