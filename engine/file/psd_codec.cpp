/*
 * Turns the byte-level parts of a PSD file into values and pixels, and back. For reading, a cursor
 * walks a bounded span, a row source hands out stored channel rows in order, and the placement
 * functions put each row's bytes into one byte lane of 32-bit pixels. For writing, a store
 * rectangle is split row by row into four byte lanes, which channel builders collect raw or
 * PackBits-coded. A row source needs a successful Init and a builder needs Begin before rows pass
 * through them. Two key tables at the end serve the blend modes.
 */
#include "engine/file/psd_codec.h"

#include "engine/document/manga_layer.h"
#include "engine/file/psd_format.h"
#include "engine/support/file.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace vorn {

// --- Cursor --------------------------------------------------------------------

bool CPsdCursor::Seek(std::uint64_t pos)
{
    // The position may equal the size, which is the valid end. A failed seek parks the cursor at
    // the end, and a later good seek moves it again without clearing the failure.
    if (pos > span_.size) {
        ok_ = false;
        pos_ = span_.size;
        return false;
    }
    pos_ = pos;
    return true;
}

bool CPsdCursor::Skip(std::uint64_t n)
{
    // Compared with what remains rather than by adding to pos_, since a huge n from a damaged
    // length field could wrap the sum round to a small value.
    if (n > Remaining()) {
        ok_ = false;
        pos_ = span_.size;
        return false;
    }
    pos_ += n;
    return true;
}

bool CPsdCursor::AlignEven()
{
    // Even is counted from the start of the span, not of the file. At an odd position with nothing
    // left, the one-byte skip fails the cursor.
    return (pos_ & 1) == 0 || Skip(1);
}

std::uint8_t CPsdCursor::U8()
{
    if (Remaining() < 1) {
        ok_ = false;
        return 0;
    }
    return span_.data[pos_++];
}

