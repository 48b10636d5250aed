// The picture File > Export writes, made while a vector picture's reduced
// levels are stale and memory is refused again while the export mends them:
// the export's composite cannot mend them on its bands, so the picture is
// the one that levels made whole give, or the export reports the memory
// error; never a picture of the stale levels written as whole.
#include "ui/dialogs/export_image.h"

#include "tests/engine/document/stale_picture_page.h"
#include "tests/support/multithreading_switch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace export_image_stale_levels_test {

class ExportImageStaleLevels : public ::testing::TestWithParam<int> {};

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

INSTANTIATE_TEST_SUITE_P(Depths, ExportImageStaleLevels, ::testing::Values(32, 8, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Bit"; });

} // namespace export_image_stale_levels_test
