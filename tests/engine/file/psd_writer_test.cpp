// PSD files written by the engine: the byte layout read back with plain byte
// reads, and the documents our own reader makes of them.
#include "engine/compose/colour_manager.h"
#include "engine/document/compositor.h"
#include "engine/file/psd_writer.h"
#include "kvx_fixture.h"
#include "psd_test_support.h"
#include "tests/support/multithreading_switch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace vorn {
namespace psd_writer_test {

using test::Append;
using test::Bytes;
using test::LayerPixel;
using test::TFileOutline;

// Writes documents to PSD files in a temporary directory and checks the result from two sides: a
// parsed outline of the raw bytes shows the layout, and the engine's own reader turns the file
// into a second document to compare with the source. The tests go from a full fixture and exact
// record order to single flat layers that need no records, the rule deciding between the two
// forms, refusals, raw channels, thumbnails and material items. They share only the directory and
// the writing helper, so each builds its own documents.
class PsdWriterTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes to a path in a
    // directory that could not be made.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    std::wstring Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)).toStdWString(); }

    Bytes Write(CMangaDocument& doc, const char* name, const TPsdSaveOptions& options = TPsdSaveOptions())
    {
        // Starts at a failure value, so the check for kNone below also proves that a successful
        // write sets the error itself. Both checks are non-fatal: after a failed write the caller
        // still gets whatever bytes could be loaded, which is why callers assert on them before
        // going further.
        EPsdError error = EPsdError::kWriteFailed;
        EXPECT_TRUE(WritePsd(Path(name), doc, options, nullptr, nullptr, nullptr, &error));
        EXPECT_EQ(error, EPsdError::kNone);
        return test::LoadFileBytes(QString::fromStdWString(Path(name)));
    }

    // Removed with its contents when the fixture is destroyed. The test framework makes a new
    // fixture for each test, so file names need to differ only within one test.
    QTemporaryDir dir_;
};

