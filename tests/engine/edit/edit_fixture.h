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

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorn::test {

inline constexpr int kDocW = 300;
inline constexpr int kDocH = 200;

// One undo (direction 0) or redo (1) step, which must leave the document
// whole; the update flags it returns.
inline int UndoRedoWhole(CMangaDocument& doc, CMangaHistory& history, int direction)
{
    int kind = 0;
    bool complete = false;
    const int flags = UndoRedoStep(direction, nullptr, &doc, nullptr, &history, &kind, &complete);
    EXPECT_TRUE(complete);
    return flags;
}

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

    // An empty vector layer of the page's size on top (index 6, id 6); null
    // when it could not be made.
    CMangaLayer* AppendVectorLayer()
    {
        CMangaLayer* layer = doc->layers.AppendNew();
        if (!layer)
            return nullptr;
        layer->document = doc.get();
        layer->kind = kLayerVector;
        layer->id = 6;
        return layer->Resize(kDocW, kDocH) ? layer : nullptr;
    }

    void SelectRect(int x, int y, int w, int h, std::uint8_t value = 255)
    {
        Mask().mask.Clear();
        Mask().mask.FillRect(x, y, w, h, value);
        Mask().shape = kSelectionRectangle;
    }

    // A soft-edged disc of selection of radius 40 around (150, 100), its
    // value rising by `slope` a pixel in from the rim up to 255.
    void SelectSoftDisc(int slope)
    {
        Mask().mask.Clear();
        for (int y = 60; y < 140; ++y)
            for (int x = 110; x < 190; ++x) {
                const int d = static_cast<int>(std::hypot(x - 150.0, y - 100.0));
                if (d < 40)
                    Mask().mask.SetPixel(x, y, static_cast<std::uint8_t>(std::min(255, (40 - d) * slope)));
            }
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

    // The command must record exactly one step of this name and kind and
    // change the document; undo must then give back the document as it was,
    // and redo the changed one, both exactly.
    void ExpectOneStepUndoneAndRedone(const std::function<void()>& command, const char* undoName, std::int32_t kind)
    {
        const TDocState before = StateOf(*doc);
        command();
        const TDocState after = StateOf(*doc);
        ASSERT_EQ(history.count, 1);
        EXPECT_EQ(Newest().name, undoName);
        EXPECT_EQ(Newest().kind, kind);
        EXPECT_NE(after, before) << "the command changed nothing";

        int stepKind = 0;
        bool complete = false;
        EXPECT_NE(UndoRedoStep(0, nullptr, doc.get(), nullptr, &history, &stepKind, &complete), 0);
        EXPECT_TRUE(complete);
        EXPECT_EQ(StateOf(*doc), before);
        EXPECT_NE(UndoRedoStep(1, nullptr, doc.get(), nullptr, &history, &stepKind, &complete), 0);
        EXPECT_TRUE(complete);
        EXPECT_EQ(StateOf(*doc), after);
    }

    std::unique_ptr<CMangaDocument> doc;
    CMangaHistory history;
    TEditContext context;
};

// A test name from a case's description, each character that is not a
// letter or a digit made '_'.
template <class TCase>
std::string CaseName(const ::testing::TestParamInfo<TCase>& info)
{
    std::string name;
    for (const char* p = info.param.what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

} // namespace vorn::test
