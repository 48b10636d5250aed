#pragma once
// The shared walk of the row blend cells: representative pixels, the
// per-pixel reference arithmetic the rules are written in, and the record of
// one row function under test with the comparison that runs it. Each
// row_blend_cells_* file holds the row functions of one destination depth;
// row_blend_cells_test.cpp walks them all.
#include "engine/blend/blend_kernels.h"
#include "engine/blend/blend_kernels64.h"
#include "engine/blend/row_blend.h"
#include "engine/blend/value_kernels.h"
#include "engine/support/bit_table.h"
#include "engine/support/pixel_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace vorn {
namespace row_blend_cells {

inline const TBpp32 kPix32[] = {0x00000000u, 0x00ffffffu, 0xff000000u, 0xffffffffu, 0x80ff4020u,
                         0xff336699u, 0x01abcdefu, 0xc0102030u, 0x7f7f7f7fu, 0xfe80ff01u};
inline const std::uint8_t kCov[] = {0, 1, 127, 128, 200, 254, 255};
inline const std::uint16_t kCov16[] = {0, 0x00ff, 0x7fff, 0x8000, 0xc812, 0xff00, 0xfffe, 0xffff};
inline const std::uint8_t kMask[] = {0, 77, 128, 255};
inline const std::uint8_t kVal8[] = {0, 1, 60, 127, 128, 200, 254, 255};
inline const int kOpacities[] = {0, 1, 128, 254, 255};
inline const TBpp32 kCoverColours[] = {0, 0xff336699u, 0x80ff0000u, 0xffffffffu};

inline std::uint32_t F(std::uint32_t x) { return ((x + 1) + ((x + 1) >> 8)) >> 8; }
inline std::uint32_t W(std::uint32_t v, std::uint32_t op) { return (v * (op + 1)) >> 8; }
inline TBpp32 SetA(TBpp32 p, std::uint32_t a) { return (p & 0xffffffu) | (a << 24); }
inline TBpp32 ColourOf(TBpp32 d, TBpp32 c) { return (c & 0xffffffu) | (d & 0xff000000u); }
inline TBpp32 Narrow(TBpp64 s)
{
    return PackBgra(Ch16(s, 0) >> 8, Ch16(s, 1) >> 8, Ch16(s, 2) >> 8, Ch16(s, 3) >> 8);
}
inline TBpp64 Wide(TBpp32 s)
{
    return Pack16(ChB(s) * 257ull, ChG(s) * 257ull, ChR(s) * 257ull, ChA(s) * 257ull);
}
inline TBpp32 MixOpaqueRef(TBpp32 d, TBpp32 c, std::uint32_t w)
{
    TBpp32 out = d & 0xff000000u;
    for (int i = 0; i < 3; ++i)
        out |= ((Ch(d, i) * (256 - w) + Ch(c, i) * w) >> 8) << (8 * i);
    return out;
}
inline TBpp32 MixRef(TBpp32 d, TBpp32 c, std::uint32_t w)
{
    TBpp32 out = d & 0xff000000u;
    for (int i = 0; i < 3; ++i)
        out |= F(Ch(d, i) * (255 - w) + Ch(c, i) * w) << (8 * i);
    return out;
}
inline std::uint32_t InvRef(std::uint32_t d, std::uint32_t t)
{
    return static_cast<std::uint32_t>(static_cast<int>(d) + static_cast<int>(t) * (255 - 2 * static_cast<int>(d)) / 255);
}
inline TBpp32 SubA(TBpp32 d, std::uint32_t k) { return SetA(d, ChA(d) > k ? ChA(d) - k : 0); }

// The modes are walked by number, as the mode table gives them.
inline EPaintMode Mode(int number) { return static_cast<EPaintMode>(number); }

using Kernel = void (*)(TBpp32&, const TBpp32&, std::uint8_t);
inline Kernel ColourOnlyKernel(int mode)
{
    static const Kernel k[] = {BlendAddKeepAlpha32,       BlendMultiplyKeepAlpha32,  BlendDivideKeepAlpha32,
                               BlendOverlayKeepAlpha32,   BlendScreenKeepAlpha32,    nullptr,
                               BlendLightenKeepAlpha32,   BlendDarkenKeepAlpha32,    BlendDifferenceKeepAlpha32,
                               BlendExclusionKeepAlpha32, BlendDodgeKeepAlpha32,     BlendBurnKeepAlpha32,
                               BlendSoftLightKeepAlpha32, BlendHardLightKeepAlpha32, BlendHueKeepAlpha32,
                               BlendSaturationKeepAlpha32, BlendColorKeepAlpha32,    BlendLuminosityKeepAlpha32};
    return k[mode - 7];
}
inline Kernel FullAlphaKernel(int mode)
{
    static const Kernel k[] = {BlendMultiply32,  BlendDivide32,     BlendAdd32,     BlendOverlay32, BlendScreen32,
                               BlendInverse32,   BlendLighten32,    BlendDarken32,  BlendDifference32,
                               BlendExclusion32, BlendDodge32,      BlendBurn32,    BlendSoftLight32,
                               BlendHardLight32, BlendHue32,        BlendSaturation32, BlendColor32,
                               BlendLuminosity32};
    return k[mode - 40];
}
inline std::uint8_t U8(std::uint32_t v) { return static_cast<std::uint8_t>(v); }

// The modes a..b added to `extra`.
inline std::set<int> Range(int a, int b, std::set<int> extra = {})
{
    for (int m = a; m <= b; ++m)
        extra.insert(m);
    return extra;
}

// One row function under test: the modes its cell table defines and a check
// for one (mode, opacity) that runs it and compares with the per-pixel rule.
struct RowFunction {
    std::string name;
    std::set<int> modes;
    // Returns the number of mismatching pixels; `rule` is not called for
    // modes outside `modes`.
    std::function<int(int mode, std::uint32_t op, bool defined)> check;
};

// Runs fn over rows and compares the destination with rule applied pixel by
// pixel (or with the untouched row when the cell is undefined).
template <class D, class Run, class Rule>
int Compare(const std::string& what, std::vector<D> dst, bool defined, Run run, Rule rule)
{
    std::vector<D> want = dst;
    if (defined)
        for (std::size_t i = 0; i < want.size(); ++i)
            rule(i, want[i]);
    run(dst.data());
    int bad = 0;
    for (std::size_t i = 0; i < dst.size(); ++i) {
        if (dst[i] != want[i] && ++bad <= 3)
            ADD_FAILURE() << what << " pixel " << i << ": got " << std::hex << std::uint64_t{dst[i]} << " want "
                          << std::uint64_t{want[i]};
    }
    return bad;
}

inline std::string What(const std::string& fn, int mode, std::uint32_t op, std::uint64_t extra = 0)
{
    return fn + " mode " + std::to_string(mode) + " op " + std::to_string(op) + " extra " + std::to_string(extra);
}

// Every source value paired with every destination value, as two rows.
template <class S, class D, class Sources, class Dests>
void PairRows(const Sources& sources, const Dests& dests, std::vector<S>& src, std::vector<D>& dst)
{
    for (const S s : sources)
        for (const D d : dests) {
            src.push_back(s);
            dst.push_back(d);
        }
}

// A blend record of the row functions' op type with the mode and opacity
// set (the opacity in the record's own width).
template <class TOp>
TOp OpOf(int mode, std::uint32_t op)
{
    TOp rec;
    rec.mode = Mode(mode);
    rec.opacity = static_cast<decltype(rec.opacity)>(op);
    return rec;
}

// The representative 32-bit pixels `times` over, as a destination row.
inline std::vector<TBpp32> RepeatedPix32(int times)
{
    std::vector<TBpp32> row;
    for (int k = 0; k < times; ++k)
        row.insert(row.end(), std::begin(kPix32), std::end(kPix32));
    return row;
}

// The normal-over arithmetic of colour c with weight product g (opacity
// times coverage, 0..255 x 255) onto a partly transparent destination.
inline TBpp32 NormalOverRef(TBpp32 d, TBpp32 c, std::uint32_t g)
{
    const std::uint32_t dA = ChA(d), e = F(g), r = 255 * dA + g - e * dA, fw = (255 - e) * dA;
    if (r == 0)
        return d;
    TBpp32 out = F(r) << 24;
    for (int k = 0; k < 3; ++k)
        out |= (Ch(d, k) == Ch(c, k) ? Ch(d, k) : (Ch(c, k) * g + Ch(d, k) * fw) / r) << (8 * k);
    return out;
}

// The weight of coverage v under opacity op and mask value mv.
inline std::uint32_t MaskedWeight(std::uint32_t v, std::uint32_t op, std::uint32_t mv)
{
    std::uint32_t w = op == 255 ? v : v * op / 255;
    if (mv != 255)
        w = mv * w / 255;
    return w;
}

// Bit x of a packed 1-bit row.
inline bool BitOf(const std::vector<std::uint8_t>& bits, std::int64_t x) { return (bits[x >> 3] >> (x & 7)) & 1; }

inline const TBpp64 kPix64[] = {0,
                                0x0000ffffffffffffull,
                                0xffff000000000000ull,
                                0xffffffffffffffffull,
                                0x8000ff0040002000ull,
                                0xffff336666009999ull,
                                0x0100abcdcdefef01ull,
                                0xc000102020003000ull,
                                0xfffe8000ffff0001ull};
// Opacities of the 64-bit destinations, scaled to 16 bits.
inline const int kOpacities16[] = {0, 1, 0x8000, 0xfffe, 0xffff};

// The row functions under test, one per cell table, by destination depth.
RowFunction Row32To32();
RowFunction RowScaled32To32();
RowFunction RowMasked32To32();
RowFunction Row64To32();
RowFunction Row8To32();
RowFunction RowScaled8To32();
RowFunction RowMasked8To32();
RowFunction Row1To32();
RowFunction RowScaled1To32();
RowFunction Row16To32();
RowFunction Row32To64();
RowFunction Row64To64();
RowFunction Row8To64();
RowFunction Row8To8();
RowFunction RowMasked8To8();
RowFunction Row16To8();
RowFunction Row32To8();
RowFunction Row1To8();
RowFunction CopyRows16();
RowFunction Row1To1();
RowFunction Row8To1();
RowFunction RowMasked8To1();
RowFunction Row32To1();

} // namespace row_blend_cells
} // namespace vorn
