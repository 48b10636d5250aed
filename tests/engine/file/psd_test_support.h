/*
 * Builds PSD files byte by byte, parses them back into an outline, predicts the pixels a reread
 * layer should show, and runs outside programs on files. A test fills a recipe, BuildPsd lays it
 * out in file order, and the bytes go to the engine through ReadBytes or to disk through
 * SaveFileBytes. ParseOutline works the other way and records lengths and positions, which
 * LayerCountPosition and FindResource then use. The builder and the outline parser share no state;
 * they only have to agree on the layout.
 */
#pragma once
// Shared pieces of the PSD suites: a small PSD file builder of the tests'
// own (written from the file format, independent of the engine's writer) for
// hand-made and hostile files, documents with known content, and the peer
// tools the interchange tests call.
#include "engine/blend/row_blend.h"
#include "engine/document/manga_document.h"
#include "engine/file/psd_format.h"
#include "engine/file/psd_reader.h"
#include "engine/support/engine_text.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vorn::test {

using Bytes = std::vector<std::uint8_t>;

// The name a new layer gets, which a flat PSD file keeps.
inline std::wstring DefaultLayerName()
{
    return GetEngineText(kTextLayerName) + L"1";
}

// Writes the low 16 bits and silently drops the rest, so 0x12345 goes out as 23 45.
inline void Be16(Bytes& o, std::uint32_t v)
{
    o.push_back(static_cast<std::uint8_t>(v >> 8));
    o.push_back(static_cast<std::uint8_t>(v));
}

inline void Be32(Bytes& o, std::uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        o.push_back(static_cast<std::uint8_t>(v >> s));
}

// Copies exactly four characters without the terminator, so t must have at least four.
inline void Tag(Bytes& o, const char* t)
{
    o.insert(o.end(), t, t + 4);
}

// The channel id is written as a signed 16-bit value. When stored is filled, plane is ignored and
// the layer's compression setting does not apply to this channel.
struct TTestChannel {
    TTestChannel() = default;
    TTestChannel(int channelId, Bytes rawPlane, Bytes storedData = {})
        : id(channelId), plane(std::move(rawPlane)), stored(std::move(storedData))
    {
    }

    int id = 0;
    Bytes plane;  // width x height raw bytes of the record's rectangle
    Bytes stored; // when not empty: the channel's data as stored, compression field included
};

// The bottom and right edges are exclusive: the width is right - left and the height bottom - top.
// Nothing checks the values against each other, so a test can describe a record that contradicts
// its own data.
struct TTestLayer {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    std::vector<TTestChannel> channels;
    // Needs four characters, as Tag copies that many; the same holds for sectionKey.
    const char* key = "norm";
    std::uint8_t opacity = 255;
    std::uint8_t clipping = 0;
    std::uint8_t flags = 0;
    Bytes name;               // the Pascal name's bytes
    std::u16string unicode;   // written as "luni" when not empty
    // This switch alone decides whether the block is written. With an empty string the block still
    // goes out, holding a count of 0.
    bool writeLuni = false;
    int section = 0;          // "lsct" type when not 0
    // When set, it adds a signature and this key after the section type, and the block grows from
    // 4 to 12 bytes.
    const char* sectionKey = nullptr;
    // Written into the compression field as it is. Values other than 1 are followed by the plane's
    // raw bytes.
    int compression = 0;      // 0 raw, 1 PackBits (literal runs only)
    Bytes maskData;           // the mask data's content (its length is written before it)
    Bytes blocks;             // further additional information blocks, as stored
};

