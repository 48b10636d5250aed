// A save writes the container in one pass straight beside the target: the
// XML part first, the layer images streamed after it between the other
// entries. The file must be the very file the two part files joined give
// (the road auto-save takes), for every kind of document and every way of
// saving, and open to the same layers.
#include "engine/file/kvx_container.h"
#include "engine/file/native_save_options.h"
#include "kvx_fixture.h"
#include "pack_test_files.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vorn {
namespace kvx_one_pass_save_test {

using KvxOnePassSaveTest = PackFileTest;

void BuildBlankPage(CMangaDocument& doc)
{
    ASSERT_TRUE(doc.Create(200, 150, kLayer32bpp));
}

void BuildPaintedLayer(CMangaDocument& doc)
{
    ASSERT_TRUE(doc.Create(300, 260, kLayer32bpp));
    test::Scribble(doc.GetLayer(0)->store32, 0, 0, 300, 140, 3u, [](std::uint32_t v) { return v | 0xff000000u; });
    doc.GetLayer(0)->store32.SetTileFill(1, 1, 0xff204060u);
}

void BuildGreyAndBits(CMangaDocument& doc)
{
    ASSERT_TRUE(doc.Create(300, 200, kLayer8bpp));
    test::Scribble(doc.GetLayer(0)->store8, 10, 10, 200, 90, 5u, [](std::uint32_t v) { return v & 0xffu; });
    CMangaLayer* bits = test::Append(doc, kLayer1bpp, 7, L"Bits", 300, 200);
    ASSERT_NE(bits, nullptr);
    test::Scribble(bits->store1, 0, 100, 300, 60, 9u, [](std::uint32_t v) { return v & 1u; });
}

// The text of the XML part without its UpdateTime element, the one part
// that tells two saves apart (the moment of writing).
std::string XmlWithoutUpdate(const std::vector<std::uint8_t>& file)
{
    if (file.size() < 20 || 20 + std::size_t{U32At(file, 12)} > file.size())
        return {};
    const std::string text(file.begin() + 20, file.begin() + 20 + U32At(file, 12));
    return QString::fromStdString(text).remove(QRegularExpression(QStringLiteral("<UpdateTime [^>]*/>"))).toStdString();
}

TEST_F(KvxOnePassSaveTest, WritesTheFileTheJoinedPartsGiveForEveryDocumentAndOption)
{
    struct TDocumentCase {
        const char* what;
        std::function<void(CMangaDocument&)> build;
    };
    const TDocumentCase documents[] = {
        {"a blank page", BuildBlankPage},
        {"one painted layer", BuildPaintedLayer},
        {"8-bit and 1-bit layers", BuildGreyAndBits},
        // Text, vector and 8-bit masks, 1-bit clipping, a folder, profiles,
        // materials and a 32-bit layer without tiles.
        {"every kind of layer", [](CMangaDocument& d) { test::BuildFixture(d); }},
    };
    struct TOptionCase {
        const char* what;
        std::function<void(TKvxSaveOptions&)> set;
    };
    const TOptionCase optionCases[] = {
        {"zlib records", [](TKvxSaveOptions&) {}},
        {"Snappy records", [](TKvxSaveOptions& o) { o.zlibTiles = false; }},
    };
    for (const TDocumentCase& d : documents) {
        for (const TOptionCase& o : optionCases) {
            SCOPED_TRACE(std::string(d.what) + ", " + o.what);
            CMangaDocument doc(nullptr, nullptr);
            d.build(doc);
            TKvxSaveOptions options;
            o.set(options);
            ASSERT_TRUE(WriteKvxPartFiles(doc, Path("joined.kvw"), options));
            ASSERT_TRUE(JoinKvxContainer(Path("joined.kvw"), Path("joined.kvwbin"), Path("joined.kvx")));
            // The same revision in both files.
            --doc.revision;
            ASSERT_TRUE(SaveKvxDocument(doc, Path("direct.kvx"), options));

            const std::vector<std::uint8_t> joined = Bytes("joined.kvx");
            const std::vector<std::uint8_t> direct = Bytes("direct.kvx");
            ASSERT_GE(direct.size(), 20u);
            EXPECT_EQ(std::vector<std::uint8_t>(direct.begin(), direct.begin() + 12),
                      std::vector<std::uint8_t>(joined.begin(), joined.begin() + 12));
            EXPECT_EQ(U32At(direct, 16), U32At(joined, 16)) << "the binary part's length";
            EXPECT_EQ(direct.size(), 20u + U32At(direct, 12) + U32At(direct, 16));
            EXPECT_TRUE(BinaryPart(direct) == BinaryPart(joined)) << "binary parts differ";
            const std::string xml = XmlWithoutUpdate(direct);
            EXPECT_FALSE(xml.empty());
            EXPECT_EQ(xml, XmlWithoutUpdate(joined));

            CMangaDocument back(nullptr, nullptr);
            TKvxReadInfo info;
            ASSERT_TRUE(LoadKvxDocument(back, Path("direct.kvx"), nullptr, info, nullptr));
            EXPECT_TRUE(info.missingLayers.empty());
            ASSERT_EQ(back.LayerCount(), doc.LayerCount());
            for (int i = 0; i < doc.LayerCount(); ++i)
                test::ExpectSameLayer(*doc.GetLayer(i), *back.GetLayer(i));
        }
    }
    EXPECT_EQ(QDir(QString::fromStdWString(Path(""))).entryList(QDir::Files).size(), 4)
        << "nothing but the two parts and the two files";
}

TEST_F(KvxOnePassSaveTest, RefusesAPackWriterAndLeavesTheFileAsItWas)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildPaintedLayer(doc);
    ASSERT_TRUE(SaveKvxDocument(doc, Path("page.kvx"), TKvxSaveOptions()));
    const std::vector<std::uint8_t> before = Bytes("page.kvx");
    CFile pack;
    TKvxSaveOptions options;
    options.packWriter = &pack;
    EXPECT_FALSE(SaveKvxDocument(doc, Path("page.kvx"), options));
    EXPECT_EQ(Bytes("page.kvx"), before);
}

} // namespace kvx_one_pass_save_test
} // namespace vorn
