#include "engine/file/psd_codec.h"

#include "engine/document/manga_layer.h"
#include "engine/support/file.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace vorn {

// --- Cursor --------------------------------------------------------------------

bool CPsdCursor::Seek(std::uint64_t pos)
{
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
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

TPsdSpan CPsdCursor::Bytes(std::uint64_t n)
{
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
    const TPsdSpan b = Bytes(4);
    return b.data && std::memcmp(b.data, code, 4) == 0;
}

bool IsPsdResourceSignature(const std::uint8_t* fourBytes)
{
    return std::memcmp(fourBytes, "8BIM", 4) == 0;
}

// --- PackBits ------------------------------------------------------------------

namespace {

constexpr int kMaxRun = 125;
constexpr int kFillRun = 120;

} // namespace

bool PackBitsEncode(const std::uint8_t* src, int n, std::vector<std::uint8_t>& dst)
{
    int s = 0;
    while (s < n) {
        const int rest = n - s;
        if (rest == 1) {
            dst.push_back(0);
            dst.push_back(src[s]);
            break;
        }
        const bool repeat = src[s + 1] == src[s];
        int len = 1;
        if (repeat) {
            while (len < rest && len < kMaxRun && src[s + len - 1] == src[s + len])
                ++len;
            dst.push_back(static_cast<std::uint8_t>(1 - len));
            dst.push_back(src[s]);
        } else {
            // A literal stops at the first equal pair and keeps the pair's
            // first byte; the next run starts with its second.
            while (len < rest && len < kMaxRun && src[s + len - 1] != src[s + len])
                ++len;
            dst.push_back(static_cast<std::uint8_t>(len - 1));
            dst.insert(dst.end(), src + s, src + s + len);
        }
        s += len;
    }
    return true;
}

bool PackBitsEncode(const std::vector<std::uint8_t>& src, std::vector<std::uint8_t>& dst)
{
    return PackBitsEncode(src.data(), static_cast<int>(src.size()), dst);
}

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

bool PackBitsDecode(TPsdSpan src, std::uint8_t* dst, std::int64_t from, int len, std::int64_t& produced)
{
    const std::int64_t to = from + len;
    std::int64_t out = 0;
    std::uint64_t i = 0;
    bool ok = true;
    while (i < src.size) {
        const int code = static_cast<std::int8_t>(src.data[i++]);
        if (code == -128)
            continue;
        if (code >= 0) {
            const std::int64_t count = code + 1;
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
    std::uint64_t total = 0;
    for (int r = 0; r < rows; ++r)
        total += static_cast<std::uint64_t>((counts.data[2 * r] << 8) | counts.data[2 * r + 1]);
    if (total > data.size)
        return false;
    data_ = data;
    counts_ = counts;
    packBits_ = true;
    rowBytes_ = rowBytes;
    rows_ = rows;
    return true;
}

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
    offset_ += count;
    ++row_;
    return complete && produced >= rowBytes_;
}

bool CPsdRowSource::SkipRow()
{
    if (row_ >= rows_)
        return false;
    if (packBits_)
        offset_ += static_cast<std::uint64_t>((counts_.data[2 * row_] << 8) | counts_.data[2 * row_ + 1]);
    else
        offset_ += static_cast<std::uint64_t>(rowBytes_);
    ++row_;
    return true;
}

// --- Channel placement -------------------------------------------------------------

namespace {

// Byte offset of a lane inside TBpp32 (blue, green, red, alpha).
constexpr int kLaneBlue = 0;
constexpr int kLaneGreen = 1;
constexpr int kLaneRed = 2;
constexpr int kLaneAlpha = 3;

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
        row[i] = 0xff000000u | (v << 16) | (v << 8) | v;
    }
}

void PsdGreyAlphaChannelToLayer(TBpp32* row, const std::uint8_t* plane, int n, int channelId)
{
    if (channelId == 0) {
        for (int i = 0; i < n; ++i) {
            const TBpp32 v = plane[i];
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
    if (packBits_)
        out_.assign(static_cast<std::size_t>(rows) * 2, 0);
}

void CPsdChannelBuilder::AddRow(const std::uint8_t* bytes, int n)
{
    if (!packBits_) {
        out_.insert(out_.end(), bytes, bytes + n);
        return;
    }
    const std::size_t before = out_.size();
    PackBitsEncode(bytes, n, out_);
    const std::size_t count = out_.size() - before;
    if (row_ < rows_) {
        out_[2 * static_cast<std::size_t>(row_)] = static_cast<std::uint8_t>(count >> 8);
        out_[2 * static_cast<std::size_t>(row_) + 1] = static_cast<std::uint8_t>(count);
    }
    ++row_;
}

void CPsdChannelBuilder::AddFillRow(int n, std::uint8_t v)
{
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
    return static_cast<std::int64_t>(bytes.size());
}

} // namespace

std::int64_t PsdWriteChannel32(CFile& file, const TiledImage32& store, int channel, bool packBits, int x, int y,
                               int width, int height)
{
    CPsdChannelBuilder builder;
    builder.Begin(packBits, height);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(width, 0)));
    const int lane = LaneOfChannel(channel);
    TBpp32* buffer = store.rowBuffer;
    for (int row = y; row < y + height; ++row) {
        if (row < 0 || row >= store.height || x + width <= 0 || x >= store.width || !buffer) {
            builder.AddFillRow(width, 0);
            continue;
        }
        std::fill(bytes.begin(), bytes.end(), 0);
        const int x0 = std::max(x, 0);
        const int x1 = std::min(x + width, store.width);
        (void)store.ReadRow(buffer, x0, row, x1 - x0);
        for (int px = x0; px < x1; ++px)
            bytes[static_cast<std::size_t>(px - x)] = static_cast<std::uint8_t>(buffer[px] >> (8 * lane));
        builder.AddRow(bytes.data(), width);
    }
    return WriteBuilt(file, builder);
}