// An additional information block: "8BIM", the key, the length and data.
inline Bytes InfoBlock(const char* key, const Bytes& data)
{
    Bytes b;
    Tag(b, "8BIM");
    Tag(b, key);
    Be32(b, static_cast<std::uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// A PSD file from parts. Channel data is written raw or with PackBits
// literal runs; lengths are what the parts really take unless a test edits
// the bytes afterwards.
struct TPsdFileRecipe {
    // Changes only the version field; the length fields stay four bytes wide whatever it says.
    // ParseOutline accepts just 1.
    std::uint16_t version = 1;
    // The header's channel count is independent of the number of planes in merged, so the two can
    // be made to disagree.
    std::uint16_t channels = 3;
    std::uint32_t height = 4;
    std::uint32_t width = 4;
    std::uint16_t depth = 8;
    std::uint16_t mode = 3;
    Bytes colourModeData;
    std::vector<std::pair<int, Bytes>> resources;
    std::vector<TTestLayer> layers;
    std::vector<Bytes> merged;  // one plane per channel
    int mergedCompression = 0;
    // The layer count is written negative: the merged image's first extra
    // channel is its transparency.
    bool negativeCount = false;
};

// Packs rows as PackBits literal runs. A run holds at most 128 bytes and starts with its length
// minus one: a row of 300 bytes becomes runs of 128, 128 and 44 with headers 127, 127 and 43, and
// its count is 303. Counts and data go to separate buffers because the file stores the counts of
// all rows ahead of the packed rows. The plane must hold rowBytes * rows bytes.
inline void AppendLiteralRows(Bytes& counts, Bytes& data, const std::uint8_t* plane, int rowBytes, int rows)
{
    for (int y = 0; y < rows; ++y) {
        const std::size_t before = data.size();
        for (int x = 0; x < rowBytes; x += 128) {
            const int n = std::min(128, rowBytes - x);
            data.push_back(static_cast<std::uint8_t>(n - 1));
            data.insert(data.end(), plane + y * rowBytes + x, plane + y * rowBytes + x + n);
        }
        Be16(counts, static_cast<std::uint32_t>(data.size() - before));
    }
}

// Writes header, colour mode data, resources, layer section and merged image in that order.
// Sections with a length in front are collected in a buffer of their own first, since the length
// is known only once the content is complete.
inline Bytes BuildPsd(const TPsdFileRecipe& s)
{
    Bytes o;
    Tag(o, "8BPS");
    Be16(o, s.version);
    // Six reserved bytes, which have to be zero.
    o.insert(o.end(), 6, 0);
    Be16(o, s.channels);
    Be32(o, s.height);
    Be32(o, s.width);
    Be16(o, s.depth);
    Be16(o, s.mode);
    Be32(o, static_cast<std::uint32_t>(s.colourModeData.size()));
    o.insert(o.end(), s.colourModeData.begin(), s.colourModeData.end());

    Bytes res;
    for (const auto& [id, data] : s.resources) {
        Tag(res, "8BIM");
        Be16(res, static_cast<std::uint32_t>(id));
        Be16(res, 0);  // empty name, padded
        Be32(res, static_cast<std::uint32_t>(data.size()));
        res.insert(res.end(), data.begin(), data.end());
        // The size field gives the length without this padding byte; a reader has to skip it for
        // odd sizes.
        if (data.size() % 2)
            res.push_back(0);
    }
    Be32(o, static_cast<std::uint32_t>(res.size()));
    o.insert(o.end(), res.begin(), res.end());

    Bytes info;
    if (!s.layers.empty()) {
        const int count = static_cast<int>(s.layers.size());
        // A negative count is stored in two's complement, so two layers become 0xfffe.
        Be16(info, static_cast<std::uint32_t>(s.negativeCount ? -count : count) & 0xffffu);
        // The records of all layers come before any channel data, so the bodies are gathered here,
        // in record order, and appended after the loop.
        Bytes channelData;
        for (const TTestLayer& l : s.layers) {
            Be32(info, static_cast<std::uint32_t>(l.top));
            Be32(info, static_cast<std::uint32_t>(l.left));
            Be32(info, static_cast<std::uint32_t>(l.bottom));
            Be32(info, static_cast<std::uint32_t>(l.right));
            Be16(info, static_cast<std::uint32_t>(l.channels.size()));
            const int w = l.right - l.left;
            const int h = l.bottom - l.top;
            for (const TTestChannel& c : l.channels) {
                Bytes body;
                // A stored body already begins with its compression field and is used unchanged;
                // otherwise the field is written here.
                if (!c.stored.empty())
                    body = c.stored;
                else
                    Be16(body, static_cast<std::uint32_t>(l.compression));
                // For an empty rectangle the body stays at the two bytes of the compression field,
                // and the record gives a length of 2.
                if (c.stored.empty() && w > 0 && h > 0) {
                    if (l.compression == 1) {
                        Bytes counts;
                        Bytes rows;
                        AppendLiteralRows(counts, rows, c.plane.data(), w, h);
                        body.insert(body.end(), counts.begin(), counts.end());
                        body.insert(body.end(), rows.begin(), rows.end());
                    } else {
                        body.insert(body.end(), c.plane.begin(), c.plane.end());
                    }
                }
                // Ids can be negative; -1 is written as 0xffff.
                Be16(info, static_cast<std::uint32_t>(c.id) & 0xffffu);
                Be32(info, static_cast<std::uint32_t>(body.size()));
                channelData.insert(channelData.end(), body.begin(), body.end());
            }
            Tag(info, "8BIM");
            Tag(info, l.key);
            info.push_back(l.opacity);
            info.push_back(l.clipping);
            info.push_back(l.flags);
            info.push_back(0);
            Bytes extra;
            Be32(extra, static_cast<std::uint32_t>(l.maskData.size()));
            extra.insert(extra.end(), l.maskData.begin(), l.maskData.end());
            // No blending ranges: a zero length and no data.
            Be32(extra, 0);
            const std::size_t nameAt = extra.size();
            extra.push_back(static_cast<std::uint8_t>(l.name.size()));
            extra.insert(extra.end(), l.name.begin(), l.name.end());
            // The padding counts the length byte too: a name of 5 bytes takes 6 with its length
            // and gets 2 zeros. An empty name takes 4 bytes in all.
            while ((extra.size() - nameAt) % 4)
                extra.push_back(0);
            if (l.writeLuni) {
                Tag(extra, "8BIM");
                Tag(extra, "luni");
                // The length covers the four-byte count and two bytes per unit, so two units give
                // a length of 8.
                Be32(extra, static_cast<std::uint32_t>(4 + 2 * l.unicode.size()));
                Be32(extra, static_cast<std::uint32_t>(l.unicode.size()));
                for (const char16_t u : l.unicode)
                    Be16(extra, u);
            }
            if (l.section) {
                Tag(extra, "8BIM");
                Tag(extra, "lsct");
                Be32(extra, l.sectionKey ? 12 : 4);
                Be32(extra, static_cast<std::uint32_t>(l.section));
                if (l.sectionKey) {
                    Tag(extra, "8BIM");
                    Tag(extra, l.sectionKey);
                }
            }
            extra.insert(extra.end(), l.blocks.begin(), l.blocks.end());
            Be32(info, static_cast<std::uint32_t>(extra.size()));
            info.insert(info.end(), extra.begin(), extra.end());
        }
        info.insert(info.end(), channelData.begin(), channelData.end());
        // The padding byte is added before the length is taken, so the layer info length is always
        // even and includes it.
        if (info.size() % 2)
            info.push_back(0);
        Bytes section;
        Be32(section, static_cast<std::uint32_t>(info.size()));
        section.insert(section.end(), info.begin(), info.end());
        // The global layer mask info follows the layer info; a zero length leaves it empty.
        // Without layers this whole block is skipped and the section is just a length of 0.
        Be32(section, 0);
        info.swap(section);
    }
    Be32(o, static_cast<std::uint32_t>(info.size()));
    o.insert(o.end(), info.begin(), info.end());

    Be16(o, static_cast<std::uint32_t>(s.mergedCompression));
    // Mode 0 packs eight pixels into a byte and rounds up, so a width of 10 takes 2 bytes. Other
    // modes are taken as one byte per sample. The value matters only for the packed form.
    const int rowBytes = s.mode == 0 ? static_cast<int>((s.width + 7) / 8) : static_cast<int>(s.width);
    if (s.mergedCompression == 1) {
        Bytes counts;
        Bytes rows;
        // The row counts of all planes come first, then the rows of all planes, so both buffers
        // are filled across the whole loop. Each plane needs rowBytes * height bytes.
        for (const Bytes& plane : s.merged)
            AppendLiteralRows(counts, rows, plane.data(), rowBytes, static_cast<int>(s.height));
        o.insert(o.end(), counts.begin(), counts.end());
        o.insert(o.end(), rows.begin(), rows.end());
    } else {
        for (const Bytes& plane : s.merged)
            o.insert(o.end(), plane.begin(), plane.end());
    }
    return o;
}

// A plane with one value throughout. The factors are widened before the multiplication so that it
// is not done in int.
inline Bytes Plane(int w, int h, std::uint8_t v)
{
    return Bytes(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), v);
}

inline bool ReadBytes(CMangaDocument& doc, const Bytes& bytes, TPsdOpenOptions& options)
{
    return ReadPsdFromMemory(bytes.data(), bytes.size(), doc, options, nullptr);
}

// Returns an empty vector when the file can't be opened, which looks the same as an empty file.
inline Bytes LoadFileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray a = f.readAll();
    return Bytes(a.begin(), a.end());
}

