// The compositor against a reference composite built here independently: the
// layer tree walked recursively (folders as nested groups, each clipping
// group in a scratch image of its own) with per-pixel straight-alpha blending
// by the blend kernels. Band, tile and 12-slot parallel composites must all
// equal it byte for byte.
#include "engine/document/banded_composite.h"
#include "engine/blend/blend_kernels.h"
#include "engine/blend/row_blend.h"
#include "engine/compose/colour_manager.h"
#include "engine/document/compositor.h"
#include "engine/document/material_list.h"
#include "engine/document/onion_skin.h"
#include "engine/document/top_image_list.h"
#include "engine/support/parallel.h"
#include "tests/engine/document/document_fixture.h"
#include "tests/support/icc_profiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <tuple>
#include <vector>

namespace vorn {
namespace compositor_test {

using test::BuildLayers;
using test::TLayerPlan;

// Builds layered documents, renders each one twice and compares the pixels. One render is the
// recursive walk of TRefWalker, reached through Reference; the other is the document's compositor,
// called by band, tile, whole image or parallel task. Pixel data comes from one seeded generator,
// so the order in which a builder paints its layers decides what they hold, and offsets, flags and
// hand-set points are applied after painting. ExpectHandPoints checks the walk itself against
// worked colours, and ExpectBandMatches then holds the compositor to the walk. The small-document
// tests mostly skip the walk and state the expected pixels directly.
constexpr int kDocW = 48;
constexpr int kBandH = 16;
// There are as many bands as parallel slots, and 12 x 16 gives a height of 192 with no short band.
// The parallel test lists slots 0 to 11 literally, so a change here has to be carried there too.
constexpr int kBands = 12;
constexpr int kDocH = kBandH * kBands;

// --- Reference -----------------------------------------------------------------

struct TRef {
    int w = 0;
    int h = 0;
    std::vector<TBpp32> px;
    // The image is row-major without padding, and fill is the starting value of every pixel: the
    // background for the final image, 0 for a folder or group buffer.
    TRef(int width, int height, TBpp32 fill) : w(width), h(height), px(static_cast<std::size_t>(width) * height, fill) {}
    // There is no bounds check, so callers have to keep inside w and h. Tests that render a band
    // reaching past the reference trim it before comparing.
    TBpp32& At(int x, int y) { return px[static_cast<std::size_t>(y) * w + x]; }
};

// A source pixel over a destination in paint mode 39 or 40..57.
void RefOver(int mode, TBpp32& d, TBpp32 s, std::uint32_t op)
{
    // A source with alpha 0 leaves the destination alone even if it carries colour bits.
    const std::uint32_t sA = ChA(s);
    if (sA == 0)
        return;
    const std::uint32_t dA = ChA(d);
    // Over a clear destination no mode has anything to blend with, so the source colour is taken
    // as it is and only its alpha is scaled. Alpha 128 at opacity 200 gives 128 x 200 / 255 = 100,
    // or 0x64, which is the last hand point.
    if (dA == 0) {
        d = op == 255 ? s : WithAlpha(s, Div255(sA * op));
        return;
    }
    // Mode 39 is plain normal blending, split by destination alpha. An opaque destination keeps
    // its alpha and only mixes colour, while a translucent one needs the weighted form, which
    // takes the undivided product sA * op (0..65025) so that no precision is lost before the
    // division.
    if (mode == 39) {
        if (sA == 255 && op == 255)
            d = s;
        else if (dA == 255)
            d = MixColourKeepAlpha(d, s, Div255(sA * op));
        else
            NormalOverWeighted(d, s, sA * op);
        return;
    }
    // The visitor turns the run-time mode into a kernel type and returns false for a mode it
    // doesn't know. ASSERT_TRUE leaves only this helper, so the walk goes on and the test is
    // reported as failed.
    ASSERT_TRUE(VisitFullAlphaMode(static_cast<EPaintMode>(mode), [&](auto m) { FullAlphaBlend<decltype(m)>(d, s, op); }));
}

// Colour-only blending (modes 6..24), the destination alpha kept.
void RefClipped(int mode, TBpp32& d, TBpp32 s, std::uint32_t op)
{
    // Mode 6 goes to its kernel before the alpha test below, so clear source pixels reach that
    // kernel too, whereas the other modes skip them.
    if (mode == 6) {
        ColourOnlyBlend<blend::Normal>(d, s, op);
        return;
    }
    if (ChA(s) == 0)
        return;
    ASSERT_TRUE(VisitColourOnlyMode(static_cast<EPaintMode>(mode), [&](auto m) { ColourOnlyBlend<decltype(m)>(d, s, op); }));
}

// Lowers the destination alpha by the mask's strength and keeps the colour bits. With destination
// alpha 200 and mask alpha 128, full opacity leaves 72, and opacity 128 removes only 64 and leaves
// 136.
void RefErase(bool inverse, TBpp32& d, TBpp32 s, std::uint32_t op)
{
    // The inverse form erases where the mask is clear, so a pixel with alpha 0 erases at full
    // strength and one with alpha 255 does nothing.
    const std::uint32_t u = inverse ? 255 - ChA(s) : ChA(s);
    if (u == 0)
        return;
    const std::uint32_t k = op == 255 ? u : Div255(u * op);
    const std::uint32_t a = ChA(d);
    // This is a subtraction and not a multiplication, so it has to stop at 0: the alphas are
    // unsigned, and 50 - 128 would wrap round.
    d = WithAlpha(d, a > k ? a - k : 0);
}

// How DrawOne lays a layer down: Over for stand-alone layers and group bases, Clipped for group
// members that keep the group's alpha, Erase for masks that cut it down.
enum class ERefOp { Over, Clipped, Erase };

// Walks the tree through DrawGroup, which hands each layer to DrawOne; DrawOne calls DrawGroup
// again for a composited folder. It holds the document by reference and only reads it, so a
// reference image is valid for the state the document had when it was made.
struct TRefWalker {
    CMangaDocument& doc;
    bool includeDrafts = false;

    TBpp32 SourcePixel(CMangaLayer& layer, int x, int y) const
    {
        // Destination coordinates become store coordinates by subtracting the layer's offset. They
        // may fall outside the store, as when a 48-wide document is rendered into a 128-wide
        // reference.
        return layer.store32.GetPixel(x - layer.ofsx, y - layer.ofsy);
    }

    // A 1- or 8-bit leaf: its coverage painted in the layer colour by the
    // row function of the operation's mode, one pixel at a time.
    void DrawCoverage(CMangaLayer& layer, TRef& dst, ERefOp how, int mode, int alpha)
    {
        TPaintOp32 op;
        // Erasing ignores the mode passed in and picks between the two mask modes by maskingType,
        // the same test that selects the inverse form for 32-bit masks in DrawOne.
        op.mode = static_cast<EPaintMode>(how == ERefOp::Erase ? (layer.maskingType == 1 ? 31 : 30) : mode);
        op.opacity = static_cast<std::uint8_t>(alpha);
        // An erase works on coverage alone, so the layer colour is left out of it.
        op.coverageColour = how == ERefOp::Erase ? 0 : layer.color;
        for (int y = 0; y < dst.h; ++y) {
            for (int x = 0; x < dst.w; ++x) {
                const int lx = x - layer.ofsx;
                const int ly = y - layer.ofsy;
                if (layer.kind == kLayer8bpp) {
                    const std::uint8_t v = layer.store8.GetPixel(lx, ly);
                    // A row of length 1 keeps the reference away from whatever the row functions
                    // do for longer runs, which is where the compositor's own calls could differ.
                    BlendRow8To32(op, &v, 0, &dst.At(x, y), 0, 1);
                } else {
                    // Reducing the value to its lowest bit makes a one-pixel source row, read from
                    // position 0.
                    const std::uint8_t bit = layer.store1.GetPixel(lx, ly) & 1;
                    BlendRow1To32(op, &bit, 0, &dst.At(x, y), 0, 1);
                }
            }
        }
    }

    // Draws one leaf or folder into dst by the given operation.
    void DrawOne(CMangaLayer& layer, TRef& dst, ERefOp how, int mode, int alpha)
    {
        // Coverage layers hold no colours of their own, so they leave here before the per-pixel
        // path, which reads store32.
        if (layer.kind == kLayer8bpp || layer.kind == kLayer1bpp) {
            DrawCoverage(layer, dst, how, mode, alpha);
            return;
        }
        // A folder is rendered on its own into a clear image before anything reaches dst, so its
        // members blend with one another first and the folder's mode and opacity then apply to the
        // result as a whole.
        TRef folderImage(dst.w, dst.h, 0);
        const bool folder = layer.IsFolder();
        // The caller has already tested the folder's visibility and draft flag and passes its
        // opacity separately, so the members start afresh: visible, not draft, and with no
        // opacities to inherit.
        if (folder)
            DrawGroup(layer.id, folderImage, {}, true, false);
        for (int y = 0; y < dst.h; ++y) {
            for (int x = 0; x < dst.w; ++x) {
                const TBpp32 s = folder ? folderImage.At(x, y) : SourcePixel(layer, x, y);
                TBpp32& d = dst.At(x, y);
                if (how == ERefOp::Over)
                    RefOver(mode, d, s, static_cast<std::uint32_t>(alpha));
                else if (how == ERefOp::Clipped)
                    RefClipped(mode, d, s, static_cast<std::uint32_t>(alpha));
                else
                    RefErase(layer.maskingType == 1, d, s, static_cast<std::uint32_t>(alpha));
            }
        }
    }

