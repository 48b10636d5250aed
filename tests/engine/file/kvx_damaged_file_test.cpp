// Damaged native files made from a real saved one: truncated, grown and
// bit-flipped copies (seeded, so a failure repeats). Opening, verifying and
// peeking each must end cleanly: a false result, or a document within the
// canvas and layer limits whose damage shows in the read report.
#include "engine/file/document_peek.h"
#include "engine/file/kvx_container.h"
#include "engine/file/native_save_options.h"
#include "kvx_fixture.h"
#include "pack_test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>

namespace vorn {
namespace kvx_damaged_file_test {

class KvxDamagedFileTest : public PackFileTest {
public:
    // Opens, verifies and peeks the file; returns whether the open said yes.
    bool Exercise(const std::vector<std::uint8_t>& bytes, TKvxReadInfo& info)
    {
        Put("damaged.kvx", bytes);
        const std::wstring path = Path("damaged.kvx");
        (void)VerifyKvxFile(path);
        TKvxPeekInfo peek;
        (void)PeekKvxFile(path, peek);
        CImage32 thumb;
        int w = 0;
        int h = 0;
        (void)PeekKvxThumbnail(thumb, path, w, h);
        CMangaDocument doc(nullptr, nullptr);
        const bool opened = LoadKvxDocument(doc, path, nullptr, info, nullptr);
        // Reading from memory (the fuzzer's road) must judge every file as
        // the file road does and build the same document.
        CMangaDocument fromMemory(nullptr, nullptr);
        TKvxReadInfo memoryInfo;
        EXPECT_EQ(LoadKvxDocumentFromMemory(fromMemory, bytes.data(), bytes.size(), nullptr, memoryInfo, nullptr),
                  opened);
        EXPECT_EQ(memoryInfo.missingLayers, info.missingLayers);
        // A file that does not open says why, on both roads.
        EXPECT_EQ(info.error == EKvxReadError::kNone, opened);
        EXPECT_EQ(memoryInfo.error == EKvxReadError::kNone, opened);
        // Comparing every pixel of every variant would dominate the suite;
        // a few dozen documents show any difference of the roads.
        if (opened && ++compared_ <= 24)
            test::ExpectSameDocument(doc, fromMemory);
        if (opened) {
            EXPECT_GE(doc.width, 1);
            EXPECT_LE(doc.width, kMaxDocumentSide);
            EXPECT_GE(doc.height, 1);
            EXPECT_LE(doc.height, kMaxDocumentSide);
            EXPECT_GE(doc.LayerCount(), 1);
            EXPECT_LE(doc.LayerCount(), kMaxLayerCount);
        }
        return opened;
    }

protected:
    void SetUp() override
    {
        PackFileTest::SetUp();
        CMangaDocument doc(nullptr, nullptr);
        test::BuildFixture(doc);
        ASSERT_TRUE(SaveKvxDocument(doc, Path("good.kvx"), TKvxSaveOptions()));
        good_ = Bytes("good.kvx");
        ASSERT_GT(good_.size(), 1000u);
    }

