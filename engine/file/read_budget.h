#pragma once
// What one read of a native document may spend. A file names its entries
// and claims their sizes freely: twenty layers can name one zlib entry that
// inflates to gigabytes from a few hundred kilobytes, and tile records may
// repeat one position thousands of times. The budget is what the document's
// elements say they hold (see KvxReadAllowance); every byte inflated is
// charged before it is made, so a read never inflates more than that, and
// each entry of the pack is handed out at most once per read.
//
// The budget also carries the read's progress callback: the readers poll it
// between layers, tiles and pieces of a large entry, and an answer of 0
// stops the read. Charge may be called from any thread; the rest belongs to
// the thread that reads.
#include "engine/document/material_draw_allowance.h"
#include "engine/support/progress.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <unordered_set>

class TiXmlElement;

namespace vorn {

class CReadBudget {
public:
    explicit CReadBudget(std::int64_t limit, TProgressCallback progress = nullptr);

    // Charges bytes about to be inflated; false, and the budget exceeded
    // from then on, when they would pass the limit.
    [[nodiscard]] bool Charge(std::int64_t bytes);
    // True the first time the entry whose data begin at dataOffset is
    // claimed, false after.
    [[nodiscard]] bool ClaimEntry(std::int64_t dataOffset);
    // The pair shown while polling: item a of b (a layer of the document).
    void SetStep(int a, int b);
    // Reports the current step through the throttled progress callback;
    // false once the callback has answered 0 (then it is not asked again).
    [[nodiscard]] bool Poll();

    bool Exceeded() const { return exceeded_.load(std::memory_order_relaxed); }
    bool Cancelled() const { return cancelled_; }
    bool Stopped() const { return Exceeded() || cancelled_; }
    // Bytes charged so far, exceeding charges left out.
    std::int64_t Inflated() const { return used_.load(std::memory_order_relaxed); }
    std::int64_t Limit() const { return limit_; }
    // Bytes that may still be charged; none once the budget is exceeded.
    std::int64_t Left() const { return Exceeded() ? 0 : std::max<std::int64_t>(limit_ - Inflated(), 0); }

    // Pixels the read may draw from what the file describes rather than
    // holds (material items, see MaterialDrawAllowance); none until allowed.
    void AllowDrawing(std::int64_t pixels) { drawing_.left = std::max<std::int64_t>(pixels, 0); }
    // Charges pixels about to be drawn (TMaterialDrawAllowance::Take).
    [[nodiscard]] bool ChargeDrawing(std::int64_t pixels) { return drawing_.Take(pixels); }
    // Takes the tile positions of a layer store wider or taller than the
    // largest canvas (content moved far off it): the program makes such
    // stores, but their grid costs memory however little they hold, so one
    // read grants those of sixteen of the largest canvases, no more.
    [[nodiscard]] bool TakeFarTiles(std::int64_t tiles);

private:
    std::int64_t limit_;
    std::atomic<std::int64_t> used_{0};
    std::atomic<bool> exceeded_{false};
    bool cancelled_ = false;
    TProgressCallback progress_;
    int stepA_ = 0;
    int stepB_ = 0;
    TMaterialDrawAllowance drawing_;
    std::int64_t farTilesLeft_;
    std::unordered_set<std::int64_t> claimed_;
};

// The most a layer's pixel entry may hold for a layer of that kind and
// size: its tile records with every tile stored even when incompressible,
// or its row blocks. 0 for kinds without a pixel store.
std::int64_t KvxLayerEntryLimit(std::uint32_t kind, int width, int height);

// What a document's `Layer` elements can hold, inflated: each layer's store
// by its kind, every child element that declares a width and a height (the
// pictures of materials and vector objects) as 32-bit row blocks, and a
// margin for the document's own entries (colour profiles). layers may be
// null.
std::int64_t KvxReadAllowance(const TiXmlElement* layers);

} // namespace vorn