    // Multiplies a layer's opacity by those of the pass-through folders round it, truncating after
    // each step. The order matters because of the truncation: 255 through 128 and 128 goes 128,
    // then 16384 / 255 = 64.
    static int Scaled(int alpha, const std::vector<int>& through)
    {
        for (int f : through)
            alpha = f * alpha / 255;
        return alpha;
    }

    // The children of folder `parentId` drawn into dst; `through` holds the
    // opacities of the pass-through folders between them and dst, innermost
    // first.
    void DrawGroup(int parentId, TRef& dst, const std::vector<int>& through, bool visible, bool draft)
    {
        // Scanning indices upwards gives the direct children from bottom to top. Deeper
        // descendants are not collected here; they are reached when their own folder is walked.
        std::vector<int> kids;
        for (int i = 0; i < doc.LayerCount(); ++i)
            if (doc.GetLayer(i)->parentId == parentId)
                kids.push_back(i);
        // A pass-through folder cannot be clipped as a whole: whatever its
        // flags, it starts a group of its own.
        const auto joinsGroup = [](const CMangaLayer& l) {
            return (l.clipping || l.masking) && !(l.IsFolder() && l.mode == kBlendThrough);
        };
        // Each pass handles one base together with the run of clipped or masking layers directly
        // above it.
        for (std::size_t k = 0; k < kids.size(); ++k) {
            CMangaLayer& layer = *doc.GetLayer(kids[k]);
            // A joining layer met here either was drawn with its base in an earlier pass or has no
            // base below it at all. In both cases nothing is drawn for it now.
            if (joinsGroup(layer))
                continue;
            std::vector<CMangaLayer*> members;
            // The run ends at the first sibling that doesn't join, so a plain layer or a
            // pass-through folder closes the group and starts the next one.
            for (std::size_t j = k + 1; j < kids.size(); ++j) {
                CMangaLayer* above = doc.GetLayer(kids[j]);
                if (!joinsGroup(*above))
                    break;
                members.push_back(above);
            }
            // These three decide separately whether the layer has pixels of its own, whether it is
            // visible and whether drafts exclude it. A hidden or draft base still goes through the
            // member code below, where its group simply stays empty.
            const bool passThrough = layer.IsFolder() && layer.mode == kBlendThrough;
            const bool shown = visible && layer.visible;
            const bool drawn = (includeDrafts || !(draft || layer.draft));
            // Its members go straight into the destination; as a base it
            // leaves its group empty.
            if (passThrough) {
                // The folder's own opacity goes in front of the inherited ones, which keeps the
                // list innermost first as Scaled needs it. Visibility and the draft flag are
                // handed down as well, since the members are drawn straight into dst and no later
                // step could hide them.
                std::vector<int> inner{layer.alpha};
                inner.insert(inner.end(), through.begin(), through.end());
                DrawGroup(layer.id, dst, inner, shown, draft || layer.draft);
            }
            // A layer without members needs no scratch image and blends with its own mode and
            // opacity. For a pass-through folder the work was done by the recursion above.
            if (members.empty()) {
                if (!passThrough && shown && drawn)
                    DrawOne(layer, dst, ERefOp::Over, static_cast<int>(layer.CompositeMode()),
                            Scaled(layer.alpha, through));
                continue;
            }
            // The group image starts clear, so the base alone gives it alpha: clipped members
            // change colours inside that shape, and masks only reduce it.
            TRef group(dst.w, dst.h, 0);
            // The base enters the group in mode 39 at its scaled opacity. Its own mode is held
            // back until the whole group is laid onto dst, otherwise it would blend with the empty
            // image.
            if (shown && drawn && !passThrough)
                DrawOne(layer, group, ERefOp::Over, 39, Scaled(layer.alpha, through));
            for (CMangaLayer* member : members) {
                // A hidden or draft member is passed over without ending the group, so the members
                // above it still clip to the same base.
                if (!(visible && member->visible) || !(includeDrafts || !(draft || member->draft)))
                    continue;
                const int alpha = Scaled(member->alpha, through);
                // A layer with both flags set counts as a mask, because masking is tested first.
                if (member->masking)
                    DrawOne(*member, group, ERefOp::Erase, 0, alpha);
                else
                    DrawOne(*member, group, ERefOp::Clipped, static_cast<int>(member->ClippedCompositeMode()), alpha);
            }
            // The base's mode is applied here once, for the finished group. The opacity is 255
            // because the base's opacity is already in the group's alpha; applying it again would
            // fade the group twice.
            for (std::size_t p = 0; p < group.px.size(); ++p)
                RefOver(static_cast<int>(layer.CompositeMode()), dst.px[p], group.px[p], 255);
        }
    }
};

// Renders the layers whose parent is -1 over the background. The size is the caller's choice and
// may exceed the document, which lets tiles and larger images be compared to their edges.
TRef Reference(CMangaDocument& doc, const TCompositeOptions& options, int w, int h)
{
    TRef out(w, h, options.background);
    TRefWalker walker{doc, options.includeDrafts};
    walker.DrawGroup(-1, out, {}, true, false);
    return out;
}

// --- Fixture -------------------------------------------------------------------

std::uint32_t g_seed = 12345;
std::uint32_t NextRandom()
{
    // A linear congruential step modulo 2^32. The lowest eight bits are dropped because they
    // repeat after short periods in such a generator, which leaves values of 24 bits.
    g_seed = g_seed * 1103515245u + 12345u;
    return g_seed >> 8;
}

// Random pixels over part of the store, alphas spread over 0..255 with
// plenty of 0 and 255.
void Paint(CMangaLayer& layer, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Two draws are made per pixel, one for the alpha and one for the colour. A fifth of
            // the picks force alpha 0 and another fifth 255; the rest take eight bits of r. The
            // colour is kept even at alpha 0, so clear pixels carry colour bits that must not
            // show.
            const std::uint32_t r = NextRandom();
            const std::uint32_t pick = r % 5;
            const std::uint32_t a = pick == 0 ? 0 : pick == 1 ? 255 : (r >> 4) & 0xff;
            layer.store32.SetPixel(x, y, (a << 24) | (NextRandom() & 0xffffff));
        }
    }
}

// A few points where every layer is empty but the ones named below, so
// that their composite can be worked out by hand (THandPoint).
void ClearPoint(CMangaDocument& doc, int x, int y)
{
    for (int i = 0; i < doc.LayerCount(); ++i) {
        CMangaLayer& layer = *doc.GetLayer(i);
        // The point is given in document coordinates, so the layer's offset is taken off first.
        // The offsets have to be final before this runs, or the wrong store pixel is cleared.
        const int lx = x - layer.ofsx;
        const int ly = y - layer.ofsy;
        // All three stores are cleared whatever the layer's kind.
        layer.store32.SetPixel(lx, ly, 0);
        layer.store8.SetPixel(lx, ly, 0);
        layer.store1.SetPixel(lx, ly, 0);
    }
}

// Row 100 lies below the opaque base P, which fills rows 0 to 63; inside those rows it would cover
// the hand points.
constexpr int kHandRow = 100;

// Clears columns 1 to 6 of the row, then sets the pixels each case needs. The layers written here
// have no offset, so store and document coordinates agree. It has to come after all painting,
// which would overwrite the points.
void SetHandPoints(CMangaDocument& doc)
{
    for (int x = 1; x <= 6; ++x)
        ClearPoint(doc, x, kHandRow);
    doc.GetLayer(0)->store32.SetPixel(1, kHandRow, 0xff804020u);
    doc.GetLayer(0)->store32.SetPixel(2, kHandRow, 0xff000000u);
    doc.GetLayer(13)->store1.SetPixel(2, kHandRow, 1);
    doc.GetLayer(12)->store8.SetPixel(3, kHandRow, 255);
    doc.GetLayer(10)->store32.SetPixel(4, kHandRow, 0xffffffffu);
    doc.GetLayer(11)->store32.SetPixel(4, kHandRow, 0xffff0000u);
    doc.GetLayer(9)->store32.SetPixel(5, kHandRow, 0xff00ff00u);
    doc.GetLayer(1)->store32.SetPixel(6, kHandRow, 0xff4080c0u);
}

// One hand-worked pixel on row kHandRow. The value 1 in want is a marker for the background and
// not a colour; anyBackground is false where the result depends on blending with what lies
// beneath.
struct THandPoint {
    const char* what;
    int x;
    TBpp32 want;
    bool anyBackground;
};

// want is for a transparent background where anyBackground is false; the
// background itself is written as 1.
const THandPoint kHandPoints[] = {
    {"A alone", 1, 0xff804020u, true},
    {"N1 (green, opacity 128) over opaque black", 2, 0xff008000u, true},
    {"N8 at full coverage in its colour", 3, 0xff0000ffu, true},
    {"a hidden layer and a draft show nothing", 4, 1, true},
    {"a clipped layer over an empty base shows nothing", 5, 1, true},
    // B goes into F1's buffer at F2's opacity 128; F1 (difference) lands
    // on transparency at 200: alpha 128 x 200 / 255.
    {"B through both folders onto transparency", 6, 0x644080c0u, false},
};

