// A new document made from a picture or a store (File > New from the
// clipboard, a rasterized copy, a 16-bit picture narrowed) run once with
// each of its allocations refused in turn. It either is not made, or holds
// the picture whole: never a document with holes where tiles could not be
// made.
#include "engine/document/manga_document.h"
#include "engine/edit/engine_context.h"
#include "engine/image/image1.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/image/tiled_image.h"
#include "support/failing_allocations.h"
#include "support/multithreading_switch.h"
#include "support/same_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace vorn::test {
namespace new_document_sweep_test {

// Three pure functions of position (Pixel32, Pixel8, Pixel1) define one test picture, and TSources
// holds it in every form the makers accept. Each case wraps one maker as a function from those
// sources to a document, null when it fails. The test first makes a document with no allocation
// refused, counts the allocations and checks the result against the pixel functions. Only then
// does that document serve as the reference for the repeated runs, each with a different
// allocation refused. The sources are shared by all runs, so no maker may alter them.
constexpr int kW = 300;
constexpr int kH = 260;

// Varied pixels in three of the nine tiles, the rest one colour: the maker
// must make exactly those tiles.
bool Varied(int x, int y)
{
    return (x < 128 && y < 128) || (x >= 200 && y >= 150) || (x >= 130 && x < 140 && y < 20);
}

TBpp32 Pixel32(int x, int y)
{
    // The sum reaches 29492592 at (299, 259), which spills past the 24 colour bits, but the OR
    // keeps alpha at 255 everywhere.
    return Varied(x, y) ? 0xff000000u | static_cast<TBpp32>(x * 7919 + y * 104729) : 0xffffffffu;
}

TBpp8 Pixel8(int x, int y)
{
    // Keeps bits 3 to 10 of the colour: (1, 0) is 0xff001eef and gives 221, and the plain white
    // area gives 255.
    return static_cast<TBpp8>(Pixel32(x, y) >> 3);
}

int Pixel1(int x, int y)
{
    // The plain area is 0 here, while it is 255 in the 8-bit picture, so plain tiles are tried
    // with both values.
    return Varied(x, y) ? ((x ^ y) & 1) : 0;
}

template <class TTarget, class TPixel>
void Paint(TTarget& target, TPixel pixel)
{
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            target.SetPixel(x, y, pixel(x, y));
}

struct TSources {
    CImage32 image32{kW, kH};
    CImage8 image8{kW, kH};
    CImage1 image1{kW, kH};
    TiledImage32 tiled32;
    TiledImage8 tiled8;
    TiledImage1 tiled1;
    TiledImage64 tiled64;

