// Walks every (mode, source depth, destination depth) cell of the row blend
// functions: a defined cell must give, byte for byte, what the per-pixel rule
// of its mode gives (transcribed below from the mode descriptions, on top of
// the separately tested kernels); an undefined cell must leave the row alone.
// Rows hold every pairing of representative source and destination pixels
// (transparent, opaque, partial alpha, colour bits under zero alpha).
#include "engine/blend/blend_kernels.h"
#include "engine/blend/blend_kernels64.h"
#include "engine/blend/row_blend.h"
#include "engine/blend/value_kernels.h"
#include "engine/support/bit_table.h"
#include "engine/support/pixel_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace vorn {
namespace row_blend_cells_test {

const TBpp32 kPix32[] = {0x00000000u, 0x00ffffffu, 0xff000000u, 0xffffffffu, 0x80ff4020u,
                         0xff336699u, 0x01abcdefu, 0xc0102030u, 0x7f7f7f7fu, 0xfe80ff01u};
const std::uint8_t kCov[] = {0, 1, 127, 128, 200, 254, 255};
const std::uint16_t kCov16[] = {0, 0x00ff, 0x7fff, 0x8000, 0xc812, 0xff00, 0xfffe, 0xffff};
const std::uint8_t kMask[] = {0, 77, 128, 255};
const std::uint8_t kVal8[] = {0, 1, 60, 127, 128, 200, 254, 255};
const int kOpacities[] = {0, 1, 128, 254, 255};
const TBpp32 kCoverColours[] = {0, 0xff336699u, 0x80ff0000u, 0xffffffffu};

std::uint32_t F(std::uint32_t x) { return ((x + 1) + ((x + 1) >> 8)) >> 8; }
std::uint32_t W(std::uint32_t v, std::uint32_t op) { return (v * (op + 1)) >> 8; }
TBpp32 SetA(TBpp32 p, std::uint32_t a) { return (p & 0xffffffu) | (a << 24); }
TBpp32 ColourOf(TBpp32 d, TBpp32 c) { return (c & 0xffffffu) | (d & 0xff000000u); }
TBpp32 Narrow(TBpp64 s)
{
    return PackBgra(Ch16(s, 0) >> 8, Ch16(s, 1) >> 8, Ch16(s, 2) >> 8, Ch16(s, 3) >> 8);
}
TBpp64 Wide(TBpp32 s)
{
    return Pack16(ChB(s) * 257ull, ChG(s) * 257ull, ChR(s) * 257ull, ChA(s) * 257ull);
}
TBpp32 MixOpaqueRef(TBpp32 d, TBpp32 c, std::uint32_t w)
{
    TBpp32 out = d & 0xff000000u;
    for (int i = 0; i < 3; ++i)
        out |= ((Ch(d, i) * (256 - w) + Ch(c, i) * w) >> 8) << (8 * i);
    return out;
}
TBpp32 MixRef(TBpp32 d, TBpp32 c, std::uint32_t w)
{
    TBpp32 out = d & 0xff000000u;
    for (int i = 0; i < 3; ++i)
        out |= F(Ch(d, i) * (255 - w) + Ch(c, i) * w) << (8 * i);
    return out;
}
std::uint32_t InvRef(std::uint32_t d, std::uint32_t t)
{
    return static_cast<std::uint32_t>(static_cast<int>(d) + static_cast<int>(t) * (255 - 2 * static_cast<int>(d)) / 255);
}
TBpp32 SubA(TBpp32 d, std::uint32_t k) { return SetA(d, ChA(d) > k ? ChA(d) - k : 0); }

// The modes are walked by number, as the mode table gives them.
EPaintMode Mode(int number) { return static_cast<EPaintMode>(number); }

using Kernel = void (*)(TBpp32&, const TBpp32&, std::uint8_t);
Kernel ColourOnlyKernel(int mode)
{
    static const Kernel k[] = {BlendAddKeepAlpha32,       BlendMultiplyKeepAlpha32,  BlendDivideKeepAlpha32,
                               BlendOverlayKeepAlpha32,   BlendScreenKeepAlpha32,    nullptr,
                               BlendLightenKeepAlpha32,   BlendDarkenKeepAlpha32,    BlendDifferenceKeepAlpha32,
                               BlendExclusionKeepAlpha32, BlendDodgeKeepAlpha32,     BlendBurnKeepAlpha32,
                               BlendSoftLightKeepAlpha32, BlendHardLightKeepAlpha32, BlendHueKeepAlpha32,
                               BlendSaturationKeepAlpha32, BlendColorKeepAlpha32,    BlendLuminosityKeepAlpha32};
    return k[mode - 7];
}
Kernel FullAlphaKernel(int mode)
{
    static const Kernel k[] = {BlendMultiply32,  BlendDivide32,     BlendAdd32,     BlendOverlay32, BlendScreen32,
                               BlendInverse32,   BlendLighten32,    BlendDarken32,  BlendDifference32,
                               BlendExclusion32, BlendDodge32,      BlendBurn32,    BlendSoftLight32,
                               BlendHardLight32, BlendHue32,        BlendSaturation32, BlendColor32,
                               BlendLuminosity32};
    return k[mode - 40];
}
std::uint8_t U8(std::uint32_t v) { return static_cast<std::uint8_t>(v); }

// The modes a..b added to `extra`.
std::set<int> Range(int a, int b, std::set<int> extra = {})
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

std::string What(const std::string& fn, int mode, std::uint32_t op, std::uint64_t extra = 0)
{
    return fn + " mode " + std::to_string(mode) + " op " + std::to_string(op) + " extra " + std::to_string(extra);
}

// Source x 10 destination pixel pairs for 32-bit sources.
void PairRows32(std::vector<TBpp32>& src, std::vector<TBpp32>& dst)
{
    for (const TBpp32 s : kPix32)
        for (const TBpp32 d : kPix32) {
            src.push_back(s);
            dst.push_back(d);
        }
}
template <class V, std::size_t N>
void PairRowsCov(const V (&values)[N], std::vector<V>& src, std::vector<TBpp32>& dst)
{
    for (const V v : values)
        for (const TBpp32 d : kPix32) {
            src.push_back(v);
            dst.push_back(d);
        }
}

// ---- 32-bit destinations -------------------------------------------------

void Rule32To32(int mode, const TPaintOp32& rec, TBpp32 s, TBpp32& d)
{
    const std::uint32_t op = rec.opacity, sA = ChA(s), dA = ChA(d);
    const std::uint8_t op8 = rec.opacity;
    switch (mode) {
    case 0: d = s; return;
    case 1: d &= s; return;
    case 2: d |= s; return;
    case 6: if (sA) BlendNormalKeepAlpha32(d, s, op8); return;
    case 7: if (s) BlendAddKeepAlpha32(d, s, op8); return;
    case 12: {
        if (!sA)
            return;
        const bool full = sA == 255 && op == 255;
        const std::uint32_t w = (((sA + 1) * op) >> 8) + 1;
        TBpp32 out = d & 0xff000000u;
        for (int i = 0; i < 3; ++i)
            out |= InvRef(Ch(d, i), full ? 255 - Ch(s, i) : ((255 - Ch(s, i)) * w) >> 8) << (8 * i);
        d = out;
        return;
    }
    case 30:
    case 31: {
        const std::uint32_t u = mode == 30 ? sA : 255 - sA;
        if (!u)
            return;
        d = u == 255 && op == 255 ? SetA(d, 0) : SubA(d, op == 255 ? u : F(u * op));
        return;
    }
    case 33: if (s != rec.colour) BlendNormalKeepAlpha32(d, s, op8); return;
    case 36: if (sA) BlendNormal32(d, rec.coverageColour, U8(sA)); return;
    case 39:
        if (!sA)
            return;
        if (!dA)
            d = op == 255 ? s : SetA(s, F(sA * op));
        else if (sA == 255 && op == 255)
            d = s;
        else if (dA == 255)
            d = MixRef(d, s, F(sA * op));
        else
            BlendNormal32(d, s, op8);
        return;
    default:
        break;
    }
    if (mode >= 7 && mode <= 24) {
        if (sA)
            ColourOnlyKernel(mode)(d, s, op8);
    } else if (mode >= 40 && mode <= 57 && sA) {
        if (!dA)
            d = op == 255 ? s : SetA(s, F(sA * op));
        else
            FullAlphaKernel(mode)(d, s, op8);
    }
}

RowFunction Row32To32()
{
    RowFunction f{"BlendRow32To32", Range(6, 24, {0, 1, 2, 30, 31, 33, 36}), {}};
    f.modes = Range(39, 57, f.modes);
    f.check = [](int mode, std::uint32_t op, bool defined) {
        TPaintOp32 rec;
        rec.mode = Mode(mode);
        rec.opacity = U8(op);
        rec.colour = 0x80ff4020u;
        rec.coverageColour = 0xc0a0b0c0u;
        std::vector<TBpp32> src, dst;
        PairRows32(src, dst);
        src.insert(src.begin(), 0xdeadbeefu);
        return Compare(
            What("32To32", mode, op), dst, defined,
            [&](TBpp32* d) { BlendRow32To32(rec, src.data(), 1, d, 0, static_cast<int>(dst.size())); },
            [&](std::size_t i, TBpp32& d) { Rule32To32(mode, rec, src[i + 1], d); });
    };
    return f;
}

RowFunction RowScaled32To32()
{
    RowFunction f{"BlendRowScaled32To32", {0, 6, 39}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        TPaintOp32 rec;
        rec.mode = Mode(mode);
        rec.opacity = U8(op);
        std::vector<TBpp32> src(std::begin(kPix32), std::end(kPix32)), dst;
        for (int k = 0; k < 4; ++k)
            dst.insert(dst.end(), std::begin(kPix32), std::end(kPix32));
        // Step 0.23: every source pixel meets several destinations.
        const int start = 0x2000, step = 0x3a00;
        const auto sourceOf = [&](std::size_t i) { return src[(start + static_cast<std::int64_t>(i) * step) >> 16]; };
        return Compare(
            What("Scaled32To32", mode, op), dst, defined,
            [&](TBpp32* d) { BlendRowScaled32To32(rec, src.data(), d, 0, static_cast<int>(dst.size()), start, step); },
            [&](std::size_t i, TBpp32& d) {
                const TBpp32 s = sourceOf(i);
                const std::uint32_t sA = ChA(s), dA = ChA(d);
                if (mode == 0)
                    d = s;
                else if (mode == 6 && sA)
                    BlendNormalKeepAlpha32(d, s, U8(op));
                else if (mode == 39 && sA) {
                    if (!dA)
                        d = op == 255 ? s : SetA(s, W(sA, op));
                    else if (sA == 255 && op == 255)
                        d = s;
                    else if (dA == 255)
                        BlendNormalKeepAlpha32(d, s, U8(op));
                    else
                        BlendNormal32(d, s, U8(op));
                }
            });
    };
    return f;
}

RowFunction RowMasked32To32()
{
    RowFunction f{"BlendRowMasked32To32", {0, 6, 39}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        int bad = 0;
        for (const std::uint8_t mv : kMask) {
            TPaintOp32 rec;
            rec.mode = Mode(mode);
            rec.opacity = U8(op);
            std::vector<TBpp32> src, dst;
            PairRows32(src, dst);
            std::vector<std::uint8_t> mask(src.size(), mv);
            bad += Compare(
                What("Masked32To32", mode, op, mv), dst, defined,
                [&](TBpp32* d) {
                    BlendRowMasked32To32(rec, src.data(), 0, d, 0, static_cast<int>(dst.size()), mask.data());
                },
                [&](std::size_t i, TBpp32& d) {
                    const TBpp32 s = src[i];
                    const std::uint32_t sA = ChA(s), dA = ChA(d);
                    if (op == 0)
                        return;
                    if (mode == 0) {
                        if (mv)
                            d = s;
                        return;
                    }
                    const std::uint32_t e = F(mv * op);
                    if (!mv || !sA || !e)
                        return;
                    if (mode == 6) {
                        d = e == 255 && sA == 255 ? ColourOf(d, s) : MixRef(d, s, F(e * sA));
                    } else {
                        const std::uint32_t g = sA * e, h = F(g);
                        if (!dA)
                            d = SetA(s, h);
                        else if (e == 255 && sA == 255)
                            d = s;
                        else if (dA == 255)
                            d = MixRef(d, s, h);
                        else {
                            // The normal-over arithmetic with P = g.
                            const std::uint32_t ee = F(g), r = 255 * dA + g - ee * dA, fw = (255 - ee) * dA;
                            TBpp32 out = F(r) << 24;
                            for (int k = 0; k < 3; ++k)
                                out |= (Ch(d, k) == Ch(s, k) ? Ch(d, k) : (Ch(s, k) * g + Ch(d, k) * fw) / r)
                                       << (8 * k);
                            d = out;
                        }
                    }
                });
        }
        return bad;
    };
    return f;
}

void Rule8To32(int mode, std::uint32_t op, TBpp32 c, std::uint32_t v, TBpp32& d)
{
    const std::uint32_t dA = ChA(d);
    if (mode == 27) {
        if (v == 255)
            return;
        const std::uint32_t k = (255 - v) * op / 255;
        if (k == 255)
            d = c;
        else
            BlendNormalKeepAlpha32(d, c, U8(k));
        return;
    }
    if (mode == 31) {
        const std::uint32_t u = 255 - v;
        if (!u)
            return;
        const std::uint32_t k = op == 255 ? u : F(u * op);
        d = (u == 255 && op == 255) || k >= dA ? 0 : SetA(d, dA - k);
        return;
    }
    if (!v)
        return;
    switch (mode) {
    case 6:
        if (op != 255)
            BlendNormalKeepAlpha32(d, c, U8(F(v * op)));
        else if (v == 255)
            d = ColourOf(d, c);
        else
            BlendNormalKeepAlpha32(d, c, U8(v));
        return;
    case 12: {
        TBpp32 out = d & 0xff000000u;
        for (int i = 0; i < 3; ++i) {
            const std::uint32_t t = (255 - Ch(c, i)) * op / 255;
            const std::uint32_t q = (v * op) / 255 + 1;
            out |= InvRef(Ch(d, i), v == 255 && op == 255 ? t : (t * q) >> 8) << (8 * i);
        }
        d = out;
        return;
    }
    case 30: {
        const std::uint32_t k = op == 255 ? v : F(v * op);
        d = (v == 255 && op == 255) || k >= dA ? 0 : SetA(d, dA - k);
        return;
    }
    case 32: {
        const std::uint32_t t = F(F(v * op) * 127);
        TBpp32 out = 0;
        for (int i = 0; i < 4; ++i)
            out |= (Ch(d, i) >= 128 ? Ch(d, i) - t : Ch(d, i) + t) << (8 * i);
        d = out;
        return;
    }
    case 39:
        if (!dA)
            d = SetA(c, op == 255 ? v : W(v, op));
        else if (ChA(c) == 255 && op == 255 && v == 255)
            d = c;
        else if (dA == 255)
            d = MixOpaqueRef(d, c, W(v, op));
        else
            BlendNormal32(d, c, U8(W(v, op)));
        return;
    default:
        break;
    }
    if (mode >= 7 && mode <= 24)
        ColourOnlyKernel(mode)(d, c, U8(op == 255 ? v : F(v * op)));
    else if (mode >= 40 && mode <= 57) {
        if (!dA)
            d = SetA(c, op == 255 ? v : W(v, op));
        else
            FullAlphaKernel(mode)(d, c, U8(W(v, op)));
    }
}

RowFunction Row8To32()
{
    RowFunction f{"BlendRow8To32", Range(6, 24, {27, 30, 31, 32}), {}};
    f.modes = Range(39, 57, f.modes);
    f.check = [](int mode, std::uint32_t op, bool defined) {
        int bad = 0;
        for (const TBpp32 cc : kCoverColours) {
            TPaintOp32 rec;
            rec.mode = Mode(mode);
            rec.opacity = U8(op);
            rec.coverageColour = cc;
            const TBpp32 c = cc ? cc : 0xff000000u;
            std::vector<std::uint8_t> src;
            std::vector<TBpp32> dst;
            PairRowsCov(kCov, src, dst);
            bad += Compare(
                What("8To32", mode, op, cc), dst, defined,
                [&](TBpp32* d) { BlendRow8To32(rec, src.data(), 0, d, 0, static_cast<int>(dst.size())); },
                [&](std::size_t i, TBpp32& d) { Rule8To32(mode, op, c, src[i], d); });
        }
        return bad;
    };
    return f;
}

RowFunction RowScaled8To32()
{
    RowFunction f{"BlendRowScaled8To32", {0, 6, 39}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        int bad = 0;
        for (const TBpp32 c : kCoverColours) {
            TPaintOp32 rec;
            rec.mode = Mode(mode);
            rec.opacity = U8(op);
            rec.coverageColour = c;
            std::vector<std::uint8_t> src(std::begin(kCov), std::end(kCov));
            std::vector<TBpp32> dst;
            for (int k = 0; k < 3; ++k)
                dst.insert(dst.end(), std::begin(kPix32), std::end(kPix32));
            const int start = 0x8000, step = 0x3800;
            bad += Compare(
                What("Scaled8To32", mode, op, c), dst, defined,
                [&](TBpp32* d) { BlendRowScaled8To32(rec, src.data(), d, 0, static_cast<int>(dst.size()), start, step); },
                [&](std::size_t i, TBpp32& d) {
                    const std::uint32_t v = src[(start + static_cast<std::int64_t>(i) * step) >> 16];
                    if (mode == 0)
                        d = SetA(c, v);
                    else if (mode == 6) {
                        const std::uint32_t g = F(v * op);
                        if (g == 255)
                            d = c;
                        else
                            BlendNormalKeepAlpha32(d, c, U8(g));
                    } else
                        BlendNormal32(d, c, U8(F(v * op)));
                });
        }
        return bad;
    };
    return f;
}

RowFunction RowMasked8To32()
{
    RowFunction f{"BlendRowMasked8To32", {6, 30, 39}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        int bad = 0;
        for (const TBpp32 c : kCoverColours)
            for (const std::uint8_t mv : kMask) {
                TPaintOp32 rec;
                rec.mode = Mode(mode);
                rec.opacity = U8(op);
                rec.coverageColour = c;
                std::vector<std::uint8_t> src;
                std::vector<TBpp32> dst;
                PairRowsCov(kCov, src, dst);
                std::vector<std::uint8_t> mask(src.size(), mv);
                bad += Compare(
                    What("Masked8To32", mode, op, c * 256ull + mv), dst, defined,
                    [&](TBpp32* d) {
                        BlendRowMasked8To32(rec, src.data(), 0, d, 0, static_cast<int>(dst.size()), mask.data());
                    },
                    [&](std::size_t i, TBpp32& d) {
                        const std::uint32_t v = src[i], cA = ChA(c), dA = ChA(d);
                        if (!v || !mv)
                            return;
                        std::uint32_t w = op == 255 ? v : v * op / 255;
                        if (mv != 255)
                            w = mv * w / 255;
                        const bool full = op == 255 && mv == 255 && v == 255;
                        if (mode == 6) {
                            if (full) {
                                d = ColourOf(d, c);
                            } else {
                                const std::uint32_t b = cA * w / 255;
                                TBpp32 out = d & 0xff000000u;
                                for (int k = 0; k < 3; ++k)
                                    out |= ((Ch(d, k) * (255 - b) + Ch(c, k) * b) / 255) << (8 * k);
                                d = out;
                            }
                        } else if (mode == 39) {
                            if (full && cA == 255)
                                d = c;
                            else if (!dA)
                                d = SetA(c, cA * w / 255);
                            else if (dA == 255)
                                BlendNormalKeepAlpha32(d, c, U8(w));
                            else
                                BlendNormal32(d, c, U8(w));
                        } else {
                            d = SubA(d, w);
                        }
                    });
            }
        return bad;
    };
    return f;
}

// Bit pattern of the 1-bit coverage rows: 0b10110010 repeated, odd start.
bool BitOf(const std::vector<std::uint8_t>& bits, std::int64_t x) { return (bits[x >> 3] >> (x & 7)) & 1; }

RowFunction Row1To32()
{
    RowFunction f{"BlendRow1To32", Range(6, 24, {0, 2, 3, 30, 31}), {}};
    f.modes = Range(39, 57, f.modes);
    f.check = [](int mode, std::uint32_t op, bool defined) {
        int bad = 0;
        for (const TBpp32 c : kCoverColours) {
            TPaintOp32 rec;
            rec.mode = Mode(mode);
            rec.opacity = U8(op);
            rec.coverageColour = c;
            std::vector<TBpp32> dst;
            for (int k = 0; k < 4; ++k)
                dst.insert(dst.end(), std::begin(kPix32), std::end(kPix32));
            std::vector<std::uint8_t> bits((dst.size() + 3) / 8 + 1, 0xb2);
            bits[1] = 0x5c;
            const int sx = 3;
            const std::uint32_t cA = ChA(c);
            bad += Compare(
                What("1To32", mode, op, c), dst, defined,
                [&](TBpp32* d) { BlendRow1To32(rec, bits.data(), sx, d, 0, static_cast<int>(dst.size())); },
                [&](std::size_t i, TBpp32& d) {
                    const bool set = BitOf(bits, sx + static_cast<std::int64_t>(i));
                    const std::uint32_t dA = ChA(d);
                    if (mode == 0) {
                        d = set ? 0xff000000u : 0xffffffffu;
                        return;
                    }
                    if (mode == 31) {
                        if (!set)
                            d = SetA(d, op == 255 || dA <= op ? 0 : dA - op);
                        return;
                    }
                    if (!set)
                        return;
                    switch (mode) {
                    case 2: d = 0xff000000u; return;
                    case 3:
                        if (op == 255)
                            d = ~d;
                        else
                            BlendNormalKeepAlpha32(d, ~d, U8(op));
                        return;
                    case 6:
                        if (dA)
                            d = cA == 255 && op == 255 ? ColourOf(d, c) : MixOpaqueRef(d, c, W(cA, op));
                        return;
                    case 12: {
                        TBpp32 out = d & 0xff000000u;
                        for (int k = 0; k < 3; ++k) {
                            const std::uint32_t t = (255 - Ch(c, k)) * op / 255;
                            out |= InvRef(Ch(d, k), op == 255 ? t : (t * (op + 1)) >> 8) << (8 * k);
                        }
                        d = out;
                        return;
                    }
                    case 30: d = SetA(d, op == 255 || dA <= op ? 0 : dA - op); return;
                    case 39:
                        if (!dA)
                            d = op == 255 ? c : SetA(c, W(cA, op));
                        else if (cA == 255 && op == 255)
                            d = c;
                        else if (dA == 255)
                            d = MixOpaqueRef(d, c, W(cA, op));
                        else
                            BlendNormal32(d, c, U8(op));
                        return;
                    default: break;
                    }
                    if (mode >= 7 && mode <= 24)
                        ColourOnlyKernel(mode)(d, c, U8(op));
                    else if (mode >= 54 && !dA)
                        d = SetA(c, op);
                    else
                        FullAlphaKernel(mode)(d, c, U8(op));
                });
        }
        return bad;
    };
    return f;
}

RowFunction RowScaled1To32()
{
    RowFunction f{"BlendRowScaled1To32", {0, 6, 39}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        int bad = 0;
        for (const TBpp32 c : kCoverColours) {
            TPaintOp32 rec;
            rec.mode = Mode(mode);
            rec.opacity = U8(op);
            rec.coverageColour = c;
            std::vector<TBpp32> dst;
            for (int k = 0; k < 3; ++k)
                dst.insert(dst.end(), std::begin(kPix32), std::end(kPix32));
            const std::vector<std::uint8_t> bits = {0xb2, 0x5c, 0x0f, 0xe1};
            const int start = 0x1800, step = 0xd555;
            bad += Compare(
                What("Scaled1To32", mode, op, c), dst, defined,
                [&](TBpp32* d) { BlendRowScaled1To32(rec, bits.data(), d, 0, static_cast<int>(dst.size()), start, step); },
                [&](std::size_t i, TBpp32& d) {
                    const bool set = BitOf(bits, (start + static_cast<std::int64_t>(i) * step) >> 16);
                    if (mode == 0)
                        d = set ? 0xff000000u : 0xffffffffu;
                    else if (set && mode == 6)
                        BlendNormalKeepAlpha32(d, c, U8(op));
                    else if (set)
                        BlendNormal32(d, c, U8(op));
                });
        }
        return bad;
    };
    return f;
}

RowFunction Row16To32()
{
    RowFunction f{"BlendRow16To32", {0, 6, 30, 39}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        int bad = 0;
        for (const TBpp32 c : kCoverColours) {
            TPaintOp32 rec;
            rec.mode = Mode(mode);
            rec.opacity = U8(op);
            rec.coverageColour = c;
            std::vector<std::uint16_t> src;
            std::vector<TBpp32> dst;
            PairRowsCov(kCov16, src, dst);
            bad += Compare(
                What("16To32", mode, op, c), dst, defined,
                [&](TBpp32* d) { BlendRow16To32(rec, src.data(), 0, d, 0, static_cast<int>(dst.size())); },
                [&](std::size_t i, TBpp32& d) {
                    const std::uint32_t q = src[i], h = q >> 8, dA = ChA(d);
                    if (mode == 0) {
                        d = SetA(c, h);
                    } else if (mode == 6 && q) {
                        if (op != 255)
                            BlendNormalKeepAlpha32(d, c, U8(F(h * op)));
                        else if (q < 0xff00)
                            BlendNormalKeepAlpha32(d, c, U8(h));
                        else
                            d = ColourOf(d, c);
                    } else if (mode == 39 && q) {
                        if (!dA)
                            d = SetA(c, op == 255 ? h : (op * q) >> 16);
                        else if (q == 0xffff && op == 255)
                            d = SetA(c, 255);
                        else if (dA == 255)
                            d = MixRef(d, c, F(op * h));
                        else {
                            const std::uint32_t g = op * h, e = F(g), r = 255 * dA + g - e * dA, fw = (255 - e) * dA;
                            if (r == 0)
                                return;
                            TBpp32 out = F(r) << 24;
                            for (int k = 0; k < 3; ++k)
                                out |= (Ch(d, k) == Ch(c, k) ? Ch(d, k) : (Ch(c, k) * g + Ch(d, k) * fw) / r)
                                       << (8 * k);
                            d = out;
                        }
                    } else if (mode == 30 && h) {
                        const std::uint32_t k = op == 255 ? h : F(h * op);
                        d = (h == 255 && op == 255) || k >= dA ? 0 : SetA(d, dA - k);
                    }
                });
        }
        return bad;
    };
    return f;
}

const TBpp64 kPix64[] = {0,
                         0x0000ffffffffffffull,
                         0xffff000000000000ull,
                         0xffffffffffffffffull,
                         0x8000ff0040002000ull,
                         0xffff336666009999ull,
                         0x0100abcdcdefef01ull,
                         0xc000102020003000ull,
                         0xfffe8000ffff0001ull};

RowFunction Row64To32()
{
    RowFunction f{"BlendRow64To32", {0, 6, 30, 39}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        TPaintOp32 rec;
        rec.mode = Mode(mode);
        rec.opacity = U8(op);
        std::vector<TBpp64> src;
        std::vector<TBpp32> dst;
        PairRowsCov(kPix64, src, dst);
        return Compare(
            What("64To32", mode, op), dst, defined,
            [&](TBpp32* d) { BlendRow64To32(rec, src.data(), 0, d, 0, static_cast<int>(dst.size())); },
            [&](std::size_t i, TBpp32& d) {
                const TBpp64 s = src[i];
                const std::uint32_t sA = Ch16(s, 3), dA = ChA(d);
                if (mode == 0) {
                    d = Narrow(s);
                    return;
                }
                if (!sA)
                    return;
                if (mode == 6) {
                    if (sA == 0xffff && op == 255)
                        d = ColourOf(d, Narrow(s));
                    else
                        BlendNormalKeepAlpha64To32(d, s, U8(op));
                } else if (mode == 39) {
                    if (!dA)
                        d = SetA(Narrow(s), op == 255 ? sA >> 8 : (op * sA) >> 16);
                    else if (sA == 0xffff && op == 255)
                        d = SetA(Narrow(s), 255);
                    else if (dA == 255)
                        BlendNormalKeepAlpha64To32(d, s, U8(op));
                    else
                        BlendNormal32(d, Narrow(s), U8(op));
                } else {
                    const std::uint32_t x = op * sA;
                    const std::uint32_t k = op == 255 ? (sA == 0xffff ? 255 : sA >> 8) : F(x) >> 8;
                    d = SubA(d, k);
                }
            });
    };
    return f;
}

// ---- 64-bit destinations (opacity scaled to 16 bits) ----------------------

const int kOpacities16[] = {0, 1, 0x8000, 0xfffe, 0xffff};

std::uint64_t Alpha16Of(std::uint64_t op, std::uint64_t a) { return (op * a + (op * a) / 65536 + 1) >> 16; }

RowFunction Row32To64()
{
    RowFunction f{"BlendRow32To64", {0, 39}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        TPaintOp64 rec;
        rec.mode = Mode(mode);
        rec.opacity = static_cast<std::uint16_t>(op);
        std::vector<TBpp32> src(std::begin(kPix32), std::end(kPix32));
        std::vector<TBpp32> s2;
        std::vector<TBpp64> dst;
        for (const TBpp32 s : kPix32)
            for (const TBpp64 d : kPix64) {
                s2.push_back(s);
                dst.push_back(d);
            }
        return Compare(
            What("32To64", mode, op), dst, defined,
            [&](TBpp64* d) { BlendRow32To64(rec, s2.data(), 0, d, 0, static_cast<int>(dst.size())); },
            [&](std::size_t i, TBpp64& d) {
                const TBpp64 w = Wide(s2[i]);
                if (mode == 0)
                    d = w;
                else if (ChA(s2[i])) {
                    if (Ch16(d, 3))
                        BlendOver64(d, w, static_cast<std::uint16_t>(op));
                    else
                        d = op == 0xffff ? w : WithAlpha16(w, Alpha16Of(op, Ch16(w, 3)));
                }
            });
    };
    return f;
}

RowFunction Row64To64()
{
    RowFunction f{"BlendRow64To64", {0, 6, 39}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        TPaintOp64 rec;
        rec.mode = Mode(mode);
        rec.opacity = static_cast<std::uint16_t>(op);
        std::vector<TBpp64> src, dst;
        for (const TBpp64 s : kPix64)
            for (const TBpp64 d : kPix64) {
                src.push_back(s);
                dst.push_back(d);
            }
        const auto op16 = static_cast<std::uint16_t>(op);
        return Compare(
            What("64To64", mode, op), dst, defined,
            [&](TBpp64* d) { BlendRow64To64(rec, src.data(), 0, d, 0, static_cast<int>(dst.size())); },
            [&](std::size_t i, TBpp64& d) {
                const TBpp64 s = src[i];
                const std::uint32_t sA = Ch16(s, 3), dA = Ch16(d, 3);
                if (mode == 0) {
                    d = s;
                } else if (sA && mode == 6) {
                    if (sA == 0xffff && op == 0xffff)
                        d = (s & 0xffffffffffffull) | (d & 0xffff000000000000ull);
                    else
                        BlendColor64(d, s, op16);
                } else if (sA) {
                    if (!dA)
                        d = op == 0xffff ? s : WithAlpha16(s, Alpha16Of(op, sA));
                    else if (sA == 0xffff && op == 0xffff)
                        d = s;
                    else if (dA == 0xffff)
                        BlendColor64(d, s, op16);
                    else
                        BlendOver64(d, s, op16);
                }
            });
    };
    return f;
}

RowFunction Row8To64()
{
    RowFunction f{"BlendRow8To64", {31, 38, 39}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        int bad = 0;
        for (const TBpp64 c : {TBpp64{0xffff336666009999ull}, TBpp64{0x8000ffff00000000ull}}) {
            TPaintOp64 rec;
            rec.mode = Mode(mode);
            rec.opacity = static_cast<std::uint16_t>(op);
            rec.coverageColour = c;
            std::vector<std::uint8_t> src;
            std::vector<TBpp64> dst;
            for (const std::uint8_t v : kCov)
                for (const TBpp64 d : kPix64) {
                    src.push_back(v);
                    dst.push_back(d);
                }
            bad += Compare(
                What("8To64", mode, op, c), dst, defined,
                [&](TBpp64* d) { BlendRow8To64(rec, src.data(), 0, d, 0, static_cast<int>(dst.size())); },
                [&](std::size_t i, TBpp64& d) {
                    const std::uint32_t v = src[i], dA = Ch16(d, 3);
                    if (mode == 39 && v) {
                        const std::uint32_t fw = (op * v + ((op * v) >> 8) + 1) >> 8;
                        if (!dA)
                            d = WithAlpha16(c, fw);
                        else if (v == 255 && op == 0xffff)
                            d = c;
                        else if (dA == 0xffff)
                            BlendColor64(d, c, static_cast<std::uint16_t>(fw));
                        else
                            BlendOver64(d, c, static_cast<std::uint16_t>(fw));
                    } else if (mode == 31 && v != 255) {
                        const std::uint32_t k = (255 - v) * 257;
                        d = WithAlpha16(d, v == 0 || dA <= k ? 0 : dA - k);
                    } else if (mode == 38 && v != 255) {
                        d = WithAlpha16(d, v == 0 ? 0 : std::min(dA, v * 257));
                    }
                });
        }
        return bad;
    };
    return f;
}

// ---- 8-bit destinations ---------------------------------------------------

template <class V, std::size_t N>
void PairRows8(const V (&values)[N], std::vector<V>& src, std::vector<std::uint8_t>& dst)
{
    for (const V v : values)
        for (const std::uint8_t d : kVal8) {
            src.push_back(v);
            dst.push_back(d);
        }
}

RowFunction Row8To8()
{
    RowFunction f{"BlendRow8To8", {0, 1, 2, 4, 5, 6, 7, 8, 25, 33, 34, 35}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        TPaintOp8 rec;
        rec.mode = Mode(mode);
        rec.opacity = U8(op);
        rec.colour = 128;
        rec.coverageColour = 200;
        std::vector<std::uint8_t> src, dst;
        PairRows8(kVal8, src, dst);
        const std::uint32_t cv = 200;
        return Compare(
            What("8To8", mode, op), dst, defined,
            [&](std::uint8_t* d) { BlendRow8To8(rec, src.data(), 0, d, 0, static_cast<int>(dst.size())); },
            [&](std::size_t i, std::uint8_t& d) {
                const std::uint8_t v = src[i];
                std::uint8_t b = d;
                BlendValue8(b, v, U8(op));
                switch (mode) {
                case 0: d = v; break;
                case 1: d &= v; break;
                case 2: d |= v; break;
                case 4: SubtractValue8(d, v, U8(op)); break;
                case 5: SubtractValue8(d, U8(255 - v), U8(op)); break;
                case 6: d = b; break;
                case 7: AddValue8(d, v, U8(op)); break;
                case 8: d = U8(d * v / 255); break;
                case 25:
                    if (v == 255 && op == 255)
                        d = U8(cv);
                    else if (v && op == 255)
                        d = U8(F(cv * v + d * (255u - v)));
                    else if (v)
                        d = U8(F(cv * F(v * op) + d * (255 - F(v * op))));
                    break;
                case 33: if (v != 128) d = b; break;
                case 34: d = std::max(d, b); break;
                case 35: d = std::min(d, b); break;
                default: break;
                }
            });
    };
    return f;
}

RowFunction RowMasked8To8()
{
    RowFunction f{"BlendRowMasked8To8", {4, 6, 25}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        int bad = 0;
        for (const std::uint8_t mv : kMask) {
            TPaintOp8 rec;
            rec.mode = Mode(mode);
            rec.opacity = U8(op);
            rec.coverageColour = 90;
            std::vector<std::uint8_t> src, dst;
            PairRows8(kVal8, src, dst);
            std::vector<std::uint8_t> mask(src.size(), mv);
            bad += Compare(
                What("Masked8To8", mode, op, mv), dst, defined,
                [&](std::uint8_t* d) {
                    BlendRowMasked8To8(rec, src.data(), 0, d, 0, static_cast<int>(dst.size()), mask.data());
                },
                [&](std::size_t i, std::uint8_t& d) {
                    const std::uint32_t v = src[i];
                    if (!v || !mv)
                        return;
                    if (op == 255 && mv == 255 && v == 255 && mode != 4) {
                        d = 90;
                        return;
                    }
                    std::uint32_t w = op == 255 ? v : v * op / 255;
                    if (mv != 255)
                        w = mv * w / 255;
                    if (mode == 4) {
                        d = U8(d > w ? d - w : 0);
                        return;
                    }
                    d = U8((90 * w + d * (255 - w)) / 255);
                });
        }
        return bad;
    };
    return f;
}

RowFunction Row16To8()
{
    RowFunction f{"BlendRow16To8", {0, 4, 25, 39}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        TPaintOp8 rec;
        rec.mode = Mode(mode);
        rec.opacity = U8(op);
        rec.coverageColour = 170;
        std::vector<std::uint16_t> src;
        std::vector<std::uint8_t> dst;
        PairRows8(kCov16, src, dst);
        return Compare(
            What("16To8", mode, op), dst, defined,
            [&](std::uint8_t* d) { BlendRow16To8(rec, src.data(), 0, d, 0, static_cast<int>(dst.size())); },
            [&](std::size_t i, std::uint8_t& d) {
                const std::uint32_t q = src[i];
                if (mode == 0)
                    d = U8(q >> 8);
                else if (mode == 4)
                    SubtractValue8(d, U8((op * q) >> 16), U8(op));
                else if (q == 0xffff && op == 255)
                    d = 170;
                else if (q) {
                    const std::uint32_t w = op == 255 ? q >> 8 : (op * q) >> 16;
                    d = U8(F(w * 170 + d * (255 - w)));
                }
            });
    };
    return f;
}

RowFunction Row32To8()
{
    RowFunction f{"BlendRow32To8", {0, 4, 6, 28, 29, 37, 39}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        int bad = 0;
        for (const int tolerance : {1, 2, 40}) {
            TPaintOp8 rec;
            rec.mode = Mode(mode);
            rec.opacity = U8(op);
            rec.selectColour = 0xff336699u;
            rec.selectTolerance = tolerance;
            std::vector<TBpp32> src(std::begin(kPix32), std::end(kPix32));
            src.push_back(0xff336698u);
            src.push_back(0xfe336699u);
            src.push_back(0xf0406080u);
            src.push_back(0x80336699u);
            std::vector<TBpp32> s2;
            std::vector<std::uint8_t> dst;
            for (const TBpp32 s : src)
                for (const std::uint8_t d : kVal8) {
                    s2.push_back(s);
                    dst.push_back(d);
                }
            bad += Compare(
                What("32To8", mode, op, tolerance), dst, defined,
                [&](std::uint8_t* d) { BlendRow32To8(rec, s2.data(), 0, d, 0, static_cast<int>(dst.size())); },
                [&](std::size_t i, std::uint8_t& d) {
                    const TBpp32 s = s2[i];
                    const std::uint8_t bgr[3] = {U8(ChB(s)), U8(ChG(s)), U8(ChR(s))};
                    const std::uint32_t inv = 255 - static_cast<std::uint32_t>(Luminance(bgr)), sA = ChA(s);
                    const std::uint8_t wgt = U8(op == 255 ? sA : F(sA * op));
                    switch (mode) {
                    case 0:
                    case 28: d = U8(inv * sA / 255); break;
                    case 29: d = U8(sA); break;
                    case 6:
                    case 39: BlendValue8(d, U8(inv), wgt); break;
                    case 4: SubtractValue8(d, U8(inv), wgt); break;
                    case 37: {
                        const TBpp32 k = rec.selectColour;
                        bool differs;
                        if (tolerance < 2)
                            differs = s != k;
                        else if (s == k)
                            differs = false;
                        else if (std::abs(static_cast<int>(sA) - static_cast<int>(ChA(k))) > tolerance)
                            differs = true;
                        else {
                            TBpp32 a = 0xffffffffu, b = 0xffffffffu;
                            BlendNormalKeepAlpha32(a, s, 255);
                            BlendNormalKeepAlpha32(b, k, 255);
                            int sum = 0;
                            for (int c = 0; c < 3; ++c)
                                sum += std::abs(static_cast<int>(Ch(a, c)) - static_cast<int>(Ch(b, c)));
                            differs = sum > 3 * tolerance;
                        }
                        d = differs ? 255 : 0;
                        break;
                    }
                    default: break;
                    }
                });
        }
        return bad;
    };
    return f;
}

RowFunction Row1To8()
{
    RowFunction f{"BlendRow1To8", {0, 2}, {}};
    f.check = [](int mode, std::uint32_t, bool defined) {
        const std::vector<std::uint8_t> bits = {0xb2, 0x5c, 0x0f};
        std::vector<std::uint8_t> dst(18);
        for (std::size_t i = 0; i < dst.size(); ++i)
            dst[i] = U8(i * 37);
        return Compare(
            What("1To8", mode, 0), dst, defined,
            [&](std::uint8_t* d) { BlendRow1To8(Mode(mode), bits.data(), 5, d, 0, static_cast<int>(dst.size())); },
            [&](std::size_t i, std::uint8_t& d) {
                if (BitOf(bits, 5 + static_cast<std::int64_t>(i)))
                    d = 255;
                else if (mode == 0)
                    d = 0;
            });
    };
    return f;
}

RowFunction CopyRows16()
{
    RowFunction f{"CopyRow8To16+CopyRow16", {0}, {}};
    f.check = [](int mode, std::uint32_t, bool defined) {
        const std::vector<std::uint8_t> src8(std::begin(kVal8), std::end(kVal8));
        const std::vector<std::uint16_t> src16(std::begin(kCov16), std::end(kCov16));
        std::vector<std::uint16_t> dst(8, 0x1234);
        int bad = Compare(
            What("8To16", mode, 0), dst, defined,
            [&](std::uint16_t* d) { CopyRow8To16(Mode(mode), src8.data(), 0, d, 0, 8); },
            [&](std::size_t i, std::uint16_t& d) { d = static_cast<std::uint16_t>(src8[i] << 8); });
        bad += Compare(
            What("16To16", mode, 0), dst, defined,
            [&](std::uint16_t* d) { CopyRow16(Mode(mode), src16.data(), 0, d, 0, 8); },
            [&](std::size_t i, std::uint16_t& d) { d = src16[i]; });
        return bad;
    };
    return f;
}

// ---- 1-bit destinations (bit rows compared as bytes) -----------------------

RowFunction Row1To1()
{
    RowFunction f{"BlendRow1To1", {0, 1, 2, 3, 4, 34, 35}, {}};
    f.check = [](int mode, std::uint32_t, bool defined) {
        const std::vector<std::uint8_t> src = {0xb2, 0x5c, 0x0f, 0xe1};
        std::vector<std::uint8_t> dst = {0x3c, 0xa5, 0x96, 0x7e};
        const int sx = 3, dx = 6, n = 19;
        std::vector<std::uint8_t> want = dst;
        if (defined)
            for (int i = 0; i < n; ++i) {
                const bool s = BitOf(src, sx + i), d = BitOf(want, dx + i);
                bool r = d;
                switch (mode) {
                case 0: r = s; break;
                case 1:
                case 35: r = d && s; break;
                case 2:
                case 34: r = d || s; break;
                case 3: r = d != s; break;
                case 4: r = d && !s; break;
                default: break;
                }
                SetBit(want.data(), dx + i, r);
            }
        BlendRow1To1(Mode(mode), src.data(), sx, dst.data(), dx, n);
        EXPECT_EQ(dst, want) << "1To1 mode " << mode;
        return dst == want ? 0 : 1;
    };
    return f;
}

template <class Src, class Rule>
int CheckBits(const char* name, int mode, bool defined, const std::vector<Src>& src, Rule rule,
              const std::function<void(std::uint8_t*, int, int)>& run)
{
    std::vector<std::uint8_t> dst = {0x3c, 0xa5, 0x96, 0x7e, 0x18};
    const int dx = 5, n = static_cast<int>(src.size());
    std::vector<std::uint8_t> want = dst;
    if (defined)
        for (int i = 0; i < n; ++i) {
            const int v = rule(i);
            if (v >= 0)
                SetBit(want.data(), dx + i, v != 0);
        }
    run(dst.data(), dx, n);
    EXPECT_EQ(dst, want) << name << " mode " << mode;
    return dst == want ? 0 : 1;
}

RowFunction Row8To1()
{
    RowFunction f{"BlendRow8To1", {2, 4, 5}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        TPaintOp8 rec;
        rec.mode = Mode(mode);
        rec.opacity = U8(op);
        std::vector<std::uint8_t> src;
        for (int k = 0; k < 3; ++k)
            src.insert(src.end(), std::begin(kVal8), std::end(kVal8));
        return CheckBits<std::uint8_t>(
            "8To1", mode, defined, src,
            [&](int i) {
                const bool high = src[i] >= 128;
                return mode == 2 ? (high ? 1 : -1) : mode == 4 ? (high ? 0 : -1) : (high ? -1 : 0);
            },
            [&](std::uint8_t* d, int dx, int n) { BlendRow8To1(rec, src.data(), 0, d, dx, n); });
    };
    return f;
}

RowFunction RowMasked8To1()
{
    RowFunction f{"BlendRowMasked8To1", {2, 4}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        TPaintOp8 rec;
        rec.mode = Mode(mode);
        rec.opacity = U8(op);
        std::vector<std::uint8_t> src, mask;
        for (const std::uint8_t m : {0, 127, 128, 255})
            for (const std::uint8_t v : kVal8) {
                src.push_back(v);
                mask.push_back(m);
            }
        return CheckBits<std::uint8_t>(
            "Masked8To1", mode, defined, src,
            [&](int i) { return src[i] >= 128 && mask[i] >= 128 ? (mode == 2 ? 1 : 0) : -1; },
            [&](std::uint8_t* d, int dx, int n) { BlendRowMasked8To1(rec, src.data(), 0, d, dx, n, mask.data()); });
    };
    return f;
}

RowFunction Row32To1()
{
    RowFunction f{"BlendRow32To1", {4, 6}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        TPaintOp8 rec;
        rec.mode = Mode(mode);
        rec.opacity = U8(op);
        std::vector<TBpp32> src(std::begin(kPix32), std::end(kPix32));
        src.push_back(0xff808080u);
        src.push_back(0xff7f8080u);
        src.push_back(0x80000000u);
        src.push_back(0x7fffffffu);
        return CheckBits<TBpp32>(
            "32To1", mode, defined, src,
            [&](int i) {
                const TBpp32 s = src[i];
                if (ChA(s) < 128)
                    return -1;
                const bool light = ChR(s) + ChG(s) + ChB(s) >= 384;
                return mode == 6 ? (light ? 0 : 1) : (light ? -1 : 0);
            },
            [&](std::uint8_t* d, int dx, int n) { BlendRow32To1(rec, src.data(), 0, d, dx, n); });
    };
    return f;
}

std::vector<RowFunction> AllRowFunctions()
{
    return {Row32To32(),  RowScaled32To32(), RowMasked32To32(), Row8To32(),      RowScaled8To32(), RowMasked8To32(),
            Row1To32(),   RowScaled1To32(),  Row16To32(),       Row64To32(),     Row32To64(),      Row64To64(),
            Row8To64(),   Row8To8(),         RowMasked8To8(),   Row16To8(),      Row32To8(),       Row1To8(),
            CopyRows16(), Row1To1(),         Row8To1(),         RowMasked8To1(), Row32To1()};
}

TEST(RowBlend_Cells, EveryModeOfEveryDepthPairGivesItsRuleOrLeavesTheRow)
{
    int cells = 0, definedCells = 0;
    for (const RowFunction& f : AllRowFunctions()) {
        const bool wide = f.name.find("To64") != std::string::npos;
        for (int mode = -2; mode <= 60; ++mode) {
            const bool defined = f.modes.count(mode) != 0;
            for (const int op : wide ? kOpacities16 : kOpacities) {
                ++cells;
                definedCells += defined;
                EXPECT_EQ(f.check(mode, static_cast<std::uint32_t>(op), defined), 0) << f.name << " mode " << mode;
            }
        }
    }
    EXPECT_GT(definedCells, 500);
    EXPECT_GT(cells, definedCells);
}

TEST(RowBlend_Cells, EmptyRunsAndNullRowsWriteNothing)
{
    std::vector<TBpp32> src(8, 0xff123456u), dst(8, 0x80808080u);
    std::vector<std::uint8_t> cov(8, 200), mask(8, 255), d8(8, 9);
    const std::vector<TBpp32> before = dst;
    for (int mode = 0; mode <= 57; ++mode) {
        TPaintOp32 rec;
        rec.mode = Mode(mode);
        for (const int count : {0, -3}) {
            BlendRow32To32(rec, src.data(), 0, dst.data(), 0, count);
            BlendRow8To32(rec, cov.data(), 0, dst.data(), 0, count);
            BlendRow1To32(rec, cov.data(), 0, dst.data(), 0, count);
            BlendRowMasked32To32(rec, src.data(), 0, dst.data(), 0, count, mask.data());
            BlendRowScaled32To32(rec, src.data(), dst.data(), 0, count, 0, 0x10000);
        }
        BlendRow32To32(rec, nullptr, 0, dst.data(), 0, 8);
        BlendRow8To32(rec, nullptr, 0, dst.data(), 0, 8);
        BlendRow32To32(rec, src.data(), 0, nullptr, 0, 8);
        TPaintOp8 rec8;
        rec8.mode = Mode(mode);
        BlendRow8To8(rec8, cov.data(), 0, d8.data(), 0, 0);
        BlendRow1To1(Mode(mode), cov.data(), 0, d8.data(), 0, 0);
    }
    EXPECT_EQ(dst, before);
    EXPECT_EQ(d8, std::vector<std::uint8_t>(8, 9));
}

}  // namespace row_blend_cells_test
} // namespace vorn
