// The plain images' copy constructors with their allocations refused at each
// point in turn (the test program's failing operator new, in
// tiled_missed_tiles_test.cpp, refuses the engine's picture blocks too): a
// copy either comes out the source's size with its pixels, or the
// construction ends in a bad_alloc. A short copy taken for a whole one would
// be read and written by later code at the source's size.
#include "engine/image/image1.h"
#include "engine/image/image16.h"
#include "engine/image/image32.h"
#include "engine/image/image64.h"
#include "engine/image/image8.h"
#include "support/failing_allocations.h"
#include "support/same_store.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vorn::test {
namespace image_copy_refusal_test {

constexpr int kWidth = 37;
constexpr int kHeight = 23;

// Runs where a copy of the source came out short without a bad_alloc,
// over every refusal point and both sweeps. The source's pixels differ from
// their neighbours, so a copy that missed rows or columns shows.
template <class TImage>
int ShortCopies()
{
    TImage source(kWidth, kHeight);
    using TValue = decltype(source.GetPixel(0, 0));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            source.SetPixel(x, y, static_cast<TValue>(0x9E3779B97F4A7C15ull * ((x + 1) * 131 + y) >> 7));
    const int used = CountAllocations([&] { const TImage copy(source); });
    int wrong = 0;
    for (const TRefusalSweep& sweep : kRefusalSweeps)
        for (const int allowed : RefusalPoints(used, 20)) {
            bool whole = true;
            (void)RunRefusing(allowed, sweep.refusals, EAllocations::kAny, [&] {
                const TImage copy(source);
                whole = SamePixels(copy, source);
            });
            if (!whole) {
                ++wrong;
                ADD_FAILURE() << sweep.what << " " << allowed << " of " << used << ": a short copy came out";
            }
        }
    return wrong;
}

TEST(ImageCopyRefusal, ACopyIsWholeOrEndsInBadAlloc)
{
    EXPECT_EQ(ShortCopies<CImage1>(), 0) << "1 bit";
    EXPECT_EQ(ShortCopies<CImage8>(), 0) << "8 bits";
    EXPECT_EQ(ShortCopies<CImage16>(), 0) << "16 bits";
    EXPECT_EQ(ShortCopies<CImage32>(), 0) << "32 bits";
    EXPECT_EQ(ShortCopies<CImage64>(), 0) << "64 bits";
}

} // namespace image_copy_refusal_test
} // namespace vorn::test