TEST_F(PsdWriterTest, EveryLayerKindReadsBackWithItsPropertiesAndPixels)
{
    CMangaDocument doc(nullptr, nullptr);
    test::BuildFixture(doc);
    const Bytes bytes = Write(doc, "fixture.psd");
    ASSERT_FALSE(bytes.empty());

    CMangaDocument back(nullptr, nullptr);
    TPsdOpenOptions options;
    ASSERT_TRUE(test::ReadBytes(back, bytes, options)) << PsdErrorText(options.error);
    EXPECT_EQ(back.width, 300);
    EXPECT_EQ(back.height, 200);
    EXPECT_EQ(back.dpi, 350);
    ASSERT_EQ(back.guides.size(), doc.guides.size());
    // Positions are compared after the same rounding the file applies: a guide at 100.3 would be
    // 3209.6 steps, kept as 3209, and come back as 100.28125. The size check before the loop must
    // be fatal because both lists are indexed.
    for (std::size_t i = 0; i < doc.guides.size(); ++i) {
        EXPECT_EQ(back.guides[i].dir, doc.guides[i].dir);
        // Stored in 1/32 pixel, truncated.
        EXPECT_EQ(back.guides[i].pos, static_cast<int>(doc.guides[i].pos * 32) / 32.0);
    }
    EXPECT_TRUE(back.colorManager->IsEnabled());
    EXPECT_EQ(back.colorManager->GetRgbProfileData(), doc.colorManager->GetRgbProfileData());

    // The opaque background comes first as a layer of its own.
    ASSERT_EQ(back.LayerCount(), doc.LayerCount() + 1);
    const CMangaLayer& bg = *back.GetLayer(0);
    EXPECT_EQ(bg.name, L"BG");
    // The first and the last pixel of the 300 by 200 canvas are probed, so a background layer that
    // covers only a part of the page would show.
    EXPECT_EQ(LayerPixel(bg, 0, 0), doc.bgColor);
    EXPECT_EQ(LayerPixel(bg, 299, 199), doc.bgColor);
    EXPECT_EQ(back.ActiveIndex(), doc.ActiveIndex() + 1) << "the active layer is the file's target layer";

    for (int i = 0; i < doc.LayerCount(); ++i) {
        const CMangaLayer& a = *doc.GetLayer(i);
        const CMangaLayer& b = *back.GetLayer(i + 1);
        SCOPED_TRACE(QString::fromStdWString(a.name).toStdString());
        EXPECT_EQ(b.name, a.name);
        // The file does not keep the source layer's depth or type: whatever is not a folder comes
        // back as a 32-bit layer, so pixels have to be compared by their resulting colour and not
        // store by store.
        EXPECT_EQ(b.kind, a.IsFolder() ? kLayerFolder : kLayer32bpp);
        EXPECT_EQ(b.mode, a.mode == 4 ? 1 : a.mode) << "inverse has no key and comes back normal";
        EXPECT_EQ(b.alpha, a.alpha);
        // A mask layer is written as hidden even when it is visible in the source, so the two
        // visibility flags agree only for layers that are not masks.
        EXPECT_EQ(b.visible != 0, a.visible && !a.masking);
        EXPECT_EQ(b.clipping, a.clipping);
        EXPECT_EQ(b.protectAlpha, a.protectAlpha);
        // Ids need not survive the round trip, so parents are compared by index. The background
        // layer shifts each index by one: a parent at index 2 in the source is expected at 3. Top
        // level stays -1 on both sides and must not be shifted.
        const int parent = a.parentId < 0 ? -1 : doc.FindLayerIndexById(a.parentId) + 1;
        EXPECT_EQ(b.parentId < 0 ? -1 : back.FindLayerIndexById(b.parentId), parent);
        if (a.IsFolder()) {
            EXPECT_EQ(b.IsFolderOpen(), a.IsFolderOpen());
            continue;
        }
        // Content up to one canvas size around the canvas is kept.
        const test::CWrittenLayer written(a);
        // Counts mismatches so that a broken layer gives one failure and not one for each of the
        // 900 by 600 positions visited. The ranges are the 300 by 200 canvas with one more canvas
        // size on each side, so content outside the page is compared too.
        int differing = 0;
        for (int y = -200; y < 400; ++y)
            for (int x = -300; x < 600; ++x)
                differing += LayerPixel(b, x, y) == written.Pixel(x, y) ? 0 : 1;
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(PsdWriterTest, LayoutFollowsTheFileFormat)
{
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Reset(64, 48));
    doc.SetResolution(350);
    // One guide of each direction. The first lies on a half pixel, which 1/32 steps hold exactly,
    // so the expected bytes further down involve no rounding.
    doc.guides = {TGuide{0, 100.5}, TGuide{1, 7.0}};
    // Bottom to top: a plain layer, then a folder holding a nested folder
    // (holding one layer) and an empty folder, then a hidden layer, a mask
    // layer, an inverse layer with no pixels at an offset, and a layer
    // without a name.
    Append(doc, kLayer32bpp, 9, L"ground", 64, 48)->store32.SetPixel(0, 0, 0xffffffffu);
    CMangaLayer* inner = Append(doc, kLayer32bpp, 1, L"inner", 64, 48);
    // A parent is named by its id, not by its index: 3 is "nested", appended next, because a
    // folder lies above its members. The ids are deliberately out of step with the layer order, so
    // code that mixes up the two gives a wrong tree.
    inner->parentId = 3;
    inner->store32.SetPixel(5, 6, 0xff102030u);
    CMangaLayer* nested = Append(doc, kLayerFolder, 3, L"nested", 64, 48);
    nested->parentId = 4;
    // Blending through is written as the key "pass". Together with the closed state set below it
    // makes this the only record of section type 2; the open folders "empty" and "outer" get type
    // 1.
    nested->mode = kBlendThrough;
    nested->SetFolderOpen(false);
    Append(doc, kLayerFolder, 2, L"empty", 64, 48)->parentId = 4;
    CMangaLayer* outer = Append(doc, kLayerFolder, 4, L"outer", 64, 48);
    outer->mode = 2;
    Append(doc, kLayer32bpp, 5, L"hidden", 64, 48)->visible = 0;
    Append(doc, kLayer8bpp, 6, L"mask", 64, 48)->masking = 1;
    CMangaLayer* inverse = Append(doc, kLayer32bpp, 7, L"inverse", 64, 48);
    // Inverse has no blend key in the file, so the table below expects "norm" for this layer.
    inverse->mode = 4;
    inverse->ofsx = -7;
    inverse->ofsy = 9;
    Append(doc, kLayer32bpp, 8, L"", 64, 48)->protectAlpha = 1;
    // Index 2 is "nested". In the file it is record 4, because the end records of "outer" and
    // "nested" are put below "inner". The reader has to undo this shift, which the check for
    // active index 2 near the end confirms.
    doc.SetActiveLayer(2);

    const Bytes bytes = Write(doc, "layout.psd");
    TFileOutline o;
    ASSERT_TRUE(test::ParseOutline(bytes, o));
    EXPECT_EQ(o.channels, 4);
    EXPECT_EQ(o.mode, 3);
    EXPECT_EQ(o.depth, 8);

    ASSERT_EQ(o.resources.size(), 3u) << "resolution, target layer, guides";
    EXPECT_EQ(o.resources[0].first, 1005);
    // Horizontal and vertical resolution, each a 16.16 fixed point number followed by two 16-bit
    // unit fields. 350 is 0x015e, so its four bytes are 01 5e 00 00.
    EXPECT_EQ(o.resources[0].second,
              (Bytes{0x01, 0x5e, 0, 0, 0, 1, 0, 2, 0x01, 0x5e, 0, 0, 0, 1, 0, 2}));
    EXPECT_EQ(o.resources[1].first, 1024);
    EXPECT_EQ(o.resources[2].first, 1032);
    EXPECT_EQ(o.resources[2].second,
              (Bytes{0, 0, 0, 1, 0, 0, 2, 0x40, 0, 0, 2, 0x40, 0, 0, 0, 2, 0, 0, 0x0c, 0x90, 0, 0, 0, 0, 0xe0, 1}));

    // Bottom first; each folder's end record lies below its members.
    // End-of-folder records carry the name other programs give them.
    const char* const end = "</Layer group>";
    // Nine layers and one end record for each of the three folders make twelve records. The two
    // adjacent end records belong to "outer" and then "nested"; the third belongs to "empty" and
    // lies directly below it, since that folder has no members. Flags start from 8; 2 is added for
    // a layer that is hidden or a mask, giving 10, and 1 for protected alpha, giving 9.
    const struct {
        const char* name;
        int section;
        const char* key;
        int flags;
    } expected[] = {
        {"ground", 0, "norm", 8}, {end, 3, "norm", 8},       {end, 3, "norm", 8},       {"inner", 0, "norm", 8},
        {"nested", 2, "pass", 8}, {end, 3, "norm", 8},       {"empty", 1, "norm", 8},  {"outer", 1, "mul ", 8},
        {"hidden", 0, "norm", 10}, {"mask", 0, "norm", 10}, {"inverse", 0, "norm", 8}, {"", 0, "norm", 9},
    };
    // Must be fatal: the loop and the checks after it index the records by position.
    ASSERT_EQ(o.records.size(), std::size(expected));
    // Negative on a transparent page: the merged image's fourth channel is
    // its transparency.
    ASSERT_EQ(doc.checkerBG, 1);
    ASSERT_EQ(o.layerCount, -static_cast<int>(std::size(expected)));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const test::TFileRecord& r = o.records[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(std::string(r.pascalName.begin(), r.pascalName.end()), expected[i].name);
        EXPECT_EQ(r.unicode, QString::fromLatin1(expected[i].name).toStdU16String());
        EXPECT_TRUE(r.hasUnicode);
        EXPECT_EQ(r.section, expected[i].section);
        EXPECT_EQ(r.key, expected[i].key);
        EXPECT_EQ(r.flags, expected[i].flags);
        ASSERT_EQ(r.channels.size(), 4u);
        // The transparency channel has id -1 and comes last, after the three colour channels.
        EXPECT_EQ(r.channels[3].first, -1);
    }
    // A record without pixels has the rectangle 0, 0, 1, 1 moved by the
    // layer's offsets; the one pixel of "inner" is its rectangle.
    EXPECT_EQ((std::vector<int>{o.records[10].top, o.records[10].left, o.records[10].bottom, o.records[10].right}),
              (std::vector<int>{9, -7, 10, -6}));
    // Bottom and right are exclusive: the pixel at x 5, y 6 gives top 6, left 5, bottom 7, right
    // 6. The writer has therefore trimmed the 64 by 48 store to its content.
    EXPECT_EQ((std::vector<int>{o.records[3].top, o.records[3].left, o.records[3].bottom, o.records[3].right}),
              (std::vector<int>{6, 5, 7, 6}));
    // The nameless record: name field 00 00 00 00, "luni" of length 4, count 0.
    EXPECT_EQ(o.records[11].extraLength, 4u + 4 + 4 + 16);
    // The target layer is the record of the active layer.
    EXPECT_EQ(o.resources[1].second, (Bytes{0, 4}));

    EXPECT_EQ(o.layerSectionLength % 2, 0u);
    // The eight bytes left over are the four-byte length in front of the layer info and the
    // four-byte length of an empty global mask block after it.
    EXPECT_EQ(o.layerInfoLength, o.layerSectionLength - 8);
    EXPECT_LE(o.channelDataEnd, o.imageDataPos);
    // PackBits merged image: compression 1 and four row-count tables.
    ASSERT_GT(bytes.size(), o.imageDataPos + 2 + 4 * 48 * 2);
    // The compression code is a big-endian 16-bit number, so its value is in the second byte. The
    // fatal size check above covers this access and the 384 bytes of row counts, four channels of
    // 48 rows with two bytes each.
    EXPECT_EQ(bytes[o.imageDataPos + 1], 1);

    CMangaDocument back(nullptr, nullptr);
    TPsdOpenOptions options;
    ASSERT_TRUE(test::ReadBytes(back, bytes, options));
    // The counts are equal here, without the extra background layer of the fixture test, because
    // this page is transparent.
    ASSERT_EQ(back.LayerCount(), doc.LayerCount());
    for (int i = 0; i < doc.LayerCount(); ++i) {
        const CMangaLayer& a = *doc.GetLayer(i);
        const CMangaLayer& b = *back.GetLayer(i);
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(back.GetLayerDepth(i), doc.GetLayerDepth(i)) << i;
        EXPECT_EQ(b.parentId < 0 ? -1 : back.FindLayerIndexById(b.parentId),
                  a.parentId < 0 ? -1 : doc.FindLayerIndexById(a.parentId))
            << i;
    }
    EXPECT_EQ(back.ActiveIndex(), 2);
    EXPECT_EQ(LayerPixel(*back.GetLayer(1), 5, 6), 0xff102030u);
}

// A lone opaque layer is stored as the merged image alone, and its kind decides the channel count,
// depth and colour mode. The reader must then give back the same kind with the same pixels.
TEST_F(PsdWriterTest, OneFlatLayerIsWrittenWithoutLayerRecords)
{
    struct Case {
        const char* what;
        std::uint32_t kind;
        bool noAlpha;
        int channels;
        int depth;
        int mode;
    };
    // Leaving out alpha changes only the channel count, from four to three; the pixels still
    // compare equal because they are opaque.
    const Case cases[] = {
        {"opaque 32-bit", kLayer32bpp, false, 4, 8, 3},
        {"opaque 32-bit without alpha", kLayer32bpp, true, 3, 8, 3},
        {"8-bit", kLayer8bpp, false, 1, 8, 1},
        {"1-bit", kLayer1bpp, false, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMangaDocument doc(nullptr, nullptr);
        // 203 is not a multiple of eight, so a 1-bit row ends in a byte of which only three bits
        // are pixels.
        ASSERT_TRUE(doc.Reset(203, 130));
        doc.checkerBG = 1;
        // The default name matters: a name of its own would be something only a layer record can
        // hold, and the document would no longer count as flat.
        CMangaLayer* layer = Append(doc, c.kind, 0, test::DefaultLayerName().c_str(), 203, 130);
        // The high byte is forced to ff because a single pixel that is not opaque would call for
        // layer records. The scribbles go to the three stores whatever the kind, and the
        // comparison below looks only at the store of the layer's kind.
        test::Scribble(layer->store32, 0, 0, 203, 130, 7u, [](std::uint32_t v) { return v | 0xff000000u; });
        test::Scribble(layer->store8, 3, 5, 200, 100, 8u, [](std::uint32_t v) { return static_cast<TBpp8>(v); });
        test::Scribble(layer->store1, 1, 1, 202, 129, 9u, [](std::uint32_t v) { return static_cast<TBpp1>(v & 1); });
        ASSERT_FALSE(PsdNeedsLayers(doc));
        TPsdSaveOptions options;
        options.noAlpha = c.noAlpha;
        const Bytes bytes = Write(doc, "flat.psd", options);
        TFileOutline o;
        ASSERT_TRUE(test::ParseOutline(bytes, o));
        EXPECT_EQ(o.channels, c.channels);
        EXPECT_EQ(o.depth, c.depth);
        EXPECT_EQ(o.mode, c.mode);
        EXPECT_EQ(o.layerSectionLength, 0u);

        CMangaDocument back(nullptr, nullptr);
        TPsdOpenOptions read;
        ASSERT_TRUE(test::ReadBytes(back, bytes, read));
        ASSERT_EQ(back.LayerCount(), 1);
        const CMangaLayer& b = *back.GetLayer(0);
        ASSERT_EQ(b.kind, c.kind);
        int differing = 0;
        for (int y = 0; y < 130; ++y)
            for (int x = 0; x < 203; ++x) {
                if (c.kind == kLayer32bpp)
                    differing += b.store32.GetPixel(x, y) == layer->store32.GetPixel(x, y) ? 0 : 1;
                else if (c.kind == kLayer8bpp)
                    differing += b.store8.GetPixel(x, y) == layer->store8.GetPixel(x, y) ? 0 : 1;
                else
                    differing += b.store1.GetPixel(x, y) == layer->store1.GetPixel(x, y) ? 0 : 1;
            }
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(PsdWriterTest, WhatNeedsLayerRecords)
{
    // Each case changes one aspect of a document that needs no records, so the answer can be
    // traced to that change. The transparent pixel has alpha 254, one short of opaque, to show
    // that there is no tolerance. The lambdas capture nothing, which lets them convert to plain
    // function pointers.
    const struct {
        const char* what;
        void (*change)(CMangaDocument&, CMangaLayer&);
        bool needs;
    } cases[] = {
        {"one opaque layer", [](CMangaDocument&, CMangaLayer&) {}, false},
        {"a transparent pixel", [](CMangaDocument&, CMangaLayer& l) { l.store32.SetPixel(3, 3, 0xfe000000u); }, true},
        {"an offset", [](CMangaDocument&, CMangaLayer& l) { l.ofsx = 1; }, true},
        {"a second layer", [](CMangaDocument& d, CMangaLayer&) { Append(d, kLayer32bpp, 1, L"b", 16, 16); }, true},
        {"a larger store", [](CMangaDocument&, CMangaLayer& l) { ASSERT_TRUE(l.Resize(17, 16)); }, true},
        {"a folder", [](CMangaDocument&, CMangaLayer& l) { l.kind = kLayerFolder; }, true},
        {"a vector layer", [](CMangaDocument&, CMangaLayer& l) { l.kind = kLayerVector; }, true},
        {"a moved text", [](CMangaDocument&, CMangaLayer& l) { l.kind = kLayerText; l.tofsx = 2; }, true},
        // What only a layer record says.
        {"hidden", [](CMangaDocument&, CMangaLayer& l) { l.visible = 0; }, true},
        {"at 99 % opacity", [](CMangaDocument&, CMangaLayer& l) { l.alpha = 254; }, true},
        {"in multiply", [](CMangaDocument&, CMangaLayer& l) { l.mode = 2; }, true},
        {"clipped", [](CMangaDocument&, CMangaLayer& l) { l.clipping = 1; }, true},
        {"with alpha protection", [](CMangaDocument&, CMangaLayer& l) { l.protectAlpha = 1; }, true},
        {"named", [](CMangaDocument&, CMangaLayer& l) { l.name = L"sky"; }, true},
        {"named by the word alone", [](CMangaDocument&, CMangaLayer& l) { l.name = test::DefaultLayerName().substr(0, test::DefaultLayerName().size() - 1); }, true},
        {"another default number", [](CMangaDocument&, CMangaLayer& l) { l.name = test::DefaultLayerName() + L"27"; }, false},
        {"a black 8-bit layer", [](CMangaDocument&, CMangaLayer& l) { l.kind = kLayer8bpp; }, false},
        {"a red 8-bit layer", [](CMangaDocument&, CMangaLayer& l) { l.kind = kLayer8bpp; l.color = 0xffff0000u; }, true},
        {"a blue 1-bit layer", [](CMangaDocument&, CMangaLayer& l) { l.kind = kLayer1bpp; l.color = 0xff0000ffu; }, true},
        {"an 8-bit mask", [](CMangaDocument&, CMangaLayer& l) { l.kind = kLayer8bpp; l.masking = 1; }, true},
    };
    for (const auto& c : cases) {
        CMangaDocument doc(nullptr, nullptr);
        ASSERT_TRUE(doc.Reset(16, 16));
        CMangaLayer* layer = Append(doc, kLayer32bpp, 0, test::DefaultLayerName().c_str(), 16, 16);
        // An unpainted 32-bit layer is transparent and would need records by itself, so the
        // baseline is filled with opaque grey before the change is applied.
        ASSERT_TRUE(layer->store32.FillRect(0, 0, 16, 16, 0xff808080u));
        c.change(doc, *layer);
        EXPECT_EQ(PsdNeedsLayers(doc), c.needs) << c.what;
    }
}

TEST_F(PsdWriterTest, RefusesWhatPsdCannotHoldAndKeepsTheOldFile)
{
    const std::wstring path = Path("keep.psd");
    ASSERT_TRUE(test::SaveFileBytes(QString::fromStdWString(path), Bytes{'o', 'l', 'd'}));

    CMangaDocument wide(nullptr, nullptr);
    // One pixel more than the 30000 that the PSD format allows for a side. The height is kept at 4
    // so that the document stays small.
    ASSERT_TRUE(wide.Reset(30001, 4));
    Append(wide, kLayer32bpp, 0, L"a", 30001, 4);
    EPsdError error = EPsdError::kNone;
    EXPECT_FALSE(WritePsd(path, wide, TPsdSaveOptions(), nullptr, nullptr, nullptr, &error));
    EXPECT_EQ(error, EPsdError::kCanvasTooLarge);
    EXPECT_FALSE(WritePsdCmyk(path, wide, TPsdSaveOptions(), nullptr, nullptr, &error));
    EXPECT_EQ(error, EPsdError::kCanvasTooLarge);
    // Both writers must refuse before they touch the target, so the three old bytes are still
    // there.
    EXPECT_EQ(test::LoadFileBytes(QString::fromStdWString(path)), (Bytes{'o', 'l', 'd'}));

    CMangaDocument small(nullptr, nullptr);
    ASSERT_TRUE(small.Reset(4, 4));
    Append(small, kLayer32bpp, 0, L"a", 4, 4);
    EXPECT_FALSE(WritePsd(Path("missing/folder/x.psd"), small, TPsdSaveOptions(), nullptr, nullptr, nullptr, &error));
    EXPECT_EQ(error, EPsdError::kCannotOpen);
    // This canvas has a permitted size, so the call gets past the size check and fails for want of
    // a CMYK setup. The path is the existing file again, to show that this refusal leaves it alone
    // as well.
    EXPECT_FALSE(WritePsdCmyk(path, small, TPsdSaveOptions(), nullptr, nullptr, &error));
    EXPECT_EQ(error, EPsdError::kCmykNotReady) << "no CMYK profile, no proof view";
    EXPECT_EQ(test::LoadFileBytes(QString::fromStdWString(path)), (Bytes{'o', 'l', 'd'}));
}

TEST_F(PsdWriterTest, RawChannelsAndThumbnailsReadBack)
{
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Reset(150, 90));
    CMangaLayer* a = Append(doc, kLayer32bpp, 0, L"a", 150, 90);
    test::Scribble(a->store32, 20, 10, 100, 70, 3u, [](std::uint32_t v) { return v; });
    CMangaLayer* b = Append(doc, kLayer32bpp, 1, L"b", 150, 90);
    test::Scribble(b->store32, 0, 0, 40, 40, 4u, [](std::uint32_t v) { return v | 0x80000000u; });
    CImage32 thumbnail;
    ASSERT_TRUE(MakePsdThumbnail(doc, thumbnail));
    // The 150 by 90 page is scaled down to a width of 112, and the height follows in proportion:
    // 90 * 112 / 150 is 67.2, which gives 67.
    EXPECT_EQ(thumbnail.width, 112);
    EXPECT_EQ(thumbnail.height, 67);

    TPsdSaveOptions raw;
    // Turns off PackBits, so this round trip goes through the uncompressed channel path that the
    // default options do not take.
    raw.packBits = false;
    const std::wstring path = Path("raw.psd");
    ASSERT_TRUE(WritePsd(path, doc, raw, &thumbnail, EncodePsdJpegThumbnail, nullptr));
    CMangaDocument back(nullptr, nullptr);
    TPsdOpenOptions options;
    ASSERT_TRUE(ReadPsd(path, back, options, nullptr));
    ASSERT_EQ(back.LayerCount(), 2);
    for (int i = 0; i < 2; ++i) {
        int differing = 0;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 150; ++x)
                differing += LayerPixel(*back.GetLayer(i), x, y) == doc.GetLayer(i)->store32.GetPixel(x, y) ? 0 : 1;
        EXPECT_EQ(differing, 0) << i;
    }
    TFileOutline o;
    ASSERT_TRUE(test::ParseOutline(test::LoadFileBytes(QString::fromStdWString(path)), o));
    const Bytes* thumb = test::FindResource(o, 1036);
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ((*thumb)[3], 1) << "JPEG";
    // The thumbnail resource has a 28-byte header, and the picture follows it directly. ff d8 is
    // the marker that starts a JPEG stream.
    EXPECT_EQ((*thumb)[28], 0xff);
    EXPECT_EQ((*thumb)[29], 0xd8);
}

// The merged image of a page several composite chunks wide, composited on
// every core, holds the bytes the calling thread composites band by band
// (an opaque page, so no blend over white changes them).
TEST_F(PsdWriterTest, MergedImageOfAWidePageIsTheCompositeOfTheCallingThread)
{
    constexpr int kW = 1100;
    constexpr int kH = 300;
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Reset(kW, kH));
    doc.checkerBG = 0;
    doc.bgColor = 0xfff4eadcu;
    CMangaLayer* a = Append(doc, kLayer32bpp, 0, L"a", kW, kH);
    test::Scribble(a->store32, 0, 0, kW, kH, 3u, [](std::uint32_t v) { return v; });
    CMangaLayer* b = Append(doc, kLayer32bpp, 1, L"b", kW, kH);
    test::Scribble(b->store32, 400, 60, 300, 200, 4u, [](std::uint32_t v) { return v | 0x80000000u; });
    b->mode = 2;
    TCompositeOptions composite;
    composite.background = doc.bgColor;
    CImage32 serial(kW, kH);
    // The reference has to be composited before the multithreading switch below is turned on,
    // otherwise both sides of the comparison could come from the same parallel path.
    ASSERT_EQ(doc.compositor->CompositeAll(serial, composite, nullptr), 1);

    const test::TMultithreading multithreading(true);
    TPsdSaveOptions raw;
    raw.packBits = false;
    const Bytes bytes = Write(doc, "wide.psd", raw);
    TFileOutline o;
    ASSERT_TRUE(test::ParseOutline(bytes, o));
    const std::size_t plane = std::size_t{kW} * kH;
    // With raw rows the size is exact: a two-byte compression code and four planes of 1100 * 300 =
    // 330000 bytes. Being fatal, it also keeps the indexing below within the buffer.
    ASSERT_EQ(bytes.size(), o.imageDataPos + 2 + 4 * plane);
    EXPECT_EQ(bytes[o.imageDataPos + 1], 0) << "raw rows";
    // The file stores whole planes in the order red, green, blue, alpha, while a pixel is packed
    // as alpha, red, green, blue from the high byte down. The background 0xfff4eadc thus gives f4,
    // ea, dc and ff.
    const int shifts[] = {16, 8, 0, 24};
    for (int c = 0; c < 4; ++c)
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(bytes[o.imageDataPos + 2 + c * plane + std::size_t{kW} * y + x],
                          static_cast<std::uint8_t>(serial.GetPixel(x, y) >> shifts[c]))
                    << "channel " << c << " at " << x << ", " << y;
}

}  // namespace psd_writer_test
} // namespace vorn

