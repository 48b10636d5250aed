// A page read for a save, an export, a copy or a merge while a vector
// picture's reduced levels are stale (memory stopped their rebuild) or a
// material overlay has holes, and memory is refused again while the page's
// reader mends them: the band tasks cannot mend them, so the reader either
// hands out the page as the page made whole gives it, or reports that it
// could not; never a page built from the stale pixels as if whole.
#include "engine/document/banded_composite.h"
#include "engine/document/flatten.h"
#include "engine/document/flatten_export.h"
#include "engine/document/manga_document.h"
#include "engine/document/vector_object.h"
#include "engine/edit/merge_all_layers.h"
#include "engine/image/image32.h"
#include "tests/engine/document/stale_pages.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/multithreading_switch.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace vorn::test {
namespace vector_levels_composite_test {

// Bands handed to the export's callback, appended row after row.
std::vector<TBpp32>* exportedRows = nullptr;

int TakeBand(CImage32& band, int)
{
    for (int y = 0; y < band.height; ++y)
        for (int x = 0; x < band.width; ++x)
            exportedRows->push_back(band.ConstGetPixel(x, y));
    return 0;
}

struct TReader {
    const char* name;
    TPageRead read;
};

const std::vector<TReader>& Readers()
{
    static const std::vector<TReader> readers{
        {"Flatten",
         [](CMangaDocument& doc, std::vector<TBpp32>& out) {
             TFlattenOptions options;
             options.cropType = kCropCanvas;
             TiledImage32 page;
             if (!FlattenDocument(page, doc, options)) {
                 EXPECT_EQ(page.width * page.height, 0) << "a flatten that failed must leave the target empty";
                 return false;
             }
             for (int y = 0; y < page.height; ++y)
                 for (int x = 0; x < page.width; ++x)
                     out.push_back(page.GetPixel(x, y));
             return true;
         }},
        {"ExportBands",
         [](CMangaDocument& doc, std::vector<TBpp32>& out) {
             TFlattenOptions options;
             options.cropType = kCropCanvas;
             exportedRows = &out;
             const int result = FlattenBands32(doc, options, TakeBand, 0);
             exportedRows = nullptr;
             return result == 0;
         }},
        {"PictureCopy",
         [](CMangaDocument& doc, std::vector<TBpp32>& out) {
             QImage picture;
             if (!CompositeToQImage(picture, doc, TCompositeOptions(), TRect(0, 0, doc.width, doc.height), nullptr,
                                    QImage::Format_ARGB32)) {
                 EXPECT_TRUE(picture.isNull()) << "a copy that failed must hand out no picture";
                 return false;
             }
             for (int y = 0; y < picture.height(); ++y)
                 for (int x = 0; x < picture.width(); ++x)
                     out.push_back(picture.pixel(x, y));
             return true;
         }},
        {"MergeAll",
         [](CMangaDocument& doc, std::vector<TBpp32>& out) {
             TFlattenOptions options;
             if (!MergeAllLayers(doc, nullptr, options, "", {}))
                 return false;
             const TiledImage32& merged = doc.GetLayer(0)->store32;
             for (int y = 0; y < doc.height; ++y)
                 for (int x = 0; x < doc.width; ++x)
                     out.push_back(merged.GetPixel(x, y));
             return true;
         }},
    };
    return readers;
}

struct TCase {
    std::size_t kind;
    std::size_t reader;
};

void PrintTo(const TCase& c, std::ostream* os)
{
    *os << Readers()[c.reader].name << StaleKinds()[c.kind].name;
}

class VectorLevelsComposite : public ::testing::TestWithParam<TCase> {};

TEST_P(VectorLevelsComposite, PageIsWholeOrReportedShort)
{
    const TMultithreading parallel(true);
    const TCase& c = GetParam();
    ExpectPageWholeOrReportedShort(StaleKinds()[c.kind], Readers()[c.reader].read);
}

// The composite on every core, which mends nothing, counts itself short
// while it draws the stale levels, and whole once they are mended.
TEST(VectorLevelsCompositeParallel, StaleLevelsCountAsShort)
{
    const TMultithreading parallel(true);
    for (const int bpp : {32, 8, 1}) {
        SCOPED_TRACE(::testing::Message() << bpp << "-bit picture");
        const std::unique_ptr<CMangaDocument> doc = StalePage(bpp);
        CImage32 page(kStalePageW, kStalePageH);
        ASSERT_EQ(page.width, kStalePageW);
        const std::uint32_t before = doc->compositor->ShortComposites();
        CompositeAllParallel(page, *doc, TCompositeOptions(), nullptr);
        EXPECT_NE(doc->compositor->ShortComposites(), before);
        ASSERT_TRUE(StalePicture(*doc).MendLevels());
        const std::uint32_t mended = doc->compositor->ShortComposites();
        CompositeAllParallel(page, *doc, TCompositeOptions(), nullptr);
        EXPECT_EQ(doc->compositor->ShortComposites(), mended);
    }
}

std::vector<TCase> Cases()
{
    std::vector<TCase> cases;
    for (std::size_t reader = 0; reader < Readers().size(); ++reader)
        for (std::size_t kind = 0; kind < StaleKinds().size(); ++kind)
            cases.push_back({kind, reader});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ReadersAndStores, VectorLevelsComposite, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TCase>& info) {
                             return std::string(Readers()[info.param.reader].name)
                                    + StaleKinds()[info.param.kind].name;
                         });

} // namespace vector_levels_composite_test
} // namespace vorn::test
