// Reading PSD files made by hand with the tests' own builder: colour modes,
// resources, layer records, folders, and the files that must be refused.
#include "engine/compose/colour_manager.h"
#include "engine/file/icc_profile_list.h"
#include "engine/support/file_system.h"
#include "psd_test_profiles.h"
#include "psd_test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <QTextCodec>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace vorn {
namespace psd_reader_test {

using test::Be16;
using test::Be32;
using test::BuildPsd;
using test::Bytes;
using test::LayerPixel;
using test::Plane;
using test::TPsdFileRecipe;
using test::TTestLayer;

// Fills each merged plane with one value (10, 20 and 30), so an opaque pixel of the merged image
// would read 0xff0a141e. The other fields keep the recipe's defaults, and tests change them
// afterwards. The planes hold w x h bytes each, so a test that alters width or height later leaves
// the header and the image data in disagreement, which the refusal cases below make use of.
TPsdFileRecipe Rgb(int w, int h)
{
    TPsdFileRecipe s;
    s.width = static_cast<std::uint32_t>(w);
    s.height = static_cast<std::uint32_t>(h);
    s.merged = {Plane(w, h, 10), Plane(w, h, 20), Plane(w, h, 30)};
    return s;
}

// Takes the rectangle in the order top, left, bottom, right, with bottom and right exclusive: (1,
// 1, 3, 4) is 3 wide and 2 high, 6 bytes per channel. The transparency channel, id -1, goes first,
// and red, green and blue follow as ids 0 to 2. Callers that clear, extend or prepend channels
// afterwards leave the rectangle as it is.
TTestLayer RgbLayer(int top, int left, int bottom, int right, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                    std::uint8_t a)
{
    TTestLayer l;
    l.top = top;
    l.left = left;
    l.bottom = bottom;
    l.right = right;
    const int w = right - left;
    const int h = bottom - top;
    l.channels = {{-1, Plane(w, h, a)}, {0, Plane(w, h, r)}, {1, Plane(w, h, g)}, {2, Plane(w, h, b)}};
    return l;
}

// Copies the characters without the terminating zero, because strlen stops before it.
Bytes Ascii(const char* s)
{
    return Bytes(s, s + std::strlen(s));
}

TEST(PsdReader, RefusesWhatItCannotReadWithAReason)
{
    // The changes are captureless lambdas, since they must convert to plain function pointers.
    // Each edits either the recipe or the finished bytes. The edit at byte 31 hits the length of
    // the resources: the header takes 26 bytes and the empty colour mode section a 4-byte length,
    // so the resource length sits at 30 to 33 and 0x7f in its second byte claims about 8 million
    // bytes.
    const struct {
        const char* what;
        void (*change)(TPsdFileRecipe&, Bytes&);
        EPsdError error;
        bool documentReset;
    } cases[] = {
        {"Lab mode", [](TPsdFileRecipe& s, Bytes&) { s.mode = 9; }, EPsdError::kUnsupportedMode, false},
        {"multichannel mode", [](TPsdFileRecipe& s, Bytes&) { s.mode = 7; }, EPsdError::kUnsupportedMode, false},
        {"16 bits", [](TPsdFileRecipe& s, Bytes&) { s.depth = 16; }, EPsdError::kUnsupportedDepth, false},
        {"8-bit bitmap", [](TPsdFileRecipe& s, Bytes&) { s.mode = 0; s.channels = 1; }, EPsdError::kUnsupportedDepth, false},
        {"large document", [](TPsdFileRecipe& s, Bytes&) { s.version = 2; }, EPsdError::kUnsupportedVersion, false},
        {"no channel", [](TPsdFileRecipe& s, Bytes&) { s.channels = 0; }, EPsdError::kBadSize, false},
        {"zero width", [](TPsdFileRecipe& s, Bytes&) { s.width = 0; }, EPsdError::kBadSize, false},
        {"huge height", [](TPsdFileRecipe& s, Bytes&) { s.height = 0x7fff0000u; }, EPsdError::kCanvasTooLarge, false},
        {"one pixel wider than the format", [](TPsdFileRecipe& s, Bytes&) { s.width = 30001; },
         EPsdError::kCanvasTooLarge, false},
        {"other signature", [](TPsdFileRecipe&, Bytes& b) { b[3] = 'X'; }, EPsdError::kNotPsd, false},
        {"header only", [](TPsdFileRecipe&, Bytes& b) { b.resize(20); }, EPsdError::kNotPsd, false},
        {"resources past the end", [](TPsdFileRecipe&, Bytes& b) { b[31] = 0x7f; }, EPsdError::kTruncated, false},
        {"merged rows missing", [](TPsdFileRecipe&, Bytes& b) { b.resize(b.size() - 5); }, EPsdError::kTruncated, false},
        {"ZIP merged image", [](TPsdFileRecipe& s, Bytes&) { s.mergedCompression = 2; }, EPsdError::kUnsupportedCompression, false},
        // A PackBits row that runs past its count: found while decoding.
        {"damaged layer row",
         [](TPsdFileRecipe& s, Bytes&) {
             // The channel bytes are the compression 1 (PackBits), a row count of 1, and then
             // 0x05, which announces six literal bytes. The row's single counted byte is that
             // header itself, so the run goes past the row at once. The error appears during
             // decoding, after the document has taken the file's size, hence the true in the last
             // column.
             TTestLayer l;
             l.right = 1;
             l.bottom = 1;
             l.channels = {{0, {}, Bytes{0, 1, 0, 1, 0x05, 1}}};
             s.layers = {l};
         },
         EPsdError::kDamagedImageData, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TPsdFileRecipe recipe = Rgb(6, 5);
        // Each change runs twice. The first call edits the recipe before the file is built, and
        // its byte edits land in this scratch buffer. The second call edits the built bytes, and
        // its recipe edits no longer matter. The buffer must stay large enough for the highest
        // index a case touches, now 31, and for the case that shortens the bytes by 5.
        Bytes unused(64);
        c.change(recipe, unused);
        Bytes bytes = BuildPsd(recipe);
        c.change(recipe, bytes);
        CMangaDocument doc(nullptr, nullptr);
        // Neither the size nor the layer kind matches what the 6 x 5 RGB file would give, so the
        // checks below can tell an untouched document from a reset one.
        ASSERT_TRUE(doc.Create(3, 3, 1));
        TPsdOpenOptions options;
        EXPECT_FALSE(test::ReadBytes(doc, bytes, options));
        EXPECT_EQ(options.error, c.error) << PsdErrorText(options.error);
        if (c.documentReset) {
            // The file's size with one empty 32-bit layer: nothing half read.
            // Files refused before any pixel leave the document as it was.
            EXPECT_EQ(doc.width, 6);
            ASSERT_EQ(doc.LayerCount(), 1);
            EXPECT_EQ(doc.GetLayer(0)->kind, kLayer32bpp);
            EXPECT_FALSE(doc.GetLayer(0)->HasPixelContent());
        } else {
            EXPECT_EQ(doc.width, 3) << "the document is untouched";
            EXPECT_EQ(doc.GetLayer(0)->kind, kLayer8bpp);
        }
    }
    CMangaDocument doc(nullptr, nullptr);
    TPsdOpenOptions options;
    // Goes to ReadPsd with a path instead of bytes, because failing to open the file is an error
    // that no file content can cause.
    EXPECT_FALSE(ReadPsd(L"/nonexistent/file.psd", doc, options, nullptr));
    EXPECT_EQ(options.error, EPsdError::kCannotOpen);
}

TEST(PsdReader, MergedImagesOfEveryModeBecomeOneLayer)
{
    // Grey 0, 100, 255 ...; bitmap 0b10100000 (pixels 0 and 2 black).
    TPsdFileRecipe grey;
    grey.mode = 1;
    grey.channels = 1;
    grey.width = 3;
    grey.height = 2;
    // The 8-bit layer stores darkness, not brightness: a grey value v is expected as 255 - v. So 0
    // becomes 255, 100 becomes 155, and the last byte, 3 at (2, 1), becomes 252. Compression 1
    // also takes this image through the PackBits path.
    grey.merged = {Bytes{0, 100, 255, 1, 2, 3}};
    grey.mergedCompression = 1;
    TPsdFileRecipe bitmap;
    bitmap.mode = 0;
    bitmap.depth = 1;
    bitmap.channels = 1;
    bitmap.width = 10;
    bitmap.height = 2;
    // Ten pixels take two bytes per row, and the low six bits of the second byte are padding. Row
    // 0 is 10100000 11000000, which sets pixels 0, 2, 8 and 9. Row 1 sets its padding bits on
    // purpose: if they reached the layer, the content would be wider than 10.
    bitmap.merged = {Bytes{0xa0, 0xc0, 0xff, 0xff}};
    TPsdFileRecipe indexed;
    indexed.mode = 2;
    indexed.channels = 1;
    indexed.width = 2;
    indexed.height = 1;
    // The palette is planar: 256 reds, then 256 greens, then 256 blues. Entry 7 therefore has its
    // parts at 7, 263 and 519 and gives 0x112233, while entry 0 stays black. A reader that took
    // the table as RGB triples would find other values.
    indexed.colourModeData.assign(768, 0);
    indexed.colourModeData[7] = 0x11;
    indexed.colourModeData[256 + 7] = 0x22;
    indexed.colourModeData[512 + 7] = 0x33;
    indexed.merged = {Bytes{7, 0}};
    TPsdFileRecipe cmyk;
    cmyk.mode = 4;
    cmyk.channels = 4;
    cmyk.width = 3;
    cmyk.height = 1;
    // PSD values are inverted ink: 255 is none.
    cmyk.merged = {Bytes{255, 255, 255}, Bytes{255, 255, 128}, Bytes{255, 255, 255}, Bytes{255, 0, 255}};

    CMangaDocument doc(nullptr, nullptr);
    TPsdOpenOptions options;
    ASSERT_TRUE(test::ReadBytes(doc, BuildPsd(grey), options));
    ASSERT_EQ(doc.LayerCount(), 1);
    const CMangaLayer* layer = doc.GetLayer(0);
    ASSERT_EQ(layer->kind, kLayer8bpp);
    EXPECT_EQ(layer->store8.GetPixel(0, 0), 255);
    EXPECT_EQ(layer->store8.GetPixel(1, 0), 155);
    EXPECT_EQ(layer->store8.GetPixel(2, 1), 252);

    ASSERT_TRUE(test::ReadBytes(doc, BuildPsd(bitmap), options));
    // The same document takes each file in turn, and a read replaces its layers, so the layer
    // pointer has to be fetched again after every read.
    layer = doc.GetLayer(0);
    ASSERT_EQ(layer->kind, kLayer1bpp);
    const int firstRow[] = {1, 0, 1, 0, 0, 0, 0, 0, 1, 1};
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(layer->store1.GetPixel(x, 0), firstRow[x]) << x;
    EXPECT_EQ(layer->store1.ContentBounds().width, 10) << "no bits past the last pixel";

    ASSERT_TRUE(test::ReadBytes(doc, BuildPsd(indexed), options));
    layer = doc.GetLayer(0);
    ASSERT_EQ(layer->kind, kLayer32bpp);
    EXPECT_EQ(layer->store32.GetPixel(0, 0), 0xff112233u);
    EXPECT_EQ(layer->store32.GetPixel(1, 0), 0xff000000u);

    ASSERT_TRUE(test::ReadBytes(doc, BuildPsd(cmyk), options));
    EXPECT_EQ(options.warnings, kPsdWarnCmykWithoutProfile);
    layer = doc.GetLayer(0);
    EXPECT_EQ(layer->store32.GetPixel(0, 0), 0xffffffffu) << "no ink is white";
    EXPECT_EQ(layer->store32.GetPixel(1, 0), 0xff000000u) << "full black";
    EXPECT_EQ(layer->store32.GetPixel(2, 0), 0xffff80ffu) << "half magenta";
}

TEST(PsdReader, ImageResourcesSetResolutionTargetAndGuides)
{
    TPsdFileRecipe recipe = Rgb(8, 8);
    // Each resolution is a 16.16 fixed-point number, so 300 << 16 means 300.0, and is followed by
    // four bytes of units. The two directions differ here so that the test can see both of them
    // entering the result.
    Bytes resolution;
    Be32(resolution, 300u << 16);
    Be32(resolution, 0x00010002);
    Be32(resolution, 72u << 16);
    Be32(resolution, 0x00010002);
    // After a version, two grid values and a count come entries of five bytes: a position in 1/32
    // pixel and a direction byte. 3216 / 32 is 100.5 and 64 / 32 is 2.0. The block has 16 + 5 + 5
    // + 4 = 30 bytes where a count of 1000 would need 5016, so the reader has to stop at the end
    // of the data and drop the entry that lacks its direction.
    Bytes guides;
    Be32(guides, 1);
    Be32(guides, 576);
    Be32(guides, 576);
    Be32(guides, 1000);  // far more than the block holds
    Be32(guides, 3216);
    guides.push_back(0);
    Be32(guides, 64);
    guides.push_back(1);
    Be32(guides, 96);  // the last guide is cut short
    // If the first two bytes of the 3-byte target resource were used, layer 0 would be active. The
    // check for layer 1 thus shows that the whole resource is skipped and the top layer chosen.
    recipe.resources = {{1005, resolution}, {1032, guides}, {1024, Bytes{0, 0, 1}}};
    recipe.layers = {RgbLayer(0, 0, 1, 1, 1, 2, 3, 255), RgbLayer(0, 0, 1, 1, 4, 5, 6, 255)};

    CMangaDocument doc(nullptr, nullptr);
    TPsdOpenOptions options;
    ASSERT_TRUE(test::ReadBytes(doc, BuildPsd(recipe), options));
    EXPECT_EQ(doc.dpi, 186) << "(300 + 72) / 2";
    ASSERT_EQ(doc.guides.size(), 2u);
    EXPECT_EQ(doc.guides[0].pos, 100.5);
    EXPECT_EQ(doc.guides[0].dir, 0);
    EXPECT_EQ(doc.guides[1].pos, 2.0);
    EXPECT_EQ(doc.guides[1].dir, 1);
    EXPECT_EQ(doc.ActiveIndex(), 1) << "a target resource of 3 bytes is ignored";

    // Target 0 differs from the top layer, 1, that is active when there is no target, so the
    // result can come from nowhere but the resource. Replacing the list also drops the resolution.
    recipe.resources = {{1024, Bytes{0, 0}}};
    ASSERT_TRUE(test::ReadBytes(doc, BuildPsd(recipe), options));
    EXPECT_EQ(doc.ActiveIndex(), 0);
    EXPECT_EQ(doc.dpi, 600) << "no resolution resource: the default";

    // 16.16 values as other programs store them round to the nearest dpi.
    const struct {
        // What gets rounded is the mean of the two directions, with halves going up: 300 and 71
        // give 185.5 and so 186. Plain truncation would turn the first two rows into 71 and 299.
        std::uint32_t horizontal, vertical;
        int dpi;
    } kRounding[] = {
        {0x0047fffe, 0x0047fffe, 72},   // 71.99997
        {0x012bfff0, 0x012bfff0, 300},  // 299.9998
        {0x00488000, 0x00488000, 73},   // 72.5 rounds up
        {0x00487fff, 0x00487fff, 72},   // just below 72.5
        {300u << 16, 71u << 16, 186},   // 185.5
    };
    for (const auto& r : kRounding) {
        Bytes fixed;
        Be32(fixed, r.horizontal);
        Be32(fixed, 0x00010002);
        Be32(fixed, r.vertical);
        Be32(fixed, 0x00010002);
        recipe.resources = {{1005, fixed}};
        ASSERT_TRUE(test::ReadBytes(doc, BuildPsd(recipe), options));
        EXPECT_EQ(doc.dpi, r.dpi) << std::hex << r.horizontal;
    }
}

// The merged image is a picture of the layers: a file read from its layer
// records opens whatever its merged image holds, and an empty record whose
// bottom lies above its top is an empty layer.
TEST(PsdReader, LayeredFilesDoNotDependOnTheirMergedImage)
{
    TPsdFileRecipe recipe = Rgb(5, 4);
    // The first layer covers columns 1 to 3 and rows 1 to 2, and the second becomes the inverted,
    // empty record. Its colour 10, 20, 30 is 0x0a141e, expected at (1, 1), while (0, 0) lies
    // outside and must stay clear.
    recipe.layers = {RgbLayer(1, 1, 3, 4, 10, 20, 30, 255), test::TTestLayer()};
    // This reference points into the vector, so no layer may be added to the recipe while it is in
    // use.
    test::TTestLayer& fill = recipe.layers[1];
    // The height comes to 0 - 4 = -4 and the width to 0 - 5 = -5. Their product is +20, exactly
    // the canvas area, so a reader that looked at the product alone would expect 20 pixels per
    // channel. Each side has to be checked by itself.
    fill.top = 4;
    fill.bottom = 0;
    fill.left = 5;
    fill.right = 0;
    // The third member gives a channel's bytes as they stand in the file, compression code
    // included. Here each channel is the two-byte code 0 with no pixels behind it.
    fill.channels = {{-1, {}, Bytes{0, 0}}, {0, {}, Bytes{0, 0}}, {1, {}, Bytes{0, 0}}, {2, {}, Bytes{0, 0}}};
    fill.name = Ascii("Color Fill 1");
    const Bytes whole = BuildPsd(recipe);
    const struct {
        const char* what;
        Bytes bytes;
    } kForms[] = {
        {"whole", whole},
        {"merged image a few bytes short", Bytes(whole.begin(), whole.end() - 7)},
        {"no merged image at all", Bytes(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(3 * 20 + 2))},
    };
    // The same compression is refused in the first test, where the file has no layers and the
    // merged image is needed. With layer records present it must not matter.
    TPsdFileRecipe zip = recipe;
    zip.mergedCompression = 2;
    for (const auto& form : kForms) {
        SCOPED_TRACE(form.what);
        CMangaDocument doc(nullptr, nullptr);
        TPsdOpenOptions options;
        ASSERT_TRUE(test::ReadBytes(doc, form.bytes, options)) << PsdErrorText(options.error);
        ASSERT_EQ(doc.LayerCount(), 2);
        EXPECT_EQ(LayerPixel(*doc.GetLayer(0), 1, 1), 0xff0a141eu);
        EXPECT_EQ(LayerPixel(*doc.GetLayer(0), 0, 0), 0u);
        EXPECT_EQ(doc.GetLayer(1)->name, L"Color Fill 1");
        EXPECT_FALSE(doc.GetLayer(1)->HasPixelContent());
    }
    CMangaDocument doc(nullptr, nullptr);
    TPsdOpenOptions options;
    EXPECT_TRUE(test::ReadBytes(doc, BuildPsd(zip), options)) << "a ZIP merged image is not read";
}

// A file without layer records shows its merged image: an extra channel the
// file does not name is its transparency, the colour blended over white.
TEST(PsdReader, FlatImagesKeepTheirTransparency)
{
    TPsdFileRecipe recipe = Rgb(4, 1);
    recipe.channels = 4;
    // Stored over white: opaque red, half-transparent blue, nothing.
    recipe.merged = {Bytes{255, 128, 255, 0}, Bytes{0, 128, 255, 0}, Bytes{0, 255, 255, 0},
                     Bytes{255, 127, 0, 255}};
    CMangaDocument doc(nullptr, nullptr);
    TPsdOpenOptions options;
    ASSERT_TRUE(test::ReadBytes(doc, BuildPsd(recipe), options));
    const CMangaLayer& layer = *doc.GetLayer(0);
    EXPECT_EQ(LayerPixel(layer, 0, 0), 0xffff0000u);
    EXPECT_EQ(LayerPixel(layer, 1, 0), 0x7f0000ffu);
    EXPECT_EQ(LayerPixel(layer, 2, 0) >> 24, 0u);
    EXPECT_EQ(LayerPixel(layer, 3, 0), 0xff000000u);
    EXPECT_FALSE(options.losses.Any());

    // Named, the channel is a spot or alpha channel: left out, and said.
    Bytes names;
    names.push_back(9);
    for (const char c : std::string("Varnish 1"))
        names.push_back(static_cast<std::uint8_t>(c));
    recipe.resources = {{1006, names}};
    ASSERT_TRUE(test::ReadBytes(doc, BuildPsd(recipe), options));
    // The third pixel had alpha 0 before. With the channel named, its stored white is now expected
    // as opaque, which shows that the channel no longer acts as transparency.
    EXPECT_EQ(LayerPixel(*doc.GetLayer(0), 2, 0), 0xffffffffu);
    EXPECT_EQ(options.losses.Of(EPsdLoss::kExtraChannels), std::vector<std::wstring>{L"Varnish 1"});
}

// What a layer cannot keep is left out and reported per kind with the
// layers' names; the layers themselves open as they would without it.
// Adjustment and fill layers are reported by whether they opened with
// pixels; text layers and smart objects keep theirs.
TEST(PsdReader, WhatCannotBeKeptIsReportedWithTheLayerNames)
{
    const auto block = [](const char* key, Bytes data) { return test::InfoBlock(key, data); };
    // A mask block of 20 bytes: the rectangle as top, left, bottom and right, then the default
    // colour, the flags and two bytes of padding. This one covers 2 x 2 pixels and counts as a
    // mask even though its layer has no -2 channel.
    Bytes maskRect;
    for (const std::uint32_t v : {0u, 0u, 2u, 2u})
        Be32(maskRect, v);
    maskRect.insert(maskRect.end(), {255, 0, 0, 0});
    // The same 20 bytes with a rectangle of no area, which must not be reported as a mask.
    Bytes emptyMask;
    for (int i = 0; i < 4; ++i)
        Be32(emptyMask, 0);
    emptyMask.insert(emptyMask.end(), {0, 0, 0, 0});
    // An artboard's descriptor (version 16, no name, class "null") with its
    // one item, the background type (1 white, 3 transparent).
    const auto artboard = [](std::uint32_t type) {
        // The class has a length of 0, which in a descriptor means that a four-character code
        // follows, here "null". The final 1 is the number of items.
        Bytes d{0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 'n', 'u', 'l', 'l', 0, 0, 0, 1};
        // A length other than 0 announces a key of that many characters, and
        // "artboardBackgroundType" has 22. The number must change together with the string below,
        // or the rest of the descriptor is read out of step.
        Be32(d, 22);
        for (const char c : std::string("artboardBackgroundType"))
            d.push_back(static_cast<std::uint8_t>(c));
        d.insert(d.end(), {'l', 'o', 'n', 'g'});
        Be32(d, type);
        return d;
    };
    // A case's name does three jobs: it is the layer's name in the file, it selects the extra data
    // in the chain below, and it is the name expected in the loss report. Renaming a case here
    // without changing the chain leaves its layer without its block.
    const struct {
        const char* name;
        void (*change)(test::TTestLayer&);
        const char* key;
        std::vector<EPsdLoss> kinds;
        bool pixels = true;
    } kCases[] = {
        {"plain", [](test::TTestLayer&) {}, "norm", {}},
        {"masked", [](test::TTestLayer& l) { l.channels.push_back({-2, Plane(2, 2, 200)}); }, "norm", {EPsdLoss::kLayerMask}},
        {"vector masked", nullptr, "norm", {EPsdLoss::kVectorMask}},
        {"curves", nullptr, "norm", {EPsdLoss::kGeneratedPixels}},
        {"colour fill", nullptr, "norm", {EPsdLoss::kGeneratedPixels}},
        {"empty levels", [](test::TTestLayer& l) { l.channels.clear(); }, "norm", {EPsdLoss::kAdjustmentLayer}, false},
        {"empty gradient", [](test::TTestLayer& l) { l.channels.clear(); }, "norm", {EPsdLoss::kAdjustmentLayer}, false},
        {"text", nullptr, "norm", {EPsdLoss::kTextLayer}},
        {"old text", nullptr, "norm", {EPsdLoss::kTextLayer}},
        {"smart object", nullptr, "norm", {EPsdLoss::kSmartObject}},
        {"linked smart object", nullptr, "norm", {EPsdLoss::kSmartObject}},
        {"knockout", nullptr, "norm", {EPsdLoss::kKnockout}},
        {"knockout off", nullptr, "norm", {}},
        {"clipped apart", nullptr, "norm", {EPsdLoss::kGroupBlending}},
        {"clipped as group", nullptr, "norm", {}},
        {"interior as group", nullptr, "norm", {EPsdLoss::kGroupBlending}},
        {"interior apart", nullptr, "norm", {}},
        {"red only", nullptr, "norm", {EPsdLoss::kChannelRestrictions}},
        {"no restriction", nullptr, "norm", {}},
        {"white artboard", nullptr, "norm", {EPsdLoss::kArtboardBackground}},
        {"artboard of old", nullptr, "norm", {EPsdLoss::kArtboardBackground}},
        {"clear artboard", nullptr, "norm", {}},
        {"shadowed", nullptr, "norm", {EPsdLoss::kLayerEffects}},
        {"old effects off", nullptr, "norm", {}},
        {"old effects on", nullptr, "norm", {EPsdLoss::kLayerEffects}},
        {"fill 50", nullptr, "norm", {EPsdLoss::kFillOpacity}},
        {"fill 100", nullptr, "norm", {}},
        {"dissolve", nullptr, "diss", {EPsdLoss::kBlendMode}},
        {"subtract", nullptr, "fsub", {EPsdLoss::kBlendMode}},
        {"multiply", nullptr, "mul ", {}},
        {"rect mask", nullptr, "norm", {EPsdLoss::kLayerMask}},
        {"empty mask data", nullptr, "norm", {}},
    };
    TPsdFileRecipe recipe = Rgb(4, 4);
    for (const auto& c : kCases) {
        test::TTestLayer l = RgbLayer(0, 0, 2, 2, 9, 8, 7, 255);
        l.name = Ascii(c.name);
        l.key = c.key;
        if (c.change)
            c.change(l);
        // The change functions cannot capture the block builder or the mask bytes, so cases that
        // need those get them here by name. Names absent from the chain, such as "plain" or
        // "dissolve", go without a block. Several pairs differ in one value: "knockout" has 1
        // where "knockout off" has 0, and "fill 50" stores 128 of 255 where "fill 100" stores 255.
        // The 24 zero bytes of "artboard of old" hold no background type, and the background is
        // then reported as lost.
        const std::string name = c.name;
        if (name == "vector masked")
            l.blocks = block("vmsk", Bytes(12, 0));
        else if (name == "curves")
            l.blocks = block("curv", Bytes(8, 0));
        else if (name == "colour fill")
            l.blocks = block("SoCo", Bytes(16, 0));
        else if (name == "empty levels")
            l.blocks = block("levl", Bytes(8, 0));
        else if (name == "empty gradient")
            l.blocks = block("GdFl", Bytes(16, 0));
        else if (name == "text")
            l.blocks = block("TySh", Bytes(16, 0));
        else if (name == "old text")
            l.blocks = block("tySh", Bytes(16, 0));
        else if (name == "smart object")
            l.blocks = block("SoLd", Bytes(16, 0));
        else if (name == "linked smart object")
            l.blocks = block("SoLE", Bytes(16, 0));
        else if (name == "knockout")
            l.blocks = block("knko", Bytes{1, 0, 0, 0});
        else if (name == "knockout off")
            l.blocks = block("knko", Bytes{0, 0, 0, 0});
        else if (name == "clipped apart")
            l.blocks = block("clbl", Bytes{0, 0, 0, 0});
        else if (name == "clipped as group")
            l.blocks = block("clbl", Bytes{1, 0, 0, 0});
        else if (name == "interior as group")
            l.blocks = block("infx", Bytes{1, 0, 0, 0});
        else if (name == "interior apart")
            l.blocks = block("infx", Bytes{0, 0, 0, 0});
        else if (name == "red only")
            l.blocks = block("brst", Bytes{0, 0, 0, 1, 0, 0, 0, 2});
        else if (name == "no restriction")
            l.blocks = block("brst", Bytes{});
        else if (name == "white artboard")
            l.blocks = block("artb", artboard(1));
        else if (name == "artboard of old")
            l.blocks = block("artb", Bytes(24, 0));
        else if (name == "clear artboard")
            l.blocks = block("abdd", artboard(3));
        else if (name == "shadowed")
            l.blocks = block("lfx2", Bytes(8, 0));
        else if (name == "old effects off")
            l.blocks = block("lrFX", Bytes{0, 0, 0, 0});
        else if (name == "old effects on")
            l.blocks = block("lrFX", Bytes{0, 0, 0, 1, 0, 0, 0, 0});
        else if (name == "fill 50")
            l.blocks = block("iOpa", Bytes{128, 0, 0, 0});
        else if (name == "fill 100")
            l.blocks = block("iOpa", Bytes{255, 0, 0, 0});
        else if (name == "rect mask")
            l.maskData = maskRect;
        else if (name == "empty mask data")
            l.maskData = emptyMask;
        recipe.layers.push_back(l);
    }
    // A folder whose own mode (in its section block) is one the document
    // lacks, and its end record, which reports nothing.
    test::TTestLayer end;
    end.section = 3;
    end.name = Ascii("</Layer group>");
    end.blocks = block("lfx2", Bytes(8, 0));
    test::TTestLayer group;
    group.section = 1;
    // The record's own key says "pass" and the section block says "lbrn". The report expected
    // below names the folder under blend modes, so the section's key has to win.
    group.sectionKey = "lbrn";
    group.key = "pass";
    group.name = Ascii("burnt group");
    // Records run from bottom to top, so a folder's end record stands below its contents and the
    // folder itself above them. Every case layer thus ends up inside the folder. As the end record
    // leaves no layer, document layer i is case i, which the index lookups below rely on, and the
    // folder comes last.
    recipe.layers.insert(recipe.layers.begin(), end);
    recipe.layers.push_back(group);

    CMangaDocument doc(nullptr, nullptr);
    TPsdOpenOptions options;
    ASSERT_TRUE(test::ReadBytes(doc, BuildPsd(recipe), options)) << PsdErrorText(options.error);
    ASSERT_EQ(doc.LayerCount(), static_cast<int>(std::size(kCases)) + 1);
    const auto caseIndex = [&](const std::string& name) {
        for (int i = 0; i < static_cast<int>(std::size(kCases)); ++i)
            if (name == kCases[i].name)
                return i;
        return -1;
    };
    for (int i = 0; i < static_cast<int>(std::size(kCases)); ++i) {
        const CMangaLayer& layer = *doc.GetLayer(i);
        EXPECT_EQ(LayerPixel(layer, 1, 1), kCases[i].pixels ? 0xff090807u : 0u)
            << kCases[i].name << ": the pixels as stored";
    }
    EXPECT_EQ(doc.GetLayer(caseIndex("dissolve"))->mode, kBlendNormal) << "dissolve opens as normal";
    EXPECT_EQ(doc.GetLayer(caseIndex("multiply"))->mode, 2);

    // Built in table order, which is the layers' order from bottom to top, with the folder last.
    // Comparing whole lists for every kind also catches a loss reported for a layer that should
    // have none.
    std::array<std::vector<std::wstring>, kPsdLossKinds> expected;
    for (const auto& c : kCases)
        for (const EPsdLoss kind : c.kinds)
            expected[static_cast<std::size_t>(kind)].push_back(QString::fromLatin1(c.name).toStdWString());
    expected[static_cast<std::size_t>(EPsdLoss::kBlendMode)].push_back(L"burnt group");
    for (int kind = 0; kind < kPsdLossKinds; ++kind)
        EXPECT_EQ(options.losses.names[static_cast<std::size_t>(kind)], expected[static_cast<std::size_t>(kind)])
            << "kind " << kind;
    // Gives the index of a four-character blend key that the document has no mode for, and -1 for
    // one it does have, such as "norm".
    const auto index = [](const char* key) { return PsdForeignBlendIndex(reinterpret_cast<const std::uint8_t*>(key)); };
    // The extra parentheses keep the preprocessor from splitting the macro's argument at the
    // commas inside the braces.
    EXPECT_EQ(options.losses.blendModes, (std::vector<int>{index("diss"), index("fsub"), index("lbrn")}));
    EXPECT_EQ(index("diss"), 0);
    EXPECT_EQ(index("norm"), -1);

    // A second read starts afresh.
    ASSERT_TRUE(test::ReadBytes(doc, BuildPsd(Rgb(4, 4)), options));
    EXPECT_FALSE(options.losses.Any());
}

TEST(PsdReader, LayerRecordsGiveNamesModesFlagsAndPixels)
{
    TPsdFileRecipe recipe = Rgb(8, 6);
    QTextCodec* sjis = QTextCodec::codecForName("Shift-JIS");
    // The codec comes from Qt at run time and can be missing, and the next line calls through the
    // pointer.
    ASSERT_NE(sjis, nullptr);
    const QByteArray japanese = sjis->fromUnicode(QString::fromUtf8("\u6f2b\u753b"));

    // Colour and alpha all differ, so a swapped channel would show: 128, 200, 100 and 50 make
    // 0x80c86432. The name is given just as Shift-JIS bytes, with no Unicode block beside it.
    TTestLayer shiftJis = RgbLayer(0, 0, 2, 2, 200, 100, 50, 128);
    shiftJis.name.assign(japanese.begin(), japanese.end());
    shiftJis.key = "fdiv";
    shiftJis.opacity = 77;
    shiftJis.flags = 1 | 2;  // protected alpha, hidden
    shiftJis.clipping = 1;
    TTestLayer unicode = RgbLayer(1, 1, 3, 3, 9, 9, 9, 255);
    // The record carries two different names, so the result shows which one is used. The last
    // character lies above U+FFFF and takes two UTF-16 units, which must come out as one character
    // where wchar_t has 32 bits.
    unicode.name = Ascii("plain");
    unicode.writeLuni = true;
    unicode.unicode = u"\u30ab\u30e9\u30fc\U0001F58C";
    unicode.key = "div ";
    unicode.compression = 1;
    TTestLayer unknownKey = RgbLayer(0, 0, 1, 1, 1, 1, 1, 1);
    unknownKey.key = "smud";
    // Grey with transparency in an RGB file is not how RGB files are made,
    // but a record without -1 is opaque and one with ids 0..2 is RGB.
    TTestLayer noAlpha;
    noAlpha.bottom = 2;
    noAlpha.right = 3;
    noAlpha.channels = {{0, Plane(3, 2, 40)}, {1, Plane(3, 2, 50)}, {2, Plane(3, 2, 60)}};
    // A user mask and a real user mask of their own sizes, before the
    // colour channels; the layer after them must still be in step.
    TTestLayer masked = RgbLayer(2, 2, 4, 5, 70, 80, 90, 255);
    // The layer has 3 x 2 = 6 pixels, but these masks hold 49 and 3 bytes. A reader that skipped
    // them by the layer's size instead of each channel's stored length would take mask bytes for
    // colour, here and in the next layer.
    masked.channels.insert(masked.channels.begin(), {{-2, Plane(7, 7, 1)}, {-3, Plane(1, 3, 2)}});
    TTestLayer after = RgbLayer(5, 7, 6, 8, 1, 2, 3, 4);
    recipe.layers = {shiftJis, unicode, unknownKey, noAlpha, masked, after};

    CMangaDocument doc(nullptr, nullptr);
    TPsdOpenOptions options;
    ASSERT_TRUE(test::ReadBytes(doc, BuildPsd(recipe), options)) << PsdErrorText(options.error);
    ASSERT_EQ(doc.LayerCount(), 6);
    const CMangaLayer& a = *doc.GetLayer(0);
    EXPECT_EQ(a.name, L"\u6f2b\u753b");
    EXPECT_EQ(a.mode, 5);
    EXPECT_EQ(a.alpha, 77);
    EXPECT_EQ(a.visible, 0);
    EXPECT_EQ(a.protectAlpha, 1);
    EXPECT_EQ(a.clipping, 1);
    EXPECT_EQ(LayerPixel(a, 1, 1), 0x80c86432u);
    EXPECT_EQ(LayerPixel(a, 2, 2), 0u);

    const CMangaLayer& b = *doc.GetLayer(1);
    EXPECT_EQ(b.name, L"\u30ab\u30e9\u30fc\U0001F58C") << "the Unicode name wins";
    EXPECT_EQ(b.mode, 11);
    EXPECT_EQ(b.visible, 1);
    EXPECT_EQ(LayerPixel(b, 2, 2), 0xff090909u);
    EXPECT_EQ(doc.GetLayer(2)->mode, 1);
    EXPECT_EQ(LayerPixel(*doc.GetLayer(3), 2, 1), 0xff28323cu);
    EXPECT_EQ(LayerPixel(*doc.GetLayer(3), 3, 1), 0u);
    EXPECT_EQ(LayerPixel(*doc.GetLayer(4), 4, 3), 0xff46505au);
    EXPECT_EQ(LayerPixel(*doc.GetLayer(5), 7, 5), 0x04010203u);
    EXPECT_EQ(doc.ActiveIndex(), 5) << "the top layer without a target resource";
}

TEST(PsdReader, RecordsOutsideTheCanvasKeepOneCanvasAround)
{
    TPsdFileRecipe recipe = Rgb(8, 8);
    // Top -10 and left -20, 30 x 14: the rows from -8 and the columns from
    // -8 are kept, the rest is beyond one canvas size.
    TTestLayer offset;
    offset.top = -10;
    offset.left = -20;
    offset.bottom = 4;
    offset.right = 10;
    Bytes red(30 * 14);
    // Red encodes the position within the record as x + 10y. The largest value is 29 + 130 = 159,
    // so nothing wraps, and a shift by one row or column changes the value.
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 30; ++x)
            red[static_cast<std::size_t>(y * 30 + x)] = static_cast<std::uint8_t>(x + 10 * y);
    offset.channels = {{0, red}, {1, Plane(30, 14, 0)}, {2, Plane(30, 14, 0)}};
    // One row a million pixels wide: only the part near the canvas is kept,
    // without memory for the rest.
    TTestLayer wide;
    wide.top = 2;
    wide.bottom = 3;
    wide.left = -500000;
    wide.right = 500000;
    // The conversion keeps the low byte, so the row repeats 0 to 255. The part that is kept must
    // start at the right column of the million, or the ramp is out of phase.
    Bytes ramp(1000000);
    for (std::size_t x = 0; x < ramp.size(); ++x)
        ramp[x] = static_cast<std::uint8_t>(x);
    wide.channels = {{0, ramp}, {1, Plane(1000000, 1, 7)}, {2, Plane(1000000, 1, 7)}};
    recipe.layers = {offset, wide};

    CMangaDocument doc(nullptr, nullptr);
    TPsdOpenOptions options;
    ASSERT_TRUE(test::ReadBytes(doc, BuildPsd(recipe), options)) << PsdErrorText(options.error);
    const CMangaLayer& a = *doc.GetLayer(0);
    // Adding 20 and 10 turns canvas positions into positions in the record. The corner (-8, -8) is
    // record pixel (12, 2) with red 12 + 20 = 32, and (9, 3) is the record's last pixel. Alpha is
    // 0xff because the record has no -1 channel.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{-8, -8}, std::pair{9, 3}, std::pair{-1, 2}})
        EXPECT_EQ(LayerPixel(a, x, y), 0xff000000u | (static_cast<TBpp32>((x + 20) + 10 * (y + 10)) & 0xff) << 16)
            << x << "," << y;
    // The record does have data at column -9, since it starts at -20, so a clear pixel here comes
    // from the cut at one canvas width.
    EXPECT_EQ(LayerPixel(a, -9, 0) >> 24, 0u) << "beyond one canvas width";
    const CMangaLayer& b = *doc.GetLayer(1);
    // Covers the canvas with one canvas width on either side, columns -8 to 15. At x = -8 the ramp
    // is at 499992, whose low byte is 24, so the pixel is 0xff180707.
    for (int x = -8; x < 16; ++x)
        EXPECT_EQ(LayerPixel(b, x, 2), 0xff000707u | (static_cast<TBpp32>((x + 500000) & 0xff) << 16)) << x;
    EXPECT_LT(b.store32.width, 1000);
}

TEST(PsdReader, FolderRecordsBuildTheLayerTree)
{
    // Bottom to top: end of "outer", a layer, end of "inner", a layer,
    // "inner" (closed, pass-through), "outer" (open), a top layer.
    TPsdFileRecipe recipe = Rgb(4, 4);
    // Section 3 marks the end of a folder, 1 an open folder and 2 a closed one. Because records
    // run upwards, an end record opens the nesting for the layers after it, and the folder record
    // closes it.
    TTestLayer endOuter;
    endOuter.section = 3;
    TTestLayer endInner = endOuter;
    TTestLayer one = RgbLayer(0, 0, 1, 1, 1, 1, 1, 255);
    one.name = Ascii("one");
    TTestLayer two = one;
    two.name = Ascii("two");
    TTestLayer inner;
    inner.name = Ascii("inner");
    // The pass-through mode is given in the section block, not in the record's own key, and must
    // arrive as mode 0. The folder "outer" has just its own key, "scrn", and must arrive as mode
    // 7.
    inner.section = 2;
    inner.sectionKey = "pass";
    TTestLayer outer;
    outer.name = Ascii("outer");
    outer.section = 1;
    outer.key = "scrn";
    TTestLayer top = one;
    top.name = Ascii("top");
    recipe.layers = {endOuter, one, endInner, two, inner, outer, top};

    CMangaDocument doc(nullptr, nullptr);
    TPsdOpenOptions options;
    ASSERT_TRUE(test::ReadBytes(doc, BuildPsd(recipe), options));
    ASSERT_EQ(doc.LayerCount(), 5) << "end-of-folder records leave no layer";
    const std::wstring names[] = {L"one", L"two", L"inner", L"outer", L"top"};
    // Indices of the parents, -1 for the top level: "one" and "inner" belong to "outer" at 3, and
    // "two" belongs to "inner" at 2. Layers store their parent's id rather than its index, hence
    // the lookup in the loop.
    const int parents[] = {3, 2, 3, -1, -1};
    for (int i = 0; i < 5; ++i) {
        const CMangaLayer& l = *doc.GetLayer(i);
        EXPECT_EQ(l.name, names[i]);
        EXPECT_EQ(l.parentId < 0 ? -1 : doc.FindLayerIndexById(l.parentId), parents[i]) << i;
    }
    EXPECT_EQ(doc.GetLayer(2)->kind, kLayerFolder);
    EXPECT_FALSE(doc.GetLayer(2)->IsFolderOpen());
    EXPECT_EQ(doc.GetLayer(2)->mode, 0);
    EXPECT_TRUE(doc.GetLayer(3)->IsFolderOpen());
    EXPECT_EQ(doc.GetLayer(3)->mode, 7);

    // Unmatched records stay at the top level.
    recipe.layers = {one, inner, endOuter, two};
    ASSERT_TRUE(test::ReadBytes(doc, BuildPsd(recipe), options));
    ASSERT_EQ(doc.LayerCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(doc.GetLayer(i)->parentId, -1);

    // Nothing but folder ends: the merged image is the picture.
    recipe.layers = {endOuter, endInner};
    ASSERT_TRUE(test::ReadBytes(doc, BuildPsd(recipe), options));
    ASSERT_EQ(doc.LayerCount(), 1);
    EXPECT_TRUE(doc.GetLayer(0)->HasPixelContent());
}

TEST(PsdReader, CmykLayersWithoutProfileUseTheSimpleFormula)
{
    TPsdFileRecipe recipe;
    recipe.mode = 4;
    recipe.channels = 4;
    recipe.width = 2;
    recipe.height = 1;
    // The merged image has no ink anywhere. It would open as white, so the colours checked below
    // must come from the layer.
    recipe.merged = {Plane(2, 1, 255), Plane(2, 1, 255), Plane(2, 1, 255), Plane(2, 1, 255)};
    TTestLayer ink;
    ink.right = 2;
    ink.bottom = 1;
    // In the second pixel K' is 204 and the alpha 100. M' and Y' are 255, so green and blue are
    // 204 = 0xcc, red comes to 40 = 0x28, and with alpha 0x64 the pixel is 0x6428cccc. The first
    // pixel has full yellow ink alone.
    ink.channels = {{-1, Bytes{255, 100}}, {0, Bytes{255, 51}}, {1, Bytes{255, 255}},
                    {2, Bytes{0, 255}},    {3, Bytes{255, 204}}};
    recipe.layers = {ink};
    CMangaDocument doc(nullptr, nullptr);
    TPsdOpenOptions options;
    ASSERT_TRUE(test::ReadBytes(doc, BuildPsd(recipe), options));
    EXPECT_EQ(options.warnings, kPsdWarnCmykWithoutProfile);
    // Red = K' C' / 255: 204 x 51 / 255 = 40.8 -> 40.
    EXPECT_EQ(LayerPixel(*doc.GetLayer(0), 0, 0), 0xffffff00u);
    EXPECT_EQ(LayerPixel(*doc.GetLayer(0), 1, 0), 0x6428cccc);
}

// An embedded CMYK profile goes into the colour manager; with a monitor
// profile set, colours are converted for it and the proof view is on,
// else for sRGB with the warning saying so.
TEST(PsdReader, CmykProfilesGoToTheColourManager)
{
    TPsdFileRecipe recipe;
    recipe.mode = 4;
    recipe.channels = 4;
    recipe.width = 2;
    recipe.height = 1;
    // One pixel without ink and one with all four inks at full strength, the two ends of the
    // profile's range.
    recipe.merged = {Bytes{255, 0}, Bytes{255, 0}, Bytes{255, 0}, Bytes{255, 0}};
    const Bytes cmyk = test::MakeCmykProfile();
    recipe.resources = {{1039, cmyk}};
    const Bytes file = BuildPsd(recipe);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Bytes srgb = test::SrgbProfileBytes();
    const QString monitor = dir.filePath(QStringLiteral("monitor.icc"));
    ASSERT_TRUE(test::SaveFileBytes(monitor, srgb));
    // A monitor profile file larger than any profile is not read: as none.
    const QString oversized = dir.filePath(QStringLiteral("oversized.icc"));
    // The content starts as the same valid profile, so its size is the one thing that can rule
    // this file out.
    ASSERT_TRUE(test::SaveFileBytes(oversized, srgb));
    ASSERT_TRUE(QFile::resize(oversized, qint64{kMaxIccFileSize} + 1)); // sparse
    const std::pair<QString, bool> monitors[] = {{QString(), false}, {monitor, true}, {oversized, false}};
    for (const auto& [monitorFile, withMonitor] : monitors) {
        SCOPED_TRACE(monitorFile.toStdString());
        // The path has to be set before the file is read, as the conversion chosen while reading
        // depends on it.
        SetMonitorProfilePath(monitorFile.toStdWString());
        CMangaDocument doc(nullptr, nullptr);
        TPsdOpenOptions options;
        ASSERT_TRUE(test::ReadBytes(doc, file, options));
        const CColorManager& cm = *doc.colorManager;
        // The embedded profile must be kept byte for byte, whichever way the colours are
        // converted.
        EXPECT_EQ(cm.GetCmykProfileData(), cmyk);
        EXPECT_EQ(options.warnings, withMonitor ? 0u : kPsdWarnCmykProfileToSrgb);
        EXPECT_EQ(cm.IsCmykView(), withMonitor);
        EXPECT_EQ(cm.IsEnabled(), withMonitor);
        EXPECT_EQ(cm.GetRgbProfileData(), withMonitor ? srgb : Bytes());
        // No ink is paper white, all ink nearly black, through the profile.
        EXPECT_EQ(LayerPixel(*doc.GetLayer(0), 0, 0) & 0xf0f0f0u, 0xf0f0f0u);
        EXPECT_LT(LayerPixel(*doc.GetLayer(0), 1, 0) & 0xffu, 0x40u);
    }
    // The setting lives outside the documents and would carry over to later tests, pointing into a
    // temporary folder that is removed when this test ends.
    SetMonitorProfilePath(std::wstring());
}

TEST(PsdReader, HostileRecordsAreRefusedWithoutLargeAllocations)
{
    // Returns the error so that each case can compare it. The check inside is an EXPECT, because a
    // failing ASSERT returns without a value and does not compile in a function that returns one.
    const auto read = [](const Bytes& bytes) {
        CMangaDocument doc(nullptr, nullptr);
        TPsdOpenOptions options;
        EXPECT_FALSE(test::ReadBytes(doc, bytes, options));
        return options.error;
    };
    TPsdFileRecipe base = Rgb(4, 4);

    // Nearly 2^31 wide, one PackBits row of 128 bytes: refused as damaged
    // data, never allocated.
    TPsdFileRecipe huge = base;
    TTestLayer wide;
    wide.bottom = 1;
    // The width is 147483647 + 2000000000 = 2147483647, the largest 32-bit int, so it is valid as
    // a number. The row holds two bytes: 0x81 repeats the 7 after it 128 times, far short of that
    // width. The reader must find this out before making room for the row.
    wide.left = -2000000000;
    wide.right = 147483647;
    wide.channels = {{0, {}, Bytes{0, 1, 0, 2, 0x81, 7}}};
    huge.layers = {wide};
    EXPECT_EQ(read(BuildPsd(huge)), EPsdError::kDamagedImageData);

    test::TFileOutline o;
    TPsdFileRecipe zip = base;
    zip.layers = {RgbLayer(0, 0, 2, 2, 1, 1, 1, 1)};
    Bytes zipBytes = BuildPsd(zip);
    ASSERT_TRUE(test::ParseOutline(zipBytes, o));
    // Four raw channels of 2 + 4 bytes end the channel data.
    const std::size_t firstChannel = o.channelDataEnd - 4 * (2 + 4);
    ASSERT_EQ(zipBytes[firstChannel + 1], 0);
    zipBytes[firstChannel + 1] = 2;
    EXPECT_EQ(read(zipBytes), EPsdError::kUnsupportedCompression);

    TPsdFileRecipe badSignature = base;
    badSignature.layers = {RgbLayer(0, 0, 1, 1, 1, 1, 1, 1)};
    Bytes sig = BuildPsd(badSignature);
    ASSERT_TRUE(test::ParseOutline(sig, o));
    bool patched = false;
    // Finds the layer record's blend signature together with its key, since "8BIM" alone also
    // introduces other blocks. The first match is spoilt, and the assertion after the loop makes
    // sure there was one.
    for (std::size_t i = 0; i + 8 < sig.size() && !patched; ++i)
        if (std::memcmp(&sig[i], "8BIMnorm", 8) == 0) {
            sig[i + 1] = 'X';
            patched = true;
        }
    ASSERT_TRUE(patched);
    EXPECT_EQ(read(sig), EPsdError::kDamagedLayers);

    // Two billion rows without a colour channel: nothing to decode, and no
    // pass over the rows (the fuzzer's timeout find).
    {
        TPsdFileRecipe tall = base;
        TTestLayer rows;
        rows.bottom = 2000000000;
        rows.right = 30;
        // Id 166 is neither a colour nor transparency, so its 102 bytes have no place in the
        // layer. The file is still readable: it must open, with this layer empty.
        rows.channels = {{166, {}, Bytes(102, 0)}};
        tall.layers = {rows};
        CMangaDocument doc(nullptr, nullptr);
        TPsdOpenOptions options;
        ASSERT_TRUE(test::ReadBytes(doc, BuildPsd(tall), options)) << PsdErrorText(options.error);
        EXPECT_FALSE(doc.GetLayer(0)->HasPixelContent());
    }

    // A count of 32767 records in a section of a few bytes.
    TPsdFileRecipe lying = base;
    lying.layers = {RgbLayer(0, 0, 1, 1, 1, 1, 1, 1)};
    Bytes count = BuildPsd(lying);
    ASSERT_TRUE(test::ParseOutline(count, o));
    // The count is a big-endian 16-bit number. Its low byte is checked to be 1 first, which
    // confirms the position, and then 0x7fff is written, the largest positive value of a signed
    // 16-bit count. The section holds one record, so the count must not be trusted for reserving
    // memory or reading on.
    const std::size_t at = test::LayerCountPosition(o);
    ASSERT_EQ(count[at + 1], 1);
    count[at] = 0x7f;
    count[at + 1] = 0xff;
    EXPECT_EQ(read(count), EPsdError::kDamagedLayers);

    // More layers than a document holds.
    TPsdFileRecipe many = base;
    TTestLayer emptyLayer;
    // Tests both sides of the limit: 1025 records are refused, and the same file with 1024 opens
    // with each of them as a layer, even though they are empty.
    many.layers.assign(1025, emptyLayer);
    EXPECT_EQ(read(BuildPsd(many)), EPsdError::kTooManyLayers);
    many.layers.resize(1024);
    CMangaDocument doc(nullptr, nullptr);
    TPsdOpenOptions options;
    EXPECT_TRUE(test::ReadBytes(doc, BuildPsd(many), options));
    EXPECT_EQ(doc.LayerCount(), 1024);
}

}  // namespace psd_reader_test
} // namespace vorn