// Checks the reference and not the compositor, so that a mistake shared by both renders can still
// be noticed.
void ExpectHandPoints(TRef& ref, TBpp32 background)
{
    for (const THandPoint& p : kHandPoints) {
        // Over a background that isn't clear, F1's difference mode would blend with it, and the
        // worked colour 0x644080c0 would no longer apply.
        if (!p.anyBackground && background != 0)
            continue;
        const TBpp32 want = p.want == 1 ? background : p.want;
        const TBpp32 got = ref.At(p.x, kHandRow);
        // Channels are compared one by one with a tolerance of 1, which leaves room for rounding
        // in the worked values. The comparison of compositor and reference has no such tolerance.
        for (int c = 0; c < 4; ++c)
            EXPECT_LE(std::abs(static_cast<int>((got >> (8 * c)) & 0xff) - static_cast<int>((want >> (8 * c)) & 0xff)),
                      1)
                << p.what << ": " << std::hex << got << " for " << want;
    }
}

// A recipe's position in the list is its layer index, while id is the number parents refer to. The
// two differ: id 30 is F3 at index 19, and id 19 is U at index 20. The code that sets flags goes
// by index.
struct TLayerRecipe {
    int id;
    int parent;
    std::uint32_t kind;
    int mode;
    int alpha;
};

// Bottom to top: A; F1 (composited, difference) holding the pass-through
// F2 (B multiply, C screen with an offset) and the group D + clipped E +
// mask M; then G with the clipped K; a hidden H and a draft R; an 8-bit
// layer N8 and a 1-bit layer N1 at half opacity; T (screen) with the 8-bit
// stencil S; last, over the top four bands, the opaque base P with the
// clipped Q, the pass-through folder F3 carrying the clipping flag with its
// member V, and the clipped U above the folder.
void BuildFixture(CMangaDocument& doc)
{
    // Restarting the sequence gives the same pixels on every call, which matters to the test that
    // rebuilds the fixture for each of its cases.
    g_seed = 12345;
    // A folder comes after its members in the list, so F2 at index 3 follows B and C at indices 1
    // and 2.
    const std::vector<TLayerRecipe> recipes = {
        {1, -1, kLayer32bpp, 1, 255},   // A
        {2, 20, kLayer32bpp, 2, 255},   // B
        {3, 20, kLayer32bpp, 7, 160},   // C
        {20, 10, kLayerFolder, 0, 128}, // F2
        {4, 10, kLayer32bpp, 1, 230},   // D
        {5, 10, kLayer32bpp, 6, 255},   // E (clipping)
        {6, 10, kLayer32bpp, 1, 200},   // M (mask)
        {10, -1, kLayerFolder, 10, 200}, // F1
        {7, -1, kLayer32bpp, 14, 180},  // G
        {8, -1, kLayer32bpp, 9, 255},   // K (clipping)
        {9, -1, kLayer32bpp, 1, 255},   // H (hidden)
        {11, -1, kLayer32bpp, 1, 255},  // R (draft)
        {12, -1, kLayer8bpp, 1, 255},   // N8
        {13, -1, kLayer1bpp, 1, 128},   // N1
        {14, -1, kLayer32bpp, 7, 220},  // T
        {15, -1, kLayer8bpp, 1, 200},   // S (stencil on T)
        {16, -1, kLayer32bpp, 1, 255},  // P
        {17, -1, kLayer32bpp, 3, 255},  // Q (clipping)
        {18, 30, kLayer32bpp, 1, 200},  // V
        {30, -1, kLayerFolder, 0, 255}, // F3 (clipping)
        {19, -1, kLayer32bpp, 1, 255},  // U (clipping)
    };
    std::vector<TLayerPlan> plans;
    for (const TLayerRecipe& s : recipes)
        plans.push_back({s.kind, s.id, s.parent});
    BuildLayers(doc, plans, kDocW, kDocH);
    for (std::size_t i = 0; i < recipes.size(); ++i) {
        CMangaLayer& layer = *doc.GetLayer(static_cast<int>(i));
        layer.mode = recipes[i].mode;
        layer.alpha = static_cast<std::uint8_t>(recipes[i].alpha);
        // The painted area varies with the index so that layer edges don't coincide. Index 8 gives
        // columns 1 to 44 and rows 32 to 185. These are store coordinates, and C is moved only
        // later.
        if (layer.kind == kLayer32bpp)
            Paint(layer, static_cast<int>(i) % 7, static_cast<int>(i) * 9 % 40, kDocW - static_cast<int>(i) % 5,
                  kDocH - static_cast<int>(i) * 7 % 50);
    }
    CMangaLayer& n8 = *doc.GetLayer(12);
    CMangaLayer& n1 = *doc.GetLayer(13);
    n8.color = 0xff0000ffu;
    n1.color = 0xff00ff00u;
    for (int y = 20; y < kDocH - 30; ++y) {
        for (int x = 0; x < kDocW; ++x) {
            // One draw serves both layers: the remainder by 3 picks clear, full or in-between
            // coverage for N8, and bit 11 gives N1's pixel. N8 starts at column 9, so N1 also has
            // columns of its own.
            const std::uint32_t r = NextRandom();
            if (x > 8)
                n8.store8.SetPixel(x, y, static_cast<TBpp8>(r % 3 == 0 ? 0 : r % 3 == 1 ? 255 : (r >> 3) & 0xff));
            n1.store1.SetPixel(x, y, (r >> 11) & 1);
        }
    }
    // S masks T with maskingType 1, the inverse form. Columns 0 to 3 and 42 to 47 keep coverage 0,
    // so T is erased there as strongly as S's opacity allows.
    CMangaLayer& stencil = *doc.GetLayer(15);
    stencil.masking = 1;
    stencil.maskingType = 1;
    for (int y = 0; y < kDocH; ++y)
        for (int x = 4; x < kDocW - 6; ++x)
            stencil.store8.SetPixel(x, y, static_cast<TBpp8>(NextRandom() >> 3));
    // P is made opaque over rows 0 to 63 after its random painting, so in the top four bands it
    // hides everything beneath, and the clipped layers there have a solid base.
    ASSERT_TRUE(doc.GetLayer(16)->store32.FillRect(0, 0, kDocW, 4 * kBandH, 0xff306090u));
    // Indices 17, 19 and 20 are Q, F3 and U. F3 is a pass-through folder, so its clipping flag
    // doesn't make it a member of P's group, and U above it clips to F3 and not to P.
    doc.GetLayer(17)->clipping = 1;
    doc.GetLayer(19)->clipping = 1;
    doc.GetLayer(20)->clipping = 1;
    // C is shifted after painting, so its painted area leaves the place where the recipe loop put
    // it, and part of it is read through a negative row offset.
    doc.GetLayer(2)->ofsx = 5;
    doc.GetLayer(2)->ofsy = -7;
    doc.GetLayer(5)->clipping = 1;
    doc.GetLayer(6)->masking = 1;
    doc.GetLayer(9)->clipping = 1;
    doc.GetLayer(10)->visible = 0;
    doc.GetLayer(11)->draft = 1;
    // This stays last because ClearPoint depends on the offsets set above, and each painting step
    // before it could write to the hand points.
    SetHandPoints(doc);
}

// Compares a rendered image with the part of the reference whose upper left corner is (left, top).
// Reporting stops after five mismatches, so a band that is wrong throughout doesn't flood the log.
// The reference has to cover the whole band.
void ExpectBandMatches(TRef& ref, const CImage32& band, int top, int left, const char* what)
{
    int mismatches = 0;
    for (int y = 0; y < band.height && mismatches < 5; ++y) {
        for (int x = 0; x < band.width && mismatches < 5; ++x) {
            const TBpp32 want = ref.At(left + x, top + y);
            const TBpp32 got = band.GetPixel(x, y);
            if (want != got) {
                ++mismatches;
                ADD_FAILURE() << what << " at document (" << left + x << ", " << top + y << "): " << std::hex
                              << got << " instead of " << want;
            }
        }
    }
}

// The parameter is the background colour. The TEST_F tests below use the same fixture without a
// parameter, so they can't call GetParam and set their own background where it matters.
class CompositorFixture : public ::testing::TestWithParam<TBpp32> {
protected:
    CMangaDocument doc{nullptr, nullptr};
    void SetUp() override { BuildFixture(doc); }
};

