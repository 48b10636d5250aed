// A numbered frame whose render runs out of memory is refused, never
// written with a band or a layer missing: every picture the export is
// handed equals the frame rendered with memory to spare.
// The program's failing operator new is this file's.
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/onion_skin.h"
#include "tests/support/failing_new.h"
#include "ui/shell/further_file_commands.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace numbered_frame_refusal_test {

TEST(NumberedFrameRefusal, AFrameIsWholeOrRefused)
{
    // Three bands down, a folder-free stack of a 32- and an 8-bit layer, so
    // that each frame composites more than one layer over the base.
    vorn::CMangaDocument doc{nullptr, nullptr};
    ASSERT_TRUE(doc.Create(300, 300, vorn::kLayer32bpp));
    int index = -1;
    vorn::CMangaLayer* grey = doc.AddLayer8(&index, false, 0);
    vorn::CMangaLayer* top = doc.AddLayer32(&index, false);
    ASSERT_TRUE(grey && top);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) {
            doc.GetLayer(0)->store32.SetPixel(x, y, 0xff000000u | static_cast<std::uint32_t>(x * 977 + y * 31));
            if ((x + y) % 3 == 0)
                grey->store8.SetPixel(x, y, static_cast<vorn::TBpp8>(x ^ y));
            if (y > 140)
                top->store32.SetPixel(x, y, 0x80ff4020u);
        }
    for (int i = 0; i < doc.LayerCount(); ++i)
        doc.GetLayer(i)->RebuildLevels();
    ASSERT_NE(doc.onionSkin, nullptr);
    doc.onionSkin->baseFrame = true;
    const std::vector<int> frames{0, 1, 2};
    const QColor background(QRgb(0xff6688aau));

    for (const bool transparent : {true, false}) {
        SCOPED_TRACE(transparent ? "transparent" : "on a colour");
        QImage expected;
        ASSERT_TRUE(numberedFrameImage(doc, frames, 2, 0, transparent, background, expected));
        const auto render = [&](QImage& image) {
            return numberedFrameImage(doc, frames, 2, 0, transparent, background, image);
        };
        QImage counted;
        const int used =
            vorn::test::CountAllocations([&] { (void)render(counted); }, vorn::test::EAllocations::kChecked);
        ASSERT_GT(used, 0);
        int refused = 0;
        for (const int at : vorn::test::RefusalPoints(used, 200)) {
            QImage image;
            bool made = false;
            const vorn::test::TRefusedRun run = vorn::test::RunRefusingOnly(
                at, [&] { made = render(image); }, vorn::test::EAllocations::kChecked);
            if (run.refused == 0)
                continue;
            ++refused;
            if (made) {
                EXPECT_TRUE(image == expected) << "refusal " << at << " of " << used << " gave a frame with holes";
            }
        }
        EXPECT_GT(refused, 0);
    }
}

} // namespace numbered_frame_refusal_test