std::uint16_t CPsdCursor::U16()
{
    // A single leftover byte is not handed out: the cursor moves to the end, so the reads that
    // follow fail as well instead of picking up a misaligned value.
    if (Remaining() < 2) {
        ok_ = false;
        pos_ = span_.size;
        return 0;
    }
    const std::uint8_t* p = span_.data + pos_;
    pos_ += 2;
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint32_t CPsdCursor::U32()
{
    if (Remaining() < 4) {
        ok_ = false;
        pos_ = span_.size;
        return 0;
    }
    const std::uint8_t* p = span_.data + pos_;
    pos_ += 4;
    // Each byte is widened to unsigned before shifting, because a first byte of 0x80 or more
    // shifted by 24 would not fit a signed int.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

TPsdSpan CPsdCursor::Bytes(std::uint64_t n)
{
    // Gives a view into the span without copying, so the underlying bytes must outlive the result.
    // On failure the data pointer is null, which Tag and ReadPackBits test.
    if (n > Remaining()) {
        ok_ = false;
        pos_ = span_.size;
        return {};
    }
    TPsdSpan out{span_.data + pos_, n};
    pos_ += n;
    return out;
}

bool CPsdCursor::Tag(const char* code)
{
    // The four bytes are consumed whether or not they match, so a caller that wants to try another
    // code has to seek back.
    const TPsdSpan b = Bytes(4);
    return b.data && std::memcmp(b.data, code, 4) == 0;
}

bool IsPsdResourceSignature(const std::uint8_t* fourBytes)
{
    // Reads exactly four bytes without a bounds check; the caller must have that many.
    return std::memcmp(fourBytes, "8BIM", 4) == 0;
}

// --- PackBits ------------------------------------------------------------------

namespace {

constexpr int kMaxRun = 125;
constexpr int kFillRun = 120;

} // namespace

// Alternates between repeat runs and literals. For 5 5 5 7 8 8 it writes 254 5 (three copies), 1 7
// 8 (two literals) and 0 8, seven bytes in all. A count of zero or less appends nothing and still
// gives true.
bool PackBitsEncode(const std::uint8_t* src, int n, std::vector<std::uint8_t>& dst)
{
    if (n <= 0)
        return true;
    // At most one code byte per literal byte run of one, so the output
    // never needs more than twice the input.
    const std::size_t start = dst.size();
    // Grown to the worst case once so the loop can write through a plain pointer; the resize at
    // the end cuts it back to what was used. Bytes already in dst are kept.
    dst.resize(start + 2 * static_cast<std::size_t>(n));
    std::uint8_t* out = dst.data() + start;
    int s = 0;
    while (s < n) {
        const int rest = n - s;
        // The last lone byte is handled first because the test below looks at src[s + 1], which
        // would be past the end here.
        if (rest == 1) {
            *out++ = 0;
            *out++ = src[s];
            break;
        }
        int len = 1;
        if (src[s + 1] == src[s]) {
            while (len < rest && len < kMaxRun && src[s + len - 1] == src[s + len])
                ++len;
            *out++ = static_cast<std::uint8_t>(1 - len);
            *out++ = src[s];
        } else {
            // A literal stops at the first equal pair and keeps the pair's
            // first byte; the next run starts with its second.
            while (len < rest && len < kMaxRun && src[s + len - 1] != src[s + len])
                ++len;
            *out++ = static_cast<std::uint8_t>(len - 1);
            std::memcpy(out, src + s, static_cast<std::size_t>(len));
            out += len;
        }
        s += len;
    }
    dst.resize(static_cast<std::size_t>(out - dst.data()));
    return true;
}

bool PackBitsEncode(const std::vector<std::uint8_t>& src, std::vector<std::uint8_t>& dst)
{
    // The size is narrowed to int, so src must hold no more than INT_MAX bytes.
    return PackBitsEncode(src.data(), static_cast<int>(src.size()), dst);
}

// For n = 300 this gives two runs of 120 with code byte 137 and one of 60 with code byte 197, six
// bytes in all. Zero copies append nothing.
bool PackBitsFill(int n, std::uint8_t v, std::vector<std::uint8_t>& dst)
{
    for (; n >= kFillRun; n -= kFillRun) {
        dst.push_back(static_cast<std::uint8_t>(1 - kFillRun));
        dst.push_back(v);
    }
    if (n > 0) {
        dst.push_back(static_cast<std::uint8_t>(1 - n));
        dst.push_back(v);
    }
    return true;
}

// Tracks the output position as if everything were stored and copies just the overlap of each run
// with the window. With from = 10 and len = 5, a run covering positions 8 to 11 stores its last
// two bytes at dst[0] and dst[1].
bool PackBitsDecode(TPsdSpan src, std::uint8_t* dst, std::int64_t from, int len, std::int64_t& produced)
{
    const std::int64_t to = from + len;
    std::int64_t out = 0;
    std::uint64_t i = 0;
    bool ok = true;
    // Goes on past the end of the window, since the caller compares the full output count with the
    // row length.
    while (i < src.size) {
        const int code = static_cast<std::int8_t>(src.data[i++]);
        // The no-op code has no data byte after it, so nothing more is consumed.
        if (code == -128)
            continue;
        if (code >= 0) {
            const std::int64_t count = code + 1;
            // A literal that is cut short stores none of its bytes and is left out of produced.
            if (static_cast<std::uint64_t>(count) > src.size - i) {
                ok = false;
                break;
            }
            const std::int64_t lo = std::max(out, from);
            const std::int64_t hi = std::min(out + count, to);
            if (lo < hi)
                std::memcpy(dst + (lo - from), src.data + i + (lo - out), static_cast<std::size_t>(hi - lo));
            i += static_cast<std::uint64_t>(count);
            out += count;
        } else {
            if (i >= src.size) {
                ok = false;
                break;
            }
            const std::int64_t count = 1 - code;
            const std::uint8_t v = src.data[i++];
            const std::int64_t lo = std::max(out, from);
            const std::int64_t hi = std::min(out + count, to);
            if (lo < hi)
                std::memset(dst + (lo - from), v, static_cast<std::size_t>(hi - lo));
            out += count;
        }
    }
    produced = out;
    return ok;
}

// Works without a byte count for the encoded data, so it stops as soon as enough output exists. If
// n is 10 and a run of 4 starts at 8, two bytes are stored and out becomes 12; the result is false
// although the cursor itself has not failed.
bool ReadPackBits(CPsdCursor& cursor, std::uint8_t* dst, int n)
{
    int out = 0;
    while (out < n) {
        if (cursor.Remaining() == 0) {
            cursor.Fail();
            return false;
        }
        const int code = static_cast<std::int8_t>(cursor.U8());
        if (code == -128)
            continue;
        if (code >= 0) {
            const int count = code + 1;
            const TPsdSpan bytes = cursor.Bytes(static_cast<std::uint64_t>(count));
            if (!bytes.data)
                return false;
            const int keep = std::min(count, n - out);
            std::memcpy(dst + out, bytes.data, static_cast<std::size_t>(keep));
            out += count;
        } else {
            const int count = 1 - code;
            if (cursor.Remaining() == 0) {
                cursor.Fail();
                return false;
            }
            const std::uint8_t v = cursor.U8();
            std::memset(dst + out, v, static_cast<std::size_t>(std::min(count, n - out)));
            out += count;
        }
    }
    return out == n;
}

bool ReadBigEndianU16Array(CPsdCursor& cursor, std::vector<std::uint16_t>& out, int n)
{
    out.clear();
    // Checked before the reserve, so a damaged count cannot ask for more memory than the remaining
    // bytes justify.
    if (n < 0 || static_cast<std::uint64_t>(n) * 2 > cursor.Remaining()) {
        cursor.Fail();
        return false;
    }
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out.push_back(cursor.U16());
    return cursor.Ok();
}

// --- Stored channel rows ---------------------------------------------------------

bool CPsdRowSource::InitRaw(TPsdSpan data, std::int64_t rowBytes, int rows)
{
    *this = CPsdRowSource();
    // The object has just been reset, so after a refused Init it has no rows and Next gives false
    // at once.
    if (rowBytes < 0 || rows < 0)
        return false;
    // Compared by division, so no product can overflow.
    if (rowBytes > 0 && static_cast<std::uint64_t>(rows) > data.size / static_cast<std::uint64_t>(rowBytes))
        return false;
    data_ = data;
    rowBytes_ = rowBytes;
    rows_ = rows;
    return true;
}

bool CPsdRowSource::InitPackBits(TPsdSpan counts, TPsdSpan data, std::int64_t rowBytes, int rows)
{
    *this = CPsdRowSource();
    if (rowBytes < 0 || rows < 0 || counts.size < static_cast<std::uint64_t>(rows) * 2)
        return false;
    // A code gives at most 128 bytes for 2, so a row can be no shorter than
    // this; rows that are must be damaged, and the pixels a file can claim
    // stay in proportion to its size.
    const std::uint64_t least = 2 * ((static_cast<std::uint64_t>(rowBytes) + 127) / 128);
    std::uint64_t total = 0;
    for (int r = 0; r < rows; ++r) {
        const std::uint64_t count = static_cast<std::uint64_t>((counts.data[2 * r] << 8) | counts.data[2 * r + 1]);
        if (count < least)
            return false;
        total += count;
    }
    // Checking the sum once here is what lets Next and SkipRows step through data_ by the counts
    // without testing the bounds again.
    if (total > data.size)
        return false;
    data_ = data;
    counts_ = counts;
    packBits_ = true;
    rowBytes_ = rowBytes;
    rows_ = rows;
    return true;
}

// The window is not checked against the row: from must not be negative, and for raw rows from +
// len must stay within rowBytes_. For a PackBits row that comes out short, the missing part of dst
// keeps its old contents.
bool CPsdRowSource::Next(std::uint8_t* dst, std::int64_t from, int len)
{
    if (row_ >= rows_)
        return false;
    if (!packBits_) {
        if (len > 0)
            std::memcpy(dst, data_.data + offset_ + from, static_cast<std::size_t>(len));
        offset_ += static_cast<std::uint64_t>(rowBytes_);
        ++row_;
        return true;
    }
    const std::uint64_t count = static_cast<std::uint64_t>((counts_.data[2 * row_] << 8) | counts_.data[2 * row_ + 1]);
    std::int64_t produced = 0;
    const bool complete = PackBitsDecode(TPsdSpan{data_.data + offset_, count}, dst, from, len, produced);
    // Moves on by the stored count even when decoding failed, so the caller may go on with the
    // next row.
    offset_ += count;
    ++row_;
    // Output beyond rowBytes_ is tolerated; too little of it, or a code cut off by the count,
    // marks the row as damaged.
    return complete && produced >= rowBytes_;
}

bool CPsdRowSource::SkipRows(int n)
{
    // Asking for more rows than are left changes nothing, so the source stays usable at its
    // current row.
    if (n < 0 || n > rows_ - row_)
        return false;
    if (packBits_) {
        // Encoded rows differ in length, so their counts have to be added up one by one; raw rows
        // need just a multiplication.
        for (int r = row_; r < row_ + n; ++r)
            offset_ += static_cast<std::uint64_t>((counts_.data[2 * r] << 8) | counts_.data[2 * r + 1]);
    } else {
        offset_ += static_cast<std::uint64_t>(rowBytes_) * static_cast<std::uint64_t>(n);
    }
    row_ += n;
    return true;
}

// --- Channel placement -------------------------------------------------------------

namespace {

// Byte offset of a lane inside TBpp32 (blue, green, red, alpha).
constexpr int kLaneBlue = 0;
constexpr int kLaneGreen = 1;
constexpr int kLaneRed = 2;
constexpr int kLaneAlpha = 3;

// Writes every fourth byte and leaves the other three lanes alone, which lets the channels of a
// row arrive in any order. The lane numbers rely on the little-endian layout of a pixel value.
void SetLane(TBpp32* row, const std::uint8_t* plane, int n, int lane)
{
    auto* bytes = reinterpret_cast<std::uint8_t*>(row) + lane;
    for (int i = 0; i < n; ++i)
        bytes[4 * i] = plane[i];
}

} // namespace

void PsdGreyChannelToLayer(TBpp32* row, const std::uint8_t* plane, int n)
{
    for (int i = 0; i < n; ++i) {
        const TBpp32 v = plane[i];
        // The value is repeated in three lanes under full alpha: 0x40 becomes 0xff404040. The
        // whole pixel is overwritten.
        row[i] = 0xff000000u | (v << 16) | (v << 8) | v;
    }
}

void PsdGreyAlphaChannelToLayer(TBpp32* row, const std::uint8_t* plane, int n, int channelId)
{
    if (channelId == 0) {
        for (int i = 0; i < n; ++i) {
            const TBpp32 v = plane[i];
            // Alpha is kept, as the transparency channel may have been placed before the grey one.
            row[i] = (row[i] & 0xff000000u) | (v << 16) | (v << 8) | v;
        }
    } else if (channelId == kPsdChannelTransparency) {
        SetLane(row, plane, n, kLaneAlpha);
    }
}

void PsdRgbChannelToLayer(TBpp32* row, const std::uint8_t* plane, int n, int channelId)
{
    switch (channelId) {
    case 0:
        SetLane(row, plane, n, kLaneRed);
        break;
    case 1:
        SetLane(row, plane, n, kLaneGreen);
        break;
    case 2:
        SetLane(row, plane, n, kLaneBlue);
        break;
    case kPsdChannelTransparency:
        SetLane(row, plane, n, kLaneAlpha);
        break;
    default:
        break;
    }
}

// Four inks fill all four lanes, so transparency needs a row of its own with room for n bytes.
// Until the row is converted, its alpha byte holds cyan and not opacity.
void PsdCmykChannelToLayer(TBpp32* row, std::uint8_t* transparency, const std::uint8_t* plane, int n,
                           int channelId)
{
    switch (channelId) {
    case 0:
        SetLane(row, plane, n, kLaneAlpha);
        break;
    case 1:
        SetLane(row, plane, n, kLaneGreen);
        break;
    case 2:
        SetLane(row, plane, n, kLaneBlue);
        break;
    case 3:
        SetLane(row, plane, n, kLaneRed);
        break;
    case kPsdChannelTransparency:
        std::memcpy(transparency, plane, static_cast<std::size_t>(n));
        break;
    default:
        break;
    }
}

// --- Channel writing -----------------------------------------------------------------

void CPsdChannelBuilder::Begin(bool packBits, int rows)
{
    packBits_ = packBits;
    rows_ = rows;
    row_ = 0;
    out_.clear();
    // The count table is reserved as zeros at the front and filled in as rows arrive, so a row
    // that is never added keeps a count of 0.
    if (packBits_)
        out_.assign(static_cast<std::size_t>(rows) * 2, 0);
}

void CPsdChannelBuilder::AddRow(const std::uint8_t* bytes, int n)
{
    if (!packBits_) {
        out_.insert(out_.end(), bytes, bytes + n);
        return;
    }
    // The count is the growth of out_. It has to fit 16 bits; as a row can take twice its length,
    // rows of up to 32767 bytes always fit.
    const std::size_t before = out_.size();
    PackBitsEncode(bytes, n, out_);
    const std::size_t count = out_.size() - before;
    // Keeps a surplus row from writing its count over encoded data that follows the table.
    if (row_ < rows_) {
        out_[2 * static_cast<std::size_t>(row_)] = static_cast<std::uint8_t>(count >> 8);
        out_[2 * static_cast<std::size_t>(row_) + 1] = static_cast<std::uint8_t>(count);
    }
    ++row_;
}

void CPsdChannelBuilder::AddFillRow(int n, std::uint8_t v)
{
    // Raw rows must be stored in full, so the fill saves no space here. In PackBits form a row of
    // 300 equal bytes takes six bytes and gets the count bytes 0 and 6.
    if (!packBits_) {
        out_.insert(out_.end(), static_cast<std::size_t>(n), v);
        return;
    }
    const std::size_t before = out_.size();
    PackBitsFill(n, v, out_);
    const std::size_t count = out_.size() - before;
    if (row_ < rows_) {
        out_[2 * static_cast<std::size_t>(row_)] = static_cast<std::uint8_t>(count >> 8);
        out_[2 * static_cast<std::size_t>(row_) + 1] = static_cast<std::uint8_t>(count);
    }
    ++row_;
}

void CPsdChannelBuilder::Release()
{
    // Swapping with an empty vector gives the memory back, while clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(out_);
}

namespace {

// Byte of a pixel for channel 0 red, 1 green, 2 blue, 3 alpha.
constexpr int LaneOfChannel(int channel)
{
    return channel == 0 ? kLaneRed : channel == 1 ? kLaneGreen : channel == 2 ? kLaneBlue : kLaneAlpha;
}

std::uint8_t ColourComponent(TBpp32 colour, int channel)
{
    // For the colour 0xff336699, channel 0 maps to lane 2, so the shift is 16 and the result is
    // 0x33.
    return static_cast<std::uint8_t>(colour >> (8 * LaneOfChannel(channel)));
}

std::int64_t WriteBuilt(CFile& file, const CPsdChannelBuilder& builder)
{
    const std::vector<std::uint8_t>& bytes = builder.Bytes();
    // Written in pieces, as a channel may pass the int range of one write.
    constexpr std::size_t kPiece = std::size_t{1} << 26;
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
        const std::size_t n = std::min(kPiece, bytes.size() - at);
        (void)file.Write(bytes.data() + at, static_cast<int>(n));
    }
    // This is the built size, whether or not the writes succeeded.
    return static_cast<std::int64_t>(bytes.size());
}

// The span of row `row` that lies in the store: columns x0 .. x1 - 1 (both
// clipped), false when there is none.
template <class TStore>
bool StoreSpan(const TStore& store, int x, int row, int width, int& x0, int& x1)
{
    x0 = std::max(x, 0);
    // Added in 64 bits so that a large x plus width cannot overflow. With x = -5, width = 20 and a
    // store 10 wide, the span is columns 0 to 9.
    x1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{x} + width, store.width));
    return store.rowBuffer && row >= 0 && row < store.height && x0 < x1;
}

