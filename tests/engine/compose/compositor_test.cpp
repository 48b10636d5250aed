// The compositor against a reference composite built here independently: the
// layer tree walked recursively (folders as nested groups, each clipping
// group in a scratch image of its own) with per-pixel straight-alpha blending
// by the blend kernels. Band, tile and 12-slot parallel composites must all
// equal it byte for byte.
#include "engine/compose/blend_kernels.h"
#include "engine/compose/compositor.h"
#include "engine/compose/onion_skin.h"
#include "engine/compose/top_image_list.h"
#include "engine/support/parallel.h"
#include "tests/engine/document/document_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorn {
namespace {

using test::BuildLayers;
using test::TLayerPlan;

// Checks the compositor in two ways. The larger tests fill a twelve-layer document with seeded
// random pixels, let Reference walk it into one big image, and compare what the compositor draws
// with the matching part of that image through ExpectBandMatches. The SmallDocument tests use 4 by
// 4 documents and pixel values worked out by hand to fix single rules, such as opacity rounding,
// clipping without a base or folder mode. The generator state g_seed is shared by the whole file
// and reset by BuildFixture, and a reference has to be computed after the document and options
// have taken their final state.
constexpr int kDocW = 48;
constexpr int kBandH = 16;
constexpr int kBands = 12;
constexpr int kDocH = kBandH * kBands;

// --- Reference -----------------------------------------------------------------

struct TRef {
    int w = 0;
    int h = 0;
    std::vector<TBpp32> px;
    TRef(int width, int height, TBpp32 fill) : w(width), h(height), px(static_cast<std::size_t>(width) * height, fill) {}
    // Row-major and without a range check: callers must stay inside w by h. It returns a reference
    // so that the blend helpers can change the pixel in place.
    TBpp32& At(int x, int y) { return px[static_cast<std::size_t>(y) * w + x]; }
};

// A source pixel over a destination in paint mode 39 or 40..57.
void RefOver(int mode, TBpp32& d, TBpp32 s, std::uint32_t op)
{
    const std::uint32_t sA = ChA(s);
    if (sA == 0)
        return;
    // An empty destination has no colour to blend with, so the source is taken over whatever the
    // mode, with only its alpha scaled. For example, alpha 255 at opacity 64 is stored as alpha 64
    // with the colour unchanged.
    const std::uint32_t dA = ChA(d);
    if (dA == 0) {
        d = op == 255 ? s : WithAlpha(s, Div255(sA * op));
        return;
    }
    // Mode 39 has three cases that must stay separate to match byte for byte: plain replacement,
    // mixing into an opaque pixel whose alpha stays 255, and the general case. The last one passes
    // the raw product sA * op, up to 65025, so no precision is lost to an early division.
    if (mode == 39) {
        if (sA == 255 && op == 255)
            d = s;
        else if (dA == 255)
            d = MixColourKeepAlpha(d, s, Div255(sA * op));
        else
            NormalOverWeighted(d, s, sA * op);
        return;
    }
    // ASSERT_TRUE leaves just this helper, not the test, so a mode the visitor does not know is
    // reported here and the walk carries on with the pixel unchanged.
    ASSERT_TRUE(VisitFullAlphaMode(mode, [&](auto m) { FullAlphaBlend<decltype(m)>(d, s, op); }));
}

// Colour-only blending (modes 6..24), the destination alpha kept.
void RefClipped(int mode, TBpp32& d, TBpp32 s, std::uint32_t op)
{
    if (mode == 6) {
        ColourOnlyBlend<blend::Normal>(d, s, op);
        return;
    }
    if (ChA(s) == 0)
        return;
    ASSERT_TRUE(VisitColourOnlyMode(mode, [&](auto m) { ColourOnlyBlend<decltype(m)>(d, s, op); }));
}

// Lowers the destination alpha by the mask's strength and keeps the colour. With inverse set, the
// transparent parts of the mask erase instead of the opaque ones. A mask alpha of 255 at opacity
// 128 gives k = 128, so a destination alpha of 200 becomes 72 and one of 100 stops at 0 instead of
// wrapping round.
void RefErase(bool inverse, TBpp32& d, TBpp32 s, std::uint32_t op)
{
    const std::uint32_t u = inverse ? 255 - ChA(s) : ChA(s);
    if (u == 0)
        return;
    const std::uint32_t k = op == 255 ? u : Div255(u * op);
    const std::uint32_t a = ChA(d);
    d = WithAlpha(d, a > k ? a - k : 0);
}

enum class ERefOp { Over, Clipped, Erase };

struct TRefWalker {
    CMangaDocument& doc;
    bool includeDrafts = false;