TEST_P(CompositorFixture, BandsTilesAndParallelSlotsEqualTheReference)
{
    TCompositeOptions options;
    options.background = GetParam();
    // 128 x 256 covers two full tiles, although the document is only 48 x 192. The surplus columns
    // and rows check that the compositor fills the area outside the document with background.
    TRef ref = Reference(doc, options, 128, 256);
    // The reference is checked first, so that a failure there can be told from a failure of the
    // compositor further down.
    ExpectHandPoints(ref, options.background);

    for (int b = 0; b < kBands; ++b) {
        // A band's index counts in units of the target's height: band b of a 16-row image starts
        // at document row 16 x b.
        CImage32 band(kDocW, kBandH);
        doc.compositor->CompositeBand(band, options, b, 0);
        ExpectBandMatches(ref, band, b * kBandH, 0, "band");
    }
    // A band shifted left: document column 20 lands on the target's column 0.
    CImage32 shifted(kDocW - 20, kBandH);
    // The target is 28 columns wide and band 3 starts at row 48, so it shows document columns 20
    // to 47. Slot 5 is passed directly, outside any parallel run.
    doc.compositor->Composite(shifted, options, 3, -20, 5);
    ExpectBandMatches(ref, shifted, 3 * kBandH, 20, "shifted band");

    for (int row = 0; row < 2; ++row) {
        CImage32 tile(128, 128);
        // The second tile covers rows 128 to 255, of which only the first 64 belong to the
        // document.
        doc.compositor->CompositeTile(tile, options, 0, row);
        ExpectBandMatches(ref, tile, row * 128, 0, "tile");
    }

    // Each task has an image of its own and shares only the document and the options, which aren't
    // changed while the tasks run. The slot starts at -2, a value that shows if a task never ran.
    struct TItem {
        CMangaDocument* doc;
        const TCompositeOptions* options;
        int band;
        int slot = -2;
        CImage32 image{kDocW, kBandH};
    };
    // The vector has its final size before any address is taken. Growing it later would move the
    // items and leave the stored pointers dangling.
    std::vector<TItem> items(kBands);
    std::vector<void*> pointers;
    for (int b = 0; b < kBands; ++b) {
        items[static_cast<std::size_t>(b)].doc = &doc;
        items[static_cast<std::size_t>(b)].options = &options;
        items[static_cast<std::size_t>(b)].band = b;
        pointers.push_back(&items[static_cast<std::size_t>(b)]);
    }
    // The task function captures nothing; all it needs comes through its item. It passes on the
    // slot it was given, so that tasks running together don't work in the same slot.
    ParallelForThreaded(
        [](void* param) {
            auto* p = static_cast<TParallelFuncParam*>(param);
            auto* item = static_cast<TItem*>(p->item);
            item->slot = p->slot;
            item->doc->compositor->Composite(item->image, *item->options, item->band, 0, p->slot);
        },
        pointers, nullptr);
    std::vector<int> slotOrder;
    for (TItem& item : items) {
        slotOrder.push_back(item.slot);
        ExpectBandMatches(ref, item.image, item.band * kBandH, 0, "parallel band");
    }
    // With 12 items for 12 slots, item i is expected in slot i: each slot is used once, and in
    // order.
    EXPECT_EQ(slotOrder, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));

    // The banded drivers into tiled stores: the 32-bit store holds the band
    // composite, the 8-bit one its ink as the serial render gives it.
    TiledImage32 tiled;
    TiledImage8 ink, serialInk;
    ASSERT_TRUE(tiled.Resize(kDocW, kDocH));
    ASSERT_TRUE(ink.Resize(kDocW, kDocH));
    ASSERT_TRUE(serialInk.Resize(kDocW, kDocH));
    // One call fills both stores. The 32-bit store is compared with the reference, while the ink
    // has no reference of its own and is compared with the serial render.
    CompositeToTiledParallel(&tiled, &ink, doc, options, nullptr);
    doc.compositor->CompositeInkToTiled8(serialInk, options, 0, kDocH, nullptr);
    int bad = 0;
    for (int y = 0; y < kDocH && bad < 5; ++y) {
        for (int x = 0; x < kDocW && bad < 5; ++x) {
            if (tiled.GetPixel(x, y) != ref.At(x, y) || ink.GetPixel(x, y) != serialInk.GetPixel(x, y))
                ADD_FAILURE() << "tiled composite at " << x << "," << y << " (" << ++bad << ")";
        }
    }

    // Whole images on one thread and on every core, in place band by band:
    // larger than the document (background around it), and of a height that
    // ends in a short band.
    for (const auto& size : {std::pair<int, int>{128, 256}, std::pair<int, int>{100, 170}}) {
        // The first size exceeds the document both ways. The second is wider than the document but
        // shorter, so it cuts the last 22 rows off; with bands of 128 rows it would end in one of
        // 42.
        CImage32 serial(size.first, size.second), parallel(size.first, size.second);
        EXPECT_EQ(doc.compositor->CompositeAll(serial, options, nullptr), 1);
        CompositeAllParallel(parallel, doc, options, nullptr);
        ExpectBandMatches(ref, serial, 0, 0, "whole image");
        ExpectBandMatches(ref, parallel, 0, 0, "whole image on every core");
    }

    // The similarity map against one composite colour, tolerance 1.
    const TBpp32 key = ref.At(1, kHandRow);
    // The map holds 0 where the composite matches the key and 255 where it differs. Exact equality
    // with the reference is the right expectation because a difference of one step already counts
    // as different.
    TiledImage8 similar;
    ASSERT_TRUE(similar.Resize(kDocW, kDocH));
    CompositeToTiled8(similar, doc, options, key, nullptr, nullptr);
    bad = 0;
    for (int y = 0; y < kDocH && bad < 5; ++y)
        for (int x = 0; x < kDocW && bad < 5; ++x)
            if (similar.GetPixel(x, y) != (ref.At(x, y) == key ? 0 : 255))
                ADD_FAILURE() << "similarity at " << x << "," << y << " (" << ++bad << ")";
}

// A folder and a clipping group whose first layer is painted normally at
// full opacity, offset so that it covers part of the buffer only, with clear
// pixels that carry colour bits and tiles held as fill values (clear with
// colour, translucent, opaque): their buffers are written by that first
// layer in one pass instead of cleared and blended, to the same bytes.
TEST_P(CompositorFixture, FirstNormalLayerIntoAFolderOrGroupEqualsTheReference)
{
    // 300 x 200 gives three tile columns and two tile rows, with the last of each only partly
    // inside the page.
    constexpr int kW = 300;
    constexpr int kH = 200;
    CMangaDocument page(nullptr, nullptr);
    BuildLayers(page,
                {{kLayer32bpp, 1, -1}, {kLayer32bpp, 2, 50}, {kLayer32bpp, 3, 50}, {kLayerFolder, 50, -1},
                 {kLayer32bpp, 4, -1}, {kLayer32bpp, 5, -1}},
                kW, kH);
    const int modes[] = {1, 1, 2, 1, 1, 3};
    for (int i = 0; i < page.LayerCount(); ++i) {
        CMangaLayer& layer = *page.GetLayer(i);
        layer.mode = modes[i];
        if (layer.kind == kLayer32bpp)
            Paint(layer, 3 * i, 2 * i, kW - 5 * i, kH - 4 * i);
    }
    // Index 1 is the first layer in folder 50, and index 4 is the base that index 5 clips to. The
    // two get opposite offsets, so one buffer stays uncovered at its left side and the other at
    // its right.
    for (const int first : {1, 4}) {
        CMangaLayer& layer = *page.GetLayer(first);
        layer.ofsx = first == 1 ? 37 : -20;
        layer.ofsy = first == 1 ? -5 : 9;
        // The fills replace whole tiles of painted pixels and so come after Paint. The single
        // pixel at (140, 3) puts a clear pixel with colour bits into a tile that holds ordinary
        // pixels.
        layer.store32.SetTileFill(0, 0, 0x00ff00ffu);
        layer.store32.SetTileFill(1, 1, 0x80ff0000u);
        layer.store32.SetTileFill(2, 0, 0xff102030u);
        layer.store32.SetPixel(140, 3, 0x00abcdefu);
    }
    page.GetLayer(5)->clipping = 1;
    page.SetActiveLayer(0);
    TCompositeOptions options;
    options.background = GetParam();
    TRef ref = Reference(page, options, kW, kH);
    // Two bands are needed: the second starts at row 128 and reaches row 255, past the 200 rows of
    // the page.
    for (int b = 0; b * 128 < kH; ++b) {
        CImage32 band(kW, 128);
        page.compositor->CompositeBand(band, options, b, 0);
        // The rows beyond the page are cut off before the comparison, because the reference has no
        // pixels for them. The second band keeps 200 - 128 = 72 rows.
        CImage32 rows(kW, std::min(128, kH - 128 * b));
        ASSERT_TRUE(rows.Copy(0, 0, band));
        ExpectBandMatches(ref, rows, 128 * b, 0, "band");
    }
    CImage32 parallel(kW, kH);
    CompositeAllParallel(parallel, page, options, nullptr);
    ExpectBandMatches(ref, parallel, 0, 0, "every core");
}

