/*
 * Counts the non-zero votes of two fixed arrays against one shared threshold and resets them
 * together with the track's positions.
 */
#include "engine/support/stroke_track.h"

#include <algorithm>

namespace vorn {

namespace {

bool HasVotes(const std::array<std::uint8_t, TStrokeTrack::kVoteCount>& votes, int threshold)
{
    // Entries count once whatever their value: a 5 and a 1 make two votes, not six.
    const auto cast = std::count_if(votes.begin(), votes.end(), [](std::uint8_t v) { return v != 0; });
    return cast >= threshold;
}

} // namespace

void TStrokeTrack::Reset()
{
    ClearVotesA();
    ClearVotesB();
    x0 = y0 = x1 = y1 = kNone;
}

void TStrokeTrack::ClearVotesA()
{
    votesA.fill(0);
}

void TStrokeTrack::ClearVotesB()
{
    votesB.fill(0);
}

bool TStrokeTrack::HasVotesA() const
{
    return HasVotes(votesA, threshold);
}

bool TStrokeTrack::HasVotesB() const
{
    return HasVotes(votesB, threshold);
}

} // namespace vorn
