// The histogram of the active layer: counts from the layer's pixels, bars
// drawn per channel, levels outside the input range washed out.
#include "tests/ui/panels/panel_window_fixture.h"

#include "ui/dialogs/widget_histogram.h"

#include "engine/document/manga_layer.h"

#include <QTest>

namespace histogram_widget_test {

// Counts an active layer's pixels into per-channel level arrays, paints them as bars and checks
// the result at single image pixels. The tests call updateHistogram first and drawHistogram
// second, because the drawing uses the counts. The document is opened before the widget is shown,
// and layer() dereferences the active layer, so it may only be used while a document is open.
class HistogramTest : public paneltest::PanelWindowTest {
protected:
    void SetUp() override
    {
        PanelWindowTest::SetUp();
        openDocument();
        widget.resize(256, 100);
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    }
    vorn::CMangaLayer& layer() { return *doc().ActiveLayer(); }
    WidgetHistogram widget;
};

TEST_F(HistogramTest, TransparentLayerDrawsPlainGreyShadedOutsideTheRange)
{
    ASSERT_EQ(layer().kind, vorn::kLayer32bpp);
    widget.updateHistogram();
    // Transparent pixels have to be skipped: counted as black, they would all land in level 0 of
    // the three channels.
    EXPECT_EQ(widget.red[0] + widget.green[0] + widget.blue[0], 0u);
    widget.drawHistogram(0, 255);
    const vorn::TBpp32 plain = widget.image.GetPixel(128, 50);
    EXPECT_EQ(plain & 0xffffff, 0x404040u);
    EXPECT_EQ(widget.image.GetPixel(0, 99), plain); // nothing shaded at 0..255
    widget.drawHistogram(128, 255);
    EXPECT_NE(widget.image.GetPixel(10, 50), plain); // the left half washed out
    EXPECT_EQ(widget.image.GetPixel(200, 50), plain);
}

TEST_F(HistogramTest, PureRedGivesRedBarRightAndGreenBlueBarsLeft)
{
    const vorn::TiledImage32& store = layer().store32;
    ASSERT_TRUE(layer().store32.FillRect(0, 0, store.width, store.height, 0xffff0000u));
    const auto pixels = static_cast<std::uint32_t>(store.width * store.height);
    widget.updateHistogram();
    EXPECT_EQ(widget.red[255], pixels);
    EXPECT_EQ(widget.green[0], pixels);
    EXPECT_EQ(widget.combined[255], pixels);
    widget.drawHistogram(0, 255);
    const vorn::TBpp32 right = widget.image.GetPixel(255, 1); // the top row, full height
    const vorn::TBpp32 left = widget.image.GetPixel(0, 1);
    // 0x40 is 64, so the red bar reads 64 + 162 = 226, or 0xe2. Green and blue at column 0 get the
    // same sum, just above the 0xe0 limit below.
    EXPECT_EQ((right >> 16) & 0xff, 0x40u + 162u); // the bar's colour added at 162
    EXPECT_EQ((right >> 8) & 0xff, 0x40u);
    EXPECT_EQ((left >> 16) & 0xff, 0x40u);
    EXPECT_GT((left >> 8) & 0xff, 0xe0u);
    EXPECT_GT(left & 0xff, 0xe0u);
    EXPECT_EQ(widget.image.GetPixel(128, 50) & 0xffffff, 0x404040u);
}

TEST_F(HistogramTest, GreyLayerCountsButKeepsTheImageAndCallbacksRun)
{
    layer().kind = vorn::kLayer8bpp;
    widget.updateHistogram();
    // A marker colour that drawing would overwrite, so finding it afterwards shows that
    // drawHistogram left the image alone.
    widget.image.Fill(0xff123456u);
    widget.drawHistogram(0, 255);
    EXPECT_EQ(widget.image.GetPixel(5, 5), 0xff123456u);
    int presses = 0;
    widget.pressCallback = [&]() { ++presses; };
    QTest::mouseClick(&widget, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
}

} // namespace histogram_widget_test