    TBpp32 SourcePixel(CMangaLayer& layer, int x, int y) const
    {
        // Turns document coordinates into store coordinates. Nothing is clamped here: with ofsx 5,
        // document column 0 asks for store column -5, so the walk relies on GetPixel accepting
        // positions outside the store.
        return layer.store32.GetPixel(x - layer.ofsx, y - layer.ofsy);
    }

    // Draws one leaf or folder into dst by the given operation.
    void DrawOne(CMangaLayer& layer, TRef& dst, ERefOp how, int mode, int alpha)
    {
        TRef folderImage(dst.w, dst.h, 0);
        const bool folder = layer.IsFolder();
        // A folder is first rendered into its own transparent image with an empty opacity list and
        // with visible and draft reset. The caller has already tested the folder's own flags, and
        // its opacity is applied once, when the finished image is blended below. Passing either
        // down as well would count it twice.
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

    // Multiplies an opacity through the enclosing pass-through folders and truncates after every
    // step. The steps must stay separate and in order, innermost first, because one combined
    // division could round differently. Layer C has alpha 160 inside F2 at 128, which gives 128 *
    // 160 / 255 = 80.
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
        // Children are gathered in layer index order, which is bottom to top, so drawing them in
        // sequence gives the right stacking.
        std::vector<int> kids;
        for (int i = 0; i < doc.LayerCount(); ++i)
            if (doc.GetLayer(i)->parentId == parentId)
                kids.push_back(i);
        for (std::size_t k = 0; k < kids.size(); ++k) {
            CMangaLayer& layer = *doc.GetLayer(kids[k]);
            // A clipping or masking layer met here was either already drawn with the base below it
            // or has no base among its siblings. In both cases it must not be drawn on its own.
            if (layer.clipping || layer.masking)
                continue;
            std::vector<CMangaLayer*> members;
            // The clipping group is the unbroken run of clipping and masking siblings directly
            // above the base. The first ordinary sibling ends it, and layers with another parent
            // are not in kids, so they cannot interrupt the run.
            for (std::size_t j = k + 1; j < kids.size(); ++j) {
                CMangaLayer* above = doc.GetLayer(kids[j]);
                if (!above->clipping && !above->masking)
                    break;
                members.push_back(above);
            }
            const bool passThrough = layer.IsFolder() && layer.mode == kBlendThrough;
            const bool shown = visible && layer.visible;
            const bool drawn = (includeDrafts || !(draft || layer.draft));
            if (members.empty()) {
                if (passThrough) {
                    // A pass-through folder has no image of its own, so its opacity, visibility
                    // and draft state travel down to its children, which are drawn straight into
                    // dst. Its alpha goes in front of the inherited ones to keep the list
                    // innermost first.
                    std::vector<int> inner{layer.alpha};
                    inner.insert(inner.end(), through.begin(), through.end());
                    DrawGroup(layer.id, dst, inner, shown, draft || layer.draft);
                } else if (shown && drawn) {
                    DrawOne(layer, dst, ERefOp::Over, layer.CompositeMode(), Scaled(layer.alpha, through));
                }
                continue;
            }
            // The base goes into the scratch image in mode 39 with its opacity, and its own blend
            // mode waits until the merge below. If the base is hidden, left out as a draft or a
            // pass-through folder, the scratch image stays transparent and the clipped members
            // have nothing to show on.
            TRef group(dst.w, dst.h, 0);
            if (shown && drawn && !passThrough)
                DrawOne(layer, group, ERefOp::Over, 39, Scaled(layer.alpha, through));
            for (CMangaLayer* member : members) {
                // Members are tested one by one, so a hidden or draft member drops out without
                // affecting the rest of the group.
                if (!(visible && member->visible) || !(includeDrafts || !(draft || member->draft)))
                    continue;
                const int alpha = Scaled(member->alpha, through);
                if (member->masking)
                    DrawOne(*member, group, ERefOp::Erase, 0, alpha);
                else
                    DrawOne(*member, group, ERefOp::Clipped, member->ClippedCompositeMode(), alpha);
            }
            // The group meets dst in the base's blend mode. The opacity here is 255 because the
            // base's alpha is already in the scratch pixels; using layer.alpha again would apply
            // it twice.
            for (std::size_t p = 0; p < group.px.size(); ++p)
                RefOver(layer.CompositeMode(), dst.px[p], group.px[p], 255);
        }
    }
};

// The size may exceed the document's, as the tile comparison needs. The walk starts at parent -1,
// the value carried by top-level layers, on an image already filled with the background.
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
    // A linear congruential step that wraps modulo 2^32. The low bits of such a generator repeat
    // after short periods, so the lowest 8 are dropped and 24 usable bits remain, enough for one
    // RGB colour.
    g_seed = g_seed * 1103515245u + 12345u;
    return g_seed >> 8;
}