// The layers after the first in a composited folder and in a clipping
// group, by mode: modes with a vector row and modes without one, at full and
// part opacity, over tiles of pixels and tiles held as fill values.
TEST_P(CompositorFixture, LaterLayersIntoAFolderOrGroupEqualTheReference)
{
    constexpr int kW = 300;
    constexpr int kH = 200;
    struct TCase {
        int mode;
        int alpha;
    };
    const TCase cases[] = {{kBlendNormal, 255}, {kBlendNormal, 150}, {kBlendMultiply, 255}, {kBlendScreen, 90},
                           {kBlendAdd, 255},    {kBlendSoftLight, 200}, {kBlendHue, 255}};
    // Each case builds a fresh page and goes on in the random sequence where the last one stopped.
    // SetUp restarts the sequence before the test, so the pixels are still the same on every run.
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " at " << c.alpha);
        CMangaDocument page(nullptr, nullptr);
        BuildLayers(page,
                    {{kLayer32bpp, 1, -1}, {kLayer32bpp, 2, 50}, {kLayer32bpp, 3, 50}, {kLayerFolder, 50, -1},
                     {kLayer32bpp, 4, -1}, {kLayer32bpp, 5, -1}},
                    kW, kH);
        for (int i = 0; i < page.LayerCount(); ++i) {
            CMangaLayer& layer = *page.GetLayer(i);
            layer.mode = kBlendNormal;
            if (layer.kind == kLayer32bpp)
                Paint(layer, 3 * i, 2 * i, kW - 5 * i, kH - 4 * i);
        }
        // Index 2 is the second layer in the folder and index 5 the clipped layer over index 4, so
        // the same mode is tried once on a folder buffer and once on a group buffer.
        for (const int later : {2, 5}) {
            CMangaLayer& layer = *page.GetLayer(later);
            layer.mode = c.mode;
            layer.alpha = static_cast<std::uint8_t>(c.alpha);
            layer.ofsx = later == 2 ? 21 : -13;
            layer.ofsy = later == 2 ? -6 : 11;
            layer.store32.SetTileFill(0, 1, 0x80ff0000u);
            layer.store32.SetTileFill(2, 0, 0xff102030u);
        }
        // The folder gets a part opacity too, so its finished buffer is scaled once more on its
        // way to the page.
        page.GetLayer(3)->alpha = 210;
        page.GetLayer(5)->clipping = 1;
        page.SetActiveLayer(0);
        TCompositeOptions options;
        options.background = GetParam();
        TRef ref = Reference(page, options, kW, kH);
        CImage32 parallel(kW, kH);
        CompositeAllParallel(parallel, page, options, nullptr);
        ExpectBandMatches(ref, parallel, 0, 0, "every core");
        CImage32 serial(kW, kH);
        page.compositor->CompositeAll(serial, options, nullptr);
        ExpectBandMatches(ref, serial, 0, 0, "one thread");
    }
}

// Opaque, clear and half-transparent backgrounds reach the three branches on destination alpha in
// RefOver: 255, 0 and in between.
INSTANTIATE_TEST_SUITE_P(Backgrounds, CompositorFixture, ::testing::Values(0xffffffffu, 0u, 0x80336699u));

// Changes one thing in the full fixture per case and compares all bands again. The cases address
// layers by index: 7 is F1, 3 is F2, 8 is the base G, 6 is the mask M and 0 is A.
TEST_F(CompositorFixture, DraftsHiddenLayersAndFolderVisibility)
{
    TCompositeOptions options;
    options.background = 0;
    struct TCase {
        const char* what;
        void (*change)(CMangaDocument&, TCompositeOptions&);
    };
    const TCase cases[] = {
        {"drafts included", [](CMangaDocument&, TCompositeOptions& o) { o.includeDrafts = true; }},
        {"draft folder hides members",
         [](CMangaDocument& d, TCompositeOptions&) { d.GetLayer(7)->draft = 1; }},
        {"hidden composited folder", [](CMangaDocument& d, TCompositeOptions&) { d.GetLayer(7)->visible = 0; }},
        {"hidden pass-through folder", [](CMangaDocument& d, TCompositeOptions&) { d.GetLayer(3)->visible = 0; }},
        {"hidden clipping base", [](CMangaDocument& d, TCompositeOptions&) { d.GetLayer(8)->visible = 0; }},
        {"stencil mask", [](CMangaDocument& d, TCompositeOptions&) { d.GetLayer(6)->maskingType = 1; }},
        {"opacity 0", [](CMangaDocument& d, TCompositeOptions&) { d.GetLayer(0)->alpha = 0; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilding the document and copying the options undoes the previous case, so the changes
        // don't add up.
        BuildFixture(doc);
        TCompositeOptions o = options;
        c.change(doc, o);
        TRef ref = Reference(doc, o, kDocW, kDocH);
        for (int b = 0; b < kBands; ++b) {
            CImage32 band(kDocW, kBandH);
            doc.compositor->CompositeBand(band, o, b, 0);
            ExpectBandMatches(ref, band, b * kBandH, 0, c.what);
        }
    }
}

TEST_F(CompositorFixture, DraftAndHiddenLayersAreLeftOut)
{
    // The draft R and the hidden H are opaque where they are painted; moving
    // them into view must change the composite, so their absence is real.
    TCompositeOptions options;
    CImage32 without(kDocW, kBandH), with(kDocW, kBandH);
    // Band 5 covers rows 80 to 95, below the opaque P, so H and R aren't hidden behind it.
    doc.compositor->CompositeBand(without, options, 5, 0);
    options.includeDrafts = true;
    doc.GetLayer(10)->visible = 1;
    doc.compositor->CompositeBand(with, options, 5, 0);
    EXPECT_FALSE(std::equal(without.Data(), without.Data() + kDocW * kBandH, with.Data()));
}

TEST_F(CompositorFixture, DisplayTransformInBandsAndParallelTasks)
{
    const std::vector<std::uint8_t> profile = test::LinearRgbProfileBytes();
    ASSERT_FALSE(profile.empty());
    CColorManager& cm = *doc.colorManager;
    // The profile has a linear tone curve, so converting with it shifts many colours, which the
    // count at the end relies on.
    ASSERT_TRUE(cm.SetRgbProfileData(profile.data(), static_cast<int>(profile.size())));
    cm.SetEnabled(true);
    TCompositeOptions options;
    options.applyColorTransform = true;

    // The parallel driver builds the transform before its tasks start.
    TiledImage32 tiled;
    ASSERT_TRUE(tiled.Resize(kDocW, kDocH));
    // The display transform is requested through the options, and the drawing of the bands is left
    // to the parallel driver. Its result is compared band by band with serial renders below.
    CompositeToTiledParallel(&tiled, nullptr, doc, options, nullptr);

    TCompositeOptions plain = options;
    plain.applyColorTransform = false;
    int changed = 0;
    // 192 / 128 + 1 gives two bands, the second of them only half inside the document.
    for (int b = 0; b < kDocH / 128 + 1; ++b) {
        CImage32 band(kDocW, 128), expected(kDocW, 128);
        doc.compositor->CompositeBand(band, options, b, 0);
        doc.compositor->CompositeBand(expected, plain, b, 0);
        // The count has to be taken before the transform is applied to expected in place;
        // afterwards the two images are meant to be equal and it would stay 0.
        for (int i = 0; i < kDocW * 128; ++i)
            changed += band.Data()[i] != expected.Data()[i];
        // Transforming a finished plain composite must give the same bytes as asking the
        // compositor for it, which means that the transform acts on the blended result and not on
        // each layer.
        cm.ApplyToImage(expected);
        ASSERT_TRUE(std::equal(band.Data(), band.Data() + kDocW * 128, expected.Data())) << "band " << b;
        for (int y = 0; y < 128 && 128 * b + y < kDocH; ++y)
            for (int x = 0; x < kDocW; ++x)
                ASSERT_EQ(tiled.GetPixel(x, 128 * b + y), band.GetPixel(x, y)) << x << "," << 128 * b + y;
    }
    // Without this, a transform that did nothing would pass all the comparisons above.
    EXPECT_GT(changed, 1000) << "the transform changes colours";
}

TEST(BandedComposite, LimitKeepsTheBandsItMeetsOrTouches)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 1, -1}}, 10, 300);
    TiledImage8 target;
    ASSERT_TRUE(target.Resize(10, 300));
    // 77 is neither 0 nor 255, the two results the map can hold, so a pixel still at 77 was not
    // computed.
    target.Fill(77);
    TCompositeOptions options;
    // The limit covers rows 250 to 259 and so meets band 1 (rows 128 to 255) and band 2 (rows 256
    // to 299). Both are computed whole, which is why rows 128 and 299 change although they lie
    // outside the limit.
    const TRect limit(0, 250, 10, 10);
    CompositeToTiled8(target, doc, options, 0xffffffffu, &limit, nullptr);
    EXPECT_EQ(target.GetPixel(5, 127), 77) << "band 0 is not computed";
    EXPECT_EQ(target.GetPixel(5, 128), 0) << "band 1 touches the limit";
    EXPECT_EQ(target.GetPixel(5, 299), 0);

    // Tolerance: one step in one channel differs at 1; an alpha step of 11
    // differs at 10 whatever the colour.
    doc.GetLayer(0)->store32.SetPixel(1, 1, 0xfffffffeu);
    doc.GetLayer(0)->store32.SetPixel(2, 1, 0xf4ffffffu);
    // With a clear background the layer's pixels reach the comparison unblended. Over white, the
    // pixel with alpha 0xf4 would become opaque white and match the key.
    options.background = 0;
    CompositeToTiled8(target, doc, options, 0xffffffffu, nullptr, nullptr);
    EXPECT_EQ(target.GetPixel(1, 1), 255);
    // At tolerance 10 the single step in blue is accepted. The alpha 0xf4 = 244 is 11 below 255
    // and still differs, although its colour is the key's own.
    options.tolerance = 10;
    CompositeToTiled8(target, doc, options, 0xffffffffu, nullptr, nullptr);
    EXPECT_EQ(target.GetPixel(1, 1), 0);
    EXPECT_EQ(target.GetPixel(2, 1), 255);
    EXPECT_EQ(target.GetPixel(3, 1), 255) << "transparent against opaque white";
}

