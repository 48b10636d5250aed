#pragma once
// Row blend functions: every pixel change of the engine runs through these.
// Each combines `count` pixels of a source row (from sx) into a destination
// row (from dx) by the mode and opacity of a paint-operation record, which it
// only reads. Rows are plain arrays; nothing is bounds-checked (the caller
// guarantees x + count inside both rows); a null row or count <= 0 writes
// nothing. A mode that a function does not handle leaves the row unchanged.
//
// Coverage sources (1-, 8-, 16-bit rows onto 32-bit ones, 8-bit onto 64-bit)
// say how much of the record's coverageColour to paint; a set bit is coverage
// 255, a 16-bit coverage uses its high byte as an 8-bit weight.
// 1-bit rows: pixel x is bit (x & 7) of byte x >> 3.
// Scaled variants: destination pixel i reads source position
// (start + i * step) >> 16 (16.16 fixed point, 64-bit so that positions on
// rows wider than 32767 pixels fit). Masked variants weight each
// pixel by an 8-bit mask row indexed like the source.
//
// Stateless and reentrant: workers may run them at once on disjoint runs.
#include "engine/blend/paint_op.h"
#include "engine/support/pixel_types.h"

#include <cstdint>

namespace vorn {

// 32-bit destinations.
void BlendRow32To32(const TPaintOp32& op, const TBpp32* src, int sx, TBpp32* dst, int dx, int count);
void BlendRowScaled32To32(const TPaintOp32& op, const TBpp32* src, TBpp32* dst, int dx, int count,
                          std::int64_t start, std::int64_t step);
void BlendRowMasked32To32(const TPaintOp32& op, const TBpp32* src, int sx, TBpp32* dst, int dx, int count,
                          const std::uint8_t* mask);
void BlendRow8To32(const TPaintOp32& op, const std::uint8_t* src, int sx, TBpp32* dst, int dx, int count);
void BlendRowScaled8To32(const TPaintOp32& op, const std::uint8_t* src, TBpp32* dst, int dx, int count,
                         std::int64_t start, std::int64_t step);
void BlendRowMasked8To32(const TPaintOp32& op, const std::uint8_t* src, int sx, TBpp32* dst, int dx, int count,
                         const std::uint8_t* mask);
void BlendRow1To32(const TPaintOp32& op, const std::uint8_t* src, int sx, TBpp32* dst, int dx, int count);
void BlendRowScaled1To32(const TPaintOp32& op, const std::uint8_t* src, TBpp32* dst, int dx, int count,
                         std::int64_t start, std::int64_t step);
void BlendRow16To32(const TPaintOp32& op, const std::uint16_t* src, int sx, TBpp32* dst, int dx, int count);
void BlendRow64To32(const TPaintOp32& op, const TBpp64* src, int sx, TBpp32* dst, int dx, int count);

// 64-bit destinations (16-bit opacity).
void BlendRow32To64(const TPaintOp64& op, const TBpp32* src, int sx, TBpp64* dst, int dx, int count);
void BlendRow64To64(const TPaintOp64& op, const TBpp64* src, int sx, TBpp64* dst, int dx, int count);
void BlendRow8To64(const TPaintOp64& op, const std::uint8_t* src, int sx, TBpp64* dst, int dx, int count);

// 8-bit destinations.
void BlendRow8To8(const TPaintOp8& op, const std::uint8_t* src, int sx, std::uint8_t* dst, int dx, int count);
void BlendRowMasked8To8(const TPaintOp8& op, const std::uint8_t* src, int sx, std::uint8_t* dst, int dx, int count,
                        const std::uint8_t* mask);
void BlendRow16To8(const TPaintOp8& op, const std::uint16_t* src, int sx, std::uint8_t* dst, int dx, int count);
void BlendRow32To8(const TPaintOp8& op, const TBpp32* src, int sx, std::uint8_t* dst, int dx, int count);
void BlendRow1To8(EPaintMode mode, const std::uint8_t* src, int sx, std::uint8_t* dst, int dx, int count);

// 16-bit destinations.
void CopyRow8To16(EPaintMode mode, const std::uint8_t* src, int sx, std::uint16_t* dst, int dx, int count);
void CopyRow16(EPaintMode mode, const std::uint16_t* src, int sx, std::uint16_t* dst, int dx, int count);

// 1-bit destinations; bits outside the run are never touched.
void BlendRow1To1(EPaintMode mode, const std::uint8_t* src, int sx, std::uint8_t* dst, int dx, int count);
void BlendRow8To1(const TPaintOp8& op, const std::uint8_t* src, int sx, std::uint8_t* dst, int dx, int count);
void BlendRowMasked8To1(const TPaintOp8& op, const std::uint8_t* src, int sx, std::uint8_t* dst, int dx, int count,
                        const std::uint8_t* mask);
void BlendRow32To1(const TPaintOp8& op, const TBpp32* src, int sx, std::uint8_t* dst, int dx, int count);

} // namespace vorn