// Replaces an existing file. A write that takes fewer bytes than given counts as failure.
inline bool SaveFileBytes(const QString& path, const Bytes& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) &&
           f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
}

// The document pixel (x, y) of a layer, whatever its store's origin.
inline TBpp32 LayerPixel(const CMangaLayer& layer, int x, int y)
{
    // With ofsx = 8, document x = 10 is column 2 of the store.
    return layer.store32.GetPixel(x - layer.ofsx, y - layer.ofsy);
}

// The expected document pixels of a source layer as our reader gives them
// back: 1- and 8-bit layers become their colour with the coverage as alpha
// over their content rectangle, text moves by its text offset.
class CWrittenLayer {
public:
    // Keeps a reference, so the layer must outlive this object. Bounds, offsets and the vector
    // raster are worked out once here; a later change to the layer can make them stale.
    explicit CWrittenLayer(const CMangaLayer& layer) : layer_(layer)
    {
        // An 8-bit layer with a halftone type is read from its 1-bit store, so its bounds must
        // come from there as well.
        halftone_ = layer.kind == kLayer8bpp && layer.halftoneType != 0;
        if (layer.kind == kLayer1bpp || halftone_)
            rect_ = layer.store1.ContentBounds();
        else if (layer.kind == kLayer8bpp)
            rect_ = layer.store8.ContentBounds();
        dx_ = layer.ofsx + (layer.kind == kLayerText ? layer.tofsx : 0);
        dy_ = layer.ofsy + (layer.kind == kLayerText ? layer.tofsy : 0);
        if (layer.kind == kLayerVector && layer.document) {
            // Vector layers go out as the engine's own raster of them.
            raster_ = std::make_unique<TiledImage32>();
            EXPECT_TRUE(raster_->Resize(layer.document->width, layer.document->height));
            EXPECT_TRUE(const_cast<CMangaLayer&>(layer).RasterizeVector(*raster_, nullptr));
        }
        if (layer.materials.HasItems()) {
            // Material items lie over the pixels, and the record grows to
            // hold them.
            TRect items = layer.materials.overlay.ContentBounds();
            // The overlay is addressed in document coordinates and rect_ in those of the layer's
            // store, hence the shift: with dx_ = 10, items starting at x = 30 start at 20.
            items.x -= dx_;
            items.y -= dy_;
            // Matters for 1- and 8-bit layers: inside the grown rectangle an uncovered pixel is
            // the layer's colour with alpha 0, outside it is plain 0.
            rect_.Unite(items);
        }
    }

