/*
 * Copies the overlap of two images row by row with non-temporal stores. The rectangle is clipped
 * first; each row then splits into a head up to a 64-byte boundary of the destination, whole lines
 * that are streamed, and an ordinary tail. One fence after the last row orders the streamed
 * stores.
 */
#include "engine/compose/streamed_copy.h"

#include "engine/support/clip.h"

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace vorn {
namespace {

constexpr std::uintptr_t kStreamLine = 64;

void CopyRowStreamed(TBpp32* to, const TBpp32* from, int count)
{
    auto* out = reinterpret_cast<char*>(to);
    const auto* in = reinterpret_cast<const char*>(from);
    std::size_t bytes = sizeof(TBpp32) * static_cast<std::size_t>(count);
    const std::uintptr_t misalign = reinterpret_cast<std::uintptr_t>(out) & (kStreamLine - 1);
    // An address 48 bytes past a boundary gives a head of 16 bytes, four pixels. The streaming
    // stores below depend on it, since _mm_stream_si128 faults on an address that is not 16-byte
    // aligned.
    std::size_t head = misalign == 0 ? 0 : kStreamLine - misalign;
    if (head >= bytes) {
        std::memcpy(out, in, bytes);
        return;
    }
    std::memcpy(out, in, head);
    out += head;
    in += head;
    bytes -= head;
    for (; bytes >= kStreamLine; bytes -= kStreamLine, out += kStreamLine, in += kStreamLine) {
        auto* line = reinterpret_cast<__m128i*>(out);
        const auto* src = reinterpret_cast<const __m128i*>(in);
        // Only the destination was aligned, so the source needs unaligned loads.
        _mm_stream_si128(line, _mm_loadu_si128(src));
        _mm_stream_si128(line + 1, _mm_loadu_si128(src + 1));
        _mm_stream_si128(line + 2, _mm_loadu_si128(src + 2));
        _mm_stream_si128(line + 3, _mm_loadu_si128(src + 3));
    }
    std::memcpy(out, in, bytes);
}

} // namespace

bool CopyImageStreamed(CImage32& target, int dx, int dy, const CImage32& source)
{
    TBlitRect r{0, 0, source.width, source.height, dx, dy};
    if (!ClipBlit(TSize{source.width, source.height}, TSize{target.width, target.height}, r))
        return false;
    for (int i = 0; i < r.height; ++i) {
        const TBpp32* from = source.ConstPixelPtr(0, r.srcY + i);
        TBpp32* to = target.PixelPtr(0, r.dstY + i);
        if (from && to)
            CopyRowStreamed(to + r.dstX, from + r.srcX, r.width);
    }
    _mm_sfence();
    return true;
}

} // namespace vorn
