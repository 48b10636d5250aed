// The engine-level commands that change a layer's pixels under a selection
// (the filter-program functions run by Filter > Script, "Layer
// (Homogenize)", the mosaic) on 32- and 8-bit layers, under every selection
// kind: no pixel outside the selection changes, Undo gives back the whole
// layer byte for byte and Redo the command's result. The selections are
// compacted as the selection commands leave them, so a mask held only as
// fill values is tried as well as one with tiles.
#include "edit_fixture.h"

#include "engine/document/compositor.h"
#include "engine/edit/document_commands.h"
#include "engine/edit/filter_bracket.h"
#include "engine/edit/filter_program_run.h"
#include "engine/filter/filter_program.h"
#include "engine/filter/mosaic.h"
#include "engine/history/undo_redo_step.h"
#include "support/selection_kinds.h"

#include <functional>
#include <string>

namespace vorn::test {
namespace outside_selection_test {

enum EDepths { k32 = 1, k8 = 2, kBoth = 3 };

// One command: how to run it on the active layer, and which pixels it may
// change besides the selected ones.
struct TCommand {
    const char* name;
    int depths;
    std::function<void(EditFixture&)> run;
    // A mosaic cell is replaced whole once the selection reaches it: a
    // pixel may change when any pixel of its cell is selected.
    int cell = 0;
    // The command changes something under every selection but none.
    bool changes = true;
};

void RunProgram(EditFixture& f, const std::string& body)
{
    CMangaFilterProgram program;
    program.SetLimits(TLuaLimits{16u << 20, 400});
    ASSERT_TRUE(program.Load(("function main() " + body + " end").c_str())) << body;
    const TBpp32 fore = 0xff102030u, back = 0xfff0e0d0u;
    EXPECT_TRUE(RunFilterProgramOnCurrentLayer(program, f.doc.get(), &f.context, &fore, &back)) << program.GetErrorText();
}

TCommand Program(const char* body, int depths, int cell = 0, bool changes = true)
{
    return {body, depths, [text = std::string(body)](EditFixture& f) { RunProgram(f, text); }, cell, changes};
}

std::vector<TCommand> Commands()
{
    return {
        Program("fs_grayscale_avg()", k32),
        Program("fs_grayscale_y()", k32),
        Program("fs_transparent()", k32),
        Program("fs_opaque()", k32),
        Program("fs_inverse()", kBoth),
        Program("fs_binary_auto()", kBoth),
        Program("fs_binary(100)", kBoth),
        Program("fs_mask()", kBoth, 0, false),
        Program("fs_posterize(3)", k32),
        Program("fs_opacity_lowcut(150)", kBoth),
        Program("fs_opacity_homogen(90)", kBoth),
        Program("fs_opacity_posterize(0.25)", kBoth),
        Program("fs_hsv(40, 1.2, 0.9)", k32),
        Program("fs_level(0.5, 20, 230)", kBoth),
        Program("fs_extract_line(1, 0, 200)", k32),
        Program("fs_binary_halftone(FS_BINARY_HT_CIRCLE, 20)", kBoth),
        Program("fs_bilateral(8, 40)", kBoth),
        Program("fs_perlin(0, 0, 1, 1, 1, 0, 1, 1, 0, 0.5)", kBoth),
        Program("fs_mosaic(9)", kBoth, 9),
        Program("fs_gaussian_blur(3)", kBoth),
        Program("fs_dilation(2)", k8),
        Program("fs_erosion(2)", k8),
        Program("local i = fs_duplicate() fs_inverse() fs_blend(i, 0)", kBoth),
        {"Layer (Homogenize)", k8, [](EditFixture& f) { HomogenizeLayer(f.context, 77, nullptr); }},
    };
}

// Whether the pixel at layer (x, y) may change: selected, or (for a mosaic)
// in a cell that holds a selected pixel.
bool MayChange(const CMangaDocument& doc, const CMangaLayer& layer, int cell, int x, int y)
{
    if (!SelectionInUse(doc.CurrentSelectionMask()))
        return true;
    if (cell == 0)
        return SelectedAt(doc, x + layer.ofsx, y + layer.ofsy) != 0;
    const int x0 = x / cell * cell;
    const int y0 = y / cell * cell;
    for (int cy = y0; cy < y0 + cell; ++cy)
        for (int cx = x0; cx < x0 + cell; ++cx)
            if (SelectedAt(doc, cx + layer.ofsx, cy + layer.ofsy) != 0)
                return true;
    return false;
}

class OutsideSelectionTest : public EditFixture {
public:
    // Runs the command on the active layer under the document's selection
    // and checks the three rules; the label names the case in failures.
    void Check(const TCommand& command, const std::string& label)
    {
        CMangaLayer& layer = *doc->ActiveLayer();
        const std::vector<TBpp32> before = StorePixels(layer);
        command.run(*this);
        const std::vector<TBpp32> after = StorePixels(layer);
        const int w = layer.GetWidth();
        int outsideChanged = 0;
        int changed = 0;
        for (int y = 0; y < layer.GetHeight(); ++y)
            for (int x = 0; x < w; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * w + x;
                if (before[i] == after[i])
                    continue;
                ++changed;
                if (!MayChange(*doc, layer, command.cell, x, y) && outsideChanged++ == 0)
                    ADD_FAILURE() << label << ": pixel (" << x << ", " << y << ") outside the selection changed";
            }
        EXPECT_EQ(outsideChanged, 0) << label;
        if (command.changes) {
            EXPECT_GT(changed, 0) << label << ": the command changed nothing";
        }
        int kind = 0;
        ASSERT_NE(UndoRedoStep(0, nullptr, doc.get(), nullptr, &history, &kind), 0) << label;
        EXPECT_TRUE(StorePixels(layer) == before) << label << ": undo did not restore the layer";
        ASSERT_NE(UndoRedoStep(1, nullptr, doc.get(), nullptr, &history, &kind), 0) << label;
        EXPECT_TRUE(StorePixels(layer) == after) << label << ": redo did not give the result again";
    }
};

TEST_F(OutsideSelectionTest, EngineCommandsChangeOnlySelectedPixelsAndUndoExactly)
{
    for (const TCommand& command : Commands())
        for (int depth : {k32, k8}) {
            if (!(command.depths & depth))
                continue;
            for (ESelectionKind kind : kAllSelectionKinds) {
                SetUp();
                doc->SetActiveLayer(depth == k32 ? 0 : 1);
                PaintTestPattern(*doc->ActiveLayer());
                ApplySelectionKind(*doc, history, kind);
                Check(command, std::string(command.name) + (depth == k32 ? " 32-bit, " : " 8-bit, ")
                                   + SelectionKindName(kind));
            }
        }
}

// The mosaic replaces whole cells that reach past the selection's tiles:
// at every size its undo record covers them, on selections whose edges lie
// off the tile grid, and nothing beyond the cells reached changes.
TEST_F(OutsideSelectionTest, MosaicUndoesByteForByteAtEverySize)
{
    {
        const ESelectionKind kind = ESelectionKind::Lasso;
        SetUp();
        doc->SetActiveLayer(0);
        PaintTestPattern(*doc->ActiveLayer());
        ApplySelectionKind(*doc, history, kind);
        for (int size = 3; size <= 50; ++size) {
            const TCommand mosaic{"mosaic", k32,
                                  [size](EditFixture& f) {
                                      CMangaLayer& layer = *f.doc->ActiveLayer();
                                      TFilterContext context;
                                      context.Setup32(layer.store32, layer.ofsx, layer.ofsy,
                                                      &f.doc->CurrentSelectionMask()->mask, nullptr);
                                      const TRect area = MosaicArea(context.work, size, size, layer.GetWidth(),
                                                                    layer.GetHeight());
                                      RecordLayerUndo(f.context, "", area);
                                      TiledImage32 source;
                                      ASSERT_TRUE(source.Assign(layer.store32));
                                      ASSERT_TRUE(Mosaic32(context, source, layer.store32, size, size, true));
                                      CompactCurrentLayer(f.context, area);
                                  },
                                  size};
            Check(mosaic, "size " + std::to_string(size) + ", " + SelectionKindName(kind));
            // Back to the pattern for the next size.
            int undone = 0;
            ASSERT_NE(UndoRedoStep(0, nullptr, doc.get(), nullptr, &history, &undone), 0);
        }
    }
}

// The compositor asks the layer for content, not for tile memory: a layer
// filled with one colour and compacted into fill values still renders.
TEST_F(OutsideSelectionTest, CompositorRendersALayerHeldAsFillValues)
{
    for (int index : {0, 1, 2}) {
        CMangaLayer& layer = *doc->GetLayer(index);
        layer.store32.Fill(0xff804020u);
        layer.store8.Fill(200);
        layer.store1.Fill(1);
        ASSERT_FALSE(layer.store32.HasTiles() || layer.store8.HasTiles() || layer.store1.HasTiles());
        ASSERT_TRUE(layer.HasPixelContent());
        TiledImage32 rendered;
        doc->compositor->RenderLayerToTiled(rendered, layer);
        EXPECT_NE(rendered.GetPixel(kDocW - 1, kDocH - 1) >> 24, 0u) << "layer " << index << " rendered empty";
    }
}

} // namespace outside_selection_test
} // namespace vorn::test
