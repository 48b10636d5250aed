#include "engine/image/tiled_turn.h"

#include <algorithm>
#include <utility>

namespace vorn {

namespace {

enum class ETurn { kRight, kLeft, kHalf, kMirrorX, kMirrorY };

bool IsQuarter(ETurn turn)
{
    return turn == ETurn::kRight || turn == ETurn::kLeft;
}

// Refills img from copy (the image before the turn, W x H), tile by tile.
template <class TTile>
void Refill(TiledImage<TTile>& img, const TiledImage<TTile>& copy, ETurn turn, TProgressCallback progress)
{
    using Traits = TTiledTraits<TTile>;
    using Pixel = typename Traits::Pixel;
    const int W = copy.width;
    const int H = copy.height;
    for (int row = 0; row < copy.tilesDown; ++row) {
        for (int col = 0; col < copy.tilesAcross; ++col) {
            const TTile* tile = copy.FindTile(col, row);
            const Pixel fill = Traits::ReadFill(copy.TileFill(col, row));
            if (!tile && fill == Pixel{})
                continue;
            const int x0 = col * kTileSize;
            const int y0 = row * kTileSize;
            const int x1 = std::min(x0 + kTileSize, W);
            const int y1 = std::min(y0 + kTileSize, H);
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    const Pixel v = tile ? Traits::GetTilePixel(*tile, x - x0, y - y0) : fill;
                    switch (turn) {
                    case ETurn::kRight: img.SetPixel(H - 1 - y, x, v); break;
                    case ETurn::kLeft: img.SetPixel(y, W - 1 - x, v); break;
                    case ETurn::kHalf: img.SetPixel(W - 1 - x, H - 1 - y, v); break;
                    case ETurn::kMirrorX: img.SetPixel(W - 1 - x, y, v); break;
                    case ETurn::kMirrorY: img.SetPixel(x, H - 1 - y, v); break;
                    }
                }
            }
        }
        ReportProgressCount(progress, row, copy.tilesDown);
    }
}

template <class TTile>
bool TurnTiled(TiledImage<TTile>& img, TiledImage<TTile>& copy, ETurn turn, TProgressCallback progress)
{
    if (&img == &copy || !copy.Assign(img))
        return false;
    if (IsQuarter(turn)) {
        if (!img.Resize(img.height, img.width))
            return false;
    } else {
        img.Clear();
    }
    Refill(img, copy, turn, progress);
    return true;
}

template <class TTile>
bool TurnTiledOwnCopy(TiledImage<TTile>& img, ETurn turn, TProgressCallback progress)
{
    TiledImage<TTile> copy;
    return TurnTiled(img, copy, turn, progress);
}

// A quarter turn through a copy; sourceOf(j, i, W, H) names the pixel of
// the W x H copy that destination pixel (j, i) takes.
template <class TSource>
bool TurnImage32(CImage32& img, TSource sourceOf, TProgressCallback progress)
{
    const CImage32 copy(img);
    if (copy.width != img.width || copy.height != img.height)
        return false;
    const int W = copy.width;
    const int H = copy.height;
    if (!img.Resize(H, W))
        return false;
    for (int i = 0; i < img.height; ++i) {
        TBpp32* row = img.PixelPtrFast(0, i);
        for (int j = 0; j < img.width; ++j) {
            const std::pair<int, int> s = sourceOf(j, i, W, H);
            row[j] = copy.GetPixelFast(s.first, s.second);
        }
        ReportProgress(progress, i, img.height);
    }
    return true;
}

} // namespace

