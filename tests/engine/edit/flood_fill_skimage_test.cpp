// The 8-bit flood fill against scikit-image's flood (Debian python3-skimage)
// with 4-connectivity: random levels and line art, many seeds and
// tolerances, identical masks. Skipped with a message when python3 with
// scikit-image is not installed.
#include "engine/edit/flood_fill.h"

#include "python_peer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace vorn::test {
namespace flood_fill_skimage_test {

constexpr int kW = 320;
constexpr int kH = 220;

// Reads the raw images back to back, with the image count taken from the file size, and a flat
// list of image, x, y, tolerance in fours. The seed goes to flood row first, as (y, x). Masks are
// written as 0 or 255 in case order, the values the engine's fill paints below.
const char* const kScript = R"PY(
import sys
import numpy as np
from skimage.segmentation import flood
w, h = int(sys.argv[3]), int(sys.argv[4])
img = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(-1, h, w)
cases = [int(v) for v in sys.argv[5].split(',')]
out = open(sys.argv[2], 'wb')
for k in range(0, len(cases), 4):
    i, x, y, t = cases[k:k + 4]
    m = flood(img[i], (y, x), connectivity=1, tolerance=t)
    out.write((m.astype(np.uint8) * 255).tobytes())
)PY";

// Levels in a few steps with noise, and a page of soft-edged ink lines with
// a 3-pixel gap in one outline.
std::vector<std::vector<std::uint8_t>> Fixtures()
{
    std::vector<std::uint8_t> random(kW * kH), lineArt(kW * kH, 0);
    std::mt19937 rng(23);
    // Steps 60 apart with noise 0 to 6, at most 246, so the sum fits a byte. Neighbouring steps
    // differ by 54 to 66: a tolerance below 54 keeps them apart, one of 66 or more joins them.
    for (std::uint8_t& v : random)
        v = static_cast<std::uint8_t>(rng() % 5 * 60 + rng() % 7);
    // Ink is high and paper 0. A distance d up to 0.5 gives 255, d = 1 gives 128, and 1.5 or more
    // gives 0. The maximum keeps a stroke from being weakened where another crosses it.
    const auto ink = [&](double x, double y, double d) {
        const int v = static_cast<int>(std::lround(std::max(0.0, 255.0 * (1.5 - d))));
        std::uint8_t& p = lineArt[static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)];
        p = static_cast<std::uint8_t>(std::max<int>(p, std::min(v, 255)));
    };
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const double ring = std::fabs(std::hypot(x - 90.0, y - 100.0) - 70.0);
            // Leaves rows 96 to 98 bare on the ring's right side, so a fill from its centre leaks
            // out even at tolerance 0.
            if (ring < 2.0 && !(x > 150 && y > 95 && y < 99))
                ink(x, y, ring);
            const double bx = std::min(std::fabs(x - 200.0), std::fabs(x - 300.0));
            const double by = std::min(std::fabs(y - 30.0), std::fabs(y - 190.0));
            // A side that is 2 or more away counts as 9.0, which yields no ink, so the nearer side
            // sets the value, corners included.
            if ((bx < 2.0 && y >= 30 && y <= 190) || (by < 2.0 && x >= 200 && x <= 300))
                ink(x, y, std::min(bx < 2.0 ? bx : 9.0, by < 2.0 ? by : 9.0));
        }
    // The order matters: a case's image number indexes this list, 0 for the noise and 1 for the
    // line art.
    return {random, lineArt};
}

TEST(FloodFill_Skimage, EightBitRegionsEqualScikitImageFlood)
{
    const QString python = PythonWith("skimage.segmentation, numpy");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with scikit-image (Debian python3-skimage) is not installed; cross-check not run";
    const std::vector<std::vector<std::uint8_t>> images = Fixtures();

    struct Case {
        int image, x, y, tolerance;
    };
    std::vector<Case> cases;
    std::mt19937 rng(4);
    // Braces evaluate left to right, so the seeded draws give the same cases on each run.
    for (int k = 0; k < 24; ++k)
        cases.push_back({0, static_cast<int>(rng() % kW), static_cast<int>(rng() % kH),
                         static_cast<int>(rng() % 80)});
    // The seeds are the ring's centre, the box's centre, open paper, a pixel on the ring's ink and
    // the last pixel of the image. Tolerance 254 still separates paper 0 from ink 255.
    for (const int t : {0, 1, 20, 64, 128, 254})
        for (const auto& [x, y] : {std::pair{90, 100}, std::pair{250, 100}, std::pair{5, 5}, std::pair{90, 30},
                                   std::pair{319, 219}})
            cases.push_back({1, x, y, t});

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string in = dir.filePath("in.raw").toStdString(), out = dir.filePath("out.raw").toStdString();
    std::vector<std::uint8_t> all;
    for (const auto& image : images)
        all.insert(all.end(), image.begin(), image.end());
    WriteBytes(in, all);
    QString list;
    for (const Case& c : cases)
        list += QString("%1,%2,%3,%4,").arg(c.image).arg(c.x).arg(c.y).arg(c.tolerance);
    // Drops the trailing comma, since the script would fail converting an empty item to int.
    list.chop(1);
    std::string error;
    ASSERT_TRUE(RunPython(python, kScript,
                          {QString::fromStdString(in), QString::fromStdString(out), QString::number(kW),
                           QString::number(kH), list},
                          &error))
        << error;
    const std::vector<std::uint8_t> expected = ReadBytes(out);
    // Also guards the indexing below, which assumes one full mask for each case.
    ASSERT_EQ(expected.size(), cases.size() * kW * kH);

    std::vector<TiledImage8> sources(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        ASSERT_TRUE(sources[i].Resize(kW, kH));
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                sources[i].SetPixel(x, y, images[i][static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)]);
    }
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        // A fresh mask for each case, because the fill takes pixels already set as filled.
        TiledImage8 region;
        ASSERT_TRUE(region.Resize(kW, kH));
        ASSERT_TRUE(FloodFillTiled8(sources[static_cast<std::size_t>(c.image)], region, c.x, c.y, 255, c.tolerance,
                                    nullptr));
        int differing = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                differing += region.GetPixel(x, y) != expected[k * kW * kH + static_cast<std::size_t>(y) * kW +
                                                               static_cast<std::size_t>(x)];
        EXPECT_EQ(differing, 0) << "image " << c.image << " seed " << c.x << "," << c.y << " tolerance "
                                << c.tolerance;
    }
}

}  // namespace flood_fill_skimage_test
} // namespace vorn::test