// Random pixels over part of the store, alphas spread over 0..255 with
// plenty of 0 and 255.
void Paint(CMangaLayer& layer, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t r = NextRandom();
            // About a fifth of the pixels get alpha 0, another fifth 255, and the rest take bits 4
            // to 11 of r. That exercises the shortcuts for empty and opaque pixels as well as the
            // general blends. Pixels with alpha 0 still carry a random colour, so a blend that let
            // it leak through would show up.
            const std::uint32_t pick = r % 5;
            const std::uint32_t a = pick == 0 ? 0 : pick == 1 ? 255 : (r >> 4) & 0xff;
            layer.store32.SetPixel(x, y, (a << 24) | (NextRandom() & 0xffffff));
        }
    }
}

struct TSpec {
    int id;
    int parent;
    std::uint32_t kind;
    int mode;
    int alpha;
};

// Bottom to top: A; F1 (composited, difference) holding the pass-through
// F2 (B multiply, C screen with an offset) and the group D + clipped E +
// mask M; then G with the clipped K; a hidden H and a draft R.
void BuildFixture(CMangaDocument& doc)
{
    // Restarting the generator gives the same pixels on every build, however many tests ran
    // before.
    g_seed = 12345;
    const std::vector<TSpec> specs = {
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
    };
    std::vector<TLayerPlan> plans;
    for (const TSpec& s : specs)
        plans.push_back({s.kind, s.id, s.parent});
    BuildLayers(doc, plans, kDocW, kDocH);
    for (std::size_t i = 0; i < specs.size(); ++i) {
        // GetLayer takes the position in the list, not the id: F1 has id 10 but sits at index 7.
        // Inserting a spec therefore shifts the indices used below and in the tests.
        CMangaLayer& layer = *doc.GetLayer(static_cast<int>(i));
        layer.mode = specs[i].mode;
        layer.alpha = static_cast<std::uint8_t>(specs[i].alpha);
        // Each painted layer gets its own rectangle, so the edges do not line up. D (index 4)
        // covers rows 36 to 163 and the clipped E (index 5) rows 5 to 156, so rows 5 to 35 test
        // clipping where the base is empty.
        if (!layer.IsFolder())
            Paint(layer, static_cast<int>(i) % 7, static_cast<int>(i) * 9 % 40, kDocW - static_cast<int>(i) % 5,
                  kDocH - static_cast<int>(i) * 7 % 50);
    }
    // Offsets that are no multiple of the band height make C's store rows straddle bands: document
    // rows 0 to 15 read store rows 7 to 22.
    doc.GetLayer(2)->ofsx = 5;
    doc.GetLayer(2)->ofsy = -7;
    doc.GetLayer(5)->clipping = 1;
    doc.GetLayer(6)->masking = 1;
    doc.GetLayer(9)->clipping = 1;
    doc.GetLayer(10)->visible = 0;
    doc.GetLayer(11)->draft = 1;
}

