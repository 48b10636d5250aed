// Dilation and erosion against SciPy's grey_dilation and grey_erosion
// (Debian python3-scipy) with the square, plus and disc footprints at every
// radius from 1 to 50. SciPy's footprint filters cost the footprint's area
// per pixel, so every radius is also run through the identity "the extreme
// over a union of rectangles is the extreme of the rectangles' extremes"
// with SciPy's fast rectangular filters; the footprint form itself runs at
// radii 1..12 on the whole image and at radius 50 on a crop. Skipped with a
// message when python3 with SciPy is not installed.
#include "engine/filter/morphology.h"

#include "engine/image/tiled_image.h"

#include "tests/support/layer_pixels.h"
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace vorn::test {
namespace morphology_scipy_test {

constexpr int kW = 300;
constexpr int kH = 200;
constexpr int kMaxRadius = 50;
constexpr int kFootprintRadius = 12;
// The crop for the radius-50 footprint check.
constexpr int kCropX = 150, kCropY = 60, kCropW = 64, kCropH = 48;

// The script writes its result planes back to back without headers, so the order of its put()
// calls is the file format. Each radius gives six planes: square dilation, square erosion with 0
// and with 255 outside, plus dilation, disc dilation, disc erosion. Three footprint planes follow
// for each small radius, then two for the crop. For r = 2 the rows of the disc have half-widths 2,
// 1, 0, and disc_rects yields (2, 0), (1, 1), (0, 2), whose union is the 13-pixel disc.
const char* const kScript = R"PY(
import math, sys
import numpy as np
from scipy import ndimage
w, h, maxr, fpr, cx, cy, cw, ch = (int(v) for v in sys.argv[3:11])
img = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(h, w)
out = open(sys.argv[2], 'wb')

def disc(r):
    f = np.zeros((2 * r + 1, 2 * r + 1), bool)
    for dy in range(-r, r + 1):
        hw = math.isqrt(r * r - dy * dy)
        f[dy + r, r - hw:r + hw + 1] = True
    return f

def plus(r):
    f = np.zeros((2 * r + 1, 2 * r + 1), bool)
    f[r, :] = True
    f[:, r] = True
    return f

# The disc as rectangles (half-height, half-width): one per distinct row
# half-width, as tall as the rows reaching that wide.
def disc_rects(r):
    ws = [math.isqrt(r * r - dy * dy) for dy in range(r + 1)]
    return [(max(dy for dy in range(r + 1) if ws[dy] >= hw), hw) for hw in sorted(set(ws))]

def by_rects(a, rects, dilate, cval):
    op = ndimage.grey_dilation if dilate else ndimage.grey_erosion
    parts = [op(a, size=(2 * rh + 1, 2 * rw + 1), mode='constant', cval=cval) for rh, rw in rects]
    res = parts[0]
    for p in parts[1:]:
        res = np.maximum(res, p) if dilate else np.minimum(res, p)
    return res

def put(a):
    out.write(np.ascontiguousarray(a, dtype=np.uint8).tobytes())

for r in range(1, maxr + 1):
    put(ndimage.grey_dilation(img, size=(2 * r + 1, 2 * r + 1), mode='constant', cval=0))
    put(ndimage.grey_erosion(img, size=(2 * r + 1, 2 * r + 1), mode='constant', cval=0))
    put(ndimage.grey_erosion(img, size=(2 * r + 1, 2 * r + 1), mode='constant', cval=255))
    put(by_rects(img, [(0, r), (r, 0)], True, 0))
    put(by_rects(img, disc_rects(r), True, 0))
    put(by_rects(img, disc_rects(r), False, 0))
for r in range(1, fpr + 1):
    put(ndimage.grey_dilation(img, footprint=plus(r), mode='constant', cval=0))
    put(ndimage.grey_dilation(img, footprint=disc(r), mode='constant', cval=0))
    put(ndimage.grey_erosion(img, footprint=disc(r), mode='constant', cval=0))
crop = np.ascontiguousarray(img[cy:cy + ch, cx:cx + cw])
put(ndimage.grey_dilation(crop, footprint=disc(maxr), mode='constant', cval=0))
put(ndimage.grey_erosion(crop, footprint=disc(maxr), mode='constant', cval=0))
)PY";

// Returns the first interpreter that can import both modules, or an empty string, which the test
// takes as the reason to skip.
QString ScipyPython()
{
    for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        p.start(candidate, {"-c", "import scipy.ndimage, numpy"});
        // waitForFinished also answers false when the program cannot be started, and the exit code
        // means something only after a normal exit, so both are asked before it is read.
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return candidate;
    }
    return QString();
}

// 300 x 200 with a fully selected tile and a grey tile held as fills, a
// soft-edged disc, scattered grey dots and a selected bar on the left edge.
void MakeImage(TiledImage8& image)
{
    ASSERT_TRUE(image.Resize(kW, kH));
    image.SetTileFill(2, 0, 255);
    image.SetTileFill(0, 1, 140);
    std::mt19937 rng(17);
    // The compiler may evaluate the three rng() calls in any order, so the dots can differ between
    // builds. That does no harm, because SciPy gets the pixels of this very image.
    for (int i = 0; i < 400; ++i)
        image.SetPixel(static_cast<int>(rng() % kW), static_cast<int>(rng() % kH), static_cast<std::uint8_t>(rng()));
    for (int y = 30; y < 150; ++y)
        for (int x = 120; x < 240; ++x) {
            // The value is 255 up to d = 41.5 and falls to 0 at 50; d = 45 gives 150. The soft rim
            // gives the filters grey levels to choose between.
            const double d = std::hypot(x - 180.0, y - 90.0);
            if (d < 50.0)
                image.SetPixel(x, y, static_cast<std::uint8_t>(std::min(255.0, (50.0 - d) * 30.0)));
        }
    // The bar touches the left edge, so erosion with 0 outside wears it away from there while
    // erosion with 255 outside does not.
    image.FillRect(0, 10, 20, 60, 255);
}

