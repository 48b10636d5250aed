// Whether a store still reads as a pixel record holds it, asked of a held
// set and of a stream alike, for every depth: the same answer for the same
// edit, true only when restoring the record would change no pixel. Tiles
// against fill values that read alike count as alike; the edge tiles are
// compared only inside the store.
#include "engine/history/held_tiles.h"
#include "engine/history/tile_stream.h"

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

namespace vorn {
namespace record_matches_test {

constexpr int kW = 700;
constexpr int kH = 450;
// Columns 1..5 and every row: the edge tiles are 60 and 66 pixels.
const TRect kRecorded(200, 0, kW - 200, kH);

bool Write(TTileStream& s, const TiledImage32& store) { return s.Write32(store, &kRecorded); }
bool Write(TTileStream& s, const TiledImage8& store) { return s.Write8(store, &kRecorded); }
bool Write(TTileStream& s, const TiledImage1& store) { return s.Write1(store, &kRecorded); }
bool Matches(const TTileStream& s, const TiledImage32& store) { return s.Matches32(store); }
bool Matches(const TTileStream& s, const TiledImage8& store) { return s.Matches8(store); }
bool Matches(const TTileStream& s, const TiledImage1& store) { return s.Matches1(store); }

// A pixel value of the depth that differs from v.
template <class T>
typename TTiledTraits<T>::Pixel Other(typename TTiledTraits<T>::Pixel v)
{
    return static_cast<typename TTiledTraits<T>::Pixel>(std::is_same<T, CImage1>::value ? (v ^ 1) : v + 1);
}

// Varied pixels over the first three tile rows, a uniform tile, an absent
// position filled with 1 and the last row absent, reading the default.
template <class T>
void Paint(TiledImage<T>& s)
{
    using P = typename TTiledTraits<T>::Pixel;
    for (int y = 0; y < 300; y += 2)
        for (int x = 150; x < kW; x += 3)
            s.SetPixel(x, y, static_cast<P>(std::is_same<T, CImage1>::value ? (x + y) & 1 : x * 7 + y));
    (void)s.FillRect(384, 256, 128, 128, static_cast<P>(1));
    s.SetTileFill(4, 0, static_cast<P>(1));
}

template <class T>
struct TEdit {
    const char* what;
    std::function<void(TiledImage<T>&)> edit;
    bool matches;
};

template <class T>
void CheckEdits()
{
    using P = typename TTiledTraits<T>::Pixel;
    const TEdit<T> edits[] = {
        {"nothing", [](TiledImage<T>&) {}, true},
        {"uniform tiles become fill values", [](TiledImage<T>& s) { s.CompactAll(); }, true},
        {"a pixel outside the recorded tiles", [](TiledImage<T>& s) { s.SetPixel(5, 5, Other<T>(s.GetPixel(5, 5))); },
         true},
        {"the last pixel of the corner edge tile",
         [](TiledImage<T>& s) { s.SetPixel(kW - 1, kH - 1, Other<T>(s.GetPixel(kW - 1, kH - 1))); }, false},
        {"a pixel of the uniform tile",
         [](TiledImage<T>& s) { s.SetPixel(400, 300, Other<T>(s.GetPixel(400, 300))); }, false},
        {"the fill of an absent position", [](TiledImage<T>& s) { s.SetTileFill(4, 0, static_cast<P>(0)); }, false},
        {"an absent position filled", [](TiledImage<T>& s) { s.SetTileFill(2, 3, static_cast<P>(1)); }, false},
    };
    for (const TEdit<T>& e : edits) {
        SCOPED_TRACE(e.what);
        TiledImage<T> store;
        ASSERT_TRUE(store.Resize(kW, kH));
        Paint(store);
        const auto held = CopyHeld(store, kRecorded);
        ASSERT_NE(held, nullptr);
        TTileStream raw(kTileStreamRaw), snappy(kTileStreamSnappy);
        ASSERT_TRUE(Write(raw, store));
        ASSERT_TRUE(Write(snappy, store));
        e.edit(store);
        EXPECT_EQ(StoreReadsAsHeld(store, *held), e.matches);
        EXPECT_EQ(Matches(raw, store), e.matches);
        EXPECT_EQ(Matches(snappy, store), e.matches);
    }
}

TEST(RecordMatches, AHeldSetAndAStreamAnswerAlikeForEveryDepth)
{
    {
        SCOPED_TRACE("32-bit");
        CheckEdits<CImage32>();
    }
    {
        SCOPED_TRACE("8-bit");
        CheckEdits<CImage8>();
    }
    {
        SCOPED_TRACE("1-bit");
        CheckEdits<CImage1>();
    }
}

// A stream that is not there or is cut short never says the store matches.
TEST(RecordMatches, ABrokenStreamNeverMatches)
{
    TiledImage8 store;
    ASSERT_TRUE(store.Resize(kW, kH));
    Paint(store);
    TTileStream empty;
    EXPECT_FALSE(empty.Matches8(store));
    TTileStream stream(kTileStreamRaw);
    ASSERT_TRUE(stream.Write8(store, &kRecorded));
    ASSERT_TRUE(stream.Matches8(store));
    stream.data->bytePos /= 2;
    EXPECT_FALSE(stream.Matches8(store));
}

} // namespace record_matches_test
} // namespace vorn