    std::vector<std::uint8_t> good_;
    int compared_ = 0;
};

TEST_F(KvxDamagedFileTest, TruncatedAndGrownFilesDoNotOpen)
{
    std::mt19937 random(20261212u);
    std::vector<std::size_t> cuts = {0, 1, 19, 20, 21, good_.size() / 2, good_.size() - 1};
    for (int i = 0; i < 40; ++i)
        cuts.push_back(random() % good_.size());
    for (std::size_t cut : cuts) {
        SCOPED_TRACE(cut);
        TKvxReadInfo info;
        EXPECT_FALSE(Exercise(std::vector<std::uint8_t>(good_.begin(), good_.begin() + cut), info));
    }
    for (std::size_t extra : {1u, 7u, 132u, 70000u}) {
        SCOPED_TRACE(extra);
        std::vector<std::uint8_t> grown = good_;
        for (std::size_t i = 0; i < extra; ++i)
            grown.push_back(static_cast<std::uint8_t>(random()));
        TKvxReadInfo info;
        EXPECT_FALSE(Exercise(grown, info));
    }
}

TEST_F(KvxDamagedFileTest, ADamagedDocumentPartIsReportedAsDamage)
{
    // An XML part that does not parse, and one whose canvas width is no
    // number.
    for (const std::string& damage : {std::string("<Layers"), std::string("<Kvwapp width=\"")}) {
        SCOPED_TRACE(damage);
        std::vector<std::uint8_t> bytes = good_;
        const auto at = std::search(bytes.begin(), bytes.end(), damage.begin(), damage.end());
        ASSERT_NE(at, bytes.end());
        at[static_cast<std::ptrdiff_t>(damage.size())] = damage[1] == 'L' ? '<' : 'x';
        TKvxReadInfo info;
        EXPECT_FALSE(Exercise(bytes, info));
        EXPECT_EQ(info.error, EKvxReadError::kDamaged);
    }

    CMangaDocument doc(nullptr, nullptr);
    TKvxReadInfo missing;
    EXPECT_FALSE(LoadKvxDocument(doc, Path("not-there.kvx"), nullptr, missing, nullptr));
    EXPECT_EQ(missing.error, EKvxReadError::kCannotRead);
}

TEST_F(KvxDamagedFileTest, HeaderLengthsThatLieDoNotOpen)
{
    const std::uint32_t lies[][2] = {{0xffffffffu, 0}, {0, 0xffffffffu}, {0x7fffffffu, 0x7fffffffu}};
    for (const auto& lie : lies) {
        std::vector<std::uint8_t> bytes = good_;
        SetU32At(bytes, 12, lie[0]);
        SetU32At(bytes, 16, lie[1]);
        TKvxReadInfo info;
        EXPECT_FALSE(Exercise(bytes, info)) << lie[0] << " " << lie[1];
    }
    // The right total with the border between the parts moved: the pack is
    // then looked for one byte too late, and every layer's pixels are
    // reported missing.
    std::vector<std::uint8_t> shifted = good_;
    SetU32At(shifted, 12, U32At(good_, 12) + 1);
    SetU32At(shifted, 16, U32At(good_, 16) - 1);
    TKvxReadInfo info;
    if (Exercise(shifted, info)) {
        // Five layers with content and twelve of the blend-mode row.
        EXPECT_EQ(info.missingLayers.size(), 17u);
    }
}

TEST_F(KvxDamagedFileTest, DamagedLayerEntryHeadersAreReportedAndDamagedRecordsEndCleanly)
{
    // The entry headers of the thumbnail, the profile and one layer of each
    // store kind, and the first tile record of those layers, each field set
    // to values a reader must not trust.
    const std::set<std::string> chosen = {"thumb", "icc_rgb", "layer0img", "layer1img", "layer2img", "layer6img"};
    const std::size_t xmlLength = U32At(good_, 12);
    struct TField {
        std::size_t at;
        // A layer's compression, stored or original size: the layer must
        // be reported. (The entry size field is read by nobody; a damaged
        // tile count can look like a shorter, valid store.)
        bool mustReport;
    };
    std::vector<TField> fields;
    for (std::size_t at = 20 + xmlLength; at + 132 <= good_.size(); at += 132 + U32At(good_, at + 12)) {
        const std::string name(reinterpret_cast<const char*>(good_.data() + at + 68));
        if (chosen.count(name) == 0)
            continue;
        const bool layer = name.rfind("layer", 0) == 0;
        for (std::size_t f : {4u, 8u, 12u, 16u})
            fields.push_back({at + f, layer && f != 4u});
        if (layer && U32At(good_, at + 132) != 0)
            for (std::size_t f : {0u, 4u, 8u, 12u, 16u, 20u})
                fields.push_back({at + 132 + f, false});
    }
    ASSERT_GT(fields.size(), 40u);
    for (const TField& field : fields)
        for (std::uint32_t value : {0u, 1u, 2u, 0x7fffffffu, 0x80000000u, 0xffffff7cu, 0xffffffffu}) {
            if (value == U32At(good_, field.at))
                continue;
            std::vector<std::uint8_t> bytes = good_;
            SetU32At(bytes, field.at, value);
            TKvxReadInfo info;
            const bool opened = Exercise(bytes, info);
            if (field.mustReport) {
                EXPECT_TRUE(!opened || !info.missingLayers.empty()) << field.at << " = " << value;
            }
        }
}

TEST_F(KvxDamagedFileTest, BitFlipsEndCleanly)
{
    std::mt19937 random(77u);
    const std::size_t xmlEnd = 20 + U32At(good_, 12);
    int reported = 0;
    int binaryFlips = 0;
    for (int i = 0; i < 300; ++i) {
        std::vector<std::uint8_t> bytes = good_;
        const int flips = 1 + static_cast<int>(random() % 4);
        bool inBinary = true;
        for (int k = 0; k < flips; ++k) {
            const std::size_t at = random() % bytes.size();
            inBinary = inBinary && at >= xmlEnd;
            bytes[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        }
        SCOPED_TRACE(i);
        TKvxReadInfo info;
        const bool opened = Exercise(bytes, info);
        if (inBinary) {
            ++binaryFlips;
            reported += !opened || !info.missingLayers.empty() ? 1 : 0;
        }
    }
    // Most of the binary part is compressed tile data guarded by zlib's
    // checksum: damage there is noticed, not decoded as pixels.
    EXPECT_GT(binaryFlips, 100);
    EXPECT_GT(reported * 10, binaryFlips * 8);
}

}  // namespace kvx_damaged_file_test
} // namespace vorn
