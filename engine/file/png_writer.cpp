/*
 * Turns rows of pixels into a PNG byte stream handed piece by piece to a sink. The signature,
 * header and optional chunks go out first; then workers each take a band of rows, pull the raw
 * rows from the row source, filter them and deflate the result into a slot of a ring. An ordered
 * step takes the finished bands by index, folds their checksums together and writes each as one
 * IDAT chunk. The encoder is shared and read-only, while changing state sits in per-worker and
 * per-band structs. A failed band or sink call ends the write with false.
 */
#include "engine/file/png_writer.h"

#include "engine/image/word_rows.h"
#include "engine/support/memory.h"
#include "engine/support/parallel_indices.h"

#include <emmintrin.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <new>

namespace vorn {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Deflate's window: the dictionary a band is primed with.
constexpr std::size_t kDeflateWindow = 32768;
// About this many filtered bytes a band: enough bands for every worker, few
// enough that the flush markers and unprimed starts cost nothing measurable.
constexpr std::size_t kBandBytes = std::size_t{1} << 20;

enum TPngFilter : std::uint8_t { kFilterNone, kFilterSub, kFilterUp, kFilterAverage, kFilterPaeth, kFilterCount };

// The filters' distance in bytes to the pixel on the left. One-bit pixels share a byte and count
// as 1, the least distance PNG allows.
int PngBytesPerPixel(TPngPixels pixels)
{
    switch (pixels) {
    case TPngPixels::kRgb8:
        return 3;
    case TPngPixels::kRgba8:
        return 4;
    default:
        return 1;
    }
}

void PutBigEndian32(std::uint8_t* out, std::uint32_t v)
{
    out[0] = static_cast<std::uint8_t>(v >> 24);
    out[1] = static_cast<std::uint8_t>(v >> 16);
    out[2] = static_cast<std::uint8_t>(v >> 8);
    out[3] = static_cast<std::uint8_t>(v);
}

bool WritePngChunk(const TPngSink& sink, const char* type, const std::uint8_t* data, std::size_t size)
{
    std::uint8_t head[8];
    PutBigEndian32(head, static_cast<std::uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    // The CRC covers the type and the data but not the length, so it starts at head + 4.
    uLong crc = crc32(0L, head + 4, 4);
    if (size)
        crc = crc32_z(crc, data, size);
    std::uint8_t tail[4];
    PutBigEndian32(tail, static_cast<std::uint32_t>(crc));
    // Stops at the sink's first refusal. An empty chunk such as IEND skips the data call, so its
    // null pointer is not passed on.
    return sink(head, 8) && (!size || sink(data, size)) && sink(tail, 4);
}

// Scratch of one worker: the filtered candidates of a row.
struct TPngFilterScratch {
    std::array<std::vector<std::uint8_t>, kFilterCount> candidates;
};

// The magnitude of v read as a signed byte: 3 gives 3, 255 gives 1, 128 gives 128.
std::uint32_t ByteWeight(std::uint8_t v)
{
    return v < 128 ? v : 256u - v;
}

__m128i LoadBytes16(const std::uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Adds the weights of 16 filtered bytes to two 64-bit lanes: min(v, -v) is
// the magnitude of v read as a signed byte.
__m128i AddByteWeights(__m128i sums, __m128i v)
{
    const __m128i zero = _mm_setzero_si128();
    // _mm_sad_epu8 against zero adds each half's eight bytes into its own 64-bit lane, so long
    // rows cannot overflow the sums.
    return _mm_add_epi64(sums, _mm_sad_epu8(_mm_min_epu8(v, _mm_sub_epi8(zero, v)), zero));
}

// The weight libpng gives a filtered row: its bytes as signed values, summed
// as magnitudes.
std::uint64_t FilteredRowWeight(const std::uint8_t* bytes, std::size_t n)
{
    __m128i sums = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16)
        sums = AddByteWeights(sums, LoadBytes16(bytes + i));
    std::uint64_t lanes[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), sums);
    std::uint64_t sum = lanes[0] + lanes[1];
    for (; i < n; ++i)
        sum += ByteWeight(bytes[i]);
    return sum;
}

__m128i Abs16(__m128i x)
{
    // SSE2 has no 16-bit absolute value. The inputs are built from differences of bytes, within
    // -510 to 510, so negating them cannot overflow.
    return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x));
}