    TSources()
    {
        Paint(image32, Pixel32);
        Paint(image8, Pixel8);
        Paint(image1, Pixel1);
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and
        // cannot be used in a constructor.
        EXPECT_TRUE(tiled32.Resize(kW, kH) && tiled8.Resize(kW, kH) && tiled1.Resize(kW, kH)
                    && tiled64.Resize(kW, kH));
        Paint(tiled32, Pixel32);
        Paint(tiled8, Pixel8);
        Paint(tiled1, Pixel1);
        Paint(tiled64, [](int x, int y) {
            const TBpp32 c = Pixel32(x, y);
            TBpp64 wide = 0;
            // Multiplying by 0x101 repeats the byte, so 0x5a becomes 0x5a5a and narrowing to the
            // high byte gives back the exact 32-bit picture. The value is widened to 64 bits
            // before the shift, which goes up to 48.
            for (int channel = 0; channel < 4; ++channel)
                wide |= TBpp64{((c >> (8 * channel)) & 0xffu) * 0x101u} << (16 * channel);
            return wide;
        });
    }
};

using TMake = std::function<std::unique_ptr<CMangaDocument>(const TSources&)>;

struct TMakerCase {
    const char* name;
    TMake make;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the case.
void PrintTo(const TMakerCase& c, std::ostream* os)
{
    *os << c.name;
}

// The maker given a copy of the source to take over.
template <class TStore>
std::unique_ptr<CMangaDocument> Taking(const TStore& source, bool (CMangaDocument::*take)(TStore&&))
{
    // The copy is made inside the measured run, so its own allocations are refused in turn too; a
    // failed copy counts as a document not made.
    TStore handed;
    if (!handed.Assign(source))
        return nullptr;
    auto doc = GetEngineContext()->NewDocument();
    if (!doc || !(doc.get()->*take)(std::move(handed)))
        return nullptr;
    return doc;
}

std::vector<TMakerCase> Cases()
{
    return {
        {"rows32",
         [](const TSources&) {
             auto doc = GetEngineContext()->NewDocument();
             const bool made = doc->NewFromRows32(kW, kH, [](int y, TBpp32* row) {
                 for (int x = 0; x < kW; ++x)
                     row[x] = Pixel32(x, y);
                 return true;
             });
             return made ? std::move(doc) : nullptr;
         }},
        {"image32", [](const TSources& s) { return GetEngineContext()->NewDocumentFromImages(&s.image32, nullptr, nullptr, 72); }},
        {"image8", [](const TSources& s) { return GetEngineContext()->NewDocumentFromImages(nullptr, &s.image8, nullptr, 72); }},
        {"image1", [](const TSources& s) { return GetEngineContext()->NewDocumentFromImages(nullptr, nullptr, &s.image1, 72); }},
        {"tiled32", [](const TSources& s) { return GetEngineContext()->NewDocumentFromTiles(&s.tiled32, nullptr, nullptr, 72); }},
        {"tiled8", [](const TSources& s) { return GetEngineContext()->NewDocumentFromTiles(nullptr, &s.tiled8, nullptr, 72); }},
        {"tiled1", [](const TSources& s) { return GetEngineContext()->NewDocumentFromTiles(nullptr, nullptr, &s.tiled1, 72); }},
        {"tiled64", [](const TSources& s) { return GetEngineContext()->NewDocumentFromTiled64(&s.tiled64, 72); }},
        {"taken32",
         [](const TSources& s) {
             return Taking<TiledImage32>(s.tiled32, &CMangaDocument::NewFromTiled32);
         }},
        {"taken8",
         [](const TSources& s) {
             return Taking<TiledImage8>(s.tiled8, &CMangaDocument::NewFromTiled8);
         }},
        {"taken1",
         [](const TSources& s) {
             return Taking<TiledImage1>(s.tiled1, &CMangaDocument::NewFromTiled1);
         }},
    };
}

// Positions and pixels in which the only layers of the two documents differ.
int LayerDifferences(const CMangaDocument& got, const CMangaDocument& want)
{
    const CMangaLayer* a = got.ActiveLayer();
    const CMangaLayer* b = want.ActiveLayer();
    if (!a || !b || a->kind != b->kind || got.LayerCount() != 1)
        return 1;
    switch (b->kind) {
    case kLayer32bpp:
        return StoreDifferences(a->store32, b->store32);
    case kLayer8bpp:
        return StoreDifferences(a->store8, b->store8);
    default:
        return StoreDifferences(a->store1, b->store1);
    }
}

class NewDocumentSweep : public ::testing::TestWithParam<TMakerCase> {};

TEST_P(NewDocumentSweep, IsNotMadeOrHoldsThePictureWhole)
{
    // With one thread the allocations come in the same order each time, so an index from the
    // counting run names the same allocation in later runs.
    const TMultithreading serial(false);
    const TMakerCase& c = GetParam();
    // Built before counting starts, so the sources' own allocations are not among those refused.
    const TSources sources;
    std::unique_ptr<CMangaDocument> clean;
    const int used = CountAllocations([&] { clean = c.make(sources); });
    ASSERT_NE(clean, nullptr);
    ASSERT_EQ(clean->width, kW);
    ASSERT_EQ(clean->height, kH);

    // The picture itself, through the layer the clean run made.
    const CMangaLayer& layer = *clean->ActiveLayer();
    // Summed over all 78000 pixels, so a wrong picture gives one failure and stops the test before
    // it becomes the reference.
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            switch (layer.kind) {
            case kLayer32bpp:
                wrong += layer.store32.GetPixel(x, y) != Pixel32(x, y);
                break;
            case kLayer8bpp:
                wrong += layer.store8.GetPixel(x, y) != Pixel8(x, y);
                break;
            default:
                wrong += layer.store1.GetPixel(x, y) != Pixel1(x, y);
                break;
            }
    ASSERT_EQ(wrong, 0) << c.name;

    int refusedRuns = 0;
    for (int at = 0; at < used; ++at) {
        std::unique_ptr<CMangaDocument> doc;
        const TRefusedRun run = RunRefusingOnly(at, [&] { doc = c.make(sources); });
        // The run never got as far as this allocation, so it says nothing about a refusal.
        if (run.refused == 0)
            continue;
        ++refusedRuns;
        // An exception or a null result both mean no document was made, which is an allowed
        // outcome.
        if (run.threw || !doc)
            continue;
        EXPECT_EQ(LayerDifferences(*doc, *clean), 0)
            << c.name << ": allocation " << at << " of " << used << " refused, a document with holes made";
    }
    // Guards against passing with nothing tested, should no run have met a refusal.
    EXPECT_GT(refusedRuns, 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Makers, NewDocumentSweep, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TMakerCase>& info) { return std::string(info.param.name); });

} // namespace new_document_sweep_test
} // namespace vorn::test
