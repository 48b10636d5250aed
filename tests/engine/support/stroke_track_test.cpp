/*
 * Checks the vote threshold, the separate clearing of the two vote arrays and what Reset restores.
 */
#include "engine/support/stroke_track.h"

#include <gtest/gtest.h>

namespace vorn {
namespace stroke_track_test {

TEST(StrokeTrack_Votes, EnoughVotesOfOneArrayPassTheThreshold)
{
    TStrokeTrack track;
    EXPECT_EQ(track.x0, -99999);
    EXPECT_EQ(track.y1, -99999);
    EXPECT_FALSE(track.HasVotesA());

    track.threshold = 3;
    track.votesA[0] = 1;
    track.votesA[19] = 7;
    track.votesB[5] = 1;
    // Entries that are not zero are counted, not summed: 1 and 7 make two votes, short of 3.
    EXPECT_FALSE(track.HasVotesA());
    track.votesA[10] = 255;
    EXPECT_TRUE(track.HasVotesA());
    EXPECT_FALSE(track.HasVotesB());

    track.ClearVotesA();
    EXPECT_FALSE(track.HasVotesA());
    EXPECT_EQ(track.votesB[5], 1);

    track.x0 = 4;
    track.y1 = 9;
    track.Reset();
    // Reset keeps the threshold while votes and coordinates return to their initial values.
    EXPECT_EQ(track.threshold, 3);
    EXPECT_EQ(track.x0, -99999);
    EXPECT_EQ(track.y1, -99999);
    EXPECT_EQ(track.votesB[5], 0);
}

}  // namespace stroke_track_test
} // namespace vorn