// The Paeth predictor on 8 lanes of 16 bits: left, above and corner.
__m128i PaethLanes(__m128i a, __m128i b, __m128i c)
{
    // With the estimate a + b - c, the distances to a, b and c reduce to these three terms. For a
    // = 10, b = 20, c = 12 they are 8, 2 and 6, so b is chosen.
    const __m128i pa = Abs16(_mm_sub_epi16(b, c));
    const __m128i pb = Abs16(_mm_sub_epi16(a, c));
    const __m128i pc = Abs16(_mm_add_epi16(_mm_sub_epi16(b, c), _mm_sub_epi16(a, c)));
    // Strict comparisons let ties fall to a, then b, then c, the order PNG fixes; with another
    // order a decoder would rebuild different pixels.
    const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i notB = _mm_cmpgt_epi16(pb, pc);
    const __m128i bc = _mm_or_si128(_mm_andnot_si128(notB, b), _mm_and_si128(notB, c));
    return _mm_or_si128(_mm_andnot_si128(notA, a), _mm_and_si128(notA, bc));
}

// The four predicting filters of a row (Sub, Up, Average, Paeth, in that
// order in `out` and `weights`), 16 bytes at a time.
void PredictPngRow(const std::uint8_t* row, const std::uint8_t* prior, std::size_t n, std::size_t b,
                   std::uint8_t* const out[4], std::uint64_t weights[4])
{
    std::uint8_t* sub = out[0];
    std::uint8_t* up = out[1];
    std::uint8_t* average = out[2];
    std::uint8_t* paeth = out[3];
    // The first b bytes have no left neighbour, so left and corner count as zero: Sub keeps the
    // byte, Average subtracts half of the one above, and Paeth gives the same as Up. Handling them
    // apart also keeps i - b from going below zero.
    const std::size_t first = std::min(b, n);
    std::uint32_t scalar[4] = {0, 0, 0, 0};
    const auto keep = [&scalar, sub, up, average, paeth](std::size_t i, std::uint8_t s, std::uint8_t u,
                                                          std::uint8_t v, std::uint8_t p) {
        sub[i] = s;
        up[i] = u;
        average[i] = v;
        paeth[i] = p;
        scalar[0] += ByteWeight(s);
        scalar[1] += ByteWeight(u);
        scalar[2] += ByteWeight(v);
        scalar[3] += ByteWeight(p);
    };
    for (std::size_t i = 0; i < first; ++i)
        keep(i, row[i], static_cast<std::uint8_t>(row[i] - prior[i]), static_cast<std::uint8_t>(row[i] - (prior[i] >> 1)),
             static_cast<std::uint8_t>(row[i] - prior[i]));
    __m128i sums[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi8(1);
    // Predictions read the raw rows and not the filtered output, so sixteen bytes can be done at
    // once even where one predicts another.
    std::size_t i = first;
    for (; i + 16 <= n; i += 16) {
        const __m128i x = LoadBytes16(row + i);
        const __m128i a = LoadBytes16(row + i - b);
        const __m128i above = LoadBytes16(prior + i);
        const __m128i c = LoadBytes16(prior + i - b);
        const __m128i s = _mm_sub_epi8(x, a);
        const __m128i u = _mm_sub_epi8(x, above);
        // floor((a + above) / 2) without leaving 8 bits.
        const __m128i mean = _mm_sub_epi8(_mm_avg_epu8(a, above), _mm_and_si128(_mm_xor_si128(a, above), ones));
        // For a = 3 and above = 4, mean is 4 - 1 = 3: _mm_avg_epu8 rounds up and the xor spots the
        // odd sum.
        const __m128i v = _mm_sub_epi8(x, mean);
        // Paeth's differences reach 510 in size, beyond a byte, so the bytes are widened into two
        // sets of eight 16-bit lanes.
        const __m128i low = PaethLanes(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(above, zero),
                                       _mm_unpacklo_epi8(c, zero));
        const __m128i high = PaethLanes(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(above, zero),
                                        _mm_unpackhi_epi8(c, zero));
        const __m128i p = _mm_sub_epi8(x, _mm_packus_epi16(low, high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sub + i), s);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(up + i), u);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(average + i), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(paeth + i), p);
        sums[0] = AddByteWeights(sums[0], s);
        sums[1] = AddByteWeights(sums[1], u);
        sums[2] = AddByteWeights(sums[2], v);
        sums[3] = AddByteWeights(sums[3], p);
    }
    // The same arithmetic and tie order as the vector loop, for the fewer than 16 bytes left.
    // Subtractions wrap modulo 256, as PNG defines them: 5 - 10 is stored as 251.
    for (; i < n; ++i) {
        const int left = row[i - b];
        const int above = prior[i];
        const int corner = prior[i - b];
        const int pa = std::abs(above - corner);
        const int pb = std::abs(left - corner);
        const int pc = std::abs(left + above - 2 * corner);
        const int predicted = (pa <= pb && pa <= pc) ? left : (pb <= pc ? above : corner);
        keep(i, static_cast<std::uint8_t>(row[i] - left), static_cast<std::uint8_t>(row[i] - above),
             static_cast<std::uint8_t>(row[i] - ((left + above) >> 1)), static_cast<std::uint8_t>(row[i] - predicted));
    }
    for (int f = 0; f < 4; ++f) {
        std::uint64_t lanes[2];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), sums[f]);
        weights[f] = lanes[0] + lanes[1] + scalar[f];
    }
}

