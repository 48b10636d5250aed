// An undo stopped by memory stays to be undone, but a record that can never
// be put back whole, whatever memory there is (its payload missing or
// damaged, its move too far for any store), must not be offered again and
// again: the step counts as done, the caller is told, and the next undo
// reaches the step below instead of failing on the same record forever.
#include "engine/history/undo_redo_step.h"

#include "engine/document/manga_document.h"
#include "engine/document/material_list.h"
#include "engine/history/manga_history.h"
#include "engine/history/tile_stream.h"
#include "engine/support/bit_buffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vorn {
namespace undo_never_whole_test {

constexpr int kW = 300;
constexpr int kH = 200;

struct TNeverCase {
    const char* what;
    // Records the step on layer 0 and spoils what its undo needs.
    std::function<void(CMangaDocument&, CMangaHistory&)> record;
};

const TNeverCase kCases[] = {
    {"snapshot freed",
     [](CMangaDocument& d, CMangaHistory& h) {
         ASSERT_TRUE(h.RecordLayer(*d.GetLayer(0), 0, "Layer"));
         h.undo[h.writeIndex - 1].layer->Free();
     }},
    {"stream cut short",
     [](CMangaDocument& d, CMangaHistory& h) {
         h.holdTiles = false;
         ASSERT_TRUE(h.RecordPixels32(d.GetLayer(0)->store32, TRect(0, 0, 256, 128), 0, "Brush"));
         d.GetLayer(0)->store32.FillRect(0, 0, 256, 128, 0);
         h.undo[h.writeIndex - 1].tiles32->data->bytePos -= 8;
     }},
    {"move past any store",
     [](CMangaDocument& d, CMangaHistory& h) {
         ASSERT_TRUE(h.RecordLayerOffset(*d.GetLayer(0), 0, 1 << 26, 0, "Move Layer"));
     }},
    // The move back would carry content left of the store the record keeps
    // for the layer: a move recorded but never made.
    {"move back out of the recorded store",
     [](CMangaDocument& d, CMangaHistory& h) {
         ASSERT_TRUE(h.RecordLayerOffset(*d.GetLayer(0), 0, 50, 0, "Move Layer"));
     }},
    {"layers moved back out of their recorded stores",
     [](CMangaDocument& d, CMangaHistory& h) {
         ASSERT_TRUE(h.RecordLayersOffset(d, {0}, 0, 40, "Move Layers"));
     }},
    {"copy put back wholly outside the layer",
     [](CMangaDocument& d, CMangaHistory& h) {
         (void)h.RecordSelectionMove(*d.GetLayer(0), 0, TRect(kW + 10, 0, 20, 20), "Copy Selected");
     }},
    // The snapshot's copy of the layer holds one material item fewer than
    // the layer held: an undo would put the layer back without it.
    {"snapshot short of a material item",
     [](CMangaDocument& d, CMangaHistory& h) {
         CMangaMaterialList& items = d.GetLayer(0)->materials;
         TMaterialState frame;
         frame.x1 = 120;
         frame.fw = 3;
         items.AddFrame(frame, true, true);
         frame.x0 = 40;
         items.AddFrame(frame, true, true);
         ASSERT_TRUE(h.RecordLayer(*d.GetLayer(0), 0, "Layer"));
         h.undo[h.writeIndex - 1].layer->layer->materials.items.RemoveAt(0);
         items.Clear();
     }},
    // The document copy holds two layers, the snapshot one of them: an
    // undo would put the second back empty.
    {"whole document short of a layer",
     [](CMangaDocument& d, CMangaHistory& h) {
         int index = 0;
         ASSERT_NE(d.AddLayer32(&index, false), nullptr);
         d.GetLayer(1)->store32.FillRect(0, 0, 50, 50, 0xff0000ffu);
         ASSERT_TRUE(h.RecordDocument(d, "Document"));
         h.undo[h.writeIndex - 1].document->layers.pop_back();
     }},
    // Two layers recorded, one snapshot kept: an undo would put back the
    // first and leave the second as the command left it.
    {"range short of a layer",
     [](CMangaDocument& d, CMangaHistory& h) {
         int index = 0;
         ASSERT_NE(d.AddLayer32(&index, false), nullptr);
         ASSERT_TRUE(h.RecordLayerRange(d, 0, 1, "Layers"));
         h.undo[h.writeIndex - 1].document->layers.pop_back();
         d.GetLayer(1)->store32.FillRect(0, 0, 50, 50, 0xff0000ffu);
     }},
    // The recorded order names a layer the document does not hold: a
    // reorder by it would drop one layer and leave its place empty.
    {"layer order naming a layer not there",
     [](CMangaDocument& d, CMangaHistory& h) {
         int index = 0;
         ASSERT_NE(d.AddLayer32(&index, false), nullptr);
         ASSERT_TRUE(h.RecordLayerTree(d, "Layer (Inserts)"));
         h.undo[h.writeIndex - 1].list2[1] = d.GetLayer(0)->id + d.GetLayer(1)->id + 1000;
     }},
    // The recorded order names one layer twice.
    {"layer order naming a layer twice",
     [](CMangaDocument& d, CMangaHistory& h) {
         int index = 0;
         ASSERT_NE(d.AddLayer32(&index, false), nullptr);
         ASSERT_TRUE(h.RecordLayerTree(d, "Layer (Inserts)"));
         h.undo[h.writeIndex - 1].list2[1] = h.undo[h.writeIndex - 1].list2[0];
     }},
};

TEST(UndoNeverWhole, ARecordThatCanNeverGoWholeIsPassedAndTheNextUndoReachesTheStepBelow)
{
    for (const TNeverCase& c : kCases) {
        SCOPED_TRACE(c.what);
        auto doc = std::make_unique<CMangaDocument>(nullptr, nullptr);
        ASSERT_TRUE(doc->Create(kW, kH, kLayer32bpp));
        for (int x = 0; x < 256; x += 3)
            doc->GetLayer(0)->store32.SetPixel(x, x % 128, 0xff000000u | static_cast<std::uint32_t>(x));
        CMangaHistory history;
        history.RecordResolution(600, 600, "Below");
        c.record(*doc, history);
        ASSERT_EQ(history.count, 2);

        int kind = 0;
        bool complete = true;
        (void)UndoRedoStep(0, nullptr, doc.get(), nullptr, &history, &kind, &complete);
        EXPECT_FALSE(complete);
        EXPECT_EQ(history.undoOffset, -1);
        (void)UndoRedoStep(0, nullptr, doc.get(), nullptr, &history, &kind, &complete);
        EXPECT_EQ(kind, kHistoryResolution);
        EXPECT_TRUE(complete);
        EXPECT_FALSE(history.CanUndo());
        for (int i = 0; i < doc->LayerCount(); ++i)
            EXPECT_NE(doc->GetLayer(i), nullptr) << "layer " << i;
    }
}

} // namespace undo_never_whole_test
} // namespace vorn