TEST(BandedComposite, FrameOverTheBaseFrame)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 1, -1}, {kLayer32bpp, 2, -1}}, 8, 8);
    doc.GetLayer(0)->store32.SetPixel(2, 2, 0xff0000ffu);
    doc.GetLayer(0)->store32.SetPixel(3, 3, 0xff0000ffu);
    doc.GetLayer(1)->store32.SetPixel(2, 2, 0xffff0000u);
    // The frame to be rendered is hidden, and it is still expected in the result, so frame
    // rendering doesn't depend on the layer's visible flag.
    doc.GetLayer(1)->visible = 0;
    TiledImage32 target;
    const std::vector<int> frames{0, 1};
    // The last two arguments are positions in frames: the frame to render and its base. The base
    // joins in only while onionSkin->baseFrame is set, as the two results for (3, 3) show.
    RenderFrameLayer(target, doc, frames, 1, 0);
    EXPECT_EQ(target.GetPixel(2, 2), 0xffff0000u);
    EXPECT_EQ(target.GetPixel(3, 3), 0u) << "base frame off";
    doc.onionSkin->baseFrame = true;
    RenderFrameLayer(target, doc, frames, 1, 0);
    EXPECT_EQ(target.GetPixel(2, 2), 0xffff0000u);
    EXPECT_EQ(target.GetPixel(3, 3), 0xff0000ffu);
    RenderFrameLayer(target, doc, frames, 1, 1);
    EXPECT_EQ(target.GetPixel(3, 3), 0u) << "a frame that is its own base renders alone";
}

// --- Small documents -------------------------------------------------------------

class SmallDocument : public ::testing::Test {
protected:
    CMangaDocument doc{nullptr, nullptr};
    TCompositeOptions options;
    // The target is kept between calls, so a test can look at further pixels of the last render
    // after calling Pixel.
    CImage32 target{4, 4};

    void SetUp() override { options.background = 0; }
    TBpp32 Pixel()
    {
        // Band 0 of a 4 x 4 target is the whole small document. It is rendered anew on each call,
        // so a test can change a layer or an option and simply ask again.
        doc.compositor->CompositeBand(target, options, 0, 0);
        return target.GetPixel(1, 1);
    }
};

TEST_F(SmallDocument, NestedPassThroughOpacitiesMultiplyWithTruncation)
{
    BuildLayers(doc, {{kLayer32bpp, 1, 30}, {kLayerFolder, 30, 20}, {kLayerFolder, 20, -1}}, 4, 4);
    doc.GetLayer(0)->store32.Fill(0xff0000ffu);
    doc.GetLayer(1)->alpha = 128;
    doc.GetLayer(2)->alpha = 128;
    // 255 through the first folder is 128, and through the second 128 x 128 / 255 = 64, or 0x40.
    // The layer lands on a clear background, so its colour is unchanged.
    EXPECT_EQ(Pixel(), 0x400000ffu);
}

TEST_F(SmallDocument, EmptyDocumentGivesBackgroundAndTopImages)
{
    // The document has a size but no layers, so what shows is the background and the top image
    // laid over it.
    ASSERT_TRUE(doc.Reset(4, 4));
    options.background = 0xff102030u;
    CImage32 top(2, 1);
    top.Fill(0xffff0000u);
    TTopImage* entry = doc.topImages->AddImage(top);
    ASSERT_NE(entry, nullptr);
    // The image is 2 x 1 and so covers columns 1 and 2 of row 2; the pixels checked on either side
    // must remain background.
    entry->SetPosition(1, 2);
    doc.compositor->CompositeBand(target, options, 0, 0);
    EXPECT_EQ(target.GetPixel(0, 0), 0xff102030u);
    EXPECT_EQ(target.GetPixel(1, 2), 0xffff0000u);
    EXPECT_EQ(target.GetPixel(2, 2), 0xffff0000u);
    EXPECT_EQ(target.GetPixel(3, 2), 0xff102030u);
}

// Columns 0..3 of a 4 x 4 document: an opaque base, a layer clipped to it
// over columns 0-1, a pass-through folder carrying the clipping flag whose
// member covers columns 1-2, and a clipped layer over everything above it.
void BuildClippedPassThrough(CMangaDocument& doc, std::uint32_t memberKind)
{
    // The indices run 0 base, 1 clipped layer, 2 folder member, 3 folder, 4 top clipped layer.
    // Only the member's kind varies.
    BuildLayers(doc, {{kLayer32bpp, 1, -1}, {kLayer32bpp, 2, -1}, {memberKind, 3, 10}, {kLayerFolder, 10, -1},
                      {kLayer32bpp, 4, -1}},
                4, 4);
    doc.GetLayer(0)->store32.Fill(0xff2040c0u);
    ASSERT_TRUE(doc.GetLayer(1)->store32.FillRect(0, 0, 2, 4, 0xffff0000u));
    doc.GetLayer(1)->clipping = 1;
    CMangaLayer& member = *doc.GetLayer(2);
    member.color = 0xff00ff00u;
    for (int y = 0; y < 4; ++y)
        for (int x = 1; x <= 2; ++x) {
            // Coverage 255 in the layer colour gives the same opaque green as the 32-bit pixels,
            // so both kinds share one set of expected colours.
            if (memberKind == kLayer8bpp)
                member.store8.SetPixel(x, y, 255);
            else
                member.store32.SetPixel(x, y, 0xff00ff00u);
        }
    doc.GetLayer(3)->clipping = 1;
    // This opaque yellow must not appear anywhere: its base is the pass-through folder, whose
    // group is empty.
    doc.GetLayer(4)->store32.Fill(0xffffff00u);
    doc.GetLayer(4)->clipping = 1;
}

// The folder ends the group below it and is the (empty) base of the layer
// above it, in the document's queries and in the composite alike.
TEST_F(SmallDocument, PassThroughFolderWithTheClippingFlagStartsItsOwnGroup)
{
    for (const std::uint32_t memberKind : {kLayer32bpp, kLayer8bpp}) {
        BuildClippedPassThrough(doc, memberKind);
        // Clip queries return layer indices: layer 1 clips to 0, layer 4 to the folder at 3, and
        // the folder itself gets -1 because it belongs to no group.
        EXPECT_EQ(doc.FindClipGroupBase(doc.GetLayer(1), 1), 0) << "the lower group ends below the folder";
        bool found = false;
        EXPECT_EQ(doc.FindClipBase(4, &found), 3);
        EXPECT_EQ(doc.FindClipGroupBase(doc.GetLayer(3), 3), -1) << "the folder is no member";
        EXPECT_TRUE(doc.HasClippedLayersAbove(0));
        EXPECT_TRUE(doc.HasClippedLayersAbove(3));

        options.background = 0xffffffffu;
        doc.compositor->CompositeBand(target, options, 0, 0);
        // Column 0 shows the clipped red. In column 1 the folder member's green covers that red,
        // in column 2 it covers the base, and column 3 shows the base alone. The reference is held
        // to the same values, so the two can't agree on a wrong rule.
        const TBpp32 want[4] = {0xffff0000u, 0xff00ff00u, 0xff00ff00u, 0xff2040c0u};
        TRef ref = Reference(doc, options, 4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                EXPECT_EQ(target.GetPixel(x, y), want[x]) << memberKind << " at " << x << "," << y;
                EXPECT_EQ(ref.At(x, y), want[x]) << memberKind << " reference at " << x << "," << y;
            }
    }
}

// A folder's material overlay lies under the folder's members.
TEST_F(SmallDocument, FolderBufferIsDrawnOverTheFoldersMaterialOverlay)
{
    // The folder buffer blends onto the overlay by the folder's mode.
    constexpr int kStoredMultiply = 2;
    struct Case {
        int folderMode;
        TBpp32 overOverlay;
    };
    // Where the folder has content, normal mode shows its green. Multiply combines green with the
    // red of the overlay, and since no channel is set in both, the result is opaque black.
    for (const Case& c : {Case{kBlendNormal, 0xff00ff00u}, Case{kStoredMultiply, 0xff000000u}}) {
        const int folderMode = c.folderMode;
        // A fatal assertion inside the helper would only end the helper. The wrapper stops the
        // test as well, so the checks don't run on a half-built document.
        ASSERT_NO_FATAL_FAILURE(test::BuildFolderOverRedOverlay(doc, folderMode));
        const CMangaLayer& folder = *doc.GetLayer(1);
        ASSERT_EQ(folder.materials.overlay.GetPixel(3, 3), 0xffff0000u);
        doc.compositor->CompositeBand(target, options, 0, 0);
        EXPECT_EQ(target.GetPixel(1, 1), c.overOverlay) << folderMode;
        // The folder buffer is empty at this pixel, so the overlay shows through unchanged in both
        // modes.
        EXPECT_EQ(target.GetPixel(3, 1), 0xffff0000u) << folderMode;
    }
}

TEST_F(SmallDocument, ClipWithoutBaseIsNotDrawn)
{
    BuildLayers(doc, {{kLayer32bpp, 1, -1}}, 4, 4);
    doc.GetLayer(0)->store32.Fill(0xff00ff00u);
    // The only layer has nothing below it to clip to, so it must vanish although it is visible and
    // opaque. The same is then tried with the mask flag alone.
    doc.GetLayer(0)->clipping = 1;
    EXPECT_EQ(Pixel(), 0u);
    doc.GetLayer(0)->clipping = 0;
    doc.GetLayer(0)->masking = 1;
    EXPECT_EQ(Pixel(), 0u);
}

