/*
 * Saves a document as a PSD: header, image resources, layer section, then the merged image.
 * WritePsd mends the material overlays and hands over to CPsdWriteJob::Run, which picks a flat
 * form for one plain layer and a layered form otherwise. In the layered form BuildRecordList fixes
 * the record order, PrepareSource finds each record's pixels, and WriteLayers and
 * WriteMergedComposite write them; the flat form goes through WriteFlat. Most write results are
 * dropped on the way, because Run looks at the file's failure flag and the job's out-of-memory
 * flag at the end and then keeps or discards the file. The PsdAppend functions each add one block
 * to a resource buffer, and the thumbnail functions make the small picture that goes into one of
 * them.
 */
#include "engine/file/psd_writer.h"

#include "engine/blend/row_blend.h"
#include "engine/compose/colour_manager.h"
#include "engine/document/banded_composite.h"
#include "engine/document/compositor.h"
#include "engine/document/manga_document.h"
#include "engine/document/material_list.h"
#include "engine/file/psd_codec.h"
#include "engine/file/psd_structure.h"
#include "engine/file/psd_write_bytes.h"
#include "engine/image/tiled_draw.h"
#include "engine/support/bit_table.h"
#include "engine/support/engine_text.h"
#include "engine/support/file.h"
#include "engine/support/memory.h"
#include "engine/view/document_render.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <QTextCodec>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace vorn {