// Encodes channels first .. first + count - 1 of a rectangle, one pass over
// its rows. lanes(row, bytes) fills the four channels' bytes of a row
// (bytes[c] is width long) and returns which channels hold one value
// throughout (bit c), whose rows then become fill codes.
template <class TLanes>
void EncodeChannels(bool packBits, int width, int height, int first, int count, CPsdChannelBuilder* builders,
                    TLanes&& lanes)
{
    // All four lanes get room even when one channel is wanted, because lanes() fills all of them.
    std::vector<std::uint8_t> storage(4 * static_cast<std::size_t>(std::max(width, 0)));
    std::uint8_t* bytes[4];
    for (int c = 0; c < 4; ++c)
        bytes[c] = storage.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(std::max(width, 0));
    for (int c = 0; c < count; ++c)
        builders[c].Begin(packBits, height);
    for (int row = 0; row < height; ++row) {
        const unsigned constant = lanes(row, bytes);
        for (int c = 0; c < count; ++c) {
            // Builders are counted from 0 but lanes and constant bits by channel number: with
            // first = 3 and count = 1, builders[0] receives channel 3.
            const int channel = first + c;
            if (constant & (1u << channel))
                builders[c].AddFillRow(width, width > 0 ? bytes[channel][0] : 0);
            else
                builders[c].AddRow(bytes[channel], width);
        }
    }
}

