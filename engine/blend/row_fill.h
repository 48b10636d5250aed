#pragma once
// Row fills: a run of a destination row gets one value by a fill-operation
// record (fill modes, see paint_op.h), and the raw memory fills with which the
// tiled stores clear runs and tiles. Like the row blends: no bounds checks
// beyond what is stated, count <= 0 writes nothing, the record is read-only.
#include "engine/blend/paint_op.h"

#include <cstddef>
#include <cstdint>

namespace vorn {

void FillRow32(const TFillOp32& op, TBpp32* row, int x, int count);
void FillRow64(const TFillOp64& op, TBpp64* row, int x, int count);
void FillRow16(const TFillOp16& op, std::uint16_t* row, int x, int count);
void FillRow8(const TFillOp8& op, std::uint8_t* row, int x, int count);
// 1-bit runs may start at any bit; bits outside the run stay.
void FillRow1(const TFillOp1& op, std::uint8_t* row, int x, int count);

// Anti-aliased spans between two real positions x0 and x1 (either order) of a
// row of rowLength pixels, clipped to the row; the end pixels are weighted by
// how much of them the span covers. The fill mode is not read.
void FillSpanAA32(const TFillOp32& op, TBpp32* row, int rowLength, double x0, double x1);
void FillSpanAA8(const TFillOp8& op, std::uint8_t* row, int rowLength, double x0, double x1);
// Sets trunc(max - min + 1) bits from bit trunc(min) to bit 0 of the value,
// clipped to the row of rowLength bits.
void FillSpanRange1(const TFillOp1& op, std::uint8_t* row, int rowLength, double x0, double x1);

void FillMemory1(void* p, std::size_t bytes, std::uint32_t value);
void FillMemory8(void* p, std::size_t bytes, std::uint32_t value);
void FillMemory16(void* p, std::size_t bytes, std::uint32_t value);
void FillMemory32(void* p, std::size_t bytes, std::uint32_t value);
void FillMemory64(void* p, std::size_t bytes, std::uint32_t low, std::uint32_t high);

} // namespace vorn