bool RotateTiled1Right(TiledImage1& img, TiledImage1& scratch, TProgressCallback progress)
{
    return TurnTiled(img, scratch, ETurn::kRight, progress);
}
bool RotateTiled1Left(TiledImage1& img, TiledImage1& scratch, TProgressCallback progress)
{
    return TurnTiled(img, scratch, ETurn::kLeft, progress);
}
bool RotateTiled1By180(TiledImage1& img, TiledImage1& scratch, TProgressCallback progress)
{
    return TurnTiled(img, scratch, ETurn::kHalf, progress);
}
bool RotateTiled32Right(TiledImage32& img, TiledImage32& scratch, TProgressCallback progress)
{
    return TurnTiled(img, scratch, ETurn::kRight, progress);
}
bool RotateTiled32Left(TiledImage32& img, TiledImage32& scratch, TProgressCallback progress)
{
    return TurnTiled(img, scratch, ETurn::kLeft, progress);
}
bool RotateTiled32By180(TiledImage32& img, TiledImage32& scratch, TProgressCallback progress)
{
    return TurnTiled(img, scratch, ETurn::kHalf, progress);
}
bool RotateTiled8RightWithScratch(TiledImage8& img, TiledImage8& scratch, TProgressCallback progress)
{
    return TurnTiled(img, scratch, ETurn::kRight, progress);
}
bool RotateTiled8LeftWithScratch(TiledImage8& img, TiledImage8& scratch, TProgressCallback progress)
{
    return TurnTiled(img, scratch, ETurn::kLeft, progress);
}
bool RotateTiled8By180WithScratch(TiledImage8& img, TiledImage8& scratch, TProgressCallback progress)
{
    return TurnTiled(img, scratch, ETurn::kHalf, progress);
}
bool RotateTiled8Right(TiledImage8& img, TProgressCallback progress)
{
    TiledImage8 scratch;
    return RotateTiled8RightWithScratch(img, scratch, progress);
}
bool RotateTiled8Left(TiledImage8& img, TProgressCallback progress)
{
    TiledImage8 scratch;
    return RotateTiled8LeftWithScratch(img, scratch, progress);
}
bool RotateTiled8By180(TiledImage8& img, TProgressCallback progress)
{
    TiledImage8 scratch;
    return RotateTiled8By180WithScratch(img, scratch, progress);
}

bool MirrorTiled1Horizontal(TiledImage1& img, TProgressCallback progress)
{
    return TurnTiledOwnCopy(img, ETurn::kMirrorX, progress);
}
bool MirrorTiled1Vertical(TiledImage1& img, TProgressCallback progress)
{
    return TurnTiledOwnCopy(img, ETurn::kMirrorY, progress);
}
bool MirrorTiled8Horizontal(TiledImage8& img, TProgressCallback progress)
{
    return TurnTiledOwnCopy(img, ETurn::kMirrorX, progress);
}
bool MirrorTiled8Vertical(TiledImage8& img, TProgressCallback progress)
{
    return TurnTiledOwnCopy(img, ETurn::kMirrorY, progress);
}
bool MirrorTiled32Horizontal(TiledImage32& img, TProgressCallback progress)
{
    return TurnTiledOwnCopy(img, ETurn::kMirrorX, progress);
}
bool MirrorTiled32Vertical(TiledImage32& img, TProgressCallback progress)
{
    return TurnTiledOwnCopy(img, ETurn::kMirrorY, progress);
}

// --- Plain images ---------------------------------------------------------------

bool RotateImage32Right(CImage32& img, TProgressCallback progress)
{
    // Destination (j, i) of an H x W result comes from (i, H - 1 - j).
    return TurnImage32(img, [](int j, int i, int, int H) { return std::make_pair(i, H - 1 - j); },
                       progress);
}

bool RotateImage32Left(CImage32& img, TProgressCallback progress)
{
    return TurnImage32(img, [](int j, int i, int W, int) { return std::make_pair(W - 1 - i, j); },
                       progress);
}

void RotateImage32By180(CImage32& img, TProgressCallback progress)
{
    // Row y swaps with row H - 1 - y, both reversed; the middle row of an
    // odd height is reversed alone.
    const int W = img.width;
    const int H = img.height;
    for (int y = 0; y < (H + 1) / 2; ++y) {
        TBpp32* top = img.PixelPtrFast(0, y);
        TBpp32* bottom = img.PixelPtrFast(0, H - 1 - y);
        if (top == bottom) {
            std::reverse(top, top + W);
        } else {
            std::swap_ranges(top, top + W, bottom);
            std::reverse(top, top + W);
            std::reverse(bottom, bottom + W);
        }
        ReportProgress(progress, y, (H + 1) / 2);
    }
}

void MirrorImage32Horizontal(CImage32& img, TProgressCallback progress)
{
    for (int y = 0; y < img.height; ++y) {
        TBpp32* row = img.PixelPtrFast(0, y);
        std::reverse(row, row + img.width);
        ReportProgress(progress, y, img.height);
    }
}

void MirrorImage32Vertical(CImage32& img, TProgressCallback progress)
{
    for (int y = 0; y < img.height / 2; ++y) {
        TBpp32* top = img.PixelPtrFast(0, y);
        std::swap_ranges(top, top + img.width, img.PixelPtrFast(0, img.height - 1 - y));
        ReportProgress(progress, y, img.height / 2);
    }
}

} // namespace vorn
