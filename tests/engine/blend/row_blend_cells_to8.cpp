// The row blend cells of 8-bit destinations.
#include "tests/engine/blend/row_blend_cells.h"

namespace vorn {
namespace row_blend_cells {

RowFunction Row8To8()
{
    RowFunction f{"BlendRow8To8", {0, 1, 2, 4, 5, 6, 7, 8, 25, 33, 34, 35}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        TPaintOp8 rec = OpOf<TPaintOp8>(mode, op);
        rec.colour = 128;
        rec.coverageColour = 200;
        std::vector<std::uint8_t> src, dst;
        PairRows(kVal8, kVal8, src, dst);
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
            TPaintOp8 rec = OpOf<TPaintOp8>(mode, op);
            rec.coverageColour = 90;
            std::vector<std::uint8_t> src, dst;
            PairRows(kVal8, kVal8, src, dst);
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
                    const std::uint32_t w = MaskedWeight(v, op, mv);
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
        TPaintOp8 rec = OpOf<TPaintOp8>(mode, op);
        rec.coverageColour = 170;
        std::vector<std::uint16_t> src;
        std::vector<std::uint8_t> dst;
        PairRows(kCov16, kVal8, src, dst);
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
            TPaintOp8 rec = OpOf<TPaintOp8>(mode, op);
            rec.selectColour = 0xff336699u;
            rec.selectTolerance = tolerance;
            std::vector<TBpp32> src(std::begin(kPix32), std::end(kPix32));
            src.push_back(0xff336698u);
            src.push_back(0xfe336699u);
            src.push_back(0xf0406080u);
            src.push_back(0x80336699u);
            std::vector<TBpp32> s2;
            std::vector<std::uint8_t> dst;
            PairRows(src, kVal8, s2, dst);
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

} // namespace row_blend_cells
} // namespace vorn
