/*
 * Draws a short sample stroke with the real renderer and lays it over a checkerboard in the
 * caller's image. RenderBrushPreview prepares the outputs, catches memory running out and blanks
 * the picture after a failure; DrawSampleStroke does the work between. That one fills private
 * stores, builds a four-point path, draws it, runs the script's closing call for a program brush,
 * and copies the store into the image only if no tile was missed. Process-wide flags tell the
 * drawing code that a preview is running.
 */
#include "engine/brush/brush_preview.h"

#include "engine/brush/brush_info.h"
#include "engine/brush/brush_renderer.h"
#include "engine/brush/brush_types.h"
#include "engine/brush/script_environment.h"
#include "engine/compose/tiled_blit.h"
#include "engine/image/image32.h"
#include "engine/image/tiled_draw.h"
#include "engine/image/tiled_work_buffer.h"
#include "engine/support/interface_style.h"

#include <algorithm>

namespace vorn {

namespace {

// Clears a process-wide flag however the preview leaves.
struct TFlagScope {
    // Refers to the global itself. The destructor writes false, not the earlier value, so two
    // scopes on the same flag must not be nested.
    bool& flag;
    explicit TFlagScope(bool& f) : flag(f) { flag = true; }
    ~TFlagScope() { flag = false; }
};

// The sample stroke into image, its script's errors into result and
// runError; false when a store or plane the stroke drew into could not make
// a tile, and the picture would show a part of the stroke as all of it.
// Memory running out elsewhere ends it with a bad_alloc.
bool DrawSampleStroke(const CBrushInfo& brush, CImage32& image, int seed, bool limitSize, int amplitude,
                      const TLuaLimits* scriptLimits, std::string& result, std::string* runError,
                      std::unique_ptr<CLuaSandbox> loadedScript)
{
    const int w = image.width;
    const int h = image.height;
    // The stroke works on a copy because it changes its brush: BeginStroke, for one, writes the
    // picked-up colour into brush.mix, while the caller's brush is const.
    CBrushInfo copy(brush);
    TiledImage32 store;
    TiledImage32 saved;
    TTiledWorkBuffer work;
    // Smudging brushes are shown over a checkerboard.
    const bool onChecker = copy.type == kBrushBlur || copy.type == kBrushFinger || copy.type == kBrushMix;
    CImage32 checker;
    if (!store.Resize(w, h) || !saved.Resize(w, h) || !work.Resize(w, h) || !work.ResizeColorPlanes(w, h)
        || (onChecker && !checker.Resize(w, h)))
        return false;
    // The baseline is taken before the first fill, so whole() notices a tile missed by any later
    // fill or drawing step.
    const std::uint64_t missed = std::uint64_t{store.MissedTiles()} + saved.MissedTiles() + work.MissedTiles();
    const auto whole = [&] {
        return std::uint64_t{store.MissedTiles()} + saved.MissedTiles() + work.MissedTiles() == missed;
    };
    (void)image.FillRect(0, 0, w, h, 0xffffffffu);

    const double scale = UiScale();
    // An eraser needs something to remove, so the layer starts grey. The saved copy gets the same
    // grey because each segment is rebuilt from the saved pixels.
    if (copy.type == kBrushEraser) {
        store.Fill(0xffb0b0b0u);
        saved.Fill(0xffb0b0b0u);
    } else if (onChecker) {
        (void)checker.FillChecker(0xffffffffu, 0xff404040u, std::max(static_cast<int>(scale * 4.0), 1));
        TPaintOp32 put;
        BlitImage32ToTiled32All(put, store, 0, 0, checker);
        BlitImage32ToTiled32All(put, saved, 0, 0, checker);
    }

    TStrokePath path;
    path.ResetAll();
    path.SetBrush(&copy);
    {
        // This block ends the renderer before the final copy. Its destructor closes the script and
        // withdraws the process-wide renderer pointer if it still points here.
        CBrushRenderer renderer;
        // The constructor has already seeded from the clock. This switch and strokeSeed take
        // effect when the stroke starts and the random table is drawn again.
        renderer.seedFromClock = false;
        renderer.scriptLimits = scriptLimits ? *scriptLimits : BrushScriptChoiceLimits();
        renderer.strokeSeed = static_cast<std::uint32_t>(seed);
        if (copy.type == kBrushProgram)
            renderer.scriptAdopted = std::move(loadedScript);
        TStrokeDrawParams params;
        params.colour = 0xff000000u;
        params.colour2 = 0xffffffffu;
        params.opacity = copy.alpha;
        params.pressureGamma = 1.0;
        params.dabBounds = false;
        params.antiAlias = true;
        params.option = false;
        params.fineSpacing = false;
        params.size = copy.PressureSize(1.0);
        // In an image 60 pixels high a brush of size 200 is drawn at 30.
        if (limitSize && params.size > h * 0.5)
            params.size = h * 0.5;

        const double W = w * 0.95;
        const int c = h / 2;
        // For a 200 x 40 image and amplitude 0, W is 190, c is 20 and a is 10, so the points are
        // (9.5, 20), (76, 10), (142.5, 25) and (190, 20). The second half of the wave is half as
        // deep as the first.
        const int a = amplitude != 0 ? amplitude : h / 4;
        const double samples[4][3] = {
            {W * 0.05, static_cast<double>(c), 0.0},
            {W * 0.4, static_cast<double>(c - a), 0.6},
            {W * 0.75, static_cast<double>(c + a / 2), 1.0},
            {W, static_cast<double>(c), 0.0},
        };
        path.allowRepeats = true;
        for (const auto& s : samples) {
            TStrokeSample sample;
            sample.x = s[0];
            sample.y = s[1];
            sample.pressure = s[2];
            path.AddSample(sample, 1.0, true, false);
        }
        renderer.SetRendererType(copy.type);
        renderer.SetTarget32(&store, &saved, &work, nullptr);
        renderer.SetCanvasInfo(w, h, 600, 0.0);
        // Stays raised through the script's "last" call below, whereas g_brushPreviewDrawing
        // covers the segment drawing alone.
        TFlagScope scriptPreview(g_brushScriptPreview);
        TRect dirty;
        {
            TFlagScope drawing(g_brushPreviewDrawing);
            // Intervals 0 to 3 span the four samples, and a first of 0 starts a new stroke.
            renderer.DrawSegment(path, dirty, params, 0, 3);
        }
        if (copy.type == kBrushProgram) {
            const TStrokeSample& last = path.samples.back();
            renderer.RunScriptLast(path, params, last.x, last.y, last.pressure);
            // The messages are copied out here because the renderer holding them ends with this
            // block.
            result = renderer.scriptError;
            if (runError)
                *runError = renderer.scriptRunError;
        }
    }

    // Checked only now, after the closing script call, which can draw too.
    if (!whole())
        return false;
    (void)image.FillCheckerOffset(0xffffffffu, 0xffe8e8e8u, std::max(static_cast<int>(scale * 5.0), 1), 0, 0);
    TPaintOp32 over;
    over.mode = EPaintMode::kNormal;
    over.opacity = 255;
    BlitTiled32ToImage32(over, image, 0, 0, store, 0, 0, w, h);
    return true;
}

} // namespace

std::string RenderBrushPreview(const CBrushInfo& brush, CImage32& image, int seed, bool limitSize, int amplitude,
                               const TLuaLimits* scriptLimits, std::string* runError,
                               std::unique_ptr<CLuaSandbox> loadedScript, bool* outDrawn)
{
    // The outputs are set before the size check, so an image without area returns empty texts and
    // outDrawn true.
    if (runError)
        runError->clear();
    if (outDrawn)
        *outDrawn = true;
    if (image.width <= 0 || image.height <= 0)
        return std::string();
    std::string result;
    bool drawn = false;
    // Only bad_alloc is turned into a blank picture. Other exceptions pass on to the caller, with
    // the preview flags already lowered by their scopes.
    try {
        drawn = DrawSampleStroke(brush, image, seed, limitSize, amplitude, scriptLimits, result, runError,
                                 std::move(loadedScript));
    } catch (const std::bad_alloc&) {
        drawn = false;
    }
    if (!drawn) {
        // Plain white, without the checkerboard every drawn preview has:
        // neither part of this brush's stroke nor the picture of the brush
        // shown before passes for this brush's preview.
        image.Fill(0xffffffffu);
        // The stroke may have stored a script error before the missed tile was noticed, so both
        // texts are emptied here.
        result.clear();
        if (runError)
            runError->clear();
    }
    if (outDrawn)
        *outDrawn = drawn;
    return result;
}

} // namespace vorn
