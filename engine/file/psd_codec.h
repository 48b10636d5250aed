#pragma once
// The byte-level pieces of PSD files that the reader, the writers and the
// probes share: a bounded big-endian cursor over the file's bytes, PackBits
// encoding and decoding, channel rows as they are stored (raw or PackBits
// with a table of row byte counts), the placement of decoded channel bytes
// into the lanes of 32-bit pixel rows, the writing of a store's channel, and
// the table between blend-mode ids and PSD blend keys.
//
// PSD fields are big-endian. Everything read is checked against the bytes
// that are there: a value or a block that runs past its end fails the
// cursor, and stays failed, instead of reading beyond. Re-entrant.
#include "engine/image/tiled_image.h"
#include "engine/support/pixel_types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn {

class CFile;
class CMangaLayer;

// PSD channel ids (stored as signed 16-bit values).
constexpr int kPsdChannelTransparency = -1;
constexpr int kPsdChannelUserMask = -2;
// The mask a vector mask and a user mask give together.
constexpr int kPsdChannelRealUserMask = -3;

// A read-only view of bytes.
struct TPsdSpan {
    const std::uint8_t* data = nullptr;
    std::uint64_t size = 0;
};

// Reads big-endian values from a span. Every read past the end sets the
// sticky failure flag and gives 0 (or an empty span); positions never pass
// the end.
class CPsdCursor {
public:
    CPsdCursor() = default;
    explicit CPsdCursor(TPsdSpan span) : span_(span) {}

    std::uint64_t Position() const { return pos_; }
    std::uint64_t Size() const { return span_.size; }
    std::uint64_t Remaining() const { return span_.size - pos_; }
    bool Ok() const { return ok_; }
    void Fail() { ok_ = false; }

    // Moves to an absolute position; false (and failed) past the end.
    bool Seek(std::uint64_t pos);
    bool Skip(std::uint64_t n);
    // Skips one byte when the position is odd.
    bool AlignEven();

    std::uint8_t U8();
    std::uint16_t U16();
    std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
    std::uint32_t U32();
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    // The next n bytes; empty (and failed) when fewer are left.
    TPsdSpan Bytes(std::uint64_t n);
    // Four bytes compared with a four-character code.
    bool Tag(const char* code);

private:
    TPsdSpan span_;
    std::uint64_t pos_ = 0;
    bool ok_ = true;
};

bool IsPsdResourceSignature(const std::uint8_t* fourBytes);

// --- PackBits -------------------------------------------------------------
// Appends the code of n source bytes: literal and repeat runs of at most
// 125 bytes, never the no-op code -128. Valid PackBits, not the shortest.
bool PackBitsEncode(const std::uint8_t* src, int n, std::vector<std::uint8_t>& dst);
bool PackBitsEncode(const std::vector<std::uint8_t>& src, std::vector<std::uint8_t>& dst);
// Appends the code of n copies of v: repeat runs of 120 bytes, then one run
// for the rest.
bool PackBitsFill(int n, std::uint8_t v, std::vector<std::uint8_t>& dst);

// Decodes the codes of src (all of them) as one run of output bytes, of
// which only positions from .. from + len - 1 are stored, at dst[0..]; the
// rest is counted and dropped. `produced` receives the number of output
// bytes. False when a code's data runs past the end of src.
bool PackBitsDecode(TPsdSpan src, std::uint8_t* dst, std::int64_t from, int len, std::int64_t& produced);

// Reads a stream of PackBits codes from the cursor until at least n bytes
// were produced, into dst (n bytes; excess output is dropped). True when
// exactly n bytes came out; false on a short or damaged stream.
bool ReadPackBits(CPsdCursor& cursor, std::uint8_t* dst, int n);

// Empties out and appends n big-endian 16-bit values; false when the cursor
// has fewer.
bool ReadBigEndianU16Array(CPsdCursor& cursor, std::vector<std::uint16_t>& out, int n);

// --- Stored channel rows ----------------------------------------------------
// The rows of one stored channel, handed out top to bottom. Raw channels
// hold their rows back to back; PackBits channels are decoded row by row,
// each from exactly the bytes its count gives, so one bad row can never
// shift the rows after it.
class CPsdRowSource {
public:
    // rowBytes per row, rows rows of raw data starting at data.data; false
    // when data is too short.
    bool InitRaw(TPsdSpan data, std::int64_t rowBytes, int rows);
    // counts: rows big-endian 16-bit values; data: the encoded rows back to
    // back. False when the counts ask for more bytes than data has, or a
    // count is shorter than any encoding of rowBytes bytes.
    bool InitPackBits(TPsdSpan counts, TPsdSpan data, std::int64_t rowBytes, int rows);