// Writes the filter type byte and the filtered row (n bytes) to out; prior
// is the row above (zeros for the first).
void FilterPngRow(const std::uint8_t* row, const std::uint8_t* prior, std::size_t n, int bpp, bool adaptive,
                  TPngFilterScratch& scratch, std::uint8_t* out)
{
    const std::uint64_t noneWeight = adaptive ? FilteredRowWeight(row, n) : 0;
    // A row that repeats the one above: Up gives only zeros, which nothing
    // before it beats unless the row is all zeros itself.
    if (!adaptive || noneWeight == 0 || std::memcmp(row, prior, n) == 0) {
        out[0] = adaptive && noneWeight != 0 ? kFilterUp : kFilterNone;
        if (out[0] == kFilterNone)
            std::memcpy(out + 1, row, n);
        else
            std::memset(out + 1, 0, n);
        return;
    }
    for (auto& candidate : scratch.candidates)
        candidate.resize(n);
    std::uint8_t* sub = scratch.candidates[kFilterSub].data();
    std::uint8_t* up = scratch.candidates[kFilterUp].data();
    std::uint8_t* average = scratch.candidates[kFilterAverage].data();
    std::uint8_t* paeth = scratch.candidates[kFilterPaeth].data();
    std::uint8_t* const predicted[4] = {sub, up, average, paeth};
    std::uint64_t weights[4];
    PredictPngRow(row, prior, n, static_cast<std::size_t>(bpp), predicted, weights);
    int best = kFilterNone;
    // None is the one to beat and only a smaller weight replaces it, so the first of equals stays:
    // with None 40, Sub 25 and Up 25, Sub is chosen.
    std::uint64_t bestWeight = noneWeight;
    for (int f = kFilterSub; f < kFilterCount; ++f) {
        if (weights[f - kFilterSub] < bestWeight) {
            best = f;
            bestWeight = weights[f - kFilterSub];
        }
    }
    out[0] = static_cast<std::uint8_t>(best);
    std::memcpy(out + 1, best == kFilterNone ? row : scratch.candidates[static_cast<std::size_t>(best)].data(), n);
}