TEST_F(SmallDocument, MonoLayerColourFollowsTheOptions)
{
    BuildLayers(doc, {{kLayer1bpp, 1, -1}}, 4, 4);
    CMangaLayer& layer = *doc.GetLayer(0);
    layer.store1.Fill(1);
    layer.color = 0xff30c0f0u;
    EXPECT_EQ(Pixel(), 0xff30c0f0u);
    // The layer colour is replaced by pure black or white according to the colour itself: the
    // light blue becomes white and the dark red black.
    options.forceBlackOrWhite = true;
    EXPECT_EQ(Pixel(), 0xffffffffu);
    layer.color = 0xff200010u;
    EXPECT_EQ(Pixel(), 0xff000000u);
    layer.color = 0xffffffffu;
    // forceBlackOrWhite is still on here, so a white layer coming out black shows that forceBlack
    // takes precedence.
    options.forceBlack = true;
    EXPECT_EQ(Pixel(), 0xff000000u);
}

TEST_F(SmallDocument, HalftonedLayerDrawsItsDotsUnlessIgnored)
{
    BuildLayers(doc, {{kLayer8bpp, 1, -1}}, 4, 4);
    CMangaLayer& layer = *doc.GetLayer(0);
    layer.color = 0xff0000ffu;
    layer.store8.Fill(255);
    // With a halftone type set, the layer is drawn from the dots in store1 and not from its
    // coverage in store8. The dots are given a size but left empty, so nothing may show until the
    // halftone is ignored.
    ASSERT_TRUE(layer.store1.Resize(4, 4));
    layer.halftoneType = 1;
    EXPECT_EQ(Pixel(), 0u) << "the dots store is empty";
    options.ignoreHalftone = true;
    EXPECT_EQ(Pixel(), 0xff0000ffu);
}

TEST_F(SmallDocument, TextLayerMovesByItsTextOffsetAndCanBeExcluded)
{
    BuildLayers(doc, {{kLayer32bpp, 1, -1}}, 4, 4);
    CMangaLayer& layer = *doc.GetLayer(0);
    // The layer is built as a 32-bit one and turned into text afterwards; its pixels stay in
    // store32, from where they are drawn.
    layer.kind = kLayerText;
    layer.store32.SetPixel(0, 0, 0xff112233u);
    // The pixel at (0, 0) reaches (1, 1) only if both offsets count, one column from ofsx and one
    // row from tofsy.
    layer.ofsx = 1;
    layer.tofsy = 1;
    EXPECT_EQ(Pixel(), 0xff112233u);
    options.excludeText = true;
    EXPECT_EQ(Pixel(), 0u);
}

TEST_F(SmallDocument, OnionSkinShowsOnlyTheCurrentFrameAndTheBase)
{
    BuildLayers(doc, {{kLayer32bpp, 1, -1}, {kLayer32bpp, 2, -1}, {kLayer32bpp, 3, -1}}, 4, 4);
    doc.GetLayer(0)->store32.Fill(0xff000001u);
    doc.GetLayer(1)->store32.SetPixel(1, 1, 0xff000002u);
    doc.GetLayer(2)->store32.SetPixel(2, 2, 0xff000003u);
    doc.onionSkin->enabled = true;
    // Frames are counted as layers here, so frame 1 is the layer at index 1. The opaque layer 0
    // would fill the target if it weren't left out.
    doc.onionSkin->currentFrame = 1;
    doc.compositor->CompositeBand(target, options, 0, 0);
    EXPECT_EQ(target.GetPixel(1, 1), 0xff000002u);
    EXPECT_EQ(target.GetPixel(0, 0), 0u);
    // Layer 0 now serves as the base beneath frame 2. At (1, 1) the base shows and not layer 1,
    // which is neither the current frame nor the base.
    doc.onionSkin->baseFrame = true;
    doc.onionSkin->currentFrame = 2;
    doc.compositor->CompositeBand(target, options, 0, 0);
    EXPECT_EQ(target.GetPixel(0, 0), 0xff000001u);
    EXPECT_EQ(target.GetPixel(1, 1), 0xff000001u);
    EXPECT_EQ(target.GetPixel(2, 2), 0xff000003u);
    // A folder-mode composite ignores the onion skin.
}

TEST_F(SmallDocument, FolderModeCompositesOneFolderAndRestoresItsFlags)
{
    BuildLayers(doc,
                {{kLayer32bpp, 1, -1}, {kLayer32bpp, 2, 10}, {kLayerFolder, 10, -1}, {kLayer32bpp, 3, -1}}, 4, 4);
    doc.GetLayer(0)->store32.Fill(0xff0000aau);
    doc.GetLayer(1)->store32.SetPixel(1, 1, 0xff00bb00u);
    doc.GetLayer(3)->store32.SetPixel(1, 1, 0xffcc0000u);
    doc.GetLayer(3)->store32.SetPixel(2, 2, 0xffcc0000u);
    CMangaLayer& folder = *doc.GetLayer(2);
    folder.mode = 1;
    // Both group flags are set on purpose: as an ordinary layer the folder would then be a member
    // of a group. It still has to render as a whole, with the flags unchanged afterwards.
    folder.clipping = 1;
    folder.masking = 1;
    // Only the folder's contents are expected. The opaque layer beneath and the layer above, which
    // has pixels at both tested points, must not contribute.
    options.folderId = 10;
    doc.compositor->CompositeBand(target, options, 0, 0);
    EXPECT_EQ(target.GetPixel(1, 1), 0xff00bb00u);
    EXPECT_EQ(target.GetPixel(2, 2), 0u);
    EXPECT_EQ(folder.clipping, 1);
    EXPECT_EQ(folder.masking, 1);

    folder.visible = 0;
    doc.compositor->CompositeBand(target, options, 0, 0);
    EXPECT_EQ(target.GetPixel(1, 1), 0u) << "a hidden folder renders as the background";

    folder.visible = 1;
    doc.onionSkin->enabled = true;
    // Frame 0 is outside the folder, so if the onion skin took part, the folder's member would be
    // missing from the result.
    doc.onionSkin->currentFrame = 0;
    doc.compositor->CompositeBand(target, options, 0, 0);
    EXPECT_EQ(target.GetPixel(1, 1), 0xff00bb00u) << "folder mode ignores the onion skin";

    // No layer has the id 99, and the result is the plain background rather than the whole
    // document.
    options.folderId = 99;
    doc.compositor->CompositeBand(target, options, 0, 0);
    EXPECT_EQ(target.GetPixel(1, 1), 0u);
}

TEST_F(SmallDocument, RasterOnlyHidesTextAndIncludesDrafts)
{
    BuildLayers(doc, {{kLayer32bpp, 1, 10}, {kLayer32bpp, 2, 10}, {kLayerFolder, 10, -1}}, 4, 4);
    doc.GetLayer(0)->store32.SetPixel(1, 1, 0xff010203u);
    // One member is a draft and the other is text, so rasterOnly swaps which of them shows:
    // without it the text alone, with it the draft alone.
    doc.GetLayer(0)->draft = 1;
    doc.GetLayer(1)->kind = kLayerText;
    doc.GetLayer(1)->store32.SetPixel(2, 2, 0xff040506u);
    options.folderId = 10;
    doc.compositor->CompositeBand(target, options, 0, 0);
    EXPECT_EQ(target.GetPixel(1, 1), 0u);
    EXPECT_EQ(target.GetPixel(2, 2), 0xff040506u);
    options.rasterOnly = true;
    doc.compositor->CompositeBand(target, options, 0, 0);
    EXPECT_EQ(target.GetPixel(1, 1), 0xff010203u);
    EXPECT_EQ(target.GetPixel(2, 2), 0u);
}

TEST_F(SmallDocument, TileOfAnotherSizeAndBadSlotsAreRefused)
{
    BuildLayers(doc, {{kLayer32bpp, 1, -1}}, 4, 4);
    doc.GetLayer(0)->store32.Fill(0xff0000ffu);
    // The fill value marks pixels that were not written. A 4 x 4 image isn't a 128 x 128 tile, so
    // the call has to leave it as it is.
    target.Fill(0x12345678u);
    doc.compositor->CompositeTile(target, options, 0, 0);
    EXPECT_EQ(target.GetPixel(0, 0), 0x12345678u);
    // Slots run from 0 to 11, so 12 is just out of range. Unlike the refused tile, the target is
    // still cleared to the background here, but no layer is drawn.
    doc.compositor->Composite(target, options, 0, 0, 12);
    EXPECT_EQ(target.GetPixel(0, 0), 0u) << "only the background";
}

// --- Groups and folders over several tile columns ------------------------------

// A layer of the trees below: a 32-bit or 8-bit leaf painted with random
// pixels over `paint` (store coordinates) and placed at (ofsx, ofsy), or a
// folder; a width of 0 keeps the document's size. The page is three tile
// columns wide, so a member may leave whole tiles of a buffer, or whole
// bands, untouched while the buffer still has to reach its destination.
enum ETreeFlag { kClip = 1, kMask = 2, kHidden = 4 };