    // Takes document coordinates. Without material items the layer's own pixel is returned
    // untouched, so the colour under a zero alpha can be compared too.
    TBpp32 Pixel(int x, int y) const
    {
        const TBpp32 own = OwnPixel(x, y);
        if (!layer_.materials.HasItems())
            return own;
        const TBpp32 item = layer_.materials.overlay.GetPixel(x, y);
        TBpp32 out = own;
        TPaintOp32 over;
        over.mode = EPaintMode::kNormal;
        // Blends a single pixel, with the item as the source and the layer's own pixel as the
        // destination.
        BlendRow32To32(over, &item, 0, &out, 0, 1);
        return out;
    }

private:
    // Right and bottom edges are exclusive: x = 2 with width 4 covers columns 2 to 5.
    bool Inside(int sx, int sy) const
    {
        return sx >= rect_.x && sy >= rect_.y && sx < rect_.x + rect_.width && sy < rect_.y + rect_.height;
    }

    TBpp32 OwnPixel(int x, int y) const
    {
        const int sx = x - dx_;
        const int sy = y - dy_;
        // The alpha byte is cleared so that the coverage can take its place: colour 0x112233 with
        // coverage 0x80 gives 0x80112233.
        const TBpp32 rgb = layer_.color & 0xffffffu;
        switch (layer_.kind) {
        case kLayer32bpp:
        case kLayerText:
            return layer_.store32.GetPixel(sx, sy);
        case kLayerVector:
            // A vector layer without a document has no raster and reads as fully transparent.
            return raster_ ? raster_->GetPixel(sx, sy) : 0u;
        case kLayer8bpp:
            if (!Inside(sx, sy))
                return 0;
            // The 8-bit coverage is widened before the shift; as a promoted int, values from 0x80
            // up would run into the sign bit.
            return halftone_ ? rgb | (layer_.store1.GetPixel(sx, sy) ? 0xff000000u : 0u)
                             : rgb | (TBpp32{layer_.store8.GetPixel(sx, sy)} << 24);
        case kLayer1bpp:
            return Inside(sx, sy) ? rgb | (layer_.store1.GetPixel(sx, sy) ? 0xff000000u : 0u) : 0u;
        default:
            return 0;
        }
    }

