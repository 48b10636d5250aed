// The renders that flatten the document through the compositor (the copy
// of the merged picture, the export band by band), run once with each of
// their checked allocations refused in turn: the chunks, bands, folder and
// clipping buffers the composite needs among them. A render either says it
// failed or gives the picture a run with all its memory gives, never one
// with the part left out whose buffer could not be had. (The program's
// failing operator new comes from whole_write_sweep_test.cpp.)
#include "edit_fixture.h"

#include "engine/document/compositor.h"
#include "engine/document/flatten.h"
#include "engine/document/flatten_export.h"
#include "engine/edit/clipboard_commands.h"
#include "engine/image/image32.h"
#include "support/failing_allocations.h"
#include "support/multithreading_switch.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <functional>
#include <ostream>
#include <vector>

namespace vorn::test {
namespace composite_buffer_refusal_test {

// What a render gave: whether it said it worked, and its picture.
struct TRendered {
    bool reported = false;
    QImage picture;
};

struct TRenderCase {
    const char* name;
    std::function<TRendered(const TEditContext&)> render;
};

void PrintTo(const TRenderCase& c, std::ostream* os)
{
    *os << c.name;
}

// The bands the export hands out, stacked into one picture.
std::vector<QImage>* g_bands = nullptr;

int KeepBand(CImage32& band, int)
{
    QImage image(band.width, band.height, QImage::Format_ARGB32);
    for (int y = 0; y < band.height; ++y)
        for (int x = 0; x < band.width; ++x)
            image.setPixel(x, y, band.GetPixel(x, y));
    g_bands->push_back(image);
    return 0;
}

TRendered Export(const TEditContext& c)
{
    TFlattenOptions options;
    options.cropType = kCropCanvas;
    options.composite.background = 0xffffffffu;
    TRendered out;
    if (!options.ComputeCropRect(*c.document))
        return out;
    std::vector<QImage> bands;
    g_bands = &bands;
    out.reported = FlattenBands32(*c.document, options, KeepBand, 0) == 0;
    g_bands = nullptr;
    if (!out.reported)
        return out;
    out.picture = QImage(kDocW, kDocH, QImage::Format_ARGB32);
    int top = 0;
    for (const QImage& band : bands) {
        for (int y = 0; y < band.height() && top + y < kDocH; ++y)
            for (int x = 0; x < band.width(); ++x)
                out.picture.setPixel(x, top + y, band.pixel(x, y));
        top += band.height();
    }
    return out;
}

TRendered CopyMergedPicture(const TEditContext& c)
{
    QGuiApplication::clipboard()->clear();
    TRendered out;
    out.reported = CopyMerged(c);
    if (out.reported)
        out.picture = QGuiApplication::clipboard()->image();
    return out;
}

const std::vector<TRenderCase>& Cases()
{
    static const std::vector<TRenderCase> cases = {
        {"CopyMerged", CopyMergedPicture},
        {"Export", Export},
    };
    return cases;
}

class CompositeBufferRefusal : public EditFixture, public ::testing::WithParamInterface<TRenderCase> {
public:
    void SetUp() override
    {
        EditFixture::SetUp();
        // Folder 5 composited in its own buffers, and the 8-bit layer
        // clipped to the 32-bit one below it in the base's clip buffers.
        doc->GetLayer(5)->mode = kBlendNormal;
        doc->GetLayer(1)->clipping = 1;
    }
};

TEST_P(CompositeBufferRefusal, SaysItFailedOrGivesTheWholePicture)
{
    // The composite's buffers are taken on the calling thread, where
    // allocations are refused.
    const TMultithreading serial(false);
    const TRenderCase& c = GetParam();
    // The folder's and the clip buffers, which a layer keeps while their
    // size holds, sized to a tile first so that every render sizes them.
    const auto render = [&] {
        CImage32 tile(kTileSize, kTileSize);
        doc->compositor->CompositeTile(tile, TCompositeOptions{}, 0, 0);
        return c.render(context);
    };
    TRendered whole;
    const int used = CountAllocations([&] { whole = render(); }, EAllocations::kChecked);
    ASSERT_TRUE(whole.reported);
    ASSERT_FALSE(whole.picture.isNull());
    ASSERT_GT(used, 0);

    int failures = 0;
    for (int at = 0; at < used; ++at) {
        TRendered refused;
        (void)RunRefusingOnly(at, [&] { refused = render(); }, EAllocations::kChecked);
        if (!refused.reported) {
            ++failures;
            continue;
        }
        EXPECT_TRUE(refused.picture == whole.picture)
            << c.name << ": allocation " << at << " of " << used
            << " refused, success reported with a picture unlike the whole one";
    }
    EXPECT_GT(failures, 0) << c.name << ": no refusal reached a buffer the render needs";
}

INSTANTIATE_TEST_SUITE_P(Renders, CompositeBufferRefusal, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TRenderCase>& info) { return info.param.name; });

} // namespace composite_buffer_refusal_test
} // namespace vorn::test