// One band's share of the zlib stream.
struct TPngBand {
    std::vector<std::uint8_t> bytes; // the IDAT chunk's data
    uLong adler = 1;                 // of the band's filtered bytes
    std::size_t filteredBytes = 0;
    // Stays false until the whole band is encoded, so an early return or a caught exception counts
    // as failure.
    bool ok = false;
};

// Per worker: the raw rows (the one above and this one), the filtered row
// and the filtered rows that prime a band.
struct TPngWorker {
    int index = 0;
    std::vector<std::uint8_t> prior;
    std::vector<std::uint8_t> row;
    std::vector<std::uint8_t> filtered;
    std::vector<std::uint8_t> dictionary;
    TPngFilterScratch scratch;
};

// A raw deflate stream ended however the band's encoding ends.
struct TPngDeflater {
    z_stream z{};
    bool open = false;
    TPngDeflater() = default;
    // A copy would share zlib's internal state and end it twice.
    TPngDeflater(const TPngDeflater&) = delete;
    TPngDeflater& operator=(const TPngDeflater&) = delete;
    ~TPngDeflater()
    {
        if (open)
            deflateEnd(&z);
    }
};

// Cuts the image into bands and encodes each independently of the others. Encode changes only the
// worker and band passed in, so several threads may run it at once if each has its own pair.
// Options and rows are held by reference and must outlive the encoder.
class PngBandEncoder {
public:
    PngBandEncoder(int width, int height, const TPngWriteOptions& options, const TPngRowSource& rows)
        : height_(height), options_(options), rows_(rows), rowBytes_(PngRowBytes(width, options.pixels)),
          bpp_(PngBytesPerPixel(options.pixels)), adaptive_(options.pixels != TPngPixels::kGrey1)
    {
        // Each line carries an extra byte for its filter type. A 1000-pixel kRgb8 row has 3000
        // bytes, so 1048576 / 3001 gives 349 rows a band. The lower bound of 1 keeps very wide
        // rows from making BandCount divide by zero.
        rowsPerBand_ = static_cast<int>(std::clamp<std::size_t>(kBandBytes / (rowBytes_ + 1), 1, INT_MAX));
    }

    // Rounds up: 1000 rows at 349 a band make 3 bands, the last with 302 rows.
    int BandCount() const { return (height_ + rowsPerBand_ - 1) / rowsPerBand_; }
    int Level() const { return std::clamp(options_.level, 0, 9); }