void Lanes32(const TiledImage32& store, int x, int y, int width, int height, bool packBits, int first, int count,
             CPsdChannelBuilder* builders)
{
    EncodeChannels(packBits, width, height, first, count, builders, [&](int row, std::uint8_t* const* bytes) {
        int x0 = 0;
        int x1 = 0;
        if (!StoreSpan(store, x, y + row, width, x0, x1)) {
            for (int c = 0; c < 4; ++c)
                std::memset(bytes[c], 0, static_cast<std::size_t>(width));
            // All four bits are set because the row is zero throughout, so each channel becomes a
            // short fill.
            return 0xfu;
        }
        const TBpp32* pixels = store.ReadRow(store.rowBuffer, x0, y + row, x1 - x0);
        for (int c = 0; c < 4; ++c) {
            std::uint8_t* out = bytes[c];
            // Clears the parts left and right of the store. With x = -5, width = 20 and a store 10
            // wide, these are bytes 0 to 4 and 15 to 19.
            std::memset(out, 0, static_cast<std::size_t>(x0 - x));
            std::memset(out + (x1 - x), 0, static_cast<std::size_t>(x + width - x1));
            // The returned row is indexed by store column, while the output is indexed from x.
            const int shift = 8 * LaneOfChannel(c);
            for (int px = x0; px < x1; ++px)
                out[px - x] = static_cast<std::uint8_t>(pixels[px] >> shift);
        }
        return 0u;
    });
}

