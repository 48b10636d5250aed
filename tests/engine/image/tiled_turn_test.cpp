/*
 * Checks the turns and mirrors of tiled images in two independent ways: against ImageMagick's
 * convert, and against a one-pixel-at-a-time rule written here. TurnCases() supplies the table
 * that both checks walk, and TurnedPlace() relies on the order of its rows. The ImageMagick test
 * snapshots each store before turning it in place and compares pixels only. The plain-rule test
 * builds two equal stores, turns one with the engine and the other with ReferenceTurn(), and
 * compares tiles and fills as well. The last tests pin exact positions, where tiles may appear,
 * and the refusal of a shared scratch image.
 */
#include "engine/image/tiled_turn.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace vorn {
namespace tiled_turn_test {

// The five transforms, each with the ImageMagick arguments that do the same.
struct TTurnCase {
    const char* name;
    const char* magick;
    // True when width and height change places. ReferenceTurn() then re-sizes the store instead of
    // clearing it.
    bool quarter;
    // One callable per pixel depth, so a test can pick a depth through a pointer to member and run
    // every case with the same loop.
    std::function<bool(TiledImage1&)> turn1;
    std::function<bool(TiledImage8&)> turn8;
    std::function<bool(TiledImage32&)> turn32;
    std::function<bool(CImage32&)> turnPlain;
};

// The order of the rows is part of the contract: TurnedPlace() switches on the index into this
// list, so a new or moved row needs the same change there.
std::vector<TTurnCase> TurnCases()
{
    // Static storage lets the lambdas name these without capturing them, and keeps them alive
    // after the function returns. They also carry over whatever the previous turn left in them, so
    // the turns are tested with used scratch images too.
    static TiledImage1 scratch1;
    static TiledImage32 scratch32;
    return {
        {"clockwise", "-rotate 90", true, [](TiledImage1& i) { return RotateTiled1Right(i, scratch1, nullptr); },
         [](TiledImage8& i) { return RotateTiled8Right(i, nullptr); },
         [](TiledImage32& i) { return RotateTiled32Right(i, scratch32, nullptr); },
         [](CImage32& i) { return RotateImage32Right(i, nullptr); }},
        {"counter-clockwise", "-rotate -90", true,
         [](TiledImage1& i) { return RotateTiled1Left(i, scratch1, nullptr); },
         [](TiledImage8& i) { return RotateTiled8Left(i, nullptr); },
         [](TiledImage32& i) { return RotateTiled32Left(i, scratch32, nullptr); },
         [](CImage32& i) { return RotateImage32Left(i, nullptr); }},
        {"half", "-rotate 180", false, [](TiledImage1& i) { return RotateTiled1By180(i, scratch1, nullptr); },
         [](TiledImage8& i) { return RotateTiled8By180(i, nullptr); },
         [](TiledImage32& i) { return RotateTiled32By180(i, scratch32, nullptr); },
         [](CImage32& i) {
             // This callable has no outcome to report, so it returns true to fit the bool
             // signature the table shares.
             RotateImage32By180(i, nullptr);
             return true;
         }},
        {"mirror left-right", "-flop", false, [](TiledImage1& i) { return MirrorTiled1Horizontal(i, nullptr); },
         [](TiledImage8& i) { return MirrorTiled8Horizontal(i, nullptr); },
         [](TiledImage32& i) { return MirrorTiled32Horizontal(i, nullptr); },
         [](CImage32& i) {
             MirrorImage32Horizontal(i, nullptr);
             return true;
         }},
        {"mirror top-bottom", "-flip", false, [](TiledImage1& i) { return MirrorTiled1Vertical(i, nullptr); },
         [](TiledImage8& i) { return MirrorTiled8Vertical(i, nullptr); },
         [](TiledImage32& i) { return MirrorTiled32Vertical(i, nullptr); },
         [](CImage32& i) {
             MirrorImage32Vertical(i, nullptr);
             return true;
         }},
    };
}

// A 32-bit store of odd size with drawn tiles (random colours, transparent
// ones among them), absent tiles with non-zero fills and empty positions.
void MakeStore32(TiledImage32& s, int w, int h)
{
    // gtest's ASSERT macros need a function that returns void, which is why the store is filled
    // through a reference instead of being returned.
    ASSERT_TRUE(s.Resize(w, h));
    // A fixed seed gives the same store on each run, so a failure can be repeated.
    std::mt19937 rng(42);
    for (int row = 0; row < s.tilesDown; ++row)
        for (int col = 0; col < s.tilesAcross; ++col) {
            // For the 301 x 203 store, row 0 gets kinds 0, 2, 1 and row 1 gets 1, 0, 2. Each kind
            // thus occurs twice, and no two neighbours in a row are alike.
            const int kind = (row + 2 * col) % 3;
            // The alpha byte is 0x80 whatever the random colour is, so the fill cannot come out as
            // 0 and pass for an empty position.
            if (kind == 1)
                s.SetTileFill(col, row, 0x80000000u | (rng() & 0xffffff));
            if (kind != 2)
                continue;
            // Clipped to the image, since edge tiles are only partly covered: at width 301 the
            // third column runs over x 256..300, which is 45 pixels.
            for (int y = row * 128; y < std::min(h, row * 128 + 128); ++y)
                for (int x = col * 128; x < std::min(w, col * 128 + 128); ++x)
                    s.SetPixel(x, y, (rng() & 1) ? static_cast<TBpp32>(rng()) : 0xff000000u | static_cast<TBpp32>(rng()));
        }
}

// The pixels as a QImage (ARGB32 is the same 0xAARRGGBB word, straight).
template <class TGet>
QImage ToQImage(int w, int h, TGet get)
{
    QImage out(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        // At four bytes a pixel the rows have no padding and are aligned for 32-bit access, so a
        // row can be written as plain words.
        auto* row = reinterpret_cast<TBpp32*>(out.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = get(x, y);
    }
    return out;
}

// ImageMagick's answer for the raw BGRA pixels of img; null when it failed.
QImage Magick(const QString& convert, const QImage& img, const char* args, const QString& folder)
{
    const QString in = folder + "/in.bgra", out = folder + "/out.bgra";
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    // The rows go out without any header. On a little-endian machine the word 0xAARRGGBB lies in
    // memory as B, G, R, A, which is the order the bgra: format reads.
    for (int y = 0; y < img.height(); ++y)
        f.write(reinterpret_cast<const char*>(img.constScanLine(y)), img.width() * 4);
    f.close();
    // Raw pixels carry no dimensions, so convert has to be told the size and the depth before it
    // meets the input name.
    QStringList arguments{"-size", QString("%1x%2").arg(img.width()).arg(img.height()), "-depth", "8", "bgra:" + in};
    // QProcess hands each list entry over as one argument, so "-rotate 90" must be split into the
    // option and its value.
    arguments += QString(args).split(' ');
    arguments += "bgra:" + out;
    QProcess p;
    p.start(convert, arguments);
    // A process that does not finish within 60 seconds and one that exits with an error both end
    // in the null image.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QFile r(out);
    if (!r.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = r.readAll();
    // Matches "-rotate 90" and "-rotate -90" but not "-rotate 180", "-flop" or "-flip", so only
    // the quarter turns swap the expected sides.
    const bool quarter = QString(args).contains("90");
    const int w = quarter ? img.height() : img.width(), h = quarter ? img.width() : img.height();
    // The output has no header either, so its length is the one check on its shape. It also keeps
    // the copy below from reading past the buffer: 301 x 203 pixels must give 244412 bytes.
    if (bytes.size() != w * h * 4)
        return {};
    QImage result(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        std::memcpy(result.scanLine(y), bytes.constData() + static_cast<std::ptrdiff_t>(y) * w * 4, w * 4);
    return result;
}

TEST(TiledTurn, EqualsImageMagickExactly)
{
    const QString convert = QStandardPaths::findExecutable("convert");
    // Without convert only this cross-check is skipped; the plain-rule test below needs no outside
    // program.
    if (convert.isEmpty())
        GTEST_SKIP() << "ImageMagick's convert is not installed; turns not cross-checked";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // In a half turn x = 150 maps to 300 - 150 = 150 and y = 101 maps to 202 - 101 = 101.
    const int W = 301, H = 203;  // odd: the middle column and row must stay
    TiledImage32 base;
    MakeStore32(base, W, H);
    const QImage before = ToQImage(W, H, [&](int x, int y) { return base.GetPixel(x, y); });

    for (const TTurnCase& c : TurnCases()) {
        const QImage want = Magick(convert, before, c.magick, folder.path());
        // Once convert has been found, a failing run counts as a test failure and not as a reason
        // to skip.
        ASSERT_FALSE(want.isNull()) << c.name << ": convert failed";
        const int w = want.width(), h = want.height();

        TiledImage32 s32;
        // The turns work in place, so each case starts from a copy and base stays as it was for
        // the next one.
        ASSERT_TRUE(s32.Assign(base));
        ASSERT_TRUE(c.turn32(s32)) << c.name;
        // 8-bit: the green channel; 1-bit: its low bit.
        TiledImage8 s8;
        TiledImage1 s1;
        ASSERT_TRUE(s8.Resize(W, H) && s1.Resize(W, H));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // For 0xff123456 the shift and the cast leave 0x34, the green byte, and the 1-bit
                // store below gets its low bit, 0.
                s8.SetPixel(x, y, static_cast<TBpp8>(base.GetPixel(x, y) >> 8));
                s1.SetPixel(x, y, static_cast<TBpp1>((base.GetPixel(x, y) >> 8) & 1));
            }
        s8.SetTileFill(2, 1, 255);  // an absent tile that is not empty
        s1.SetTileFill(2, 1, 1);
        // Taken after the fills are set and before the turn, so convert sees the same content as
        // the engine. The multiplication repeats a grey value in all three colour bytes: 0x34
        // becomes 0x343434.
        const QImage before8 = ToQImage(W, H, [&](int x, int y) { return 0xff000000u | s8.GetPixel(x, y) * 0x010101u; });
        const QImage before1 = ToQImage(W, H, [&](int x, int y) { return s1.GetPixel(x, y) ? 0xffffffffu : 0xff000000u; });
        const QImage want8 = Magick(convert, before8, c.magick, folder.path());
        const QImage want1 = Magick(convert, before1, c.magick, folder.path());
        ASSERT_FALSE(want8.isNull() || want1.isNull()) << c.name;
        ASSERT_TRUE(c.turn8(s8) && c.turn1(s1)) << c.name;

        // The untiled image gets the same pixels, with the colours of absent tiles written out, so
        // it can be held against the same answer as the tiled one.
        CImage32 plain(W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                plain.SetPixel(x, y, base.GetPixel(x, y));
        ASSERT_TRUE(c.turnPlain(plain)) << c.name;

        // All four sizes must match before any pixel is read, because the loops below run over the
        // size of convert's result.
        for (auto [sw, sh] : {std::pair{s32.width, s32.height}, std::pair{s8.width, s8.height},
                              std::pair{s1.width, s1.height}, std::pair{plain.width, plain.height}})
            ASSERT_TRUE(sw == w && sh == h) << c.name << ": size " << sw << "x" << sh;
        // Mismatches are counted and reported once per case; a wrong turn could otherwise print a
        // message for each pixel.
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Whole words are compared, so the colour beneath a fully transparent pixel has to
                // survive the turn as well.
                wrong += s32.GetPixel(x, y) != want.pixel(x, y);
                wrong += plain.GetPixel(x, y) != want.pixel(x, y);
                wrong += (0xff000000u | s8.GetPixel(x, y) * 0x010101u) != want8.pixel(x, y);
                wrong += (s1.GetPixel(x, y) ? 0xffffffffu : 0xff000000u) != want1.pixel(x, y);
            }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

// Where each case of TurnCases() sends source pixel (x, y) of a W x H image.
std::pair<int, int> TurnedPlace(int turnCase, int x, int y, int W, int H)
{
    // W and H are the size before the turn. For 301 x 203, case 0 sends (0, 0) to (202, 0) in a
    // result of 203 x 301, and case 1 sends it to (0, 300).
    switch (turnCase) {
    case 0: return {H - 1 - y, x};
    case 1: return {y, W - 1 - x};
    case 2: return {W - 1 - x, H - 1 - y};
    case 3: return {W - 1 - x, y};
    // Stands for case 4, the top-bottom mirror.
    default: return {x, H - 1 - y};
    }
}

// The turn as a plain rule: the store copied, emptied (re-sized for a
// quarter turn) and every pixel of each position that has a tile or a fill
// other than 0 set at its turned place, one pixel write at a time.
template <class TTile>
void ReferenceTurn(TiledImage<TTile>& img, int turnCase, bool quarter)
{
    using Traits = TTiledTraits<TTile>;
    // The pixels are read from this copy, because img is emptied before the first write.
    TiledImage<TTile> copy;
    ASSERT_TRUE(copy.Assign(img));
    if (quarter)
        ASSERT_TRUE(img.Resize(img.height, img.width));
    else
        img.Clear();
    for (int row = 0; row < copy.tilesDown; ++row)
        for (int col = 0; col < copy.tilesAcross; ++col) {
            // Skipping these positions keeps the rule from writing zeros for them. A position with
            // a real tile of zeros is not skipped and still takes part.
            if (!copy.FindTile(col, row) && Traits::ReadFill(copy.TileFill(col, row)) == 0)
                continue;
            for (int y = row * 128; y < std::min(copy.height, row * 128 + 128); ++y)
                for (int x = col * 128; x < std::min(copy.width, col * 128 + 128); ++x) {
                    // The size comes from the copy, since img already has its sides swapped after
                    // a quarter turn.
                    const auto [tx, ty] = TurnedPlace(turnCase, x, y, copy.width, copy.height);
                    img.SetPixel(tx, ty, copy.GetPixel(x, y));
                }
        }
}

// Every pixel, every fill and which positions hold a tile.
template <class TTile>
void ExpectSameStore(const TiledImage<TTile>& got, const TiledImage<TTile>& want, const std::string& what)
{
    // Equal sizes are required first, so that each position visited below exists in both stores.
    ASSERT_EQ(got.width, want.width) << what;
    ASSERT_EQ(got.height, want.height) << what;
    int wrongTiles = 0;
    for (int row = 0; row < want.tilesDown; ++row)
        for (int col = 0; col < want.tilesAcross; ++col) {
            // Catches a turn that gives the right pixels but makes a tile too many or leaves one
            // out, which a comparison of pixels alone would miss.
            wrongTiles += (got.FindTile(col, row) == nullptr) != (want.FindTile(col, row) == nullptr);
            wrongTiles += got.TileFill(col, row) != want.TileFill(col, row);
            const TTile* a = got.FindTile(col, row);
            const TTile* b = want.FindTile(col, row);
            // Whole tiles, the part past the image's edge included.
            if (a && b)
                for (int y = 0; y < 128; ++y)
                    for (int x = 0; x < 128; ++x)
                        wrongTiles += TTiledTraits<TTile>::GetTilePixel(*a, x, y) !=
                                      TTiledTraits<TTile>::GetTilePixel(*b, x, y);
        }
    EXPECT_EQ(wrongTiles, 0) << what;
}

// A store of 3 x 4 tiles, the last ones cut short, whose positions hold in
// turn: random pixels, a tile of zeros, a tile of one value, nothing with a
// fill other than 0, nothing with fill 0, and random pixels with zeros in
// half of them.
template <class TTile>
void MakeMixedStore(TiledImage<TTile>& s, typename TTiledTraits<TTile>::Pixel defaultFill, unsigned seed)
{
    using Pixel = typename TTiledTraits<TTile>::Pixel;
    // Set before Resize, so the store is laid out with this default already in force.
    s.defaultFill = defaultFill;
    // 389 is 3 * 128 + 5 and 461 is 3 * 128 + 77, so the last column is 5 pixels wide and the last
    // row 77 high. Content shifts against the tile grid when it is turned.
    ASSERT_TRUE(s.Resize(389, 461));
    std::mt19937 rng(seed);
    const auto value = [&] { return static_cast<Pixel>(rng()); };
    for (int row = 0; row < s.tilesDown; ++row)
        for (int col = 0; col < s.tilesAcross; ++col) {
            // The running index wraps after six positions, so the kinds fall in different columns
            // from row to row.
            const int kind = (row * s.tilesAcross + col) % 6;
            if (kind == 1 || kind == 2) {
                TTile* tile = s.GetTile(col, row);
                ASSERT_NE(tile, nullptr);
                // FillTile writes the whole tile, and 1 is a value that all three pixel depths can
                // hold.
                TTiledTraits<TTile>::FillTile(*tile, kind == 1 ? Pixel{} : static_cast<Pixel>(1));
            }
            // The | 1 keeps the fill from being 0, which would turn kind 3 into kind 4.
            if (kind == 3 || kind == 4)
                s.SetTileFill(col, row, kind == 3 ? static_cast<Pixel>(value() | 1) : Pixel{});
            if (kind != 0 && kind != 5)
                continue;
            for (int y = row * 128; y < std::min(s.height, row * 128 + 128); ++y)
                for (int x = col * 128; x < std::min(s.width, col * 128 + 128); ++x)
                    s.SetPixel(x, y, kind == 5 && (rng() & 1) ? Pixel{} : value());
        }
}

// Builds two identical stores for each case and default fill, turns one with the engine and one
// with ReferenceTurn(), and expects the same tiles. The member pointer selects the depth under
// test.
template <class TTile>
void ExpectTurnsAsThePlainRule(const std::function<bool(TiledImage<TTile>&)> TTurnCase::*turn)
{
    const std::vector<TTurnCase> cases = TurnCases();
    // The index serves twice: it picks the row of the table and tells TurnedPlace() which rule to
    // apply.
    for (int c = 0; c < static_cast<int>(cases.size()); ++c)
        for (const auto defaultFill : {0, 1}) {
            TiledImage<TTile> got;
            TiledImage<TTile> want;
            // The same seed for both stores makes them equal before the turn, while adding c gives
            // each case other content.
            MakeMixedStore(got, static_cast<typename TTiledTraits<TTile>::Pixel>(defaultFill), 7u + c);
            MakeMixedStore(want, static_cast<typename TTiledTraits<TTile>::Pixel>(defaultFill), 7u + c);
            ASSERT_TRUE((cases[c].*turn)(got));
            ReferenceTurn(want, c, cases[c].quarter);
            ExpectSameStore(got, want, std::string(cases[c].name) + ", default fill " + std::to_string(defaultFill));
        }
}

TEST(TiledTurn, EqualsThePlainPixelRuleTileForTile)
{
    // The tile type has to agree with the member, since TiledImage32 is TiledImage<CImage32>. Each
    // line runs five turns with two default fills.
    ExpectTurnsAsThePlainRule<CImage32>(&TTurnCase::turn32);
    ExpectTurnsAsThePlainRule<CImage8>(&TTurnCase::turn8);
    ExpectTurnsAsThePlainRule<CImage1>(&TTurnCase::turn1);
}

TEST(TiledTurn, QuarterTurnPositionsAndSizes)
{
    TiledImage32 img, scratch;
    ASSERT_TRUE(img.Resize(300, 200));
    img.SetPixel(0, 0, 0xff000001u);
    img.SetPixel(299, 199, 0xff000002u);
    // Clockwise, (x, y) goes to (199 - y, x): (0, 0) lands on (199, 0) and (299, 199) on (0, 299).
    ASSERT_TRUE(RotateTiled32Right(img, scratch, nullptr));
    EXPECT_EQ(img.width, 200);
    EXPECT_EQ(img.height, 300);
    EXPECT_EQ(img.GetPixel(199, 0), 0xff000001u);
    EXPECT_EQ(img.GetPixel(0, 299), 0xff000002u);
    // Turning back sends (x, y) to (y, 199 - x), which returns both marks to their corners.
    ASSERT_TRUE(RotateTiled32Left(img, scratch, nullptr));
    EXPECT_EQ(img.GetPixel(0, 0), 0xff000001u);
    EXPECT_EQ(img.GetPixel(299, 199), 0xff000002u);
}

TEST(TiledTurn, TilesFollowContentOnly)
{
    // Nothing drawn and fills 0: nothing made.
    TiledImage8 empty;
    ASSERT_TRUE(empty.Resize(300, 200));
    ASSERT_TRUE(RotateTiled8Right(empty, nullptr));
    EXPECT_FALSE(empty.HasTiles());
    // One absent tile with fill 255 becomes real tiles of 255 at the turned
    // place: source tile (1, 0) covers x 128..255, y 0..127 and lands on
    // x 72..199, y 128..255 of the 200 x 300 result.
    TiledImage8 img;
    ASSERT_TRUE(img.Resize(300, 200));
    // The fill belongs to a whole grid position. After the turn its area straddles two positions,
    // so it can no longer be kept as a fill and must become pixels.
    img.SetTileFill(1, 0, 255);
    ASSERT_TRUE(RotateTiled8Right(img, nullptr));
    for (int row = 0; row < img.tilesDown; ++row)
        for (int col = 0; col < img.tilesAcross; ++col)
            EXPECT_EQ(img.TileFill(col, row), 0) << col << "," << row;
    // x 72..199 crosses the tile border at 128 while y 128..255 is exactly row 1, so just the two
    // tiles of that row are expected.
    EXPECT_NE(img.FindTile(0, 1), nullptr);
    EXPECT_NE(img.FindTile(1, 1), nullptr);
    EXPECT_EQ(img.FindTile(0, 0), nullptr);
    EXPECT_EQ(img.FindTile(1, 2), nullptr);
    EXPECT_EQ(img.GetPixel(72, 128), 255);
    EXPECT_EQ(img.GetPixel(199, 255), 255);
    // One pixel outside the area on each side: x = 71 shares a tile with the filled part, and y =
    // 256 begins the next row of tiles.
    EXPECT_EQ(img.GetPixel(71, 128), 0);
    EXPECT_EQ(img.GetPixel(72, 256), 0);
}

TEST(TiledTurn, ScratchSharedWithTheImageIsRefused)
{
    TiledImage32 img;
    ASSERT_TRUE(img.Resize(10, 20));
    img.SetPixel(3, 4, 0xff00ff00u);
    // The image passed as its own scratch must be refused before anything changes; a width still
    // 10 rather than 20 shows that no re-size took place.
    EXPECT_FALSE(RotateTiled32Right(img, img, nullptr));
    EXPECT_EQ(img.width, 10);
    EXPECT_EQ(img.GetPixel(3, 4), 0xff00ff00u);
}

}  // namespace tiled_turn_test
} // namespace vorn
