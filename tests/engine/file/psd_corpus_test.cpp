// PSD files made by other programs (tests/data/psd, written by GIMP,
// ImageMagick and psd-tools through tools/make-psd-corpus.sh): each opens
// with the tree and pixels its maker gave it and reports what it held that
// a document cannot keep, or is refused with its reason.
#include "engine/file/psd_reader.h"
#include "psd_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn {
namespace psd_corpus_test {

using test::LayerPixel;

// Checks the document and the loss report that the PSD reader makes of sample files against fixed
// names, pixels and modes. A test passes a bare file name to Read, which turns it into a path with
// Corpus and fills a TRead; Names and ExpectLosses then reduce the result to lists that compare in
// one step. The tests share no state, so their order does not matter. Within a test the read is
// asserted first, because the layers are dereferenced straight afterwards. The last test expects
// the opposite, a refusal with a particular error.
std::wstring Corpus(const char* name)
{
    return QStringLiteral(VORN_TEST_DATA_DIR "/psd/%1").arg(QLatin1String(name)).toStdWString();
}

// What one read leaves behind. The options belong here as much as the document, since the error
// and the losses come back through them. Read fills it by reference, so the document is neither
// copied nor moved.
struct TRead {
    CMangaDocument doc{nullptr, nullptr};
    TPsdOpenOptions options;
    bool ok = false;
};

// Returns nothing and asserts nothing: the caller decides whether a failed read is wrong, which
// lets the refusal test share this path.
void Read(const char* name, TRead& out)
{
    out.ok = ReadPsd(Corpus(name), out.doc, out.options, nullptr);
}

// Index order is bottom to top with a folder after its children, so one vector comparison checks
// count, order and names together.
std::vector<std::wstring> Names(const CMangaDocument& doc)
{
    std::vector<std::wstring> names;
    for (int i = 0; i < doc.LayerCount(); ++i)
        names.push_back(doc.GetLayer(i)->name);
    return names;
}

// Only the kinds named have names, and these.
void ExpectLosses(const TPsdLosses& losses, const std::vector<std::pair<EPsdLoss, std::vector<std::wstring>>>& kinds)
{
    // Starts with an empty list for every kind. A kind the caller leaves out must therefore have
    // no names, and an unexpected loss fails just as a missing one does.
    std::array<std::vector<std::wstring>, kPsdLossKinds> expected;
    for (const auto& [kind, names] : kinds)
        expected[static_cast<std::size_t>(kind)] = names;
    for (int k = 0; k < kPsdLossKinds; ++k)
        EXPECT_EQ(losses.names[static_cast<std::size_t>(k)], expected[static_cast<std::size_t>(k)]) << "kind " << k;
}

TEST(PsdCorpus, GimpLayerMaskIsLeftOutAndSaid)
{
    TRead r;
    Read("gimp-mask.psd", r);
    ASSERT_TRUE(r.ok) << PsdErrorText(r.options.error);
    EXPECT_EQ(Names(r.doc), (std::vector<std::wstring>{L"Ground", L"Masked"}));
    EXPECT_EQ(LayerPixel(*r.doc.GetLayer(0), 20, 8), 0xffffffffu);
    // The layer's own pixels, red on both sides of where the mask cut.
    EXPECT_EQ(LayerPixel(*r.doc.GetLayer(1), 3, 8), 0xffff0000u);
    EXPECT_EQ(LayerPixel(*r.doc.GetLayer(1), 20, 8), 0xffff0000u);
    ExpectLosses(r.options.losses, {{EPsdLoss::kLayerMask, {L"Masked"}}});
}

TEST(PsdCorpus, GimpOneHiddenLayerAtHalfOpacityKeepsBoth)
{
    TRead r;
    Read("gimp-hidden-half.psd", r);
    ASSERT_TRUE(r.ok) << PsdErrorText(r.options.error);
    ASSERT_EQ(r.doc.LayerCount(), 1);
    const CMangaLayer& layer = *r.doc.GetLayer(0);
    EXPECT_EQ(layer.name, L"Painted");
    EXPECT_EQ(layer.visible, 0);
    // Half of 255 is 127.5, so 127, 128 and 129 all pass, whichever way the opacity was rounded.
    EXPECT_NEAR(layer.alpha, 128, 1);
    EXPECT_EQ(LayerPixel(layer, 10, 10), 0xffff0000u);
    EXPECT_FALSE(r.options.losses.Any());
}

TEST(PsdCorpus, GimpGroupBuildsTheTreeAndAForeignModeIsSaid)
{
    TRead r;
    Read("gimp-group.psd", r);
    ASSERT_TRUE(r.ok) << PsdErrorText(r.options.error);
    // Fixes the positions used below: 0 and 1 are the children, 2 is their folder and 3 the layer
    // above it.
    ASSERT_EQ(Names(r.doc), (std::vector<std::wstring>{L"Inner A", L"Inner B", L"Group", L"Top"}));
    const CMangaLayer& group = *r.doc.GetLayer(2);
    EXPECT_TRUE(group.IsFolder());
    EXPECT_EQ(r.doc.GetLayer(0)->parentId, group.id);
    EXPECT_EQ(r.doc.GetLayer(1)->parentId, group.id);
    // A negative parent id means that the layer is in no folder.
    EXPECT_LT(r.doc.GetLayer(3)->parentId, 0);
    EXPECT_EQ(LayerPixel(*r.doc.GetLayer(0), 0, 0), 0xff0000ffu);
    const CMangaLayer& inner = *r.doc.GetLayer(1);
    EXPECT_EQ(inner.mode, 2) << "multiply";
    // The green block has opaque corners at (4, 3) and (13, 10), and the columns just outside it,
    // 3 and 14, are transparent. A shift by one pixel in any direction breaks at least one of the
    // four checks.
    EXPECT_EQ(LayerPixel(inner, 4, 3), 0xff00ff00u);
    EXPECT_EQ(LayerPixel(inner, 13, 10), 0xff00ff00u);
    EXPECT_EQ(LayerPixel(inner, 3, 3) >> 24, 0u);
    EXPECT_EQ(LayerPixel(inner, 14, 10) >> 24, 0u);
    EXPECT_EQ(r.doc.GetLayer(3)->mode, kBlendNormal) << "subtract opens as normal";
    EXPECT_EQ(LayerPixel(*r.doc.GetLayer(3), 5, 5), 0xff282828u);
    ExpectLosses(r.options.losses, {{EPsdLoss::kBlendMode, {L"Top"}}});
    // The entries are indexes into kPsdForeignBlendKeys, not keys. The size is asserted because
    // element 0 is read next.
    ASSERT_EQ(r.options.losses.blendModes.size(), 1u);
    EXPECT_STREQ(kPsdForeignBlendKeys[r.options.losses.blendModes[0]], "fsub");
}

TEST(PsdCorpus, PsdToolsAdjustmentLayerAndFillOpacityAreSaid)
{
    TRead r;
    Read("psdtools-adjustment.psd", r);
    ASSERT_TRUE(r.ok) << PsdErrorText(r.options.error);
    ASSERT_EQ(Names(r.doc), (std::vector<std::wstring>{L"Ground", L"Masked", L"Posterize 1"}));
    EXPECT_FALSE(r.doc.GetLayer(2)->HasPixelContent()) << "an empty layer stands for the adjustment";
    // A layer is listed under each kind of loss it has: Masked appears twice, once for its mask
    // and once for its fill opacity.
    ExpectLosses(r.options.losses, {{EPsdLoss::kLayerMask, {L"Masked"}},
                                    {EPsdLoss::kAdjustmentLayer, {L"Posterize 1"}},
                                    {EPsdLoss::kFillOpacity, {L"Masked"}}});
}

TEST(PsdCorpus, LayersKeptAsPixelsAndBlendingOptionsAreSaidApart)
{
    TRead r;
    Read("psdtools-kept-as-pixels.psd", r);
    ASSERT_TRUE(r.ok) << PsdErrorText(r.options.error);
    ASSERT_EQ(Names(r.doc), (std::vector<std::wstring>{L"Title", L"Placed", L"Solid fill", L"Gradient fill",
                                                       L"Curves 1", L"Knocked out", L"Clipped apart", L"Interior",
                                                       L"Red only", L"Defaults", L"Artboard 1 art", L"Artboard 1",
                                                       L"Artboard 2 art", L"Artboard 2"}));
    // The text, the smart object and the colour fill open with the pixels
    // the file stores for them; the gradient fill and the curves hold none.
    EXPECT_EQ(LayerPixel(*r.doc.GetLayer(0), 5, 3), 0xff0000ffu);
    EXPECT_EQ(LayerPixel(*r.doc.GetLayer(0), 2, 3) >> 24, 0u);
    EXPECT_EQ(LayerPixel(*r.doc.GetLayer(1), 3, 12), 0xff008000u);
    EXPECT_EQ(LayerPixel(*r.doc.GetLayer(2), 20, 14), 0xffffc800u);
    EXPECT_FALSE(r.doc.GetLayer(3)->HasPixelContent());
    EXPECT_FALSE(r.doc.GetLayer(4)->HasPixelContent());
    EXPECT_TRUE(r.doc.GetLayer(11)->IsFolder());
    EXPECT_EQ(r.doc.GetLayer(10)->parentId, r.doc.GetLayer(11)->id);
    // Defaults and Artboard 2 are in the tree but under no kind here, so reporting either of them
    // fails the test.
    ExpectLosses(r.options.losses, {{EPsdLoss::kTextLayer, {L"Title"}},
                                    {EPsdLoss::kSmartObject, {L"Placed"}},
                                    {EPsdLoss::kGeneratedPixels, {L"Solid fill"}},
                                    {EPsdLoss::kAdjustmentLayer, {L"Gradient fill", L"Curves 1"}},
                                    {EPsdLoss::kKnockout, {L"Knocked out"}},
                                    {EPsdLoss::kGroupBlending, {L"Clipped apart", L"Interior"}},
                                    {EPsdLoss::kChannelRestrictions, {L"Red only"}},
                                    {EPsdLoss::kArtboardBackground, {L"Artboard 1"}}});
}

// GIMP names the merged image's transparency among its channels: the alpha
// channel after it is the one left out, under its own name.
TEST(PsdCorpus, ChannelNamesThatIncludeTheTransparencyNameTheRightChannel)
{
    TRead r;
    Read("psdtools-alpha-names.psd", r);
    ASSERT_TRUE(r.ok) << PsdErrorText(r.options.error);
    ASSERT_EQ(Names(r.doc), std::vector<std::wstring>{L"Painted"});
    EXPECT_EQ(LayerPixel(*r.doc.GetLayer(0), 10, 10), 0xffff0000u);
    ExpectLosses(r.options.losses, {{EPsdLoss::kExtraChannels, {L"Alpha 1"}}});
}

TEST(PsdCorpus, ImageMagickTransparentPageKeepsItsAlpha)
{
    TRead r;
    Read("magick-transparent.psd", r);
    ASSERT_TRUE(r.ok) << PsdErrorText(r.options.error);
    ASSERT_GE(r.doc.LayerCount(), 1);
    const CMangaLayer& layer = *r.doc.GetLayer(r.doc.LayerCount() - 1);
    EXPECT_EQ(LayerPixel(layer, 0, 0) >> 24, 0u);
    // Alpha is about half while red stays at the full 0xff, so the colour is not premultiplied; if
    // it were, red would be near 0x80.
    const TBpp32 half = LayerPixel(layer, 4, 4);
    EXPECT_NEAR(static_cast<int>(half >> 24), 128, 1);
    EXPECT_EQ(half & 0xffffffu, 0xff0000u);
    EXPECT_EQ(LayerPixel(layer, 18, 12), 0xff0000ffu);
    EXPECT_FALSE(r.options.losses.Any());
}

TEST(PsdCorpus, WhatTheReaderCannotOpenIsRefusedWithItsReason)
{
    const struct {
        const char* name;
        EPsdError error;
    } kCases[] = {
        {"magick-16bit.psd", EPsdError::kUnsupportedDepth},
        {"magick-large.psb", EPsdError::kUnsupportedVersion},
        {"psdtools-lab.psd", EPsdError::kUnsupportedMode},
    };
    for (const auto& c : kCases) {
        // A new TRead for each file, so that an error left by the previous one cannot satisfy the
        // check.
        TRead r;
        Read(c.name, r);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.options.error, c.error) << c.name << ": " << PsdErrorText(r.options.error);
    }
}

}  // namespace psd_corpus_test
} // namespace vorn
