#pragma once
// The direction votes of a brush stroke, a member of the brush renderer.
#include <array>
#include <cstdint>

namespace vorn {

struct TStrokeTrack {
    static constexpr int kNone = -99999;
    static constexpr std::size_t kVoteCount = 20;

    std::array<std::uint8_t, kVoteCount> votesA{};
    std::array<std::uint8_t, kVoteCount> votesB{};
    int x0 = kNone;
    int y0 = kNone;
    int threshold = 1;
    int x1 = kNone;
    int y1 = kNone;

    // Clears the votes and positions; keeps the threshold.
    void Reset();
    void ClearVotesA();
    void ClearVotesB();
    // True when at least `threshold` entries of that array are not 0.
    bool HasVotesA() const;
    bool HasVotesB() const;
};

} // namespace vorn