    const CMangaLayer& layer_;
    bool halftone_ = false;
    TRect rect_;
    int dx_ = 0;
    int dy_ = 0;
    std::unique_ptr<TiledImage32> raster_;
};

// --- Reading a file's outline back with plain byte reads ---------------------

struct TFileRecord {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    // The lengths include each channel's compression field.
    std::vector<std::pair<int, std::uint32_t>> channels;  // id, data length
    std::string key;
    int opacity = 0;
    int clipping = 0;
    int flags = 0;
    Bytes pascalName;
    std::u16string unicode;
    bool hasUnicode = false;
    int section = 0;
    std::uint32_t extraLength = 0;
};

// Filled by ParseOutline. After a failed parse it holds whatever was read up to that point.
struct TFileOutline {
    int channels = 0;
    int height = 0;
    int width = 0;
    int depth = 0;
    int mode = 0;
    std::vector<std::pair<int, Bytes>> resources;  // in file order
    std::uint32_t layerSectionLength = 0;
    std::uint32_t layerInfoLength = 0;
    // Keeps the sign from the file, so the number of records is its absolute value.
    int layerCount = 0;
    std::vector<TFileRecord> records;
    // Found by adding up the channel lengths, not taken from a length field, so it excludes any
    // padding after the data.
    std::uint64_t channelDataEnd = 0;
    // Position of the merged image's compression field.
    std::uint64_t imageDataPos = 0;
};

// Reads big-endian numbers and byte runs from a buffer it does not own. Once ok turns false it
// stays false, so a caller can do several reads and check once.
class TByteReader {
public:
    explicit TByteReader(const Bytes& b) : b_(b) {}
    bool ok = true;
    std::size_t pos = 0;
    // Reads up to four bytes, most significant first. Reaching the end gives 0, not a partial
    // number.
    std::uint32_t U(int n)
    {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            if (pos >= b_.size()) {
                ok = false;
                return 0;
            }
            v = (v << 8) | b_[pos++];
        }
        return v;
    }
    Bytes Take(std::size_t n)
    {
        // A request beyond the end returns nothing, not the bytes that are left, and moves to the
        // end.
        if (n > b_.size() - pos) {
            ok = false;
            pos = b_.size();
            return {};
        }
        Bytes out(b_.begin() + static_cast<std::ptrdiff_t>(pos), b_.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
        return out;
    }

private:
    const Bytes& b_;
};

