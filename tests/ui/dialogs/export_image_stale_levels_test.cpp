// The picture File > Export writes, made while a vector picture's reduced
// levels are stale or a material overlay has holes, and memory is refused
// again while the export mends them: the export's composite cannot mend
// them on its bands, so the picture is the one the page made whole gives,
// or the export reports the memory error; never a picture of the stale
// pixels written as whole.
#include "ui/dialogs/export_image.h"

#include "tests/engine/document/stale_pages.h"
#include "tests/support/multithreading_switch.h"

#include <gtest/gtest.h>

#include <vector>

namespace export_image_stale_levels_test {

class ExportImageStaleLevels : public ::testing::TestWithParam<vorn::test::TStaleKind> {};

TEST_P(ExportImageStaleLevels, PictureIsWholeOrTheExportFails)
{
    const vorn::test::TMultithreading parallel(true);
    vorn::test::ExpectPageWholeOrReportedShort(
        GetParam(), [](vorn::CMangaDocument& doc, std::vector<vorn::TBpp32>& out) {
            ExportChoice choice;
            choice.keepAlpha = true;
            vorn::TiledImage32 picture;
            if (!renderExportImage(doc, choice, picture))
                return false;
            for (int y = 0; y < picture.height; ++y)
                for (int x = 0; x < picture.width; ++x)
                    out.push_back(picture.GetPixel(x, y));
            return true;
        });
}

INSTANTIATE_TEST_SUITE_P(Stores, ExportImageStaleLevels, ::testing::ValuesIn(vorn::test::StaleKinds()),
                         [](const ::testing::TestParamInfo<vorn::test::TStaleKind>& info) { return info.param.name; });

} // namespace export_image_stale_levels_test
