#pragma once
// A small document with one layer of each raster depth, a text layer and a
// folder holding a 32-bit layer, its undo history and the context the
// editing commands take; and a flat fingerprint of everything a command or
// its undo may change, so "undo restores the document exactly" is one
// comparison.
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/engine_context.h"
#include "engine/history/layer_props.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"
#include "support/document_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace vorn::test {

inline constexpr int kDocW = 300;
inline constexpr int kDocH = 200;

// Everything but the layer panel's selection, which the records of the
// multi-layer commands do not keep.
inline TDocState StateOf(const CMangaDocument& doc)
{
    return DocumentStateOf(doc, true, false);
}

// Index: 0 32-bit, 1 8-bit, 2 1-bit, 3 text, 4 32-bit inside folder 5.
// The 32-bit layer in the folder is active.
class EditFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        history.Clear();
        doc = GetEngineContext()->NewDocument();
        ASSERT_TRUE(doc->Reset(kDocW, kDocH));
        const std::uint32_t kinds[] = {kLayer32bpp, kLayer8bpp, kLayer1bpp, kLayerText, kLayer32bpp, kLayerFolder};
        for (int i = 0; i < 6; ++i) {
            CMangaLayer* l = doc->layers.AppendNew();
            ASSERT_NE(l, nullptr);
            l->document = doc.get();
            l->kind = kinds[i];
            l->id = i;
            l->name = L"L" + std::to_wstring(i);
            ASSERT_TRUE(l->Resize(kDocW, kDocH));
        }
        doc->GetLayer(4)->parentId = 5;
        doc->GetLayer(5)->mode = kBlendThrough;
        doc->GetLayer(0)->store32.FillRect(10, 10, 200, 150, 0xff336699u);
        doc->GetLayer(1)->store8.FillRect(50, 20, 180, 100, 200);
        doc->GetLayer(2)->store1.FillRect(0, 0, 140, 140, 1);
        doc->GetLayer(3)->store32.FillRect(20, 20, 40, 10, 0xff000000u);
        doc->GetLayer(4)->store32.FillRect(30, 40, 100, 60, 0x80ff0000u);
        for (int i = 0; i < 6; ++i)
            doc->GetLayer(i)->RebuildLevels();
        doc->SetActiveLayer(4);
        context.document = doc.get();
        context.history = &history;
    }

    CMangaSelection& Mask() { return *doc->CurrentSelectionMask(); }

    void SelectRect(int x, int y, int w, int h, std::uint8_t value = 255)
    {
        Mask().mask.Clear();
        Mask().mask.FillRect(x, y, w, h, value);
        Mask().shape = kSelectionRectangle;
    }

    // The layers at the indices selected in the panel, the first active.
    void SelectLayers(const std::vector<int>& indices)
    {
        doc->SetActiveLayer(indices.front());
        for (int i : indices)
            doc->layers.SetSelected(i, true);
    }

    // One undo step, which must exist.
    void Undo()
    {
        int kind = 0;
        bool complete = false;
        ASSERT_NE(UndoRedoStep(0, nullptr, doc.get(), nullptr, &history, &kind, &complete), 0);
    }

    // One redo step, which must exist and put the document back whole.
    void Redo()
    {
        int kind = 0;
        bool complete = false;
        ASSERT_NE(UndoRedoStep(1, nullptr, doc.get(), nullptr, &history, &kind, &complete), 0);
        EXPECT_TRUE(complete);
    }

    const THistoryRecord& Newest() const { return history.undo[CMangaHistory::Slot(history.writeIndex - 1)]; }

    std::unique_ptr<CMangaDocument> doc;
    CMangaHistory history;
    TEditContext context;
};

} // namespace vorn::test
