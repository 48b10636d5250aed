// A layer moved far off the canvas keeps its content in a store larger than
// any canvas. Saved, the file must open again with that layer as it was: the
// reader once left out every layer wider or taller than the largest canvas,
// so the painter's layer was gone from the reopened file (and from an
// auto-save's recovery, which writes the same format).
#include "edit_fixture.h"

#include "engine/edit/layer_move_commands.h"
#include "engine/file/kvx_container.h"
#include "engine/file/native_save_options.h"
#include "tests/support/layer_bytes.h"

#include <QTemporaryDir>

#include <string>

namespace vorn::test {
namespace far_layer_save_test {

struct TFarSave {
    const char* what;
    int layer;
    int dx, dy;
};

const TFarSave kCases[] = {
    {"32-bit layer 40,000 right", 0, 40000, 0},
    {"8-bit layer 50,000 up", 1, 0, -50000},
    {"1-bit layer 33,000 left", 2, -33000, 0},
    {"text layer 1,000,000 right", 3, 1000000, 0},
    {"32-bit layer 70,000 down and right", 0, 70000, 70000},
    {"32-bit layer on the canvas", 0, 25, 30},
};

class FarLayerSave : public EditFixture, public ::testing::WithParamInterface<TFarSave> {};

TEST_P(FarLayerSave, TheMovedLayerOpensAgainAsItWas)
{
    const TFarSave& c = GetParam();
    doc->SetActiveLayer(c.layer);
    const TMoveReach reach = MoveLayersBy(context, c.dx, c.dy);
    ASSERT_FALSE(reach.CutShort()) << c.what;
    const int count = doc->LayerCount();
    const TLayerBytes moved = BytesOf(*doc->GetLayer(c.layer));

    QTemporaryDir folder;
    const auto path = [&](const char* name) { return (folder.path() + QLatin1Char('/') + name).toStdWString(); };
    ASSERT_TRUE(SaveKvxDocument(*doc, path("far.kvx"), TKvxSaveOptions())) << c.what;
    // A later save writes only the modified layers and copies the far one's
    // image as stored from the file before.
    for (int i = 0; i < doc->LayerCount(); ++i)
        doc->GetLayer(i)->modified = i != c.layer;
    TKvxIncrementalStats stats;
    ASSERT_TRUE(SaveKvxIncremental(*doc, stats, path("far.kvx"), path("part.kvw"), path("part.kvwbin"),
                                   path("again.kvx")))
        << c.what;
    EXPECT_EQ(stats.copyTimes.size(), 1u) << c.what;
    for (const char* name : {"far.kvx", "again.kvx"}) {
        CMangaDocument back(nullptr, nullptr);
        TKvxReadInfo info;
        ASSERT_TRUE(LoadKvxDocument(back, path(name), nullptr, info, nullptr)) << c.what << ", " << name;
        EXPECT_TRUE(info.droppedLayers.empty()) << c.what << ", " << name;
        ASSERT_EQ(back.LayerCount(), count) << c.what << ", " << name;
        const CMangaLayer& layer = *back.GetLayer(c.layer);
        EXPECT_EQ(layer.name, doc->GetLayer(c.layer)->name) << c.what << ", " << name;
        EXPECT_TRUE(BytesOf(layer) == moved) << c.what << ", " << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Moves, FarLayerSave, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TFarSave>& info) { return std::to_string(info.index); });

} // namespace far_layer_save_test
} // namespace vorn::test