namespace vorn {
namespace psd_writer_test {

// Material items show in a layer's record over its own pixels, at their
// document place whatever the layer's offset; 8-bit layers take their
// colour there.
TEST_F(PsdWriterTest, MaterialItemsAreWrittenIntoTheirLayer)
{
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Reset(64, 32));
    CMangaLayer* colour = Append(doc, kLayer32bpp, 0, L"colour", 64, 32);
    ASSERT_TRUE(colour->store32.FillRect(0, 0, 10, 10, 0xff00ff00u));
    // Moves the green square from columns 0 to 9 of the store to columns 5 to 14 of the document.
    // The material item must not move with it.
    colour->ofsx = 5;
    CMangaLayer* grey = Append(doc, kLayer8bpp, 1, L"grey", 64, 32);
    ASSERT_TRUE(grey->store8.FillRect(40, 20, 4, 4, 200));
    // An 8-bit store holds only coverage, and the layer's colour supplies the rest: 200 is 0xc8,
    // so the pixel is expected as 0xc8112233.
    grey->color = 0xff112233u;
    CImage32 square(6, 4);
    square.Fill(0xff0000ffu);
    TMaterialState placement;
    placement.x = 20;  // the centre: x 17..22, y 8..11
    placement.y = 10;
    colour->materials.AddBitmap(square, placement, true);
    // Only x changes, so the same square lands on columns 47 to 52 and rows 8 to 11 of the grey
    // layer, clear of that layer's own pixels.
    placement.x = 50;
    grey->materials.AddBitmap(square, placement, true);

