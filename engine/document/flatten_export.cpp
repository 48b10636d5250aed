/*
 * Composites a document in bands of kCompositeBandRows rows and hands the cropped bands to a
 * callback, so the composite is not held whole. The three public functions run one shared
 * template, Export, which plans a band's rows, clears the band where needed, puts the composite in
 * and lays any crop marks over it. A band kind supplies the part of those steps that depends on
 * the pixel format. Except for the whole canvas, the box comes from ComputeCropRect, which must
 * run first; the row arithmetic relies on its centred box with even margins.
 */
#include "engine/document/flatten_export.h"

#include "engine/compose/crop_marks.h"
#include "engine/compose/tiled_blit.h"
#include "engine/document/banded_composite.h"
#include "engine/document/compositor.h"
#include "engine/document/flatten.h"
#include "engine/document/manga_document.h"
#include "engine/image/image1.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/image/tiled_draw.h"

#include <algorithm>

namespace vorn {
namespace {

// What differs between the three band kinds: how a band is cleared and how
// the composite and the crop marks go into it.
struct TBand1 {
    using Image = CImage1;
    static void Clear(CImage1& band, const TFlattenOptions&) { (void)band.Fill(0); }
    // Put sets bits under dark pixels and leaves the others as they were, so the band has to start
    // at 0 even when the composite covers it.
    static bool AlwaysClear() { return true; }
    static void Put(CImage1& band, int dx, int dy, const CImage32& src, int sy, int rows, bool)
    {
        TPaintOp8 op;
        op.mode = EPaintMode::kColourNormal;
        (void)BlitImage32To1(op, band, dx, dy, src, 0, sy, src.width, rows);
    }
    static void Marks(CImage1& band, const TiledImage32& marks, int sy)
    {
        TPaintOp8 op;
        op.mode = EPaintMode::kColourNormal;
        (void)BlitTiled32ToImage1(op, band, 0, 0, marks, 0, sy, band.width, band.height);
    }
};

struct TBand8 {
    using Image = CImage8;
    static void Clear(CImage8& band, const TFlattenOptions&) { (void)band.Fill(0); }
    static bool AlwaysClear() { return false; }
    static void Put(CImage8& band, int dx, int dy, const CImage32& src, int sy, int rows, bool over)
    {
        TPaintOp8 op;
        // Without a page the copy overwrites the pixels it covers, which is why the band needs
        // clearing only where margins remain.
        op.mode = over ? EPaintMode::kNormal : EPaintMode::kCopy;
        (void)BlitImage32To8(op, band, dx, dy, src, 0, sy, src.width, rows);
    }
    static void Marks(CImage8& band, const TiledImage32& marks, int sy)
    {
        TPaintOp8 op;
        op.mode = EPaintMode::kNormal;
        (void)BlitTiled32ToImage8(op, band, 0, 0, marks, 0, sy, band.width, band.height);
    }
};

struct TBand32 {
    using Image = CImage32;
    // The margins keep this colour, since the composite does not reach them.
    static void Clear(CImage32& band, const TFlattenOptions& options) { band.Fill(options.composite.background); }
    static bool AlwaysClear() { return false; }
    static void Put(CImage32& band, int dx, int dy, const CImage32& src, int sy, int rows, bool over)
    {
        TPaintOp32 op;
        op.mode = over ? EPaintMode::kNormal : EPaintMode::kCopy;
        (void)BlitImage32To32(op, band, dx, dy, src, 0, sy, src.width, rows);
    }
    static void Marks(CImage32& band, const TiledImage32& marks, int sy)
    {
        TPaintOp32 op;
        op.mode = EPaintMode::kNormal;
        (void)BlitTiled32ToImage32(op, band, 0, 0, marks, 0, sy, band.width, band.height);
    }
};

// One delivered band: its size, where the composite's rows go and, for a
// page with marks, which rows of the marks image it shows.
struct TBandPlan {
    // Height of the delivered band, margins included.
    int rows = 0;
    // Band row that receives the first composite row; a top margin pushes it down.
    int destY = 0;
    // First row taken from the composited band, counted from that band's own top.
    int srcY = 0;
    int srcRows = 0;
    int marksY = 0;
    bool clear = false;
};

template <class TKind, class TCallback>
int Export(CMangaDocument& doc, const TFlattenOptions& options, TCallback callback, int userData)
{
    // The automatic, guide and selection types are refused here, so they must have been settled to
    // another type beforehand.
    const int type = options.cropType;
    if (type < kCropCanvas || type > kCropCustom)
        return -1;
    const int W = doc.width;
    const int H = doc.height;
    const TRect c = type == kCropCanvas ? TRect(0, 0, W, H) : options.crop;
    const bool page = type == kCropMarks || type == kCropCustom;
    // Rounded up: 300 rows make three bands of 128, 128 and 44.
    const int n = (H + kCompositeBandRows - 1) / kCompositeBandRows;
    // A crop inside the canvas needs no band under its bottom edge.
    const bool rowsCropped = type != kCropCanvas && !page && c.y >= 0;
    // Summed in 64 bits so that a large box cannot overflow. A box from row 100 with height 100
    // ends in band 2 of the count, (200 + 127) / 128.
    const std::int64_t cropEnd =
        (std::int64_t{c.y} + c.height + kCompositeBandRows - 1) / kCompositeBandRows;
    CCompositeBandBlocks bands(doc, options.composite,
                               rowsCropped ? static_cast<int>(std::clamp<std::int64_t>(cropEnd, 0, n)) : n);
    if (!bands.Ready())
        return -2;
    TiledImage32 marks;
    // The marks are drawn once for the whole page; the loop then shows a slice of them in each
    // band.
    if (page) {
        if (!marks.Resize(c.width, c.height))
            return -1;
        DrawCropMarks(doc.comicGuide, marks, doc.dpi);
    }

    for (int i = 0; i < n; ++i) {
        const int t = kCompositeBandRows * i;
        const int bandRows = std::min(kCompositeBandRows, H - t);
        const bool first = i == 0;
        const bool last = i == n - 1;
        TBandPlan plan;
        if (type == kCropCanvas) {
            plan.rows = bandRows;
            plan.srcRows = bandRows;
        } else if (!page && c.y >= 0) {
            // Bands that do not touch the box are skipped without being composited.
            if (!(t < c.y + c.height && c.y < t + kCompositeBandRows))
                continue;
            // For a box from row 100 with height 100, band 0 gives 128 - 100 = 28 rows from its
            // row 100, and band 1 gives 72 rows from its row 0.
            const int from = std::max(c.y - t, 0);
            plan.rows = std::min(c.y + c.height - t, kCompositeBandRows) - from;
            plan.srcY = from;
            plan.srcRows = plan.rows;
            // A box wider than the canvas has side margins that the composite leaves untouched.
            plan.clear = c.x < 0;
        } else {
            // The box is taller than the canvas: the top margin joins the
            // first band and the bottom margin the last.
            plan.srcRows = bandRows;
            // With c.y = -50, 300 canvas rows and a box height of 400, the bands have 178, 128 and
            // 94 rows. The bottom margin is taken to equal the top one.
            plan.rows = first && last ? c.height
                        : first       ? kCompositeBandRows - c.y
                        : last        ? bandRows - c.y
                                      : kCompositeBandRows;
            plan.destY = first ? -c.y : 0;
            // The rows already delivered: with c.y = -50 the second band starts at 128 + 50 = 178,
            // right after the first.
            plan.marksY = first ? 0 : t - c.y;
            plan.clear = page || c.x < 0 || first || last;
        }
        if (plan.rows <= 0)
            continue;

        const CImage32* scratch = bands.Band(i);
        if (!scratch)
            return -2;
        typename TKind::Image band(c.width, plan.rows);
        // A constructor returns no result, so a failed allocation shows in the size.
        if (band.width != c.width || band.height != plan.rows)
            return -1;
        if (plan.clear || TKind::AlwaysClear())
            TKind::Clear(band, options);
        // The shift by -c.x brings the box's left column to column 0.
        TKind::Put(band, -c.x, plan.destY, *scratch, plan.srcY, plan.srcRows, page);
        if (page)
            TKind::Marks(band, marks, plan.marksY);
        if (const int result = callback(band, userData))
            return result;
    }
    return 0;
}

} // namespace

int FlattenBands1(CMangaDocument& document, const TFlattenOptions& options, TBandCallback1 callback, int userData)
{
    return Export<TBand1>(document, options, callback, userData);
}

int FlattenBands8(CMangaDocument& document, const TFlattenOptions& options, TBandCallback8 callback, int userData)
{
    return Export<TBand8>(document, options, callback, userData);
}

int FlattenBands32(CMangaDocument& document, const TFlattenOptions& options, TBandCallback32 callback,
                   int userData)
{
    return Export<TBand32>(document, options, callback, userData);
}

} // namespace vorn