using TOp = std::function<bool(TiledImage8&)>;

struct TCase {
    std::string name;
    // Not owned; the image must outlive the case list.
    const TiledImage8* source;
    TOp run;
};

TEST(Morphology_Scipy, EveryFootprintAtEveryRadiusMatchesScipy)
{
    const QString python = ScipyPython();
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with SciPy (Debian python3-scipy) is not installed; cross-check not run";
    TiledImage8 image;
    MakeImage(image);
    TiledImage8 crop;
    ASSERT_TRUE(crop.Resize(kCropW, kCropH));
    for (int y = 0; y < kCropH; ++y)
        for (int x = 0; x < kCropW; ++x)
            crop.SetPixel(x, y, image.GetPixel(kCropX + x, kCropY + y));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string in = dir.filePath("in.raw").toStdString();
    const std::string out = dir.filePath("out.raw").toStdString();
    {
        // The script reshapes the file to (h, w), so the bytes must follow row by row at the image
        // size, without tile padding.
        const std::vector<std::uint8_t> bytes = test::StorePixels(image);
        // The inner scope closes the stream, which flushes it, before Python opens the file.
        std::ofstream f(in, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    QProcess p;
    QStringList args{"-c", kScript, QString::fromStdString(in), QString::fromStdString(out)};
    // With -c, sys.argv[0] is "-c" itself, so the two paths are argv[1] and argv[2] and these
    // eight numbers are argv[3:11], in the order in which the script unpacks them.
    for (int v : {kW, kH, kMaxRadius, kFootprintRadius, kCropX, kCropY, kCropW, kCropH})
        args << QString::number(v);
    p.start(python, args);
    ASSERT_TRUE(p.waitForFinished(300000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    std::ifstream f(out, std::ios::binary);
    // Stream-buffer iterators hand over each byte as it is, whitespace values included. The extra
    // parentheses keep the line from being parsed as a function declaration.
    const std::vector<std::uint8_t> expected((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());

    // Cases have to stand in the order of the script's put() calls, since results are matched by
    // position alone. A new case needs its plane at the same place in both.
    std::vector<TCase> cases;
    for (int r = 1; r <= kMaxRadius; ++r) {
        const std::string at = " r=" + std::to_string(r);
        // The lambdas run after this loop has ended, so they must capture r by value.
        cases.push_back({"square dilation" + at, &image, [r](TiledImage8& i) { return DilateTiled8(i, r, nullptr); }});
        cases.push_back({"square erosion" + at, &image, [r](TiledImage8& i) { return ErodeTiled8(i, r, nullptr); }});
        cases.push_back({"square erosion, edges kept" + at, &image,
                         [r](TiledImage8& i) { return ErodeTiled8Alt(i, r, nullptr); }});
        cases.push_back({"plus dilation" + at, &image, [r](TiledImage8& i) { return DilateTiled8Cross(i, r, nullptr); }});
        cases.push_back({"disc dilation" + at, &image, [r](TiledImage8& i) { return DilateTiled8Round(i, r, nullptr); }});
        cases.push_back({"disc erosion" + at, &image,
                         [r](TiledImage8& i) { return ErodeTiled8Round(i, r, 1, nullptr); }});
    }
    // The same calls as above, now compared with planes made from the real footprint instead of
    // rectangles.
    for (int r = 1; r <= kFootprintRadius; ++r) {
        const std::string at = " (footprint) r=" + std::to_string(r);
        cases.push_back({"plus dilation" + at, &image, [r](TiledImage8& i) { return DilateTiled8Cross(i, r, nullptr); }});
        cases.push_back({"disc dilation" + at, &image, [r](TiledImage8& i) { return DilateTiled8Round(i, r, nullptr); }});
        cases.push_back({"disc erosion" + at, &image,
                         [r](TiledImage8& i) { return ErodeTiled8Round(i, r, 1, nullptr); }});
    }
    cases.push_back({"disc dilation (footprint, crop) r=50", &crop,
                     [](TiledImage8& i) { return DilateTiled8Round(i, kMaxRadius, nullptr); }});
    cases.push_back({"disc erosion (footprint, crop) r=50", &crop,
                     [](TiledImage8& i) { return ErodeTiled8Round(i, kMaxRadius, 1, nullptr); }});

    std::size_t offset = 0;
    for (const TCase& c : cases) {
        TiledImage8 result;
        ASSERT_TRUE(result.Assign(*c.source));
        ASSERT_TRUE(c.run(result));
        const std::vector<std::uint8_t> got = test::StorePixels(result);
        // Guards the slice below, which would otherwise run past the end of a short output.
        ASSERT_LE(offset + got.size(), expected.size()) << "SciPy gave too few results";
        const std::vector<std::uint8_t> want(expected.begin() + static_cast<std::ptrdiff_t>(offset),
                                             expected.begin() + static_cast<std::ptrdiff_t>(offset + got.size()));
        offset += got.size();
        if (got != want) {
            std::size_t i = 0;
            while (got[i] == want[i])
                ++i;
            FAIL() << c.name << ": first difference at (" << i % result.width << ", " << i / result.width
                   << "): " << int(got[i]) << " instead of " << int(want[i]);
        }
    }
    // 336 planes of 60000 bytes and two of 3072 make 20166144 bytes; a remainder means that the
    // script and the case list no longer match.
    EXPECT_EQ(offset, expected.size());
}

}  // namespace morphology_scipy_test
} // namespace vorn::test