struct TTreeLayer {
    int id;
    int parent;
    std::uint32_t kind;
    int mode;
    int alpha;
    // A combination of ETreeFlag bits. kHidden is the reverse of the layer's visible field.
    int flags;
    TRect paint;
    int ofsx = 0;
    int ofsy = 0;
    // A size of its own makes the store smaller than the page, which is different from a
    // page-sized store painted only in part: the rest of the page then has no store behind it.
    int width = 0;
    int height = 0;
};

struct TTreeCase {
    const char* what;
    std::vector<TTreeLayer> layers;
};

// The height of 96 makes three bands of 32 rows in the test, and a width of 300 spans three
// 128-pixel tile columns, the last one 44 wide.
constexpr int kTreeW = 300;
constexpr int kTreeH = 96;
constexpr TRect kWhole{0, 0, kTreeW, kTreeH};

void BuildTree(CMangaDocument& doc, const std::vector<TTreeLayer>& layers)
{
    // Every tree starts from the same seed, so its pixels don't depend on which cases ran before
    // it.
    g_seed = 777;
    std::vector<TLayerPlan> plans;
    for (const TTreeLayer& l : layers)
        plans.push_back({l.kind, l.id, l.parent});
    BuildLayers(doc, plans, kTreeW, kTreeH);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const TTreeLayer& l = layers[i];
        CMangaLayer& layer = *doc.GetLayer(static_cast<int>(i));
        layer.mode = l.mode;
        layer.alpha = static_cast<std::uint8_t>(l.alpha);
        layer.clipping = (l.flags & kClip) ? 1 : 0;
        layer.masking = (l.flags & kMask) ? 1 : 0;
        layer.visible = (l.flags & kHidden) ? 0 : 1;
        layer.ofsx = l.ofsx;
        layer.ofsy = l.ofsy;
        // The resize comes before painting, because the paint rectangle is given in the
        // coordinates of the final store. The assertion ends only this builder if it fails.
        if (l.width > 0) {
            ASSERT_TRUE(layer.Resize(l.width, l.height));
        }
        if (layer.kind == kLayer32bpp) {
            // Paint wants corner coordinates with the end excluded, so the rectangle's width and
            // height are added to its origin. Folders match neither branch and hold no pixels of
            // their own.
            Paint(layer, l.paint.x, l.paint.y, l.paint.x + l.paint.width, l.paint.y + l.paint.height);
        } else if (layer.kind == kLayer8bpp) {
            layer.color = 0xff2060a0u;
            for (int y = l.paint.y; y < l.paint.y + l.paint.height; ++y)
                for (int x = l.paint.x; x < l.paint.x + l.paint.width; ++x)
                    layer.store8.SetPixel(x, y, static_cast<TBpp8>(NextRandom() >> 3));
        }
    }
}

// Bottom layer 0 (normal over the whole page) under every tree.
const TTreeLayer kGround{0, -1, kLayer32bpp, 1, 255, 0, kWhole};

// Each list runs from bottom to top, with a folder after its members. The trees mainly vary what
// the last member of a group or folder is and where it lies, since the buffer has to be laid down
// after that member even where it painted nothing.
const TTreeCase kTreeCases[] = {
    {"group of one member smaller than a chunk, away from the origin",
     {kGround, {1, -1, kLayer32bpp, 1, 255, 0, kWhole},
      {2, -1, kLayer32bpp, 2, 255, kClip, {0, 0, 60, 20}, 150, 40, 60, 20}}},
    {"group of several members, the last translucent in a colour-only mode",
     {kGround, {1, -1, kLayer32bpp, 14, 230, 0, {10, 5, 250, 80}}, {2, -1, kLayer32bpp, 6, 200, kClip, kWhole},
      {3, -1, kLayer32bpp, 13, 255, kClip, {30, 0, 200, 96}},
      {4, -1, kLayer32bpp, 3, 140, kClip, {140, 20, 100, 50}, -7, 9}}},
    {"last member only in the middle tile column, clear tiles either side",
     {kGround, {1, -1, kLayer32bpp, 1, 255, 0, kWhole},
      {2, -1, kLayer32bpp, 2, 255, kClip, {140, 10, 100, 60}}}},
    {"last member beyond the band",
     {kGround, {1, -1, kLayer32bpp, 1, 255, 0, kWhole},
      {2, -1, kLayer32bpp, 2, 255, kClip, {0, 0, 300, 20}, 0, 70, 300, 20}}},
    {"last member a mask", {kGround, {1, -1, kLayer32bpp, 1, 255, 0, kWhole},
                            {2, -1, kLayer32bpp, 2, 255, kClip, kWhole},
                            {3, -1, kLayer32bpp, 1, 180, kMask, {20, 10, 200, 60}}}},
    {"last member hidden", {kGround, {1, -1, kLayer32bpp, 1, 255, 0, kWhole},
                            {2, -1, kLayer32bpp, 2, 255, kClip, kWhole},
                            {3, -1, kLayer32bpp, 3, 255, kClip | kHidden, kWhole}}},
    {"last member 8-bit", {kGround, {1, -1, kLayer32bpp, 1, 255, 0, kWhole},
                           {2, -1, kLayer32bpp, 2, 255, kClip, kWhole},
                           {3, -1, kLayer8bpp, 1, 200, kClip, {5, 5, 280, 80}}}},
    {"composited folder laid right after its last member, translucent and offset",
     {kGround, {1, 10, kLayer32bpp, 1, 255, 0, kWhole},
      {2, 10, kLayer32bpp, 2, 170, 0, {0, 0, 90, 30}, 100, 30, 90, 30},
      {10, -1, kLayerFolder, 2, 220, 0, kWhole}}},
    {"group ending as the last member of a composited folder",
     {kGround, {1, 10, kLayer32bpp, 1, 255, 0, kWhole}, {2, 10, kLayer32bpp, 7, 255, 0, {0, 30, 300, 40}},
      {3, 10, kLayer32bpp, 2, 255, kClip, {130, 0, 120, 96}}, {10, -1, kLayerFolder, 1, 200, 0, kWhole}}},
    {"folder of folders, each ending with its last member",
     {kGround, {1, 11, kLayer32bpp, 1, 255, 0, kWhole}, {2, 11, kLayer32bpp, 2, 255, 0, {40, 10, 200, 70}},
      {11, 10, kLayerFolder, 1, 190, 0, kWhole}, {3, 12, kLayer32bpp, 1, 255, 0, {0, 0, 120, 96}},
      {4, 12, kLayer32bpp, 3, 255, 0, {100, 0, 200, 96}, 0, 0, 200, 96}, {12, 10, kLayerFolder, 7, 240, 0, kWhole},
      {10, -1, kLayerFolder, 1, 230, 0, kWhole}}},
    {"composited folder behind a pass-through folder",
     {kGround, {1, 20, kLayer32bpp, 1, 255, 0, kWhole}, {2, 20, kLayer32bpp, 2, 255, 0, {10, 10, 250, 60}},
      {20, 10, kLayerFolder, 0, 200, 0, kWhole}, {10, -1, kLayerFolder, 1, 255, 0, kWhole}}},
    {"clipped composited folder whose last member lies left of the chunk",
     {kGround, {1, -1, kLayer32bpp, 1, 255, 0, kWhole}, {2, 10, kLayer32bpp, 1, 255, 0, kWhole},
      {3, 10, kLayer32bpp, 2, 255, 0, {0, 0, 40, 96}}, {10, -1, kLayerFolder, 1, 255, kClip, kWhole}}},
};

// The parameters are an index into kTreeCases and a background colour. Each combination gets a
// document of its own.
class CompositeTrees : public ::testing::TestWithParam<std::tuple<int, TBpp32>> {
protected:
    CMangaDocument doc{nullptr, nullptr};
};

// Every band of every tree, at two horizontal offsets and over a clear and an
// opaque background, against the reference walk, which lays each group and
// folder image onto its destination only once it is whole.
TEST_P(CompositeTrees, GroupsAndFoldersMatchTheReference)
{
    const TTreeCase& tree = kTreeCases[std::get<0>(GetParam())];
    BuildTree(doc, tree.layers);
    TCompositeOptions options;
    options.background = std::get<1>(GetParam());
    TRef ref = Reference(doc, options, kTreeW, kTreeH);
    constexpr int kRows = 32;
    // The band is 256 columns wide, so the offsets show columns 0 to 255 and 44 to 299. The second
    // ends exactly at the page's right edge, which keeps the comparison inside the reference and
    // puts tile boundaries at other places in the band.
    for (const int left : {0, 44}) {
        for (int b = 0; b < kTreeH / kRows; ++b) {
            CImage32 band(256, kRows);
            // The band starts with an arbitrary value, so a pixel that the compositor fails to
            // write shows up as a mismatch instead of passing for a clear one.
            band.Fill(0x5a5a5a5au);
            doc.compositor->Composite(band, options, b, -left, -1);
            ExpectBandMatches(ref, band, b * kRows, left, tree.what);
        }
    }
}

// The index range is taken from the size of the table, so a tree added there is run over both
// backgrounds without a change here.
INSTANTIATE_TEST_SUITE_P(Trees, CompositeTrees,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kTreeCases))),
                                            ::testing::Values(TBpp32{0}, TBpp32{0xffe0d0c0u})));

}  // namespace compositor_test
} // namespace vorn