namespace {

// The length of the thumbnail's longer side; MakePsdThumbnail scales the other side from it.
constexpr int kThumbnailSide = 112;

// Keeps the low 8 bits of v, so callers can pass a shifted pixel without masking it first.
void Put8(std::vector<std::uint8_t>& o, std::uint32_t v)
{
    o.push_back(static_cast<std::uint8_t>(v));
}

// Copies exactly four characters and no terminator, so a tag must be at least four characters
// long.
void PutTag(std::vector<std::uint8_t>& o, const char* tag)
{
    o.insert(o.end(), tag, tag + 4);
}

// Overwrites four bytes that are already in the buffer and does not grow it, so a placeholder must
// have been appended at this offset first.
void Patch32(std::vector<std::uint8_t>& o, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        o[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// "8BIM", id, the name as a padded Pascal string, size, data padded to even.
void AppendResource(std::vector<std::uint8_t>& out, int id, const char* name, const std::vector<std::uint8_t>& data)
{
    PutTag(out, "8BIM");
    PutBe16(out, static_cast<std::uint32_t>(id));
    const std::size_t nameLength = std::strlen(name);
    Put8(out, static_cast<std::uint32_t>(nameLength));
    out.insert(out.end(), name, name + nameLength);
    // The length byte and the name together take an even number of bytes. "Resolution" is 1 + 10 =
    // 11 bytes and gets a zero; "TargetLayer" is 1 + 11 = 12 and gets none.
    if ((nameLength + 1) % 2 != 0)
        Put8(out, 0);
    // The size field counts the data without its padding byte; a reader has to round it up to even
    // to find the next block.
    PutBe32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2 != 0)
        Put8(out, 0);
}

// CFile::Write takes its length as an int, so a large buffer goes out in pieces of 64 MiB. A
// failed piece does not stop the loop, but it keeps the result false.
bool WriteBytes(CFile& file, const std::vector<std::uint8_t>& bytes)
{
    constexpr std::size_t kPiece = std::size_t{1} << 26;
    bool ok = true;
    for (std::size_t at = 0; at < bytes.size(); at += kPiece)
        ok = file.Write(bytes.data() + at, static_cast<int>(std::min(kPiece, bytes.size() - at))) && ok;
    return ok;
}

// Writes the low `size` bytes of v, highest first. The local buffer holds four bytes, so size must
// be 1 to 4.
bool WriteBigEndian(CFile& file, std::uint32_t v, int size)
{
    std::uint8_t b[4];
    for (int i = 0; i < size; ++i)
        b[i] = static_cast<std::uint8_t>(v >> (8 * (size - 1 - i)));
    return file.Write(b, size);
}

// The fields add up to the 26 bytes of kPsdHeaderSize, followed by a four-byte zero length for an
// empty colour mode section. With 30 bytes written, the resources start at an even offset.
void WriteHeader(CFile& file, int channels, int height, int width, int depth, int mode)
{
    std::vector<std::uint8_t> h;
    PutTag(h, "8BPS");
    PutBe16(h, 1);
    h.insert(h.end(), 6, 0);
    PutBe16(h, static_cast<std::uint32_t>(channels));
    PutBe32(h, static_cast<std::uint32_t>(height));
    PutBe32(h, static_cast<std::uint32_t>(width));
    PutBe16(h, static_cast<std::uint32_t>(depth));
    PutBe16(h, static_cast<std::uint32_t>(mode));
    PutBe32(h, 0);  // colour mode data
    (void)WriteBytes(file, h);
}

// The length in front counts the blocks alone, not its own four bytes.
bool WriteResources(CFile& file, const std::vector<std::uint8_t>& blocks)
{
    return WriteBigEndian(file, static_cast<std::uint32_t>(blocks.size()), 4) && WriteBytes(file, blocks);
}

// Converts one character at a time so that the cut can fall between characters. With 254 bytes
// collected, a two-byte character ends the loop and the name stays at 254; the limit is what the
// record's one-byte length can hold. Without a Shift-JIS codec the characters go out as Latin-1.
std::vector<std::uint8_t> NameShiftJis(const std::wstring& name)
{
    std::vector<std::uint8_t> out;
    QTextCodec* codec = QTextCodec::codecForName("Shift-JIS");
    for (const wchar_t ch : name) {
        const char32_t code = static_cast<char32_t>(ch);
        const QString one = QString::fromUcs4(&code, 1);
        const QByteArray bytes = codec ? codec->fromUnicode(one) : one.toLatin1();
        // At most 255 bytes, never half a character.
        if (out.size() + static_cast<std::size_t>(bytes.size()) > 255)
            break;
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

// --- The record list ------------------------------------------------------------------

constexpr int kEntryEndOfFolder = -1;
// Both special entries are negative so that they can share one list with layer indices, which
// start at 0.
constexpr int kEntryBackground = -2;

// The layers (and folder ends) in file order, bottom first: each folder's
// end-of-folder record lies below its members, the folder record above them.
std::vector<int> BuildRecordList(const CMangaDocument& doc, bool background)
{
    // Built from the top layer down and reversed at the end. Take folder 2 holding layer 1, with
    // layer 0 and the background below it: the walk gives 2, 1, end, 0, background, and the
    // reversed list is background, 0, end, 1, 2.
    std::vector<int> list;
    // The folder that the next entry down is expected to be in: the folder just visited, or else
    // the parent of the layer just visited. While an entry's parent matches, no folder has ended.
    int previousParent = -1;
    int previousDepth = 0;
    const auto visit = [&](int entry, int parentId, int depth, bool folder, int ownId, bool aboveIsFolder) {
        // A change of parent closes one folder for each level climbed. Going from depth 2 to depth
        // 0 gives two ends. A folder followed directly by an entry outside it is empty, and its
        // own depth does not count its inside, so it adds one more: from depth 0 to depth 0 that
        // still makes one end.
        if (parentId != previousParent) {
            for (int n = previousDepth - depth + (aboveIsFolder ? 1 : 0); n > 0; --n)
                list.push_back(kEntryEndOfFolder);
        }
        list.push_back(entry);
        previousParent = folder ? ownId : parentId;
        previousDepth = depth;
    };
    const int count = doc.LayerCount();
    for (int i = count - 1; i >= 0; --i) {
        const CMangaLayer& layer = *doc.GetLayer(i);
        const bool aboveIsFolder = i + 1 < count && doc.GetLayer(i + 1)->IsFolder();
        visit(i, layer.parentId, std::max(doc.GetLayerDepth(i), 0), layer.IsFolder(), layer.id, aboveIsFolder);
    }
    // The background is visited last, so it becomes the first record after the reversal. Its
    // parent of -1 and depth of 0 close whatever folders are still open.
    if (background) {
        const bool aboveIsFolder = count > 0 && doc.GetLayer(0)->IsFolder();
        visit(kEntryBackground, -1, 0, false, -1, aboveIsFolder);
    }
    // Without a background nothing follows layer 0 to close its folders, so its depth gives the
    // number of ends still owed, plus one if it is itself a folder. With a background they are
    // already closed and the count is 0.
    int last = 0;
    bool lastIsFolder = false;
    if (background) {
        last = 0;
    } else if (count > 0) {
        last = std::max(doc.GetLayerDepth(0), 0);
        lastIsFolder = doc.GetLayer(0)->IsFolder();
    }
    for (int n = last + (lastIsFolder ? 1 : 0); n > 0; --n)
        list.push_back(kEntryEndOfFolder);
    std::reverse(list.begin(), list.end());
    return list;
}

// --- The pixels of one record ---------------------------------------------------------

// Where a record's channels come from: a 32-bit store (the layer's own or
// one built for the write), an 8- or 1-bit store in a colour, a constant
// colour over the whole canvas (the background), or nothing.
struct TRecordSource {
    // The three store pointers do not own what they point at: it belongs to the layer, or to
    // `owned` below. PrepareSource leaves at most one of them set, and EncodeRecord relies on that
    // to pick its encoder.
    const TiledImage32* store32 = nullptr;
    const TiledImage8* store8 = nullptr;
    const TiledImage1* store1 = nullptr;
    TBpp32 colour = 0;
    bool constant = false;
    // Keeps a store built for this write alive while store32 points at it; resetting the whole
    // source frees it.
    std::unique_ptr<TiledImage32> owned;
    // The content rectangle in store coordinates.
    TRect rect{0, 0, 1, 1};
    // Store coordinates plus these give document coordinates.
    int dx = 0;
    int dy = 0;
};

// The state of one save. It holds references to the document and the options, so both must outlive
// it, and it owns the file being written.
class CPsdWriteJob {
public:
    CPsdWriteJob(CMangaDocument& doc, const TPsdSaveOptions& options, TProgressCallback progress)
        : doc_(doc), options_(options), progress_(progress)
    {
    }

    EPsdError Run(const std::wstring& path, const CImage32* thumbnail, TPsdThumbnailEncoder encoder);

private:
    bool PrepareSource(int entry, TRecordSource& out);
    void AppendRecord(std::vector<std::uint8_t>& block, int entry, const TRecordSource& source,
                      std::vector<std::size_t>& lengthFields);
    void EncodeRecord(const TRecordSource& source, CPsdChannelBuilder* builders);
    void WriteLayers(const std::vector<int>& list);
    void WriteMergedComposite();
    void WriteFlat(const CMangaLayer& layer, int channels);

    CMangaDocument& doc_;
    const TPsdSaveOptions& options_;
    TProgressCallback progress_;
    CFile file_;
    // A store built for the write could not be allocated.
    bool outOfMemory_ = false;
};

// Fills `out` with the pixels, colour, content rectangle and offset of one list entry. False means
// that a store needed for the file could not be made; the source then still has its default 1 by 1
// rectangle or a partial state, and the caller must give up the file.
bool CPsdWriteJob::PrepareSource(int entry, TRecordSource& out)
{
    // Leaves the defaults: no store and a 1 by 1 rectangle, which EncodeRecord turns into four
    // tiny empty channels.
    if (entry == kEntryEndOfFolder)
        return true;
    if (entry == kEntryBackground) {
        out.constant = true;
        // The alpha is forced to 255, whatever the top byte of bgColor holds.
        out.colour = doc_.bgColor | 0xff000000u;
        out.rect = TRect{0, 0, doc_.width, doc_.height};
        return true;
    }
    CMangaLayer& layer = *doc_.GetLayer(entry);
    out.dx = layer.ofsx;
    out.dy = layer.ofsy;
    const bool blackOrWhite = options_.blackOrWhiteColour;
    // Matters for the 8- and 1-bit layers below, whose stores hold coverage and take their colour
    // from the layer. Layers with 32-bit pixels keep their own colours.
    const TBpp32 colour = blackOrWhite ? BlackOrWhiteFor(layer.color) : layer.color;
    switch (layer.kind) {
    case kLayer32bpp:
        out.store32 = &layer.store32;
        break;
    case kLayerText:
        out.store32 = &layer.store32;
        // A text layer's pixels have a second offset of their own on top of the layer's.
        out.dx += layer.tofsx;
        out.dy += layer.tofsy;
        break;
    case kLayer8bpp:
        // A halftoned layer is saved as its 1-bit dots, unless the options ask for the grey values
        // behind them.
        if (layer.halftoneType != 0 && !options_.ignoreHalftone)
            out.store1 = &layer.store1;  // the screened dots
        else
            out.store8 = &layer.store8;
        out.colour = colour;
        break;
    case kLayer1bpp:
        out.store1 = &layer.store1;
        out.colour = colour;
        break;
    case kLayerVector: {
        // Vector lines have no pixels to borrow, so they are drawn into a new store of the
        // document's size.
        out.owned = std::make_unique<TiledImage32>();
        if (!out.owned->Resize(doc_.width, doc_.height))
            return false;
        // A layer outside a document has nothing to draw; one inside that
        // cannot be drawn ran out of memory, and an empty record would lose
        // its lines from the file.
        if (!layer.RasterizeVector(*out.owned, progress_)) {
            if (layer.document)
                return false;
            out.owned->Clear();
        }
        out.store32 = out.owned.get();
        break;
    }
    case kLayer64bpp: {
        // The records are written with 8 bits a channel, so a 64-bit layer is first converted into
        // a 32-bit store of the same size.
        out.owned = std::make_unique<TiledImage32>();
        if (!out.owned->Resize(layer.store64.width, layer.store64.height))
            return false;
        TPaintOp32 copy;
        (void)BlitTiled64ToTiled32(copy, *out.owned, 0, 0, layer.store64, 0, 0, layer.store64.width,
                                   layer.store64.height);
        out.store32 = out.owned.get();
        break;
    }
    default:
        break;  // folders carry no pixels
    }
    // A store made for the file that missed a tile would write a hole.
    if (out.owned && out.owned->MissedTiles() != 0)
        return false;

    // Taken from the layer's own store before any material is merged in; the overlay's bounds are
    // added to it further down. A folder has no store and starts with an empty rectangle.
    TRect rect = out.store32   ? out.store32->ContentBounds()
                 : out.store8  ? out.store8->ContentBounds()
                 : out.store1  ? out.store1->ContentBounds()
                               : TRect{};
    if (layer.materials.HasItems()) {
        // The layer's pixels with its material items over them, in store
        // coordinates, as one 32-bit image.
        const int w = std::max(layer.GetWidth(), 1);
        // The sides are kept at 1 or more so that Resize gets a usable size even for a layer that
        // reports none.
        const int h = std::max(layer.GetHeight(), 1);
        auto merged = std::make_unique<TiledImage32>();
        if (!merged->Resize(w, h))
            return false;
        TPaintOp32 over;
        over.mode = EPaintMode::kNormal;
        // Used when an 8- or 1-bit row is blended, since such a row says how much ink there is but
        // not its colour.
        over.coverageColour = out.colour;
        const TiledImage32& overlay = layer.materials.overlay;
        const int ox = out.dx;
        const int oy = out.dy;
        for (int y = 0; y < h; ++y) {
            // The new store's own row buffer is the work area: it is filled from the store, drawn
            // over in memory and put back by WriteRow at the end of the loop.
            TBpp32* row = merged->ReadRow(merged->rowBuffer, 0, y, w);
            if (!row)
                return false;
            if (out.store32 && out.store32->ReadRow(out.store32->rowBuffer, 0, y, w))
                std::memcpy(row, out.store32->rowBuffer, static_cast<std::size_t>(std::min(w, out.store32->width)) * 4);
            else if (out.store8 && out.store8->ReadRow(out.store8->rowBuffer, 0, y, w))
                BlendRow8To32(over, out.store8->rowBuffer, 0, row, 0, std::min(w, out.store8->width));
            else if (out.store1 && out.store1->ReadRow(out.store1->rowBuffer, 0, y, w))
                BlendRow1To32(over, out.store1->rowBuffer, 0, row, 0, std::min(w, out.store1->width));
            // The overlay is in document coordinates, so a store row or column plus the layer's
            // offset gives its place there.
            const int overlayY = y + oy;
            if (overlay.rowBuffer && overlayY >= 0 && overlayY < overlay.height) {
                // Clips the overlay to the columns that both images have. With ox = -10, w = 100
                // and an overlay 50 wide, x0 is 10 and x1 is 60, so overlay columns 0 to 49 land
                // on store columns 10 to 59.
                const int x0 = std::max(0, -ox);
                const int x1 = std::min(w, overlay.width - ox);
                if (x0 < x1 && overlay.ReadRow(overlay.rowBuffer, x0 + ox, overlayY, x1 - x0))
                    BlendRow32To32(over, overlay.rowBuffer, x0 + ox, row, x0, x1 - x0);
            }
            (void)merged->WriteRow(row, 0, y, w);
        }
        // A tile that could not be allocated would drop part of the drawing, so this counts as a
        // failure, as it does for the other stores built here.
        if (merged->MissedTiles() != 0)
            return false;
        // Materials may lie where the layer has no ink, so the record's rectangle must grow to
        // take them in. The bounds are first moved from document to store coordinates to match
        // rect.
        TRect overlayBounds = overlay.ContentBounds();
        overlayBounds.x -= ox;
        overlayBounds.y -= oy;
        rect.Unite(overlayBounds);
        // Comes after the row loop because store32 may still point into the old owned store, which
        // this assignment frees. The 8- and 1-bit pointers must be cleared as well, or
        // EncodeRecord would choose them over the merged image.
        out.owned = std::move(merged);
        out.store32 = out.owned.get();
        out.store8 = nullptr;
        out.store1 = nullptr;
    }
    // A layer without content still gets a 1 by 1 rectangle, so no record has an empty one.
    out.rect = rect.width > 0 && rect.height > 0 ? rect : TRect{0, 0, 1, 1};
    return true;
}

// Appends one layer record to the block with its channel lengths left at zero, and notes where
// those lengths lie. The pixels are encoded later, when the block is already in the file, so
// WriteLayers fills them in there.
void CPsdWriteJob::AppendRecord(std::vector<std::uint8_t>& block, int entry, const TRecordSource& source,
                                std::vector<std::size_t>& lengthFields)
{
    // Null for the background and the folder ends, which is why the lines below give a default for
    // every layer property.
    const CMangaLayer* layer = entry >= 0 ? doc_.GetLayer(entry) : nullptr;
    // The record stores document coordinates, and its bottom and right edges are exclusive. A
    // rectangle at x = 5, 20 wide, with dx = -8 gives left -3 and right 17; negative values are
    // stored in two's complement.
    const int left = source.rect.x + source.dx;
    const int top = source.rect.y + source.dy;
    PutBe32(block, static_cast<std::uint32_t>(top));
    PutBe32(block, static_cast<std::uint32_t>(left));
    PutBe32(block, static_cast<std::uint32_t>(top + source.rect.height));
    PutBe32(block, static_cast<std::uint32_t>(left + source.rect.width));
    PutBe16(block, 4);
    for (const int id : {0, 1, 2, kPsdChannelTransparency}) {
        PutBe16(block, static_cast<std::uint32_t>(id) & 0xffffu);
        // Offsets are relative to the start of the block. Each record adds four in channel order,
        // so record i's channel c is found at index 4 * i + c.
        lengthFields.push_back(block.size());
        PutBe32(block, 0);
    }
    PutTag(block, "8BIM");
    PutTag(block, layer ? PsdBlendModeKey(*layer) : "norm");
    Put8(block, layer ? layer->alpha : 255);
    Put8(block, layer && layer->clipping ? 1 : 0);
    std::uint32_t flags = 8;
    if (layer && layer->protectAlpha)
        flags |= 1;
    // A masking layer is marked hidden as well, even if it is visible in the document.
    if (layer && (!layer->visible || layer->masking))
        flags |= 2;
    Put8(block, flags);
    Put8(block, 0);

    // End-of-folder records carry the name other programs give them.
    const std::wstring name = layer                      ? layer->name
                              : entry == kEntryBackground ? std::wstring(L"BG")
                                                          : std::wstring(L"</Layer group>");
    // Remembers where the length of the record's variable part goes; it is patched at the end,
    // when the names and the folder data have been added.
    const std::size_t extraAt = block.size();
    PutBe32(block, 0);
    PutBe32(block, 0);  // mask data
    PutBe32(block, 0);  // blending ranges
    const std::vector<std::uint8_t> sjis = NameShiftJis(name);
    Put8(block, static_cast<std::uint32_t>(sjis.size()));
    block.insert(block.end(), sjis.begin(), sjis.end());
    // Pads the length byte and the name together to a multiple of four. "BG" takes 1 + 2 = 3 bytes
    // and gets one zero.
    for (std::size_t n = sjis.size() + 1; n % 4 != 0; ++n)
        Put8(block, 0);

    // The name again in UTF-16, which is not cut at 255 bytes and keeps characters that Shift-JIS
    // lacks. The count is in 16-bit units, so a character outside the basic plane counts as two.
    const std::u16string units = QString::fromStdWString(name).toStdU16String();
    PutTag(block, "8BIM");
    PutTag(block, "luni");
    // The unit count takes four bytes and each unit two: "BG" gives 4 + 2 * 2 = 8. The size is
    // even for any name, so no padding is needed.
    PutBe32(block, static_cast<std::uint32_t>(4 + 2 * units.size()));
    PutBe32(block, static_cast<std::uint32_t>(units.size()));
    for (const char16_t u : units)
        PutBe16(block, u);

    // 0 for an ordinary layer, 1 for an open folder, 2 for a closed one and 3 for a folder's end.
    // Values 1 and 2 are set only where layer is not null, which the use of *layer below depends
    // on.
    int section = 0;
    if (entry == kEntryEndOfFolder)
        section = 3;
    else if (layer && layer->IsFolder())
        section = layer->IsFolderOpen() ? 1 : 2;
    if (section == 3) {
        PutTag(block, "8BIM");
        PutTag(block, "lsct");
        PutBe32(block, 4);
        PutBe32(block, static_cast<std::uint32_t>(section));
    } else if (section != 0) {
        // A folder's blend mode (pass-through above all) is read from here
        // by other programs, not from the record.
        PutTag(block, "8BIM");
        PutTag(block, "lsct");
        // Four bytes each for the section value, the "8BIM" tag and the blend key.
        PutBe32(block, 12);
        PutBe32(block, static_cast<std::uint32_t>(section));
        PutTag(block, "8BIM");
        PutTag(block, PsdBlendModeKey(*layer));
    }
    // The length does not count its own four bytes, hence the 4 taken off.
    Patch32(block, extraAt, static_cast<std::uint32_t>(block.size() - extraAt - 4));
}

// Fills the four builders with red, green, blue and alpha, the same order in which AppendRecord
// listed the channels.
void CPsdWriteJob::EncodeRecord(const TRecordSource& s, CPsdChannelBuilder* builders)
{
    const TRect& r = s.rect;
    const bool packBits = options_.packBits;
    // The background needs no store: every row of a channel is one repeated value, taken from the
    // colour's bits 16, 8 or 0, or 255 for alpha.
    if (s.constant) {
        for (int c = 0; c < 4; ++c) {
            builders[c].Begin(packBits, r.height);
            const std::uint8_t v =
                static_cast<std::uint8_t>(c == 3 ? 255 : s.colour >> (c == 0 ? 16 : c == 1 ? 8 : 0));
            for (int y = 0; y < r.height; ++y)
                builders[c].AddFillRow(r.width, v);
        }
    } else if (s.store8) {
        PsdEncodeChannels8(*s.store8, s.colour, packBits, r.x, r.y, r.width, r.height, builders);
    } else if (s.store1) {
        PsdEncodeChannels1(*s.store1, s.colour, packBits, r.x, r.y, r.width, r.height, builders);
    } else {
        // Folders and folder ends have no store. They are encoded from an empty image, because
        // their records promise four channels like all the others.
        static const TiledImage32 kEmpty;
        PsdEncodeChannels32(s.store32 ? *s.store32 : kEmpty, packBits, r.x, r.y, r.width, r.height, builders);
    }
}

void CPsdWriteJob::WriteLayers(const std::vector<int>& list)
{
    // All sources are prepared before anything is written, since the records with their rectangles
    // come ahead of the pixels of the first layer. After a failure the loop and the writing go on,
    // and Run discards the result.
    std::vector<TRecordSource> sources(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!PrepareSource(list[i], sources[i]))
            outOfMemory_ = true;

    std::vector<std::uint8_t> block;
    std::vector<std::size_t> lengthFields;
    // A negative count tells readers that the merged image's fourth channel
    // is its transparency (a transparent page).
    const int count = static_cast<int>(list.size());
    // The count is a signed 16-bit field: three records over a transparent page give -3, stored as
    // 0xfffd. Run has already refused lists longer than 0x7fff.
    PutBe16(block, static_cast<std::uint32_t>(doc_.checkerBG ? -count : count) & 0xffffu);
    for (std::size_t i = 0; i < list.size(); ++i)
        AppendRecord(block, list[i], sources[i], lengthFields);

    // Two zero placeholders follow, for the length of the whole section and for that of the layer
    // part inside it. Both are filled in at the end of this method.
    const std::int64_t sectionAt = file_.position;
    (void)WriteBigEndian(file_, 0, 4);
    (void)WriteBigEndian(file_, 0, 4);
    // The block's place in the file; adding an offset from lengthFields gives the position of a
    // channel length on disk.
    const std::int64_t blockAt = file_.position;
    (void)WriteBytes(file_, block);

    const int total = static_cast<int>(list.size()) * 4;
    CPsdChannelBuilder builders[4];
    for (std::size_t i = 0; i < list.size(); ++i) {
        // All four channels in one pass over the record's rows, then each
        // written with its length patched into the record.
        EncodeRecord(sources[i], builders);
        // Frees the record's own store, if it has one, as soon as it is encoded, so that memory
        // shrinks as the layers are written.
        sources[i] = TRecordSource();
        for (int channel = 0; channel < 4; ++channel) {
            ReportProgressCount(progress_, static_cast<int>(i) * 4 + channel, total);
            (void)WriteBigEndian(file_, options_.packBits ? 1 : 0, 2);
            (void)WriteBytes(file_, builders[channel].Bytes());
            // Read before Release gives the bytes up. The length stored in the record is two more
            // than this, for the compression field in front of the channel.
            const std::int64_t written = static_cast<std::int64_t>(builders[channel].Size());
            builders[channel].Release();
            // The file goes back to patch the length and then returns here; without the return the
            // next channel would overwrite the layer block.
            const std::int64_t resume = file_.position;
            const std::size_t field = 4 * i + static_cast<std::size_t>(channel);
            (void)SeekFileTo(file_, blockAt + static_cast<std::int64_t>(lengthFields[field]));
            (void)WriteBigEndian(file_, static_cast<std::uint32_t>(written + 2), 4);
            (void)SeekFileTo(file_, resume);
        }
    }
    // Everything before the section has an even size, so an odd file position means an odd layer
    // part. The padding byte is included in both lengths below.
    if (file_.position % 2 != 0)
        (void)WriteBigEndian(file_, 0, 1);
    (void)WriteBigEndian(file_, 0, 4);  // global layer mask info
    const std::int64_t end = file_.position;
    // Leaves out the section's own length field. For 1000 bytes of records and pixels the section
    // length is 1008; the inner length is 8 less, without its own field and the four-byte mask
    // info, which makes 1000.
    const std::int64_t sectionLength = end - sectionAt - 4;
    (void)SeekFileTo(file_, sectionAt);
    (void)WriteBigEndian(file_, static_cast<std::uint32_t>(sectionLength), 4);
    (void)WriteBigEndian(file_, static_cast<std::uint32_t>(sectionLength - 8), 4);
    (void)SeekFileTo(file_, end);
}

// Writes the merged image from the finished builders, with one compression field for the whole
// image instead of one per channel. It releases each builder once its rows are out.
void WriteChannelsOut(CFile& file, bool packBits, CPsdChannelBuilder* builders, int channels, int rows)
{
    (void)WriteBigEndian(file, packBits ? 1 : 0, 2);
    // A PackBits builder begins with two bytes of length for each row. The first loop writes these
    // tables for all channels, and the second writes what follows them, starting at rows * 2.
    if (packBits) {
        // Every channel's row counts come first, then every channel's rows.
        for (int c = 0; c < channels; ++c)
            (void)file.Write(builders[c].Bytes().data(), rows * 2);
        for (int c = 0; c < channels; ++c) {
            const std::vector<std::uint8_t>& b = builders[c].Bytes();
            constexpr std::size_t kPiece = std::size_t{1} << 26;
            for (std::size_t at = static_cast<std::size_t>(rows) * 2; at < b.size(); at += kPiece)
                (void)file.Write(b.data() + at, static_cast<int>(std::min(kPiece, b.size() - at)));
            builders[c].Release();
        }
    } else {
        for (int c = 0; c < channels; ++c) {
            (void)WriteBytes(file, builders[c].Bytes());
            builders[c].Release();
        }
    }
}

// The colour of a pixel over opaque white, keeping its alpha.
TBpp32 BlendOverWhite(TBpp32 p)
{
    const TBpp32 a = p >> 24;
    if (a == 255)
        return p;
    TBpp32 out = a << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        const TBpp32 c = (p >> shift) & 0xffu;
        // Adding 127 rounds to the nearest value. Black at alpha 128 becomes (255 * 127 + 127) /
        // 255 = 127, and any colour at alpha 0 becomes 255. The result stays within 8 bits, so it
        // cannot spill into the next channel.
        out |= ((c * a + 255 * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

// Composes the page one band of rows at a time, so the whole picture is not held as pixels. The
// encoded channels do stay in memory to the end, since they are written one after another while
// the rows are made for all four at once.
void CPsdWriteJob::WriteMergedComposite()
{
    const int w = doc_.width;
    const int h = doc_.height;
    TCompositeOptions composite;
    // On a transparent page the layers are composed over nothing, so the alpha channel comes out
    // as the page's transparency.
    composite.background = doc_.checkerBG ? 0u : doc_.bgColor;
    CCompositeBandBlocks bands(doc_, composite);
    if (!bands.Ready()) {
        outOfMemory_ = true;
        return;
    }
    CImage32* band = nullptr;
    CPsdChannelBuilder builders[4];
    for (CPsdChannelBuilder& b : builders)
        b.Begin(options_.packBits, h);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        // A new band is fetched at its first row and serves the rows up to the next multiple of
        // kCompositeBandRows. Stopping here leaves the image unwritten, but the flag makes Run
        // discard the file.
        if (y % kCompositeBandRows == 0) {
            ReportProgress(progress_, y, h);
            band = bands.Band(y / kCompositeBandRows);
            if (!band) {
                outOfMemory_ = true;
                return;
            }
        }
        // Readers take the merged colour as blended over white where it is
        // transparent, as they write it themselves.
        TBpp32* row = band->PixelPtr(0, y % kCompositeBandRows);
        // Changes the band in place, which works because each row is visited once. It must come
        // before the rows are split into channels.
        for (int x = 0; x < w; ++x)
            row[x] = BlendOverWhite(row[x]);
        for (int channel = 0; channel < 4; ++channel) {
            const int shift = channel == 0 ? 16 : channel == 1 ? 8 : channel == 2 ? 0 : 24;
            for (int x = 0; x < w; ++x)
                bytes[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(row[x] >> shift);
            builders[channel].AddRow(bytes.data(), w);
        }
    }
    WriteChannelsOut(file_, options_.packBits, builders, 4, h);
}

// Writes the document's one layer as the merged image, without composing. It relies on
// PsdNeedsLayers having ruled out offsets, other sizes, and ink that is not black in 8- and 1-bit
// layers.
void CPsdWriteJob::WriteFlat(const CMangaLayer& layer, int channels)
{
    const int w = doc_.width;
    const int h = doc_.height;
    const bool bitmap = layer.kind == kLayer1bpp;
    const int rowBytes = bitmap ? (w + 7) / 8 : w;
    CPsdChannelBuilder builders[4];
    for (int c = 0; c < channels; ++c)
        builders[c].Begin(options_.packBits, h);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rowBytes));
    for (int y = 0; y < h; ++y) {
        if (y % kCompositeBandRows == 0)
            ReportProgressCount(progress_, y, h);
        if (layer.kind == kLayer8bpp) {
            const TiledImage8& s = layer.store8;
            const TBpp8* row = s.ReadRow(s.rowBuffer, 0, y, w);
            // The store holds ink and the file holds brightness: full ink 255 becomes 0, black. A
            // row that cannot be read counts as no ink and comes out white.
            for (int x = 0; x < w; ++x)
                bytes[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(255 - (row ? row[x] : 0));
            builders[0].AddRow(bytes.data(), rowBytes);
        } else if (bitmap) {
            const TiledImage1& s = layer.store1;
            const TBpp1* row = s.ReadRow(s.rowBuffer, 0, y, w);
            for (int b = 0; b < rowBytes; ++b) {
                std::uint8_t v = row ? row[b] : 0;
                // The store's bit order within a byte is the reverse of the file's, where the
                // leftmost pixel is the highest bit. Unlike the grey values, the bits are not
                // inverted.
                ReverseBits8(&v);
                bytes[static_cast<std::size_t>(b)] = v;
            }
            // Clears the bits past the right edge. At a width of 10 the last byte holds two pixels
            // and the mask is 0xc0, which keeps its top two bits.
            if (w % 8 != 0)
                bytes[static_cast<std::size_t>(rowBytes - 1)] &= static_cast<std::uint8_t>(0xff00u >> (w % 8));
            builders[0].AddRow(bytes.data(), rowBytes);
        } else {
            const TiledImage32& s = layer.store32;
            const TBpp32* row = s.ReadRow(s.rowBuffer, 0, y, w);
            // With three channels the loop ends before alpha, so the noAlpha option needs no code
            // of its own here.
            for (int channel = 0; channel < channels; ++channel) {
                const int shift = channel == 0 ? 16 : channel == 1 ? 8 : channel == 2 ? 0 : 24;
                for (int x = 0; x < w; ++x)
                    bytes[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(row ? row[x] >> shift : 0);
                builders[channel].AddRow(bytes.data(), w);
            }
        }
    }
    WriteChannelsOut(file_, options_.packBits, builders, channels, h);
}

// The size and layer limits are tested before the file is opened, so a document that is refused
// leaves an existing file untouched.
EPsdError CPsdWriteJob::Run(const std::wstring& path, const CImage32* thumbnail, TPsdThumbnailEncoder encoder)
{
    if (doc_.width > kPsdMaxSide || doc_.height > kPsdMaxSide)
        return EPsdError::kCanvasTooLarge;
    const bool background = !doc_.checkerBG;
    // A page with a background colour needs a record for it, so the flat form is possible only on
    // a transparent page.
    const bool layered = background || PsdNeedsLayers(doc_);
    const std::vector<int> list = layered ? BuildRecordList(doc_, background) : std::vector<int>();
    // The limit applies to records, not layers: folder ends and the background count too.
    if (list.size() > 0x7fff)
        return EPsdError::kTooManyLayers;
    if (!file_.OpenWrite(path))
        return EPsdError::kCannotOpen;

    // Not null in the flat form, because PsdNeedsLayers returns false only for a document with
    // exactly one layer.
    const CMangaLayer* only = layered ? nullptr : doc_.GetLayer(0);
    int channels = 4;
    int depth = 8;
    int mode = kPsdModeRgb;
    if (only && only->kind == kLayer8bpp) {
        channels = 1;
        mode = kPsdModeGrey;
    } else if (only && only->kind == kLayer1bpp) {
        channels = 1;
        depth = 1;
        mode = kPsdModeBitmap;
    } else if (only && options_.noAlpha) {
        channels = 3;
    }
    WriteHeader(file_, channels, doc_.height, doc_.width, depth, mode);

    std::vector<std::uint8_t> resources;
    PsdAppendResolutionResource(resources, doc_.GetResolution());
    // The active layer's place in the record list, not its index in the document. In the list
    // background, 0, end, 1, 2 an active layer 1 gives 3. 0xffff stays when no layer is active.
    int target = 0xffff;
    const int active = doc_.ActiveIndex();
    // The test for active >= 0 matters: an index of -1 would equal kEntryEndOfFolder and pick a
    // folder's end.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (active >= 0 && list[i] == active)
            target = static_cast<int>(i);
    if (!layered && active >= 0)
        target = 0;
    PsdAppendTargetLayerResource(resources, static_cast<std::uint16_t>(target));
    if (thumbnail)
        PsdAppendThumbnailResource(resources, *thumbnail, encoder);
    if (!doc_.guides.empty())
        PsdAppendGuidesResource(resources, doc_);
    if (doc_.colorManager->HasRgbProfile())
        PsdAppendIccResource(resources, doc_.colorManager->GetRgbProfileData());
    (void)WriteResources(file_, resources);

    // The merged image must follow the layers directly. The flat form puts a zero length where the
    // layer section would be.
    if (layered) {
        WriteLayers(list);
        WriteMergedComposite();
    } else {
        (void)WriteBigEndian(file_, 0, 4);
        WriteFlat(*only, channels);
    }
    doc_.ReleaseCompositeTiles();
    // The one place where the dropped write results are accounted for. Running out of memory is
    // reported ahead of a failed write, and in both cases the file is discarded.
    if (file_.writeFailed || outOfMemory_) {
        file_.Discard();
        return outOfMemory_ ? EPsdError::kOutOfMemory : EPsdError::kWriteFailed;
    }
    // Closing can still fail, so the save counts as done only after it succeeds.
    return file_.Close() ? EPsdError::kNone : EPsdError::kWriteFailed;
}

// The name a new layer gets: the word for a layer and a number.
bool IsDefaultLayerName(const std::wstring& name)
{
    // At least one digit must follow the word, and nothing else may. If the word were "Layer",
    // "Layer12" would pass, while "Layer" and "Layer 12" would not.
    const std::wstring word = GetEngineText(kTextLayerName);
    if (name.size() <= word.size() || name.compare(0, word.size(), word) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(word.size()), name.end(),
                       [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// Some pixel of the store's own area is not fully opaque.
bool HasTransparentPixel(const TiledImage32& s)
{
    for (int y = 0; y < s.height; ++y) {
        const TBpp32* row = s.ReadRow(s.rowBuffer, 0, y, s.width);
        // A row that cannot be read counts as transparent, which leads to the layered form.
        if (!row)
            return true;
        for (int x = 0; x < s.width; ++x)
            if ((row[x] >> 24) != 0xff)
                return true;
    }
    return false;
}

} // namespace

// --- Public entry points -------------------------------------------------------------

bool PsdNeedsLayers(CMangaDocument& document)
{
    // Also true for a document without layers, so GetLayer(0) below has a layer to return.
    if (document.LayerCount() != 1)
        return true;
    const CMangaLayer& layer = *document.GetLayer(0);
    // Folders, vector layers and 64-bit layers have no store that WriteFlat could read.
    if (layer.kind != kLayer32bpp && layer.kind != kLayerText && layer.kind != kLayer8bpp &&
        layer.kind != kLayer1bpp)
        return true;
    // The flat form keeps pixels only: a layer record is what carries
    // anything else about the layer. 1- and 8-bit layers are flat black ink.
    if (layer.alpha != 255 || !layer.visible || layer.mode != kBlendNormal || layer.clipping ||
        layer.protectAlpha || layer.masking || !IsDefaultLayerName(layer.name))
        return true;
    if ((layer.kind == kLayer8bpp || layer.kind == kLayer1bpp) && layer.color != 0xff000000u)
        return true;
    if (layer.materials.HasItems() || layer.ofsx != 0 || layer.ofsy != 0)
        return true;
    if (layer.kind == kLayerText && (layer.tofsx != 0 || layer.tofsy != 0))
        return true;
    // WriteFlat reads rows of the document's width and height straight from the store, so the two
    // sizes must match.
    if (layer.GetWidth() != document.width || layer.GetHeight() != document.height)
        return true;
    // Comes last because it may read every pixel; the tests above settle most of the other cases
    // cheaply. A fully opaque layer loses nothing in the flat form.
    return layer.kind == kLayer32bpp && HasTransparentPixel(layer.store32);
}

bool WritePsd(const std::wstring& path, CMangaDocument& document, const TPsdSaveOptions& options,
              const CImage32* thumbnail, TPsdThumbnailEncoder encoder, TProgressCallback progress,
              EPsdError* outError)
{
    // Run's result is captured here, so the caller learns the reason as well as the failure.
    // FalseWhenOutOfMemory is given the same variable, to set when memory runs out.
    EPsdError error = EPsdError::kNone;
    // Out of memory the file being written is discarded on the way out.
    const bool written = FalseWhenOutOfMemory(
        [&] {
            // The layers are written with their material overlays, which
            // must not have holes.
            if (!MendMaterialOverlays(document))
                throw std::bad_alloc();
            // The job lives inside the callback, so an exception destroys it, and with it the open
            // file, before WritePsd returns.
            CPsdWriteJob job(document, options, progress);
            error = job.Run(path, thumbnail, encoder);
            return error == EPsdError::kNone;
        },
        error, EPsdError::kOutOfMemory);
    if (outError)
        *outError = error;
    return written;
}

void PsdAppendResolutionResource(std::vector<std::uint8_t>& out, int dpi)
{
    std::vector<std::uint8_t> data;
    for (int axis = 0; axis < 2; ++axis) {
        // A fixed-point number with 16 fraction bits: 350 dpi is stored as 0x015e0000. The same
        // value is written for both axes, which makes 16 bytes of data.
        PutBe32(data, static_cast<std::uint32_t>(dpi) << 16);
        PutBe16(data, 1);  // pixels per inch
        PutBe16(data, 2);  // sizes shown in centimetres
    }
    AppendResource(out, kPsdResourceResolution, "Resolution", data);
}

void PsdAppendTargetLayerResource(std::vector<std::uint8_t>& out, std::uint16_t index)
{
    std::vector<std::uint8_t> data;
    PutBe16(data, index);
    AppendResource(out, kPsdResourceTargetLayer, "TargetLayer", data);
}

void PsdAppendThumbnailResource(std::vector<std::uint8_t>& out, const CImage32& image, TPsdThumbnailEncoder encoder)
{
    const int w = image.width;
    const int h = image.height;
    // Rows of 24-bit pixels rounded up to a multiple of four bytes. A width of 79 needs 237 bytes
    // and gets 240.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(w) * 24 + 31) / 32 * 4;
    const std::uint32_t total = rowBytes * static_cast<std::uint32_t>(h);
    std::vector<std::uint8_t> payload;
    std::uint32_t format = 0;
    if (encoder) {
        std::uint8_t* jpeg = nullptr;
        int size = 0;
        // The encoder returns a malloc'ed buffer that this function must free, on failure too.
        // When encoding fails the resource is left out and the save goes on without a thumbnail.
        if (!encoder(image, &jpeg, &size) || !jpeg || size <= 0) {
            std::free(jpeg);
            return;
        }
        payload.assign(jpeg, jpeg + size);
        std::free(jpeg);
        format = 1;
    } else {
        payload.reserve(total);
        for (int y = 0; y < h; ++y) {
            const TBpp32* row = image.ConstPixelPtr(0, y);
            for (int x = 0; x < w; ++x) {
                // Without an encoder the pixels are stored raw, lowest byte first, which is blue,
                // green, red for a 0xAARRGGBB pixel. The alpha is dropped.
                Put8(payload, row[x]);
                Put8(payload, row[x] >> 8);
                Put8(payload, row[x] >> 16);
            }
            payload.insert(payload.end(), rowBytes - 3 * static_cast<std::uint32_t>(w), 0);
        }
    }
    std::vector<std::uint8_t> data;
    // A 28-byte header goes in front of the picture. `total` is the unpacked size even for a JPEG,
    // while the field after it holds the number of bytes that really follow.
    PutBe32(data, format);
    PutBe32(data, static_cast<std::uint32_t>(w));
    PutBe32(data, static_cast<std::uint32_t>(h));
    PutBe32(data, rowBytes);
    PutBe32(data, total);
    PutBe32(data, static_cast<std::uint32_t>(payload.size()));
    PutBe16(data, 24);
    PutBe16(data, 1);
    data.insert(data.end(), payload.begin(), payload.end());
    AppendResource(out, kPsdResourceThumbnail, "Thumbnail", data);
}

void PsdAppendGuidesResource(std::vector<std::uint8_t>& out, const CMangaDocument& document)
{
    std::vector<std::uint8_t> data;
    PutBe32(data, 1);
    PutBe32(data, 576);
    PutBe32(data, 576);
    PutBe32(data, static_cast<std::uint32_t>(document.guides.size()));
    for (const TGuide& g : document.guides) {
        // Positions are stored in 1/32 steps, so 10 becomes 320. The cast goes through a signed
        // type so that a guide left of or above the page keeps its negative value in two's
        // complement.
        PutBe32(data, static_cast<std::uint32_t>(static_cast<std::int32_t>(g.pos * 32)));
        // Each guide takes five bytes after the 16 in front, so an odd number of guides gives odd
        // data, which AppendResource pads.
        Put8(data, static_cast<std::uint32_t>(g.dir));
    }
    AppendResource(out, kPsdResourceGuides, "Guides", data);
}

void PsdAppendIccResource(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& profile)
{
    AppendResource(out, kPsdResourceIcc, "ICC Profile", profile);
}

bool MakePsdThumbnail(CMangaDocument& document, CImage32& out)
{
    const int w = document.width;
    const int h = document.height;
    // The longer side gets 112 pixels and the other is scaled and rounded down: 2000 by 3000 gives
    // 74 by 112. The outer max keeps a very long strip at least one pixel wide, and the inner one
    // avoids dividing by zero.
    const int tw = std::max(1, w >= h ? kThumbnailSide : kThumbnailSide * w / std::max(h, 1));
    const int th = std::max(1, h >= w ? kThumbnailSide : kThumbnailSide * h / std::max(w, 1));
    if (!out.Resize(tw, th))
        return false;
    RenderDocumentScaled(document, out);
    return true;
}

// Both outputs are cleared first, so they hold null and 0 whenever this returns false. On success
// the caller owns the buffer.
bool EncodePsdJpegThumbnail(const CImage32& image, std::uint8_t** outData, int* outSize)
{
    *outData = nullptr;
    *outSize = 0;
    // Format_RGB32 ignores the top byte, so the alpha in the copied pixels has no effect on the
    // JPEG.
    QImage picture(image.width, image.height, QImage::Format_RGB32);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(picture.scanLine(y), image.ConstPixelPtr(0, y), static_cast<std::size_t>(image.width) * 4);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&buffer, "jpeg");
    if (!writer.write(picture) || bytes.isEmpty())
        return false;
    // Allocated with malloc because PsdAppendThumbnailResource releases the buffer with std::free;
    // the QByteArray's own memory goes away when this function returns.
    auto* data = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(bytes.size())));
    if (!data)
        return false;
    std::memcpy(data, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    *outData = data;
    *outSize = bytes.size();
    return true;
}

} // namespace vorn