// 8- and 1-bit stores: the colour's components throughout, coverage as
// alpha (a set bit is 255).
template <class TStore, class TCoverage>
void LanesCoverage(const TStore& store, TBpp32 colour, int x, int y, int width, int height, bool packBits, int first,
                   int count, CPsdChannelBuilder* builders, TCoverage coverage)
{
    EncodeChannels(packBits, width, height, first, count, builders, [&](int row, std::uint8_t* const* bytes) {
        // The colour fills the whole width, also outside the store; there just alpha is 0. The
        // alpha byte of colour itself is not used.
        for (int c = 0; c < 3; ++c)
            std::memset(bytes[c], ColourComponent(colour, c), static_cast<std::size_t>(width));
        std::uint8_t* alpha = bytes[3];
        std::memset(alpha, 0, static_cast<std::size_t>(width));
        int x0 = 0;
        int x1 = 0;
        if (StoreSpan(store, x, y + row, width, x0, x1)) {
            const auto* values = store.ReadRow(store.rowBuffer, x0, y + row, x1 - x0);
            for (int px = x0; px < x1; ++px)
                alpha[px - x] = coverage(values, px);
        }
        // Bits 0 to 2 mark red, green and blue as constant, so the coverage lane is the one
        // encoded byte by byte.
        return 0x7u;
    });
}

} // namespace

