#include "engine/file/read_budget.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/store_reach.h"
#include "engine/file/document_xml_values.h"
#include "engine/support/xml.h"

#include <tinyxml.h>

#include <algorithm>
#include <limits>
#include <string>

namespace vorn {
namespace {

constexpr std::int64_t kBudgetTile = 128;
// The document's own entries: colour profiles, which are rarely above a few
// megabytes.
constexpr std::int64_t kDocumentMargin = std::int64_t{64} << 20;
constexpr std::int64_t kRecordOverhead = 16 + 4;
constexpr std::int64_t kSaturated = std::numeric_limits<std::int64_t>::max() / 4;
// Tile positions one read grants the stores larger than any canvas: those
// of sixteen canvases of the largest size. A grid costs memory however
// little it holds (some 80 bytes a position with its levels), so a few
// claims in a crafted file could take gigabytes; this is room for layers
// moved far off the canvas (an A4 page at 600 dpi moved a million
// pixels out takes less than half of it).
constexpr std::int64_t kFarTilesPerRead = 16 * TilesAlong(kMaxDocumentSide) * TilesAlong(kMaxDocumentSide);

std::int64_t Tiles(std::int64_t side)
{
    return (side + kBudgetTile - 1) / kBudgetTile;
}

// Raw bytes of one tile of a layer kind; 0 for kinds without a store.
std::int64_t TileBytesOfKind(std::uint32_t kind)
{
    switch (kind) {
    case kLayer32bpp:
    case kLayerText:
        return kBudgetTile * kBudgetTile * 4;
    case kLayer8bpp:
        return kBudgetTile * kBudgetTile;
    case kLayer1bpp:
        return kBudgetTile * kBudgetTile / 8;
    default:
        return 0;
    }
}

bool KindOfType(const std::string& type, std::uint32_t& outKind)
{
    static const struct {
        const char* name;
        std::uint32_t kind;
    } kTypes[] = {{"32bpp", kLayer32bpp}, {"8bpp", kLayer8bpp}, {"1bpp", kLayer1bpp}, {"text", kLayerText}};
    for (const auto& t : kTypes)
        if (type == t.name) {
            outKind = t.kind;
            return true;
        }
    return false;
}

// A width and a height as the readers accept them; false otherwise.
bool DeclaredSize(const TiXmlElement* e, int& outWidth, int& outHeight)
{
    return ReadXmlInt(e, "width", outWidth) && ReadXmlInt(e, "height", outHeight) && outWidth >= 1 &&
           outHeight >= 1 && outWidth <= kMaxDocumentSide && outHeight <= kMaxDocumentSide;
}

// A layer's store size as the reader accepts it (content moved far off the
// canvas makes stores larger than any canvas); false otherwise.
bool DeclaredStoreSize(const TiXmlElement* e, int& outWidth, int& outHeight)
{
    return ReadXmlInt(e, "width", outWidth) && ReadXmlInt(e, "height", outHeight) &&
           StoreWithinReach(outWidth, outHeight);
}

// A picture as 32-bit row blocks: each row its index and the width rounded
// up to 64 pixels.
std::int64_t RowBlockBytes(int width, int height)
{
    return std::int64_t{height} * (4 + (std::int64_t{width} + 63) / 64 * 64 * 4);
}

std::int64_t Add(std::int64_t a, std::int64_t b)
{
    return std::min(kSaturated, a + b);
}

} // namespace

CReadBudget::CReadBudget(std::int64_t limit, TProgressCallback progress)
    : limit_(limit), progress_(progress), farTilesLeft_(kFarTilesPerRead)
{
}

bool CReadBudget::TakeFarTiles(std::int64_t tiles)
{
    if (tiles < 0 || tiles > farTilesLeft_)
        return false;
    farTilesLeft_ -= tiles;
    return true;
}

bool CReadBudget::Charge(std::int64_t bytes)
{
    if (bytes < 0)
        return false;
    std::int64_t used = used_.load(std::memory_order_relaxed);
    for (;;) {
        if (exceeded_.load(std::memory_order_relaxed) || bytes > limit_ - used) {
            exceeded_.store(true, std::memory_order_relaxed);
            return false;
        }
        if (used_.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed))
            return true;
    }
}

bool CReadBudget::ClaimEntry(std::int64_t dataOffset)
{
    return claimed_.insert(dataOffset).second;
}

void CReadBudget::SetStep(int a, int b)
{
    stepA_ = a;
    stepB_ = b;
}

bool CReadBudget::Poll()
{
    if (!cancelled_ && ReportProgressCount(progress_, stepA_, stepB_) == 0)
        cancelled_ = true;
    return !cancelled_;
}

std::int64_t KvxLayerEntryLimit(std::uint32_t kind, int width, int height)
{
    const std::int64_t tileBytes = TileBytesOfKind(kind);
    if (tileBytes == 0 || width < 1 || height < 1)
        return 0;
    // A zlib stream of an incompressible tile is a little longer than the
    // tile; the writers never let one pass twice its size.
    const std::int64_t records = 8 + Tiles(width) * Tiles(height) * (kRecordOverhead + 2 * tileBytes);
    const std::int64_t rows = Tiles(height) * kBudgetTile * (4 + Tiles(width) * tileBytes / kBudgetTile);
    return std::max(records, rows);
}

std::int64_t KvxReadAllowance(const TiXmlElement* layers)
{
    std::int64_t total = kDocumentMargin;
    if (!layers)
        return total;
    for (const TiXmlElement* e = layers->FirstChildElement("Layer"); e; e = e->NextSiblingElement("Layer")) {
        int w = 0;
        int h = 0;
        std::uint32_t kind = 0;
        if (DeclaredStoreSize(e, w, h) && KindOfType(XmlAttributeString(e, "type"), kind)) {
            // The store's tiles, or its row blocks with their row indices.
            const std::int64_t tiles = Tiles(w) * Tiles(h) * TileBytesOfKind(kind);
            total = Add(total, tiles + Tiles(h) * kBudgetTile * 4 + 8);
        }
        for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
            if (DeclaredSize(c, w, h))
                total = Add(total, RowBlockBytes(w, h));
    }
    return total;
}

} // namespace vorn