    // Bytes from .. from + len - 1 of the next row into dst. False when the
    // row is damaged (a PackBits row must give at least rowBytes bytes and
    // keep inside its count) or there is no row left.
    bool Next(std::uint8_t* dst, std::int64_t from, int len);
    // Passes over the next n rows without decoding them.
    bool SkipRows(int n);
    int RowsLeft() const { return rows_ - row_; }

private:
    TPsdSpan data_;
    TPsdSpan counts_;
    bool packBits_ = false;
    std::int64_t rowBytes_ = 0;
    int rows_ = 0;
    int row_ = 0;
    std::uint64_t offset_ = 0;
};

// --- Channel placement into 32-bit pixel rows --------------------------------
// Each writes n channel bytes into the lanes of n pixels (TBpp32: bytes
// blue, green, red, alpha).
// A grey channel: red, green and blue get the value, alpha 255.
void PsdGreyChannelToLayer(TBpp32* row, const std::uint8_t* plane, int n);
// Grey with transparency: id 0 sets red, green and blue, id -1 alpha;
// other ids are ignored.
void PsdGreyAlphaChannelToLayer(TBpp32* row, const std::uint8_t* plane, int n, int channelId);
// Ids 0, 1, 2 set red, green, blue, -1 alpha; other ids are ignored.
void PsdRgbChannelToLayer(TBpp32* row, const std::uint8_t* plane, int n, int channelId);
// CMYK while it is read: C into alpha, M green, Y blue, K red, and -1 into
// the separate transparency row.
void PsdCmykChannelToLayer(TBpp32* row, std::uint8_t* transparency, const std::uint8_t* plane, int n,
                           int channelId);

// --- Writing one channel of a store -----------------------------------------
// Collects the rows of one channel: raw rows back to back, or a table of
// big-endian row counts followed by the PackBits rows.
class CPsdChannelBuilder {
public:
    void Begin(bool packBits, int rows);
    void AddRow(const std::uint8_t* bytes, int n);
    void AddFillRow(int n, std::uint8_t v);
    const std::vector<std::uint8_t>& Bytes() const { return out_; }
    std::uint64_t Size() const { return out_.size(); }
    void Release();

private:
    bool packBits_ = false;
    int rows_ = 0;
    int row_ = 0;
    std::vector<std::uint8_t> out_;
};

// All four channels (red, green, blue, alpha) of a store rectangle in one
// pass over its rows, into builders[0..3]; the forms of the three writers
// below. Rows outside the store are zeros.
void PsdEncodeChannels32(const TiledImage32& store, bool packBits, int x, int y, int width, int height,
                         CPsdChannelBuilder* builders);
void PsdEncodeChannels8(const TiledImage8& store, TBpp32 colour, bool packBits, int x, int y, int width, int height,
                        CPsdChannelBuilder* builders);
void PsdEncodeChannels1(const TiledImage1& store, TBpp32 colour, bool packBits, int x, int y, int width, int height,
                        CPsdChannelBuilder* builders);

// The channel (0 red, 1 green, 2 blue, 3 alpha) of the store rectangle
// (x, y, width, height), written at the file's position; rows outside the
// store are zeros. Returns the bytes written (not counting the 16-bit
// compression field, which the caller writes); failed writes show in the
// file's writeFailed flag.
std::int64_t PsdWriteChannel32(CFile& file, const TiledImage32& store, int channel, bool packBits, int x, int y,
                               int width, int height);
// 8-bit and 1-bit stores in a colour (0xAARRGGBB): channels 0, 1, 2 are the
// colour's red, green and blue throughout; channel 3 is the 8-bit value, or
// 255 where the 1-bit pixel is set.
std::int64_t PsdWriteChannel8(CFile& file, const TiledImage8& store, TBpp32 colour, int channel, bool packBits,
                              int x, int y, int width, int height);
std::int64_t PsdWriteChannel1(CFile& file, const TiledImage1& store, TBpp32 colour, int channel, bool packBits,
                              int x, int y, int width, int height);

// --- Blend keys ----------------------------------------------------------------
// The four-character key of a blend id ("norm" for inverse and unknown ids).
const char* PsdBlendKeyForMode(int mode);
// The id of a key, or `current` for "norm" and any key outside the table.
int PsdBlendModeForKey(const std::uint8_t* key, int current);
// The layer's mode set from the key (unchanged for "norm" and unknown keys).
void PsdBlendKeyToMode(const std::uint8_t* key, CMangaLayer& layer);
const char* PsdBlendModeKey(const CMangaLayer& layer);

} // namespace vorn