// Compares the whole of band with the part of ref that starts at (left, top). The reference must
// cover that area, since At does not check. Reporting stops after five differing pixels per call,
// so one broken blend does not flood the log, and the failures are non-fatal, so later bands are
// still compared.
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

// Serves both TEST_P and TEST_F tests. GetParam is valid just in the TEST_P one; the others choose
// their own background.
class CompositorFixture : public ::testing::TestWithParam<TBpp32> {
protected:
    CMangaDocument doc{nullptr, nullptr};
    void SetUp() override { BuildFixture(doc); }
};

TEST_P(CompositorFixture, BandsTilesAndParallelSlotsEqualTheReference)
{
    TCompositeOptions options;
    options.background = GetParam();
    // 128 by 256 holds the two stacked 128-pixel tiles compared below, although the document is
    // only 48 by 192.
    TRef ref = Reference(doc, options, 128, 256);

    for (int b = 0; b < kBands; ++b) {
        CImage32 band(kDocW, kBandH);
        doc.compositor->CompositeBand(band, options, b, 0);
        ExpectBandMatches(ref, band, b * kBandH, 0, "band");
    }
    // A band shifted left: document column 20 lands on the target's column 0.
    CImage32 shifted(kDocW - 20, kBandH);
    doc.compositor->Composite(shifted, options, 3, -20, 5);
    ExpectBandMatches(ref, shifted, 3 * kBandH, 20, "shifted band");

    // The tiles reach past the document's edge, and that area is compared too. It is not mere
    // background: C is painted up to store column 45 and shifted by 5, so it extends to document
    // column 50.
    for (int row = 0; row < 2; ++row) {
        CImage32 tile(128, 128);
        doc.compositor->CompositeTile(tile, options, 0, row);
        ExpectBandMatches(ref, tile, row * 128, 0, "tile");
    }

    struct TItem {
        CMangaDocument* doc;
        const TCompositeOptions* options;
        int band;
        // An item that was never processed would keep -2 and fail the slot check at the end.
        int slot = -2;
        CImage32 image{kDocW, kBandH};
    };
    // Sized once and not grown afterwards, because the pointers collected below would dangle if
    // the vector reallocated. Each item owns its target image, while the document and options are
    // shared by the parallel calls.
    std::vector<TItem> items(kBands);
    std::vector<void*> pointers;
    for (int b = 0; b < kBands; ++b) {
        items[static_cast<std::size_t>(b)].doc = &doc;
        items[static_cast<std::size_t>(b)].options = &options;
        items[static_cast<std::size_t>(b)].band = b;
        pointers.push_back(&items[static_cast<std::size_t>(b)]);
    }
    // The results are read right after this call without any further waiting, so it must not
    // return before the last item is finished.
    ParallelForThreaded(
        [](void* param) {
            auto* p = static_cast<TParallelFuncParam*>(param);
            auto* item = static_cast<TItem*>(p->item);
            item->slot = p->slot;
            item->doc->compositor->Composite(item->image, *item->options, item->band, 0, p->slot);
        },
        pointers, nullptr);
    std::vector<int> slots;
    for (TItem& item : items) {
        slots.push_back(item.slot);
        ExpectBandMatches(ref, item.image, item.band * kBandH, 0, "parallel band");
    }
    // Items were queued in band order, so this requires item n to run in slot n, with no slot used
    // twice.
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

// Opaque white, fully transparent and half-transparent backgrounds lead the reference through its
// three destination cases: alpha 255, alpha 0 and anything between.
INSTANTIATE_TEST_SUITE_P(Backgrounds, CompositorFixture, ::testing::Values(0xffffffffu, 0u, 0x80336699u));

TEST_F(CompositorFixture, DraftsHiddenLayersAndFolderVisibility)
{
    TCompositeOptions options;
    options.background = 0;
    struct TCase {
        const char* what;
        void (*change)(CMangaDocument&, TCompositeOptions&);
    };
    // The lambdas capture nothing, so they convert to plain function pointers. Their numbers are
    // layer indices: 0 is A, 3 is F2, 6 is M, 7 is F1 and 8 is G.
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
        // The fixture is rebuilt and the options copied for each case, so that one case's change
        // does not carry over into the next.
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
    // Band 5 covers rows 80 to 95, which lie inside the painted areas of both H (rows 10 to 171)
    // and R (rows 19 to 164). A band outside them could compare equal for the wrong reason.
    doc.compositor->CompositeBand(without, options, 5, 0);
    options.includeDrafts = true;
    doc.GetLayer(10)->visible = 1;
    doc.compositor->CompositeBand(with, options, 5, 0);
    EXPECT_FALSE(std::equal(without.Data(), without.Data() + kDocW * kBandH, with.Data()));
}

// --- Small documents -------------------------------------------------------------

class SmallDocument : public ::testing::Test {
protected:
    CMangaDocument doc{nullptr, nullptr};
    TCompositeOptions options;
    CImage32 target{4, 4};

    void SetUp() override { options.background = 0; }
    // Composites afresh on each call, so a test can change a layer or an option and simply ask
    // again. Just the pixel at (1, 1) is looked at.
    TBpp32 Pixel()
    {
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
    // 255 becomes 128 in the inner folder, then 128 * 128 / 255 = 64.25 is cut to 64, which is
    // 0x40. Over the transparent background the colour stays as it was.
    EXPECT_EQ(Pixel(), 0x400000ffu);
}

TEST_F(SmallDocument, EmptyDocumentGivesBackgroundAndTopImages)
{
    ASSERT_TRUE(doc.Reset(4, 4));
    options.background = 0xff102030u;
    CImage32 top(2, 1);
    top.Fill(0xffff0000u);
    TTopImage* entry = doc.topImages->AddImage(top);
    ASSERT_NE(entry, nullptr);
    // The 2 by 1 image covers columns 1 and 2 of row 2, so the checks at (0, 0) and (3, 2) must
    // still find the background.
    entry->SetPosition(1, 2);
    doc.compositor->CompositeBand(target, options, 0, 0);
    EXPECT_EQ(target.GetPixel(0, 0), 0xff102030u);
    EXPECT_EQ(target.GetPixel(1, 2), 0xffff0000u);
    EXPECT_EQ(target.GetPixel(2, 2), 0xffff0000u);
    EXPECT_EQ(target.GetPixel(3, 2), 0xff102030u);
}

TEST_F(SmallDocument, ClipWithoutBaseIsNotDrawn)
{
    BuildLayers(doc, {{kLayer32bpp, 1, -1}}, 4, 4);
    doc.GetLayer(0)->store32.Fill(0xff00ff00u);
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
    options.forceBlackOrWhite = true;
    EXPECT_EQ(Pixel(), 0xffffffffu);
    layer.color = 0xff200010u;
    EXPECT_EQ(Pixel(), 0xff000000u);
    layer.color = 0xffffffffu;
    // forceBlackOrWhite is still on here, and white would stay white under it, so this shows that
    // forceBlack takes precedence.
    options.forceBlack = true;
    EXPECT_EQ(Pixel(), 0xff000000u);
}

TEST_F(SmallDocument, HalftonedLayerDrawsItsDotsUnlessIgnored)
{
    BuildLayers(doc, {{kLayer8bpp, 1, -1}}, 4, 4);
    CMangaLayer& layer = *doc.GetLayer(0);
    layer.color = 0xff0000ffu;
    layer.store8.Fill(255);
    // The dots store is given a size but no dots, while the grey store is full. The two results
    // thus tell which store was read.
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
    layer.kind = kLayerText;
    layer.store32.SetPixel(0, 0, 0xff112233u);
    // The pixel is stored at (0, 0) and expected at (1, 1): one step comes from ofsx and the other
    // from tofsy, so both offsets must be added.
    layer.ofsx = 1;
    layer.tofsy = 1;
    EXPECT_EQ(Pixel(), 0xff112233u);
    options.excludeText = true;
    EXPECT_EQ(Pixel(), 0u);
}

TEST_F(SmallDocument, OnionSkinShowsOnlyTheCurrentFrameAndTheBase)
{
    BuildLayers(doc, {{kLayer32bpp, 1, -1}, {kLayer32bpp, 2, -1}, {kLayer32bpp, 3, -1}}, 4, 4);
    // The lowest colour byte identifies the layer, so a wrong pixel tells which frame it came
    // from.
    doc.GetLayer(0)->store32.Fill(0xff000001u);
    doc.GetLayer(1)->store32.SetPixel(1, 1, 0xff000002u);
    doc.GetLayer(2)->store32.SetPixel(2, 2, 0xff000003u);
    doc.onionSkin->enabled = true;
    doc.onionSkin->currentFrame = 1;
    doc.compositor->CompositeBand(target, options, 0, 0);
    EXPECT_EQ(target.GetPixel(1, 1), 0xff000002u);
    EXPECT_EQ(target.GetPixel(0, 0), 0u);
    // With frame 2 current and the base on, layer 1 must vanish, and (1, 1) shows the base fill
    // where layer 1's pixel was before.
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
    // With these flags an ordinary composite would treat the folder as a member of the group based
    // on layer 0. Folder mode has to draw its contents regardless and leave both flags at 1
    // afterwards.
    folder.clipping = 1;
    folder.masking = 1;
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
    doc.onionSkin->currentFrame = 0;
    doc.compositor->CompositeBand(target, options, 0, 0);
    EXPECT_EQ(target.GetPixel(1, 1), 0xff00bb00u) << "folder mode ignores the onion skin";

    // No layer has id 99, so nothing but the background may remain.
    options.folderId = 99;
    doc.compositor->CompositeBand(target, options, 0, 0);
    EXPECT_EQ(target.GetPixel(1, 1), 0u);
}

TEST_F(SmallDocument, RasterOnlyHidesTextAndIncludesDrafts)
{
    BuildLayers(doc, {{kLayer32bpp, 1, 10}, {kLayer32bpp, 2, 10}, {kLayerFolder, 10, -1}}, 4, 4);
    doc.GetLayer(0)->store32.SetPixel(1, 1, 0xff010203u);
    doc.GetLayer(0)->draft = 1;
    doc.GetLayer(1)->kind = kLayerText;
    doc.GetLayer(1)->store32.SetPixel(2, 2, 0xff040506u);
    options.folderId = 10;
    doc.compositor->CompositeBand(target, options, 0, 0);
    EXPECT_EQ(target.GetPixel(1, 1), 0u);
    EXPECT_EQ(target.GetPixel(2, 2), 0xff040506u);
    options.rasterOnly = true;
    // rasterOnly swaps the two results: the draft appears although includeDrafts is still false,
    // and the text pixel disappears.
    doc.compositor->CompositeBand(target, options, 0, 0);
    EXPECT_EQ(target.GetPixel(1, 1), 0xff010203u);
    EXPECT_EQ(target.GetPixel(2, 2), 0u);
}

TEST_F(SmallDocument, TileOfAnotherSizeAndBadSlotsAreRefused)
{
    BuildLayers(doc, {{kLayer32bpp, 1, -1}}, 4, 4);
    doc.GetLayer(0)->store32.Fill(0xff0000ffu);
    // A marker value that tells an untouched target from a cleared one. The tile call must leave
    // it in place, whereas slot 12, one past the last valid slot 11, still fills the background
    // but draws no layer.
    target.Fill(0x12345678u);
    doc.compositor->CompositeTile(target, options, 0, 0);
    EXPECT_EQ(target.GetPixel(0, 0), 0x12345678u);
    doc.compositor->Composite(target, options, 0, 0, 12);
    EXPECT_EQ(target.GetPixel(0, 0), 0u) << "only the background";
}

} // namespace
} // namespace vorn