void PsdEncodeChannels32(const TiledImage32& store, bool packBits, int x, int y, int width, int height,
                         CPsdChannelBuilder* builders)
{
    Lanes32(store, x, y, width, height, packBits, 0, 4, builders);
}

void PsdEncodeChannels8(const TiledImage8& store, TBpp32 colour, bool packBits, int x, int y, int width, int height,
                        CPsdChannelBuilder* builders)
{
    LanesCoverage(store, colour, x, y, width, height, packBits, 0, 4, builders,
                  [](const TBpp8* v, int px) { return static_cast<std::uint8_t>(v[px]); });
}

void PsdEncodeChannels1(const TiledImage1& store, TBpp32 colour, bool packBits, int x, int y, int width, int height,
                        CPsdChannelBuilder* builders)
{
    // Pixels are packed from the lowest bit up: column 10 is bit 2 of byte 1.
    LanesCoverage(store, colour, x, y, width, height, packBits, 0, 4, builders,
                  [](const TBpp1* v, int px) { return static_cast<std::uint8_t>(((v[px >> 3] >> (px & 7)) & 1) ? 255 : 0); });
}

std::int64_t PsdWriteChannel32(CFile& file, const TiledImage32& store, int channel, bool packBits, int x, int y,
                               int width, int height)
{
    CPsdChannelBuilder builder;
    // Extracts all four lanes but encodes one, so writing four channels through this function
    // reads the store four times; PsdEncodeChannels32 does it in one pass.
    Lanes32(store, x, y, width, height, packBits, channel, 1, &builder);
    return WriteBuilt(file, builder);
}