    CMangaDocument back(nullptr, nullptr);
    TPsdOpenOptions options;
    ASSERT_TRUE(test::ReadBytes(back, Write(doc, "materials.psd"), options));
    ASSERT_EQ(back.LayerCount(), 2);
    const CMangaLayer& a = *back.GetLayer(0);
    EXPECT_EQ(LayerPixel(a, 5, 0), 0xff00ff00u);
    EXPECT_EQ(LayerPixel(a, 17, 8), 0xff0000ffu);
    EXPECT_EQ(LayerPixel(a, 22, 11), 0xff0000ffu);
    // The first column to the right of the item. If the layer's offset of 5 were added to the
    // item, this pixel would be blue and the one at column 17 would not.
    EXPECT_EQ(LayerPixel(a, 23, 11) >> 24, 0u);
    const CMangaLayer& b = *back.GetLayer(1);
    EXPECT_EQ(LayerPixel(b, 41, 21), 0xc8112233u);
    // The item keeps its own blue in an 8-bit layer; the layer's colour applies to the layer's own
    // pixels only.
    EXPECT_EQ(LayerPixel(b, 47, 8), 0xff0000ffu);
    EXPECT_EQ(LayerPixel(b, 20, 8) >> 24, 0u) << "the other layer's item";
}

}  // namespace psd_writer_test
} // namespace vorn
