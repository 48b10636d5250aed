#pragma once
// One undo or redo record of the history ring: a kind, the caller's undo
// name and the payloads that kind fills. The kind alone says which fields
// mean something; writers fill them, the undo and redo steps read them.
//
// A record owns everything its pointer fields point to and frees it in
// Clear. The plain value fields (rect, props, layerName, the vectors, args,
// values, points and the trailing ints) survive Clear: a writer sets those
// its kind uses and empties the vectors before filling them.
//
// The vector object payload is a copy owned by the record. The style
// payload is declared here and held by pointer; until a writer of it exists
// nothing may set it, which Clear asserts.
#include "engine/history/document_snapshot.h"
#include "engine/history/held_tiles.h"
#include "engine/history/layer_props.h"
#include "engine/history/layer_snapshot.h"
#include "engine/image/tiled_image.h"
#include "engine/support/point_list.h"
#include "engine/support/rect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorn {

struct TTileStream;
class CMangaVectorObject;
struct TVectorStyle;

// Record kinds. Codes 9, 17, 18, 20, 29, 30, 31 and 39 are not used.
inline constexpr std::int32_t kHistoryDocument = 1;
inline constexpr std::int32_t kHistoryResolution = 2;
inline constexpr std::int32_t kHistoryBackground = 3;
inline constexpr std::int32_t kHistoryPixels32 = 4;
inline constexpr std::int32_t kHistoryPixels8 = 5;
inline constexpr std::int32_t kHistoryPixels1 = 6;
inline constexpr std::int32_t kHistorySelection = 7;
inline constexpr std::int32_t kHistoryLayer = 8;
inline constexpr std::int32_t kHistoryLayerAndSelection = 10;
inline constexpr std::int32_t kHistoryLayerRange = 11;
inline constexpr std::int32_t kHistoryLayerList = 12;
inline constexpr std::int32_t kHistoryLayerAdded = 13;
inline constexpr std::int32_t kHistoryLayerDeleted = 14;
inline constexpr std::int32_t kHistoryLayerOrder = 15;
inline constexpr std::int32_t kHistoryLayerTree = 16;
inline constexpr std::int32_t kHistoryMergeDown = 19;
inline constexpr std::int32_t kHistoryLayerProperties = 21;
inline constexpr std::int32_t kHistoryLayerFlags = 22;
inline constexpr std::int32_t kHistoryLayerOffset = 23;
inline constexpr std::int32_t kHistorySelectionCopy = 24;
inline constexpr std::int32_t kHistorySelectionMove = 25;
inline constexpr std::int32_t kHistoryLayersOffset = 26;
inline constexpr std::int32_t kHistoryVectorObject = 27;
inline constexpr std::int32_t kHistoryVectorAdded = 28;
inline constexpr std::int32_t kHistoryVectorMove = 32;
inline constexpr std::int32_t kHistoryVectorRotate = 33;
inline constexpr std::int32_t kHistoryDocumentTransform = 34;
// The brackets around a group of records; the ring itself looks at them.
inline constexpr std::int32_t kHistoryGroupBegin = 40;
inline constexpr std::int32_t kHistoryGroupEnd = 41;

struct THistoryRecord {
    // 1..41; 0 is an empty slot.
    std::int32_t kind = 0;
    // The caller's fixed English undo name, as given.
    std::string name;
    TiledImage32* image32 = nullptr;
    TiledImage8* image8 = nullptr;
    // A whole selection mask.
    TiledImage8* mask8 = nullptr;
    TiledImage1* image1 = nullptr;
    // The document rectangle the record covers.
    TRect rect;
    TTileStream* tiles32 = nullptr;
    // An 8-bit store or a selection mask.
    TTileStream* tiles8 = nullptr;
    TTileStream* tiles1 = nullptr;
    // A pixel kind's tiles held instead of its stream; the slot's undo and
    // redo records share one set (see held_tiles.h).
    std::shared_ptr<THeldTiles32> held32;
    std::shared_ptr<THeldTiles8> held8;
    std::shared_ptr<THeldTiles1> held1;
    // The document, or several of its layers.
    TDocumentSnapshot* document = nullptr;
    TLayerSnapshot* layer = nullptr;
    TLayerSnapshot* layer2 = nullptr;
    CMangaVectorObject* object = nullptr;
    TLayerProps props;
    // The layer name that belongs to props.
    std::wstring layerName;
    TVectorStyle* style = nullptr;
    std::vector<TLayerFlagState> flags;
    // Layer indices, object indices or one value per layer, by kind.
    std::vector<std::int32_t> list;
    // One layer id per layer, by kind.
    std::vector<std::int32_t> list2;
    std::int32_t args[4] = {0, 0, 0, 0};
    double values[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    // Corners of a polygon material frame.
    TPointList points;
    // A material item's colour as a 32-bit value.
    std::int32_t materialColor = 0;
    // A selection mask's shape value.
    std::int32_t selectionShape = 0;
    // Whole-document transform: 0 turn clockwise, 1 counter-clockwise,
    // 2 half turn, 3 mirror, 4 upside down.
    std::int32_t transform = 0;
    // Offset kinds: per moved layer, in list order, its store's origin
    // (ofsx, ofsy) and size as the record's state has it.
    std::vector<TRect> storeRects;

    THistoryRecord() = default;
    ~THistoryRecord() { Clear(); }
    THistoryRecord(const THistoryRecord&) = delete;
    THistoryRecord& operator=(const THistoryRecord&) = delete;

    // kind 0, the name emptied, every owned payload freed and its pointer
    // null.
    void Clear();
    // The record's share of the history's memory estimate, from tile counts
    // and buffer capacities (never the pixels): 65,536 bytes per present
    // 32-bit tile, 16,384 per 8-bit or mask tile, 2,048 per 1-bit tile, plus
    // the reserved bytes of each tile stream, plus the held tiles at full
    // size (a set shared with the other record of the slot counts in
    // both; HeldMemorySize gives that share), plus the snapshots' own
    // estimates (0 for range and list snapshots). 64-bit: a large store's tiles
    // alone pass the int range.
    std::int64_t MemorySize() const;
    std::int64_t HeldMemorySize() const;
    bool HoldsTiles() const { return held32 || held8 || held1; }
    void DropHeld();
    // Exchanges every field with other's, so a record can change hands
    // without a copy or an allocation. A field added above is added there.
    void SwapWith(THistoryRecord& other) noexcept;
};

} // namespace vorn