std::int64_t PsdWriteChannel8(CFile& file, const TiledImage8& store, TBpp32 colour, int channel, bool packBits,
                              int x, int y, int width, int height)
{
    CPsdChannelBuilder builder;
    builder.Begin(packBits, height);
    if (channel != 3) {
        for (int row = 0; row < height; ++row)
            builder.AddFillRow(width, ColourComponent(colour, channel));
        return WriteBuilt(file, builder);
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(width, 0)));
    TBpp8* buffer = store.rowBuffer;
    for (int row = y; row < y + height; ++row) {
        std::fill(bytes.begin(), bytes.end(), 0);
        const int x0 = std::max(x, 0);
        const int x1 = std::min(x + width, store.width);
        if (buffer && row >= 0 && row < store.height && x0 < x1) {
            (void)store.ReadRow(buffer, x0, row, x1 - x0);
            std::memcpy(bytes.data() + (x0 - x), buffer + x0, static_cast<std::size_t>(x1 - x0));
        }
        builder.AddRow(bytes.data(), width);
    }
    return WriteBuilt(file, builder);
}

std::int64_t PsdWriteChannel1(CFile& file, const TiledImage1& store, TBpp32 colour, int channel, bool packBits,
                              int x, int y, int width, int height)
{
    CPsdChannelBuilder builder;
    builder.Begin(packBits, height);
    if (channel != 3) {
        for (int row = 0; row < height; ++row)
            builder.AddFillRow(width, ColourComponent(colour, channel));
        return WriteBuilt(file, builder);
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(width, 0)));
    TBpp1* buffer = store.rowBuffer;
    for (int row = y; row < y + height; ++row) {
        std::fill(bytes.begin(), bytes.end(), 0);
        const int x0 = std::max(x, 0);
        const int x1 = std::min(x + width, store.width);
        if (buffer && row >= 0 && row < store.height && x0 < x1) {
            (void)store.ReadRow(buffer, x0, row, x1 - x0);
            for (int px = x0; px < x1; ++px)
                bytes[static_cast<std::size_t>(px - x)] = ((buffer[px >> 3] >> (px & 7)) & 1) ? 255 : 0;
        }
        builder.AddRow(bytes.data(), width);
    }
    return WriteBuilt(file, builder);
}

// --- Blend keys -------------------------------------------------------------------------

namespace {

// Key of each blend id 0..18; inverse (4) has no key of its own.
constexpr int kBlendIdCount = 19;
constexpr int kBlendIdInverse = 4;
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

} // namespace vorn
