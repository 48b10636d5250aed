// The pattern tiles: each of the 17 dialog patterns against a golden picture
// (tests/data/pattern_tiles, rendered once and checked by eye; set
// VORN_WRITE_PATTERN_FIXTURES=1 to write them again), tile sizes from the
// geometry, a few exact cells, transparent backs, and the
// disc rasteriser. All 17 tiles repeated side by side go to
// build/artifacts/pattern_tiles.png for people to look at.
#include "engine/filter/pattern_tiles.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

namespace vorn {
namespace pattern_tiles_test {

constexpr TBpp32 kFore = 0xff1a2b5cu;
constexpr TBpp32 kBack = 0xfff4ecd8u;
constexpr int kSize = 40;
constexpr int kDensity = 30;

QImage ToQImage(const CImage32& image)
{
    QImage out(image.width, image.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            out.setPixel(x, y, image.GetPixel(x, y));
    return out;
}

QString FixturePath(int index)
{
    return QStringLiteral(VORN_TEST_DATA_DIR "/pattern_tiles/pattern_%1.png").arg(index, 2, 10, QLatin1Char('0'));
}

TEST(PatternTiles, EachPatternMatchesItsGoldenPicture)
{
    const bool write = std::getenv("VORN_WRITE_PATTERN_FIXTURES") != nullptr;
    if (write)
        QDir().mkpath(QStringLiteral(VORN_TEST_DATA_DIR "/pattern_tiles"));
    // The artifact: each tile repeated 3 x 2 times, with its name.
    QImage sheet(6 * 3 * 100, 3 * 2 * 140, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int i = 0; i < kWagaraCount; ++i) {
        SCOPED_TRACE(WagaraName(i));
        CImage32 tile;
        DrawWagara(tile, i, kSize, kFore, kBack, true, kDensity);
        const QImage picture = ToQImage(tile);
        if (write) {
            ASSERT_TRUE(picture.save(FixturePath(i)));
        }
        QImage golden(FixturePath(i));
        ASSERT_FALSE(golden.isNull()) << FixturePath(i).toStdString();
        golden = golden.convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(golden.size(), picture.size());
        int differing = 0;
        for (int y = 0; y < golden.height(); ++y)
            for (int x = 0; x < golden.width(); ++x)
                differing += golden.pixel(x, y) != picture.pixel(x, y);
        EXPECT_EQ(differing, 0);
        const int cellX = (i % 6) * 300;
        const int cellY = (i / 6) * 280;
        for (int ry = 0; ry < 240; ry += picture.height())
            for (int rx = 0; rx < 280; rx += picture.width())
                painter.drawImage(cellX + 10 + rx, cellY + 24 + ry, picture, 0, 0, std::min(picture.width(), 280 - rx),
                                  std::min(picture.height(), 240 - ry));
        painter.setPen(Qt::black);
        painter.drawText(cellX + 10, cellY + 16, QString::fromUtf8(WagaraName(i)));
    }
    painter.end();
    const QString folder = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../artifacts"));
    QDir().mkpath(folder);
    EXPECT_TRUE(sheet.save(folder + QStringLiteral("/pattern_tiles.png")));
}

TEST(PatternTiles, TileSizesFollowTheGeometry)
{
    struct TCase {
        int index;
        int size;
        int w, h;
    };
    const TCase cases[] = {
        {0, 40, 80, 40},                                          // seigaiha 2a x a
        {2, 40, 40, 40},                                          // sippou
        {4, 40, 80, 80},                                          // sanki 2a x 2a
        {5, 40, 2 * (4 + 40), 2 * (20 + 40)},                     // arrow: a 20, s5 4, f 2a, g s5 + 2a
        {6, 40, 2 * (4 + 40), 2 * (20 + 60)},                     // arrow 2: f 3a
        {7, 40, 40, static_cast<int>(40 * std::sqrt(3.0))},       // uroko a x trunc(a sqrt 3)
        {11, 41, 68, 120},                                        // kikkou: a 20, e 34
        {12, 1, 2, 2},                                            // checker 2a x 2a
        {13, 40, static_cast<int>(80 * std::sqrt(3.0)), 80},      // asanoha
        {14, 10, 10, 25},                                         // tatewaku a x 2.5a
        {16, 40, 87, 100},                                        // sayagata round(10 x 8.66), 20 x 5
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(WagaraName(c.index));
        CImage32 tile;
        DrawWagara(tile, c.index, c.size, kFore, kBack, true, kDensity);
        EXPECT_EQ(tile.width, c.w);
        EXPECT_EQ(tile.height, c.h);
    }
}

TEST(PatternTiles, ExactCellsOfTheSimpleTiles)
{
    CImage32 checker;
    DrawWagaraCheckerBoard(checker, 1, kFore, kBack);
    EXPECT_EQ(checker.GetPixel(0, 0), kFore);
    EXPECT_EQ(checker.GetPixel(1, 1), kFore);
    EXPECT_EQ(checker.GetPixel(1, 0), kBack);
    EXPECT_EQ(checker.GetPixel(0, 1), kBack);

    // Hound's tooth: the lower-left square is solid; in the lower-right
    // square the small corner triangle is ink, the middle clear.
    CImage32 tooth;
    DrawWagaraHoundsTooth(tooth, 20, kFore, kBack, false);
    EXPECT_EQ(tooth.GetPixel(5, 30), kFore);
    EXPECT_EQ(tooth.GetPixel(22, 22), kFore);
    EXPECT_EQ(tooth.GetPixel(28, 28), kBack);

    // Polka dots: density 3 gives radius 2.5 at a = 100, the centre dot alone
    // near the middle; density 200 gives radius 50, dots touching.
    CImage32 dots;
    DrawWagaraPolkaDot(dots, 100, kFore, kBack, false, 3);
    EXPECT_EQ(dots.GetPixel(50, 50), kFore);
    EXPECT_EQ(dots.GetPixel(50, 53), kBack);
    EXPECT_EQ(dots.GetPixel(1, 1), kFore);
    EXPECT_EQ(dots.GetPixel(3, 3), kBack);
    DrawWagaraPolkaDot(dots, 100, kFore, kBack, false, 200);
    EXPECT_EQ(dots.GetPixel(50, 2), kFore);
    EXPECT_EQ(dots.GetPixel(25, 25), kFore);

    // Tatewaku at a = 10: row 0 has its lines at 2.5 + 1.43 and 7.5 - 1.43,
    // half-width 0.625, truncated to the pixels 3 and 5.
    CImage32 waves;
    DrawWagaraTatewaku(waves, 10, kFore, kBack, false);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(waves.GetPixel(x, 0), x == 3 || x == 5 ? kFore : kBack) << x;
}

TEST(PatternTiles, TransparentBackKeepsCoverageAsAlpha)
{
    // A transparent back colour: untouched pixels stay 0, motif pixels carry
    // the fore colour with coverage as alpha.
    CImage32 dots;
    DrawWagaraPolkaDot(dots, 40, kFore, 0, true, 50);
    EXPECT_EQ(dots.GetPixel(10, 2), 0u);
    EXPECT_EQ(dots.GetPixel(20, 20), kFore);
    bool partial = false;
    for (int x = 0; x < 40; ++x) {
        const TBpp32 p = dots.GetPixel(x, 20);
        if (p >> 24 != 0 && p >> 24 != 255) {
            partial = true;
            EXPECT_EQ(p & 0x00ffffffu, kFore & 0x00ffffffu);
        }
    }
    EXPECT_TRUE(partial);
}

TEST(PatternTiles, DiscsCoverByCornersAndSampleTheirEdges)
{
    CImage8 image(40, 40);
    image.Fill(0);
    TDiscOptions o;
    o.colour = 255;
    DrawDisc8(image, o, 20, 20, 10);
    EXPECT_EQ(image.GetPixel(20, 20), 255);
    EXPECT_EQ(image.GetPixel(20, 11), 255);
    EXPECT_EQ(image.GetPixel(20, 8), 0);
    // An edge pixel is partly covered with anti-aliasing...
    int partial = 0;
    for (int x = 0; x < 40; ++x)
        partial += image.GetPixel(x, 13) > 0 && image.GetPixel(x, 13) < 255;
    EXPECT_GT(partial, 0);
    // ...and whole or empty without.
    CImage8 hard(40, 40);
    hard.Fill(0);
    o.antiAlias = false;
    DrawDisc8(hard, o, 20.3, 19.6, 7.7);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_TRUE(hard.GetPixel(x, y) == 0 || hard.GetPixel(x, y) == 255);
    // Radii outside (0, 1000] draw nothing; a disc past the image clips.
    CImage8 none(10, 10);
    none.Fill(0);
    DrawDisc8(none, o, 5, 5, 0);
    DrawDisc8(none, o, 5, 5, 1001);
    DrawDisc8(none, o, 5, 5, std::nan(""));
    DrawDisc8(none, o, -500, -500, 3);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(none.GetPixel(x, y), 0);
    DrawDisc8(none, o, 100, 100, 1000);
    EXPECT_EQ(none.GetPixel(9, 9), 255);
}

} // namespace pattern_tiles_test
} // namespace vorn

namespace vorn {
namespace pattern_tiles_laying_test {

// The colours a checkerboard tile leaves on a white store when laid at
// angle with the given sampling.
std::set<TBpp32> LaidColours(double angle, bool smooth)
{
    TiledImage32 tile;
    EXPECT_TRUE(RenderPatternTile(tile, 12, 8, 0, 0xff000000u, 0xffffffffu, 50));
    TiledImage32 target;
    EXPECT_TRUE(target.Resize(96, 96));
    target.FillRect(0, 0, 96, 96, 0xffffffffu);
    FillTexture32(&target, nullptr, nullptr, TRect(0, 0, 96, 96), nullptr, &tile,
                  PatternTextureParams(angle, smooth), nullptr);
    std::set<TBpp32> colours;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x)
            colours.insert(target.GetPixel(x, y));
    return colours;
}

TEST(PatternLaying, TurnedTilesAreSampledSmoothlyOnlyWhenAsked)
{
    // Upright, the tile is repeated pixel for pixel whichever the sampling.
    for (bool smooth : {false, true})
        EXPECT_EQ(LaidColours(0.0, smooth), (std::set<TBpp32>{0xff000000u, 0xffffffffu})) << smooth;
    // Turned, nearest sampling keeps the two colours; smooth sampling
    // blends them along the turned edges.
    EXPECT_EQ(LaidColours(0.5, false), (std::set<TBpp32>{0xff000000u, 0xffffffffu}));
    EXPECT_GT(LaidColours(0.5, true).size(), 10u);
}

} // namespace pattern_tiles_laying_test
} // namespace vorn
