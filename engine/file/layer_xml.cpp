#include "engine/file/layer_xml.h"

#include "engine/document/manga_document.h"
#include "engine/document/store_reach.h"
#include "engine/file/blend_mode_names.h"
#include "engine/file/document_xml_values.h"
#include "engine/file/layer_image_entry.h"
#include "engine/file/material_xml.h"
#include "engine/file/native_save_options.h"
#include "engine/file/pack_reader.h"
#include "engine/file/read_budget.h"
#include "engine/file/row_blocks.h"
#include "engine/file/text_style_payload.h"
#include "engine/file/tile_records.h"
#include "engine/file/vector_payload.h"
#include "engine/image/tile_levels.h"
#include "engine/support/parallel_indices.h"
#include "engine/support/xml.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

namespace vorn {
namespace {

// Offsets beyond the largest store side cannot place any pixel of a store
// on a canvas; a file that holds one is damaged.
constexpr int kMaxLayerOffset = static_cast<int>(kMaxStoreSide);

struct TKindName {
    std::uint32_t kind;
    const char* name;
};

constexpr TKindName kKindNames[] = {
    {kLayer32bpp, "32bpp"}, {kLayer8bpp, "8bpp"},  {kLayer1bpp, "1bpp"},
    {kLayerVector, "vector"}, {kLayerText, "text"}, {kLayerFolder, "folder"},
};

const char* const kHalftoneTypeNames[] = {"none", "circle", "xline", "yline"};
const char* const kHalftoneDensityNames[] = {"asis", "fixed"};

const char* KindName(std::uint32_t kind)
{
    for (const TKindName& k : kKindNames)
        if (k.kind == kind)
            return k.name;
    return nullptr;
}

bool KindOfName(const std::string& name, std::uint32_t& outKind)
{
    for (const TKindName& k : kKindNames)
        if (name == k.name) {
            outKind = k.kind;
            return true;
        }
    return false;
}

void WriteCommonAttributes(TiXmlElement* e, const CMangaLayer& layer)
{
    SetXmlInt(e, "ofsx", layer.ofsx);
    SetXmlInt(e, "ofsy", layer.ofsy);
    SetXmlInt(e, "width", layer.GetWidth());
    SetXmlInt(e, "height", layer.GetHeight());
    e->SetAttribute("mode", StoredBlendModeName(layer.mode));
    SetXmlInt(e, "alpha", layer.alpha);
    SetXmlBool(e, "visible", layer.visible != 0);
    SetXmlBool(e, "protectAlpha", layer.protectAlpha != 0);
    SetXmlBool(e, "locked", layer.locked != 0);
    SetXmlBool(e, "clipping", layer.clipping != 0);
    SetXmlBool(e, "masking", layer.masking != 0);
    SetXmlInt(e, "maskingType", layer.maskingType);
    SetXmlInt(e, "group", layer.group);
    SetXmlInt(e, "id", layer.id);
    SetXmlBool(e, "draft", layer.draft != 0);
    SetXmlInt(e, "parentId", layer.parentId);
    SetXmlName(e, "name", layer.name);
}

void CompactStore(CMangaLayer& layer)
{
    switch (layer.kind) {
    case kLayer32bpp:
        layer.store32.CompactAll();
        break;
    case kLayer8bpp:
        layer.store8.CompactAll();
        break;
    case kLayer1bpp:
        layer.store1.CompactAll();
        break;
    default:
        break;
    }
}

void WriteHalftone(TiXmlElement* e, const CMangaLayer& layer)
{
    if (layer.halftoneType >= 0 && layer.halftoneType <= 3)
        e->SetAttribute("halftoneType", kHalftoneTypeNames[layer.halftoneType]);
    SetXmlInt(e, "halftoneLine", layer.halftoneLine);
    if (layer.halftoneDensityType == 0 || layer.halftoneDensityType == 1)
        e->SetAttribute("halftoneDensityType", kHalftoneDensityNames[layer.halftoneDensityType]);
    SetXmlInt(e, "halftoneDensityValue", layer.halftoneDensityValue);
}

// A new layer of the kind directly above the active one, sized to the
// canvas and made active; null when the table is full or the stores cannot
// be had, with the table as it was.
CMangaLayer* AddLayerAboveActive(CMangaDocument& doc, std::uint32_t kind)
{
    const int previous = doc.ActiveIndex();
    CMangaLayer* layer = doc.layers.InsertNew(previous + 1);
    if (!layer) {
        doc.SetActiveLayer(previous);
        return nullptr;
    }
    const int index = doc.layers.CurrentIndex();
    layer->document = &doc;
    layer->kind = kind;
    // The size is the canvas's, so only memory can be short: the open fails
    // whole rather than going on without the layer.
    if (!layer->Resize(doc.width, doc.height)) {
        doc.layers.RemoveAt(index);
        doc.SetActiveLayer(previous);
        throw std::bad_alloc();
    }
    if (kind == kLayerFolder)
        layer->mode = kBlendThrough;
    layer->ResizeThumbnail();
    layer->ClearThumbnail();
    doc.SetActiveLayer(index);
    return layer;
}

bool DecodeStore(CMangaLayer& layer, bool tileRecords, const std::uint8_t* data, int length, CReadBudget* budget,
                 CTileRecordSet* readRecords, const TTileRecordBytes& entry, TKvxHalfLevel* halfLevel)
{
    switch (layer.kind) {
    case kLayer32bpp:
    case kLayerText:
        return tileRecords ? ReadKvxTiles32(layer.store32, data, length, budget, readRecords, entry, halfLevel)
                           : ReadKvxRows32(layer.store32, data, length);
    case kLayer8bpp:
        return tileRecords ? ReadKvxTiles8(layer.store8, data, length, budget, readRecords, entry)
                           : ReadKvxRows8(layer.store8, data, length);
    case kLayer1bpp:
        return tileRecords ? ReadKvxTiles1(layer.store1, data, length, budget, readRecords, entry)
                           : ReadKvxRows1(layer.store1, data, length);
    default:
        return true;
    }
}

struct TLayerRead {
    const TiXmlElement* element = nullptr;
    CPacReader* pack = nullptr;
    const CFontList* fontList = nullptr;
    TKvxReadInfo* info = nullptr;
    // Where the tile records read are kept; may be null.
    CTileRecordSet* readRecords = nullptr;
    // Where a 32-bit or text layer's finishing waits; null to finish it at
    // once.
    TKvxLayerFinishes* finishes = nullptr;
    // "layer" + the element's index: the prefix of its payload entries.
    std::string entryBase;
    int width = 0;
    int height = 0;
    bool tileRecords = false;
    bool readPixels = true;
    bool rebuildLevels = true;
};

// Reads the pixel entry into the layer's store; a layer whose entry is
// missing, empty, damaged, larger than such a layer can hold or already
// read for another layer goes on the missing list. True when the read made
// the first reduced level of a 32-bit or text layer on its way (only for a
// layer whose finishing waits, which then starts from that level).
bool ReadPixels(CMangaLayer& layer, const TLayerRead& r)
{
    const std::string bin = XmlAttributeString(r.element, "bin");
    TPacEntryHeader header;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    const std::int64_t limit = KvxLayerEntryLimit(layer.kind, r.width, r.height);
    // Records that are kept stay in the block the entry is read into, which
    // they then share; otherwise the reader's reused buffer spares the
    // memory.
    TTileRecordBytes entry;
    bool ok = false;
    if (r.readRecords && r.tileRecords) {
        std::shared_ptr<const std::uint8_t> block;
        ok = r.pack->ReadEntryShared(bin, header, block, size, limit) && size > 0;
        if (ok) {
            data = block.get();
            entry = TTileRecordBytes(std::move(block), data, size);
        }
    } else {
        ok = r.pack->ReadEntryInPlace(bin, header, data, size, limit) && size > 0;
    }
    if (ok && r.info->matchById)
        ok = layer.Resize(r.width, r.height);
    TKvxHalfLevel half;
    const bool deferred = r.finishes && r.rebuildLevels && (layer.kind == kLayer32bpp || layer.kind == kLayerText);
    half.level = deferred ? layer.levels32.levels[0] : nullptr;
    if (ok)
        ok = DecodeStore(layer, r.tileRecords, data, static_cast<int>(size), r.pack->budget, r.readRecords, entry,
                         &half);
    if (!ok)
        r.info->missingLayers.push_back(XmlAttributeWide(r.element, "name"));
    return ok && half.made;
}

void FinishPixels(CMangaLayer& layer, bool rebuild, bool firstLevelMade)
{
    layer.ResizeThumbnail();
    if (rebuild)
        layer.RebuildLevels(firstLevelMade);
    if (layer.kind != kLayer1bpp && layer.kind != kLayerText)
        layer.ComputeHistogram();
}

// A 32-bit or text layer's finishing touches nothing but the layer, so it
// may wait and run beside the others'; an 8-bit layer's halftone is set
// after it, and the other kinds finish at once.
void FinishOrDefer(CMangaLayer& layer, bool rebuild, bool firstLevelMade, const TLayerRead& r)
{
    if (r.finishes && (layer.kind == kLayer32bpp || layer.kind == kLayerText)) {
        try {
            r.finishes->layers.push_back(TKvxLayerFinishes::TLayer{&layer, rebuild, firstLevelMade});
            return;
        } catch (const std::bad_alloc&) {
        }
    }
    FinishPixels(layer, rebuild, firstLevelMade);
}

void ReadHalftone(CMangaLayer& layer, const TiXmlElement* e)
{
    const std::string typeName = XmlAttributeString(e, "halftoneType");
    int type = 0;
    for (int i = 0; i < 4; ++i)
        if (typeName == kHalftoneTypeNames[i])
            type = i;
    int lines = 0;
    if (!ReadXmlInt(e, "halftoneLine", lines))
        lines = 60;
    const std::string densityName = XmlAttributeString(e, "halftoneDensityType");
    const int densityType = densityName == "fixed" || densityName == "step" ? 1 : 0;
    int density = 0;
    if (!ReadXmlInt(e, "halftoneDensityValue", density))
        density = 10;
    layer.SetHalftone(type, lines, densityType, density);
    layer.RefreshHalftone();
}

// The part of a read that depends on the kind: the layer made or found, or null to
// skip the element.
CMangaLayer* ReadKindPart(CMangaDocument& doc, std::uint32_t kind, int id, const TLayerRead& r)
{
    const TiXmlElement* e = r.element;
    const std::size_t missingBefore = r.info->missingLayers.size();
    CMangaLayer* layer = r.info->matchById ? doc.FindLayerById(id) : AddLayerAboveActive(doc, kind);
    if (!layer)
        return nullptr;
    switch (kind) {
    case kLayer32bpp:
    case kLayer8bpp:
    case kLayer1bpp: {
        // The size was checked with the element: a store that cannot take
        // it is short of memory, not damaged.
        if (!r.info->matchById && !layer->Resize(r.width, r.height))
            throw std::bad_alloc();
        bool firstLevelMade = false;
        if (r.readPixels)
            firstLevelMade = ReadPixels(*layer, r);
        bool rebuild = r.rebuildLevels;
        if (kind == kLayer32bpp) {
            const std::string effect = XmlAttributeString(e, "effect");
            if (effect == "wcEdge" || effect == "wcEdge2") {
                layer->SetEdgeEffect(effect == "wcEdge" ? 1 : 2);
                int px = 0;
                if (HasXmlValue(e, "wcEdgePx") && ReadXmlInt(e, "wcEdgePx", px))
                    layer->SetEdgeWidth(px);
                int edgeAlpha = 0;
                if (HasXmlValue(e, "wcEdgeAlpha") && ReadXmlInt(e, "wcEdgeAlpha", edgeAlpha))
                    layer->SetEdgeAlpha(edgeAlpha);
                rebuild = true;
            }
        }
        if (r.readPixels)
            FinishOrDefer(*layer, rebuild, firstLevelMade, r);
        if (kind != kLayer32bpp)
            (void)ReadXmlColour(e, "color", layer->color);
        if (kind == kLayer8bpp)
            ReadHalftone(*layer, e);
        break;
    }
    case kLayerText:
        if (r.readPixels) {
            bool firstLevelMade = false;
            if (!layer->Resize(r.width, r.height))
                throw std::bad_alloc();
            firstLevelMade = ReadPixels(*layer, r);
            FinishOrDefer(*layer, r.rebuildLevels, firstLevelMade, r);
        }
        ReadKvxTextLayer(e, layer->textStyle, r.fontList);
        break;
    case kLayerVector: {
        // A layer found by id takes the file's objects instead of its own.
        if (r.info->matchById)
            layer->objects.Clear();
        // A layer whose objects could not all be read is named like one
        // whose pixels could not be, so the user hears of it.
        if (!ReadKvxLayerPayload(*layer, e, r.pack, r.entryBase + "vector", r.fontList, nullptr))
            r.info->missingLayers.push_back(XmlAttributeWide(e, "name"));
        // Absent or malformed: the number of objects read.
        int count = layer->objects.Count();
        if (!ReadXmlInt(e, "vectorCount", count))
            count = layer->objects.Count();
        layer->SetVectorCount(count);
        layer->RebuildLevels();
        break;
    }
    case kLayerFolder: {
        bool open = true;
        ReadXmlBool(e, "folderOpen", open);
        layer->SetFolderOpen(open);
        break;
    }
    default:
        break;
    }
    // Items of every kind are read back: the compositor draws them on any
    // layer, so dropping some kinds' items would lose them at the next save.
    if (r.info->matchById)
        layer->materials.items.Clear();
    // Items the read could not afford to draw are still kept; the layer is
    // named once, whatever else of it is missing.
    if (!ReadKvxMaterial(*layer, e, r.pack, r.entryBase + "overlay") && r.info->missingLayers.size() == missingBefore)
        r.info->missingLayers.push_back(XmlAttributeWide(e, "name"));
    return layer;
}

// A store wider or taller than any canvas holds content moved far off it;
// its grid is granted from what the read allows such stores.
bool FarStoreGranted(int width, int height, CReadBudget* budget)
{
    if (width <= kMaxDocumentSide && height <= kMaxDocumentSide)
        return true;
    return budget && budget->TakeFarTiles(TilesAlong(width) * TilesAlong(height));
}

bool ReadOffset(const TiXmlElement* e, const char* name, int& out)
{
    int v = 0;
    if (!ReadXmlInt(e, name, v) || std::abs(v) > kMaxLayerOffset)
        return false;
    out = v;
    return true;
}

bool ReadByte(const TiXmlElement* e, const char* name, std::uint8_t& out)
{
    int v = out;
    if (!ReadXmlInt(e, name, v))
        return false;
    out = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
    return true;
}

// The values every kind shares, in the file's order of precedence; false
// at the first malformed number, with the values before it kept.
bool ReadCommonValues(CMangaLayer& layer, const TiXmlElement* e)
{
    int ofsx = 0;
    int ofsy = 0;
    if (!ReadOffset(e, "ofsy", ofsy) || !ReadOffset(e, "ofsx", ofsx))
        return false;
    layer.ofsx = ofsx;
    layer.ofsy = ofsy;
    if (!layer.IsOffsetTileAligned())
        layer.ApplyOffset(0, 0);
    layer.name = XmlAttributeWide(e, "name");
    layer.mode = ParseBlendMode(XmlAttributeString(e, "mode"));
    std::uint8_t alpha = 255;
    if (!ReadByte(e, "alpha", alpha))
        return false;
    layer.alpha = alpha;
    layer.visible = 1;
    ReadXmlFlag(e, "visible", layer.visible);
    layer.protectAlpha = 0;
    ReadXmlFlag(e, "protectAlpha", layer.protectAlpha);
    layer.locked = 0;
    ReadXmlFlag(e, "locked", layer.locked);
    layer.aa = ParseTriState(XmlAttributeString(e, "aa"));
    layer.clipping = 0;
    ReadXmlFlag(e, "clipping", layer.clipping);
    layer.masking = 0;
    ReadXmlFlag(e, "masking", layer.masking);
    int maskingType = 0;
    if (!ReadXmlInt(e, "maskingType", maskingType))
        return false;
    layer.maskingType = maskingType;
    int group = -1;
    if (!ReadXmlInt(e, "group", group))
        return false;
    layer.group = group;
    layer.draft = 0;
    ReadXmlFlag(e, "draft", layer.draft);
    if (layer.kind == kLayerText) {
        int tx = 0;
        int ty = 0;
        if (!ReadOffset(e, "tofsx", tx) || !ReadOffset(e, "tofsy", ty))
            return false;
        layer.tofsx = tx;
        layer.tofsy = ty;
        (void)ReadXmlColour(e, "color", layer.color);
        // The text colour and smoothing are the layer's attributes.
        layer.textStyle.color = layer.color;
        bool smooth = true;
        ReadXmlBool(e, "taa", smooth);
        layer.textStyle.antialias = smooth ? 1 : 0;
    }
    return true;
}

} // namespace

std::string KvxLayerEntryBase(int index)
{
    return "layer" + std::to_string(index);
}

std::string KvxLayerImageEntry(int index)
{
    return KvxLayerEntryBase(index) + "img";
}

bool WriteKvxLayerElement(CMangaDocument& document, int index, TiXmlElement* layers, CFile& pack,
                          const TKvxSaveOptions& options)
{
    CMangaLayer* layer = document.GetLayer(index);
    const char* typeName = layer ? KindName(layer->kind) : nullptr;
    // A kind the file has no name for would be lost without a word.
    if (!typeName)
        return false;
    auto* e = new TiXmlElement("Layer");
    layers->LinkEndChild(e);
    WriteCommonAttributes(e, *layer);
    if (layer->IsFolder())
        SetXmlBool(e, "folderOpen", layer->IsFolderOpen());
    if (layer->HasEdgeEffect()) {
        e->SetAttribute("effect", layer->effect == 1 ? "wcEdge" : "wcEdge2");
        SetXmlInt(e, "wcEdgePx", layer->wcEdgePx);
        SetXmlInt(e, "wcEdgeAlpha", layer->wcEdgeAlpha);
    }
    if (layer->IsVector()) {
        SetXmlInt(e, "vectorCount", layer->GetVectorCount());
        e->SetAttribute("aa", TriStateName(layer->aa));
    }
    const std::string bin = KvxLayerImageEntry(index);
    e->SetAttribute("binType", "2");
    e->SetAttribute("bin", bin.c_str());
    switch (layer->kind) {
    case kLayer32bpp:
    case kLayer8bpp:
    case kLayer1bpp:
        CompactStore(*layer);
        if (!WriteKvxLayerImage(pack, kKvxTileRecords, bin, *layer, options))
            return false;
        if (layer->kind == kLayer8bpp) {
            SetXmlColour(e, "color", layer->color);
            WriteHalftone(e, *layer);
        } else if (layer->kind == kLayer1bpp) {
            SetXmlColour(e, "color", layer->color);
        }
        break;
    case kLayerVector:
        if (!WriteKvxLayerPayload(*layer, e, &pack, KvxLayerEntryBase(index) + "vector"))
            return false;
        break;
    default:
        break;
    }
    if (layer->materials.HasItems() && !WriteKvxMaterial(*layer, e, pack, KvxLayerEntryBase(index) + "overlay"))
        return false;
    switch (layer->kind) {
    case kLayerText:
        WriteKvxTextLayer(e, layer->textStyle);
        SetXmlInt(e, "tofsx", layer->tofsx);
        SetXmlInt(e, "tofsy", layer->tofsy);
        SetXmlBool(e, "taa", layer->textStyle.antialias != 0);
        SetXmlColour(e, "color", layer->textStyle.color);
        if (!WriteKvxLayerImage(pack, kKvxTileRecords, bin, *layer, options))
            return false;
        break;
    default:
        break;
    }
    if (layer->kind != kLayerText)
        e->SetAttribute("type", typeName);
    return true;
}

void ReadKvxLayerElement(CMangaDocument& document, const TiXmlElement* element, int index, CPacReader& pack,
                         const CFontList* fontList, TKvxReadInfo& info, int baseId, CTileRecordSet* readRecords,
                         TKvxLayerFinishes* finishes)
{
    TLayerRead r;
    r.readRecords = readRecords;
    r.finishes = info.matchById ? nullptr : finishes;
    r.element = element;
    r.pack = &pack;
    r.fontList = fontList;
    r.entryBase = KvxLayerEntryBase(index);
    r.info = &info;
    int id = 0;
    int parent = -1;
    // A malformed id or parent id reads as the default; the ids are made
    // unique after the last element anyway.
    if (!ReadXmlInt(element, "id", id))
        id = 0;
    if (!ReadXmlInt(element, "parentId", parent))
        parent = -1;
    bool visible = true;
    ReadXmlBool(element, "visible", visible);
    r.readPixels = info.readPixels && (visible ? 1 : 0) >= info.skipHiddenBelow;
    r.rebuildLevels = info.rebuildLevels;
    // An element left out is named, so that the user hears of it before a
    // save over the file loses it for good.
    const auto drop = [&] {
        if (!info.matchById)
            info.droppedLayers.push_back(XmlAttributeWide(element, "name"));
    };
    if (!ReadXmlInt(element, "width", r.width) || !ReadXmlInt(element, "height", r.height) ||
        !StoreWithinReach(r.width, r.height) || !FarStoreGranted(r.width, r.height, pack.budget)) {
        drop();
        return;
    }
    r.tileRecords = XmlAttributeString(element, "binType") == "2";
    std::uint32_t kind = 0;
    if (!KindOfName(XmlAttributeString(element, "type"), kind)) {
        drop();
        return;
    }
    CMangaLayer* layer = ReadKindPart(document, kind, id, r);
    if (!layer) {
        drop();
        return;
    }
    if (!ReadCommonValues(*layer, element))
        return;
    if (info.appendLayers) {
        id += baseId;
        if (parent != -1)
            parent += baseId;
        layer->NormalizeToCanvas(document.width, document.height);
    }
    layer->id = id;
    layer->parentId = parent;
}

void FinishKvxLayers(TKvxLayerFinishes& finishes)
{
    std::vector<TKvxLayerFinishes::TLayer> layers;
    layers.swap(finishes.layers);
    ParallelForIndices(static_cast<int>(layers.size()), ParallelThreadCount(), [&](int /*worker*/, int i) {
        const TKvxLayerFinishes::TLayer& wait = layers[static_cast<std::size_t>(i)];
        FinishPixels(*wait.layer, wait.rebuildLevels, wait.firstLevelMade);
    });
}

} // namespace vorn