std::int64_t PsdWriteChannel8(CFile& file, const TiledImage8& store, TBpp32 colour, int channel, bool packBits,
                              int x, int y, int width, int height)
{
    CPsdChannelBuilder builder;
    LanesCoverage(store, colour, x, y, width, height, packBits, channel, 1, &builder,
                  [](const TBpp8* v, int px) { return static_cast<std::uint8_t>(v[px]); });
    return WriteBuilt(file, builder);
}

std::int64_t PsdWriteChannel1(CFile& file, const TiledImage1& store, TBpp32 colour, int channel, bool packBits,
                              int x, int y, int width, int height)
{
    CPsdChannelBuilder builder;
    LanesCoverage(store, colour, x, y, width, height, packBits, channel, 1, &builder,
                  [](const TBpp1* v, int px) { return static_cast<std::uint8_t>(((v[px >> 3] >> (px & 7)) & 1) ? 255 : 0); });
    return WriteBuilt(file, builder);
}

// --- Blend keys -------------------------------------------------------------------------

namespace {

// Key of each blend id 0..18; inverse (4) has no key of its own.
constexpr int kBlendIdCount = 19;
constexpr int kBlendIdInverse = 4;
// The position in the list is the blend id, so the order is fixed. Keys shorter than four letters
// are padded with spaces, since all four bytes are compared.
constexpr const char* kBlendKeys[kBlendIdCount] = {
    "pass", "norm", "mul ", "lddg", "norm", "fdiv", "over", "scrn", "lite", "dark",
    "diff", "div ", "idiv", "sLit", "hLit", "hue ", "sat ", "colr", "lum ",
};

} // namespace

const char* PsdBlendKeyForMode(int mode)
{
    return mode >= 0 && mode < kBlendIdCount ? kBlendKeys[mode] : "norm";
}

int PsdBlendModeForKey(const std::uint8_t* key, int current)
{
    for (int mode = 0; mode < kBlendIdCount; ++mode) {
        // Both of these write "norm", so that key cannot tell them apart. Passing over them leaves
        // the current mode in place, and an inverse layer is not turned into a normal one. The key
        // "mul " gives 2.
        if (mode == kBlendNormal || mode == kBlendIdInverse)
            continue;
        if (std::memcmp(key, kBlendKeys[mode], 4) == 0)
            return mode;
    }
    return current;
}

void PsdBlendKeyToMode(const std::uint8_t* key, CMangaLayer& layer)
{
    layer.mode = PsdBlendModeForKey(key, layer.mode);
}

const char* PsdBlendModeKey(const CMangaLayer& layer)
{
    return PsdBlendKeyForMode(layer.mode);
}

// None of these keys is in kBlendKeys, so PsdBlendModeForKey answers them with the current mode.
const char* const kPsdForeignBlendKeys[kPsdForeignBlendCount] = {"diss", "dkCl", "lgCl", "lbrn", "lLit",
                                                                 "pLit", "vLit", "hMix", "smud", "fsub"};

// Gives the position in the foreign table, which is not a blend id, or -1 when the key is not
// listed there. Four bytes must be readable at key.
int PsdForeignBlendIndex(const std::uint8_t* key)
{
    for (int i = 0; i < kPsdForeignBlendCount; ++i)
        if (std::memcmp(key, kPsdForeignBlendKeys[i], 4) == 0)
            return i;
    return -1;
}

} // namespace vorn
