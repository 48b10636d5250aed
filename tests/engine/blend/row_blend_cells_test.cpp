// Walks every (mode, source depth, destination depth) cell of the row blend
// functions: a defined cell must give, byte for byte, what the per-pixel rule
// of its mode gives (transcribed in the row_blend_cells_* files from the mode
// descriptions, on top of the separately tested kernels); an undefined cell
// must leave the row alone.
// Rows hold every pairing of representative source and destination pixels
// (transparent, opaque, partial alpha, colour bits under zero alpha).
#include "tests/engine/blend/row_blend_cells.h"

namespace vorn {
namespace row_blend_cells {
namespace {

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

} // namespace
} // namespace row_blend_cells
} // namespace vorn