    // The band's deflated rows; the first band starts with the zlib header,
    // every band but the last ends on a sync flush, the last on the final block.
    void Encode(TPngWorker& worker, int index, TPngBand& band) const
    {
        band.bytes.clear();
        band.ok = false;
        band.adler = adler32(0L, nullptr, 0);
        band.filteredBytes = 0;
        const int top = index * rowsPerBand_;
        const int bottom = std::min(height_, top + rowsPerBand_);
        // PNG takes the row above the first one as zeros; in later bands the real row replaces
        // them below.
        worker.prior.assign(rowBytes_, 0);
        worker.row.resize(rowBytes_);
        worker.filtered.resize(rowBytes_ + 1);

        // The filtered rows just above the band, as the deflater of the band
        // above saw them: they prime this band's window.
        const std::size_t lineBytes = rowBytes_ + 1;
        // Enough whole lines to cover the window, but no more than exist above: with 3001-byte
        // lines, (32768 + 3000) / 3001 gives 11 lines, or 33011 bytes.
        const int primeRows = std::min<int>(top, static_cast<int>((kDeflateWindow + lineBytes - 1) / lineBytes));
        worker.dictionary.clear();
        // The first priming row needs the raw row above it too. Otherwise its filtered bytes could
        // differ from what the band above produced, and references into the dictionary would
        // decode to wrong data. When priming starts at row 0, the zeros are right.
        if (primeRows > 0 && top - primeRows - 1 >= 0 && !ReadRowInto(worker, top - primeRows - 1, worker.prior))
            return;
        for (int y = top - primeRows; y < top; ++y) {
            if (!ReadRowInto(worker, y, worker.row))
                return;
            FilterPngRow(worker.row.data(), worker.prior.data(), rowBytes_, bpp_, adaptive_, worker.scratch,
                         worker.filtered.data());
            worker.dictionary.insert(worker.dictionary.end(), worker.filtered.begin(), worker.filtered.end());
            // The row just read becomes the row above; after the loop, prior holds raw row top -
            // 1, ready for the band's first row.
            std::swap(worker.prior, worker.row);
        }

        TPngDeflater deflater;
        z_stream& z = deflater.z;
        const int strategy = adaptive_ ? Z_FILTERED : Z_DEFAULT_STRATEGY;
        // Negative window bits ask for raw deflate with a 32 KiB window. A zlib wrapper around
        // each band would break the joined stream, so the header and checksum are added by hand.
        if (deflateInit2(&z, Level(), Z_DEFLATED, -15, 8, strategy) != Z_OK)
            return;
        deflater.open = true;
        bool ok = true;
        if (!worker.dictionary.empty()) {
            // Only the nearest 32768 bytes matter; of 33011, the first 243 are dropped.
            const std::size_t keep = std::min(worker.dictionary.size(), kDeflateWindow);
            ok = deflateSetDictionary(&z, worker.dictionary.data() + (worker.dictionary.size() - keep),
                                      static_cast<uInt>(keep)) == Z_OK;
        }
        {
            if (index == 0) {
                // 32 KiB window, deflate, and the level class of the zlib header.
                const int levelClass = Level() < 2 ? 0 : Level() < 6 ? 1 : Level() == 6 ? 2 : 3;
                const unsigned cmf = 0x78;
                unsigned flg = static_cast<unsigned>(levelClass) << 6;
                // The two header bytes read as one number must be a multiple of 31. At level 6,
                // flg starts at 0x80; 0x7880 leaves a remainder of 3, and adding 28 gives 0x9C. At
                // most 31 is added, so the sum stays within the five check bits.
                flg += 31 - (cmf * 256 + flg) % 31;
                band.bytes.push_back(static_cast<std::uint8_t>(cmf));
                band.bytes.push_back(static_cast<std::uint8_t>(flg));
            }
            band.bytes.reserve(band.bytes.size() + deflateBound(&z, static_cast<uLong>((bottom - top) * lineBytes)) + 64);
            for (int y = top; ok && y < bottom; ++y) {
                if (!ReadRowInto(worker, y, worker.row)) {
                    ok = false;
                    break;
                }
                FilterPngRow(worker.row.data(), worker.prior.data(), rowBytes_, bpp_, adaptive_, worker.scratch,
                             worker.filtered.data());
                std::swap(worker.prior, worker.row);
                // The checksum runs over the filtered bytes before compression, filter type
                // included. Priming rows are left out, as they count in the band above.
                band.adler = adler32_z(band.adler, worker.filtered.data(), lineBytes);
                band.filteredBytes += lineBytes;
                const bool last = y + 1 == bottom;
                // A sync flush ends the band on a byte boundary without closing the stream, so the
                // next band's blocks can follow directly. Z_FINISH is kept for the band that
                // reaches the bottom of the image.
                ok = Deflate(z, worker.filtered.data(), lineBytes,
                             last ? (bottom == height_ ? Z_FINISH : Z_SYNC_FLUSH) : Z_NO_FLUSH, band.bytes);
            }
        }
        band.ok = ok;
    }

private:
    bool ReadRowInto(const TPngWorker& worker, int y, std::vector<std::uint8_t>& row) const
    {
        row.resize(rowBytes_);
        return rows_(worker.index, y, row.data());
    }

