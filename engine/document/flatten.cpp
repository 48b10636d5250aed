/*
 * Works out which rectangle of a document is wanted and composites the document into one tiled
 * image of that size. ComputeCropRect turns the crop type and the guide's centimetre sizes into a
 * pixel box centred on the canvas, and may rewrite cropType to the case it settled on.
 * FlattenDocument does not read that box: it derives its own page from the crop type and the
 * guide, composites into the target, then cuts by the selection mask or draws crop marks. Lost
 * tiles are noticed by comparing counters from before and after the work.
 */
#include "engine/document/flatten.h"

#include "engine/compose/crop_marks.h"
#include "engine/compose/tiled_blit.h"
#include "engine/document/banded_composite.h"
#include "engine/document/compositor.h"
#include "engine/document/manga_document.h"
#include "engine/image/tiled_image_traits.h"
#include "engine/support/dialog_wait.h"
#include "engine/support/units.h"

#include <algorithm>
#include <cstdint>

namespace vorn {
namespace {

// Added once to the page's width and once to its height, so a centred page gets 2 cm on each side.
constexpr double kCropMarkMarginCm = 4.0;

int RoundPixels(double cm, int dpi)
{
    return static_cast<int>(CmToPixelF(cm, dpi) + 0.5);
}

double TrimWidthCm(const TComicGuide& guide)
{
    // A spread is two pages and the spine: 18 cm pages with a 1 cm spine give 37 cm.
    return guide.spread ? guide.outerWidth * 2 + guide.spineWidth : guide.outerWidth;
}

bool IsOdd(int v)
{
    // Compared with 0 rather than 1 because a box wider than the canvas gives a negative
    // difference, and -3 % 2 is -1.
    return v % 2 != 0;
}

TRect Centred(int canvasW, int canvasH, int w, int h)
{
    // A box larger than the canvas gets a negative corner: width 120 on a canvas of 100 starts at
    // x = -10.
    return TRect((canvasW - w) / 2, (canvasH - h) / 2, w, h);
}

bool Near(int a, int b)
{
    // One pixel of slack absorbs the rounding from centimetres.
    return a >= b - 1 && a <= b + 1;
}

// Odd margins grow the box by one, or shrink it when the box does not fit.
TRect EvenMargins(int canvasW, int canvasH, int w, int h, bool shrink)
{
    // An even difference lets Centred halve it without loss. Canvas 1000 and width 701 leave 299;
    // growing gives 702 at x = 149, shrinking gives 700 at x = 150.
    const int step = shrink ? -1 : 1;
    if (IsOdd(canvasW - w))
        w += step;
    if (IsOdd(canvasH - h))
        h += step;
    return Centred(canvasW, canvasH, w, h);
}

// False, the target left with no pixels (0 x 0), when the size cannot be had.
bool EmptyToSize(TiledImage32& target, int w, int h)
{
    // Cleared first because a target that already has the size skips Resize and would keep its old
    // pixels.
    target.Clear();
    if ((target.width == w && target.height == h) || target.Resize(w, h))
        return true;
    (void)target.Resize(0, 0);
    return false;
}

} // namespace

void TFlattenOptions::SetBackgroundFromDocument(const CMangaDocument& document)
{
    composite.background = document.checkerBG ? 0x00ffffffu : document.bgColor;
}

bool TFlattenOptions::ComputeCropRect(const CMangaDocument& document)
{
    const int W = document.width;
    const int H = document.height;
    const TComicGuide& guide = document.comicGuide;
    const int dpi = document.dpi;
    const TRect canvas(0, 0, W, H);

    switch (cropType) {
    case kCropAuto:
    case kCropSelection: {
        const CMangaSelection* selection = document.CurrentSelectionMask();
        const TRect box = selection ? SelectionBounds(selection->mask) : TRect();
        // An absent selection and a mask of zeros both arrive here as an empty box.
        if (box.width > 0) {
            cropType = kCropSelection;
            crop = box;
            return true;
        }
        if (cropType == kCropSelection)
            return false;
        cropType = kCropCanvas;
        crop = canvas;
        return true;
    }
    case kCropCanvas:
        crop = canvas;
        return true;
    case kCropGuide:
        // Tested before guide.enabled, so a hidden guide yields the canvas instead of a failure.
        if (!guide.visible) {
            cropType = kCropCanvas;
            crop = canvas;
            return true;
        }
        [[fallthrough]];
    case kCropTrim: {
        if (!guide.enabled)
            return false;
        const int w = RoundPixels(TrimWidthCm(guide), dpi);
        const int h = RoundPixels(guide.outerHeight, dpi);
        // A canvas within a pixel of the trim size is taken whole, so rounding does not cut off a
        // one-pixel strip.
        if (Near(W, w) && Near(H, h)) {
            crop = canvas;
            cropType = kCropCanvas;
        } else if (W >= w && H >= h) {
            // An odd difference leaves at least one spare pixel, so growing the box keeps it
            // inside the canvas.
            crop = EvenMargins(W, H, w, h, false);
        } else if (cropType == kCropTrim) {
            // The trim type keeps a box that overhangs the canvas; the guide type takes the canvas
            // instead.
            crop = EvenMargins(W, H, w, h, true);
        } else {
            crop = canvas;
            cropType = kCropCanvas;
        }
        return true;
    }
    case kCropBleed: {
        if (!guide.enabled)
            return false;
        const int w = RoundPixels(TrimWidthCm(guide) + 2 * guide.nuritashi, dpi);
        const int h = RoundPixels(guide.outerHeight + 2 * guide.nuritashi, dpi);
        if (Near(W, w) && Near(H, h)) {
            crop = canvas;
            cropType = kCropCanvas;
        } else {
            crop = EvenMargins(W, H, w, h, W < w || H < h);
        }
        return true;
    }
    case kCropMarks:
    case kCropCustom: {
        if (!guide.enabled)
            return false;
        const bool marks = cropType == kCropMarks;
        const int w = marks ? RoundPixels(TrimWidthCm(guide) + 2 * guide.nuritashi + kCropMarkMarginCm, dpi)
                            : RoundPixels(customWidthCm, dpi);
        const int h = marks ? RoundPixels(guide.outerHeight + 2 * guide.nuritashi + kCropMarkMarginCm, dpi)
                            : RoundPixels(customHeightCm, dpi);
        // Canvas 1000 and a wanted width of 1301 give 1300 at x = -150.
        crop = EvenMargins(W, H, w, h, true);
        return true;
    }
    default:
        return false;
    }
}

TRect SelectionBounds(const TiledImage8& mask)
{
    // The starting values are inverted so that the first hit replaces them; right stays -1 when
    // nothing is found.
    int left = mask.width, top = mask.height, right = -1, bottom = -1;
    auto take = [&](int x0, int y0, int x1, int y1) {
        left = std::min(left, x0);
        top = std::min(top, y0);
        right = std::max(right, x1);
        bottom = std::max(bottom, y1);
    };
    for (int row = 0; row < mask.tilesDown; ++row) {
        for (int col = 0; col < mask.tilesAcross; ++col) {
            const int x0 = col * kTileSize;
            const int y0 = row * kTileSize;
            // Tiles at the right and bottom edges can reach past the mask; the part outside is not
            // counted.
            const int w = std::min(kTileSize, mask.width - x0);
            const int h = std::min(kTileSize, mask.height - y0);
            const CImage8* tile = mask.FindTile(col, row);
            // A tile without pixels stands for one uniform value, and a non-zero value counts as a
            // full tile.
            if (!tile) {
                if (mask.TileFill(col, row) != 0)
                    take(x0, y0, x0 + w - 1, y0 + h - 1);
                continue;
            }
            for (int y = 0; y < h; ++y) {
                const TBpp8* p = tile->ConstPixelPtr(0, y);
                int first = -1, last = -1;
                for (int x = 0; x < w; ++x) {
                    if (p[x] != 0) {
                        if (first < 0)
                            first = x;
                        last = x;
                    }
                }
                if (first >= 0)
                    take(x0 + first, y0 + y, x0 + last, y0 + y);
            }
        }
    }
    if (right < 0)
        return TRect();
    // Both ends are inclusive: left 10 and right 19 make a width of 10.
    return TRect(left, top, right - left + 1, bottom - top + 1);
}

bool FlattenDocument(TiledImage32& target, CMangaDocument& document, const TFlattenOptions& options)
{
    CDialogWaitScope wait;
    if (document.compositor)
        document.compositor->MendEdgeResults();
    // A band composited without a buffer it needed lacks a part; the page
    // is then not handed out at all.
    const std::uint32_t shortBefore = document.compositor ? document.compositor->ShortComposites() : 0;
    // Remembered so that misses from before this call are not counted against it.
    const std::uint32_t missedBefore = target.MissedTiles();
    // Last step of both paths: a rise in either counter empties the target and turns the result
    // into a failure.
    const auto whole = [&] {
        if (target.MissedTiles() == missedBefore
            && (!document.compositor || document.compositor->ShortComposites() == shortBefore))
            return true;
        target.Clear();
        (void)target.Resize(0, 0);
        return false;
    };
    const int W = document.width;
    const int H = document.height;

    const CMangaSelection* selection = document.CurrentSelectionMask();
    const TRect box =
        options.cropType == kCropSelection && selection ? SelectionBounds(selection->mask) : TRect();
    // An empty box, from another crop type or an empty selection, goes on to the page path below.
    if (box.width > 0) {
        if (!EmptyToSize(target, box.width, box.height))
            return false;
        // The box's corner moves to the origin: with a box at (100, 50), that canvas pixel lands
        // on (0, 0). The mask is drawn with the same shift so that it stays over its pixels.
        CompositeToTiledAt(target, document, options.composite, box, -box.x, -box.y);
        const TiledImage8& mask = selection->mask;
        TPaintOp32 cut;
        cut.mode = EPaintMode::kEraseInverse;
        (void)BlitTiled8To32(cut, target, -box.x, -box.y, mask, 0, 0, mask.width, mask.height);
        target.CompactAll();
        return whole();
    }

    // The page the canvas is centred in: the canvas itself unless the guide
    // asks for a box.
    const TComicGuide& guide = document.comicGuide;
    const int dpi = document.dpi;
    const int m = CmToPixel(kCropMarkMarginCm, dpi);
    int w = W;
    int h = H;
    bool marks = false;
    if (guide.visible) {
        switch (options.cropType) {
        case kCropTrim:
            w = CmToPixel(TrimWidthCm(guide), dpi);
            h = CmToPixel(guide.outerHeight, dpi);
            break;
        case kCropMarks:
            w = W + m;
            h = H + m;
            marks = true;
            break;
        case kCropCustom: {
            const int cw = CmToPixel(options.customWidthCm, dpi);
            const int ch = CmToPixel(options.customHeightCm, dpi);
            // Both sides must exceed the canvas plus the margin; when one falls short, neither
            // custom size is used.
            const bool custom = ch > H + m && cw > W + m;
            w = custom ? cw : W + m;
            h = custom ? ch : H + m;
            marks = true;
            break;
        }
        default:
            break;
        }
    }
    if (!EmptyToSize(target, w, h))
        return false;
    // Otherwise the canvas is centred by an offset, which is negative for a smaller page: canvas
    // 1000 on a page of 800 starts at -100 and loses 100 columns on each side.
    if (w == W && h == H)
        (void)document.compositor->CompositeToTiledWithProgress(target, options.composite, 0, H, nullptr);
    else
        CompositeToTiledAt(target, document, options.composite, TRect(0, 0, W, H), (w - W) / 2, (h - H) / 2);
    // Drawn after the composite so that the marks lie on top.
    if (marks)
        DrawCropMarks(guide, target, dpi);
    return whole();
}

} // namespace vorn
