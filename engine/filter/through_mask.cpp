/*
 * Limits a filter to a mask by running it on a copy and mixing the copy back pixel by pixel,
 * writing to the image only after the whole filter run has succeeded.
 */
#include "engine/filter/through_mask.h"

#include <algorithm>
#include <cstdint>

namespace vorn {

namespace {

// Mixes the packed bytes one at a time in signed ints, since a channel may fall as well as rise.
std::uint32_t MixChannels(std::uint32_t before, std::uint32_t after, int m, int channels)
{
    std::uint32_t mixed = 0;
    for (int shift = 0; shift < channels * 8; shift += 8) {
        const int a = static_cast<int>((before >> shift) & 0xffu);
        const int b = static_cast<int>((after >> shift) & 0xffu);
        // The step is cut toward zero, so the result stays between both values and needs no clamp:
        // 100 toward 200 at mask 128 moves by 12800 / 255 = 50, to 150.
        mixed |= static_cast<std::uint32_t>(a + (b - a) * m / 255) << shift;
    }
    return mixed;
}

} // namespace

template <class T>
bool RunThroughMask(const TFilterContext& context, TiledImage<T>& image, const TUnmaskedFilter<T>& filter)
{
    using Pixel = typename TiledImage<T>::Pixel;
    if (!context.mask) {
        filter(context, image);
        return true;
    }
    TiledImage<T> filtered;
    if (!filtered.Assign(image))
        return false;
    // A tile of the copy that could not be made reads as before the filter:
    // taken back, the hole would look like pixels the filter kept.
    const std::uint32_t missed = filtered.MissedTiles();
    // The count was taken after copying, so only tiles missed during the filter end the run.
    filter(context, filtered);
    if (filtered.MissedTiles() != missed)
        return false;
    // Clipped to the image; an empty rectangle skips the loops and still succeeds.
    const int left = std::max(0, context.work.x);
    const int top = std::max(0, context.work.y);
    const int right = static_cast<int>(std::min<std::int64_t>(image.width, std::int64_t{context.work.x} + context.work.width));
    const int bottom =
        static_cast<int>(std::min<std::int64_t>(image.height, std::int64_t{context.work.y} + context.work.height));
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const int m = MaskValueAt(context, x, y);
            if (m == 0)
                continue;
            const Pixel after = filtered.GetPixel(x, y);
            const Pixel before = image.GetPixel(x, y);
            if (after == before)
                continue;
            image.SetPixel(x, y,
                           m == 255 ? after
                                    : static_cast<Pixel>(MixChannels(before, after, m, static_cast<int>(sizeof(Pixel)))));
        }
    return true;
}

// The template's body is visible only here, so other stores need their own line.
template bool RunThroughMask<CImage32>(const TFilterContext&, TiledImage32&, const TUnmaskedFilter<CImage32>&);
template bool RunThroughMask<CImage8>(const TFilterContext&, TiledImage8&, const TUnmaskedFilter<CImage8>&);

} // namespace vorn