// Walks the file in order and keeps the metadata while passing over the pixel data. Fails on a
// wrong signature, a version other than 1 or data that ends too early.
inline bool ParseOutline(const Bytes& b, TFileOutline& o)
{
    TByteReader r(b);
    if (r.Take(4) != Bytes{'8', 'B', 'P', 'S'} || r.U(2) != 1)
        return false;
    r.Take(6);
    o.channels = static_cast<int>(r.U(2));
    o.height = static_cast<int>(r.U(4));
    o.width = static_cast<int>(r.U(4));
    o.depth = static_cast<int>(r.U(2));
    o.mode = static_cast<int>(r.U(2));
    // Skips the colour mode data: the inner call reads its length, the outer one steps over it.
    r.Take(r.U(4));
    const std::size_t resourcesEnd = r.U(4) + r.pos;
    while (r.ok && r.pos < resourcesEnd) {
        if (r.Take(4) != Bytes{'8', 'B', 'I', 'M'})
            return false;
        const int id = static_cast<int>(r.U(2));
        const std::uint32_t nameLength = r.U(1);
        // Name and length byte together take an even number of bytes: an empty name has 1 byte of
        // padding, a name of 3 has none.
        r.Take(nameLength + ((nameLength + 1) % 2));
        const std::uint32_t size = r.U(4);
        o.resources.emplace_back(id, r.Take(size));
        r.Take(size % 2);
    }
    o.layerSectionLength = r.U(4);
    const std::size_t sectionEnd = r.pos + o.layerSectionLength;
    if (o.layerSectionLength > 0) {
        o.layerInfoLength = r.U(4);
        // The cast restores the sign: 0xfffe becomes -2, and the loop then reads two records.
        o.layerCount = static_cast<std::int16_t>(r.U(2));
        for (int i = 0; i < std::abs(o.layerCount) && r.ok; ++i) {
            TFileRecord rec;
            rec.top = static_cast<std::int32_t>(r.U(4));
            rec.left = static_cast<std::int32_t>(r.U(4));
            rec.bottom = static_cast<std::int32_t>(r.U(4));
            rec.right = static_cast<std::int32_t>(r.U(4));
            const int n = static_cast<int>(r.U(2));
            for (int c = 0; c < n; ++c) {
                const int id = static_cast<std::int16_t>(r.U(2));
                rec.channels.emplace_back(id, r.U(4));
            }
            r.Take(4);
            const Bytes key = r.Take(4);
            rec.key.assign(key.begin(), key.end());
            rec.opacity = static_cast<int>(r.U(1));
            rec.clipping = static_cast<int>(r.U(1));
            rec.flags = static_cast<int>(r.U(1));
            r.U(1);
            rec.extraLength = r.U(4);
            const std::size_t extraEnd = r.pos + rec.extraLength;
            // Passes over the mask data and then the blending ranges, each with its own length in
            // front.
            r.Take(r.U(4));
            r.Take(r.U(4));
            const std::uint32_t nameLength = r.U(1);
            rec.pascalName = r.Take(nameLength);
            // Pads name and length byte to a multiple of four, as BuildPsd does: a length of 5
            // skips 2 bytes, a length of 3 none.
            r.Take((4 - (nameLength + 1) % 4) % 4);
            // A block needs at least 12 bytes for signature, key and length; a shorter rest is
            // left alone.
            while (r.ok && r.pos + 12 <= extraEnd) {
                r.Take(4);
                const Bytes blockKey = r.Take(4);
                const std::uint32_t length = r.U(4);
                const std::size_t blockEnd = r.pos + length;
                if (blockKey == Bytes{'l', 'u', 'n', 'i'}) {
                    rec.hasUnicode = true;
                    const std::uint32_t units = r.U(4);
                    for (std::uint32_t u = 0; u < units; ++u)
                        rec.unicode.push_back(static_cast<char16_t>(r.U(2)));
                } else if (blockKey == Bytes{'l', 's', 'c', 't'}) {
                    rec.section = static_cast<int>(r.U(4));
                }
                // Jumps by the stated length, which passes over unknown blocks and the unread rest
                // of an "lsct" block.
                r.pos = blockEnd;
            }
            r.pos = extraEnd;
            o.records.push_back(rec);
        }
        // Channel data starts after the last record, so the lengths can be added only once all
        // records are read.
        for (const TFileRecord& rec : o.records)
            for (const auto& ch : rec.channels)
                r.pos += ch.second;
        o.channelDataEnd = r.pos;
        // The section's own length decides where the merged image starts, which also steps over
        // padding and the global mask info.
        r.pos = sectionEnd;
    }
    o.imageDataPos = r.pos;
    // Setting pos directly never clears ok, so the comparison is what catches a section length
    // that runs past the end of the file.
    return r.ok && r.pos <= b.size();
}

// Where the layer count lies in a file with layer records.
inline std::size_t LayerCountPosition(const TFileOutline& o)
{
    // Goes back to the section's length field, then over it and the layer info length, four bytes
    // each. With image data at 200 and a section length of 100, the count is at 104.
    return static_cast<std::size_t>(o.imageDataPos - o.layerSectionLength - 4 + 8);
}

// Returns the first match in file order, or null. The pointer refers into the outline and is valid
// only while its resource list is unchanged.
inline const Bytes* FindResource(const TFileOutline& o, int id)
{
    for (const auto& [rid, data] : o.resources)
        if (rid == id)
            return &data;
    return nullptr;
}