    static bool Deflate(z_stream& z, const std::uint8_t* data, std::size_t size, int flush,
                        std::vector<std::uint8_t>& out)
    {
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = static_cast<uInt>(size);
        // Repeats until the input is used up and output room is left over, since a full buffer may
        // mean more is pending. With Z_FINISH, success needs Z_STREAM_END.
        for (;;) {
            if (out.capacity() - out.size() < 4096)
                out.reserve(out.capacity() * 2 + 65536);
            const std::size_t before = out.size();
            out.resize(out.capacity());
            z.next_out = out.data() + before;
            z.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size() - before, UINT_MAX));
            const int result = deflate(&z, flush);
            out.resize(out.size() - z.avail_out);
            if (result == Z_STREAM_END)
                return true;
            // Z_BUF_ERROR only says that this call could make no progress, so it does not end the
            // stream.
            if (result != Z_OK && result != Z_BUF_ERROR)
                return false;
            if (flush != Z_FINISH && z.avail_in == 0 && z.avail_out != 0)
                return true;
        }
    }

    int height_;
    const TPngWriteOptions& options_;
    const TPngRowSource& rows_;
    std::size_t rowBytes_;
    int bpp_;
    bool adaptive_;
    int rowsPerBand_ = 1;
};

} // namespace

// Ten one-bit pixels take (10 + 7) / 8 = 2 bytes. A negative width counts as 0.
std::size_t PngRowBytes(int width, TPngPixels pixels)
{
    const auto w = static_cast<std::size_t>(std::max(width, 0));
    return pixels == TPngPixels::kGrey1 ? (w + 7) / 8 : w * static_cast<std::size_t>(PngBytesPerPixel(pixels));
}

namespace {

bool EncodePng(int width, int height, const TPngWriteOptions& options, const TPngRowSource& rows,
               const TPngSink& sink)
{
    if (width < 1 || height < 1 || !rows || !sink)
        return false;
    const bool grey = options.pixels == TPngPixels::kGrey1 || options.pixels == TPngPixels::kGrey8;
    std::uint8_t header[13];
    PutBigEndian32(header, static_cast<std::uint32_t>(width));
    PutBigEndian32(header + 4, static_cast<std::uint32_t>(height));
    header[8] = options.pixels == TPngPixels::kGrey1 ? 1 : 8;
    // Colour type 0 is grey, 2 is RGB and 6 is RGB with alpha. The three zeros after it select
    // deflate, the standard filters and no interlacing.
    header[9] = grey ? 0 : options.pixels == TPngPixels::kRgb8 ? 2 : 6;
    header[10] = header[11] = header[12] = 0;
    if (!sink(kPngSignature, sizeof kPngSignature) || !WritePngChunk(sink, "IHDR", header, sizeof header))
        return false;

    if (!options.iccProfile.empty()) {
        static constexpr char kName[] = "ICC profile";
        std::vector<std::uint8_t> chunk(kName, kName + sizeof kName); // with its terminating zero
        chunk.push_back(0);                                             // deflate
        // Room for the worst case; compress2 sets packed to the real size and the second resize
        // trims the chunk. The stream starts at offset 13, after 11 name bytes, their zero and the
        // method byte.
        uLongf packed = compressBound(static_cast<uLong>(options.iccProfile.size()));
        const std::size_t at = chunk.size();
        chunk.resize(at + packed);
        if (compress2(chunk.data() + at, &packed, options.iccProfile.data(),
                      static_cast<uLong>(options.iccProfile.size()), Z_BEST_COMPRESSION) != Z_OK)
            return false;
        chunk.resize(at + packed);
        if (!WritePngChunk(sink, "iCCP", chunk.data(), chunk.size()))
            return false;
    }
    if (options.dotsPerMetre > 0) {
        std::uint8_t physical[9];
        PutBigEndian32(physical, static_cast<std::uint32_t>(options.dotsPerMetre));
        PutBigEndian32(physical + 4, static_cast<std::uint32_t>(options.dotsPerMetre));
        physical[8] = 1; // metres
        if (!WritePngChunk(sink, "pHYs", physical, sizeof physical))
            return false;
    }

    const PngBandEncoder encoder(width, height, options, rows);
    const int bands = encoder.BandCount();
    const int maxWorkers = std::max(1, options.maxWorkers);
    const int window = 2 * std::max(1, ParallelWorkersFor(bands, maxWorkers));
    std::vector<TPngWorker> workers(static_cast<std::size_t>(maxWorkers));
    for (std::size_t w = 0; w < workers.size(); ++w)
        workers[w].index = static_cast<int>(w);
    std::vector<TPngBand> ring(static_cast<std::size_t>(window));
    uLong adler = adler32(0L, nullptr, 0);
    const bool done = ParallelOrdered(
        bands, maxWorkers, window,
        [&](int worker, int index) {
            // With a window of 8, bands 1 and 9 share slot 1, so band 1 must be written out before
            // band 9 starts. This relies on ParallelOrdered keeping to the window it is given.
            TPngBand& band = ring[static_cast<std::size_t>(index % window)];
            try {
                encoder.Encode(workers[static_cast<std::size_t>(worker)], index, band);
            } catch (const std::bad_alloc&) {
                band.ok = false;
            }
        },
        [&](int index) {
            TPngBand& band = ring[static_cast<std::size_t>(index % window)];
            if (!band.ok)
                return false;
            // Combining needs only the checksums and the second part's length, but the bands must
            // be joined in index order.
            adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.filteredBytes));
            // Nothing may leave the ordered loop by a throw while workers
            // still fill the ring.
            bool written = false;
            try {
                if (index + 1 == bands) {
                    std::uint8_t check[4];
                    // The zlib trailer follows the final deflate block, inside the last IDAT
                    // chunk.
                    PutBigEndian32(check, static_cast<std::uint32_t>(adler));
                    band.bytes.insert(band.bytes.end(), check, check + 4);
                }
                written = WritePngChunk(sink, "IDAT", band.bytes.data(), band.bytes.size());
            } catch (const std::bad_alloc&) {
            }
            // Swapping with an empty vector gives the memory back, which clear would not do, so
            // written bands do not pile up in the ring.
            std::vector<std::uint8_t>().swap(band.bytes);
            return written;
        });
    return done && WritePngChunk(sink, "IEND", nullptr, 0);
}