// A plain 8-bit TIFF of 3 (RGB) or 4 (CMYK) samples per pixel, one strip,
// without the colorimetry tags that tificc would prefer to the profile it
// is given.
inline Bytes PlainTiff(int w, int h, int samples, const QByteArray& pixels)
{
    // Little-endian header; the 8 is the offset of the tag directory, directly behind it.
    Bytes t = {'I', 'I', 42, 0, 8, 0, 0, 0};
    const auto u16 = [&t](std::uint32_t v) {
        t.push_back(static_cast<std::uint8_t>(v));
        t.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto u32 = [&](std::uint32_t v) {
        u16(v & 0xffff);
        u16(v >> 16);
    };
    const bool cmyk = samples == 4;
    // Must equal the number of tag calls below, because the offsets are computed from it. CMYK has
    // one more, the ink set.
    const std::uint32_t tags = cmyk ? 11 : 10;
    // The directory is a two-byte count, 12 bytes per tag and a four-byte link. RGB puts the bit
    // depths at 134 and the pixels at 140, CMYK at 146 and 154.
    const std::uint32_t bitsAt = 8 + 2 + tags * 12 + 4;
    const std::uint32_t dataAt = bitsAt + 2 * static_cast<std::uint32_t>(samples);
    u16(tags);
    const auto tag = [&](std::uint32_t id, std::uint32_t type, std::uint32_t count, std::uint32_t value) {
        u16(id);
        u16(type);
        u32(count);
        u32(value);
    };
    // TIFF wants the tags in ascending order, so a new one has to go in at its place.
    tag(256, 4, 1, static_cast<std::uint32_t>(w));
    tag(257, 4, 1, static_cast<std::uint32_t>(h));
    // Three or four 16-bit values don't fit the four-byte value field, so this tag holds an offset
    // instead.
    tag(258, 3, static_cast<std::uint32_t>(samples), bitsAt);
    tag(259, 3, 1, 1);
    tag(262, 3, 1, cmyk ? 5 : 2);
    tag(273, 4, 1, dataAt);
    tag(277, 3, 1, static_cast<std::uint32_t>(samples));
    tag(278, 4, 1, static_cast<std::uint32_t>(h));
    tag(279, 4, 1, static_cast<std::uint32_t>(pixels.size()));
    tag(284, 3, 1, 1);
    if (cmyk)
        tag(332, 3, 1, 1);
    // A zero link ends the list of directories; the bit depths must follow at once, at bitsAt.
    u32(0);
    for (int i = 0; i < samples; ++i)
        u16(8);
    t.insert(t.end(), pixels.begin(), pixels.end());
    return t;
}

// --- Peer tools -----------------------------------------------------------------

struct TToolRun {
    bool ok = false;
    QByteArray out;
    QByteArray err;
};

// Runs a program without a shell and waits for it, two minutes by default. A program that fails to
// start or runs out of time gives ok = false and empty output; a crash or a nonzero exit code also
// clears ok but keeps the output.
inline TToolRun RunTool(const QString& program, const QStringList& args, int timeoutMs = 120000)
{
    QProcess p;
    p.start(program, args);
    TToolRun r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        // Waits for the killed process to end before the QProcess is destroyed.
        p.waitForFinished();
        return r;
    }
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return r;
}

// The Debian Python that carries python3-psd-tools; empty when absent.
inline QString PythonWithPsdTools()
{
    // The absolute path is tried before the search path. A candidate counts only if it can import
    // both modules, so each call starts at least one process when an interpreter is found.
    for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        const QString exe = candidate.startsWith('/') ? candidate : QStandardPaths::findExecutable(candidate);
        if (exe.isEmpty() || !QFile::exists(exe))
            continue;
        if (RunTool(exe, {QStringLiteral("-c"), QStringLiteral("import psd_tools, numpy")}).ok)
            return exe;
    }
    return {};
}

// ImageMagick 6's own binary (not a wrapper of the environment).
inline QString MagickTool(const char* name)
{
    // The system directory comes first, then the search path; the result is empty when neither has
    // the tool.
    const QString system = QStringLiteral("/usr/bin/") + QLatin1String(name);
    if (QFile::exists(system))
        return system;
    return QStandardPaths::findExecutable(QLatin1String(name));
}

} // namespace vorn::test