bool EncodePngPicture(const TiledImage32& picture, TPngWriteOptions options, const TPngSink& sink)
{
    if (options.pixels != TPngPixels::kRgb8)
        options.pixels = TPngPixels::kRgba8;
    const bool alpha = options.pixels == TPngPixels::kRgba8;
    const std::size_t segments = static_cast<std::size_t>(std::max(picture.tilesAcross, 0)) *
                                 TiledImage32::Traits::kSegmentElements;
    // One row buffer for each possible worker, with the same floor of 1 as in EncodePng, so worker
    // numbers are valid indices and no lock is needed.
    std::vector<std::vector<TBpp32>> words(static_cast<std::size_t>(std::max(1, options.maxWorkers)));
    const TPngRowSource rows = [&](int worker, int y, std::uint8_t* row) {
        std::vector<TBpp32>& buffer = words[static_cast<std::size_t>(worker)];
        // Allocated on a worker's first row and then reused; std::bad_alloc from here is caught
        // around Encode and fails the band.
        if (buffer.size() != segments)
            buffer.assign(segments, 0);
        if (!picture.ReadRow(buffer.data(), 0, y, picture.width))
            return false;
        if (alpha)
            WordsToRgbaBytes<false>(row, buffer.data(), picture.width);
        else
            WordsToRgbBytes(row, buffer.data(), picture.width);
        return true;
    };
    return EncodePng(picture.width, picture.height, options, rows, sink);
}

} // namespace

bool WritePng(int width, int height, const TPngWriteOptions& options, const TPngRowSource& rows,
              const TPngSink& sink)
{
    // Covers allocations outside the band callbacks, such as the ring and the ICC chunk.
    return FalseWhenOutOfMemory([&] { return EncodePng(width, height, options, rows, sink); });
}

bool WritePngPicture(const TiledImage32& picture, TPngWriteOptions options, const TPngSink& sink)
{
    return FalseWhenOutOfMemory([&] { return EncodePngPicture(picture, options, sink); });
}

} // namespace vorn
