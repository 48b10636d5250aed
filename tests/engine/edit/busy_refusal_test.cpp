// Commands started while the engine is busy or a whole-document operation
// holds the document's lock refuse before they record anything; and the
// sections that set those flags put back what they found, so a nested one
// never releases the flag of the one around it.
#include "edit_fixture.h"

#include "engine/document/document_lock.h"
#include "engine/edit/clipboard_commands.h"
#include "engine/edit/document_commands.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/fill_clear_commands.h"
#include "engine/edit/layer_move_commands.h"
#include "engine/edit/layer_order_commands.h"
#include "engine/edit/layer_property_commands.h"
#include "engine/edit/layer_structure_commands.h"
#include "engine/edit/mirror_commands.h"
#include "engine/edit/selection_commands.h"
#include "engine/edit/selection_grow_commands.h"

#include <functional>

namespace vorn::test {
namespace busy_refusal_test {

class BusyRefusalTest : public EditFixture {
protected:
    // The busy flag belongs to the engine and not to the fixture's document, so a test that stops
    // halfway would leave later tests refusing their commands. The document may be null when the
    // setup failed.
    void TearDown() override
    {
        SetEngineBusy(false);
        if (doc)
            doc->documentLock = 0;
    }
};

// Every command runs three times: with the engine busy, with the document locked, and free. The
// free run shows that the prepared document gives the command real work, so that the two refusals
// cannot pass merely because there was nothing to do.
TEST_F(BusyRefusalTest, CommandsRefuseWhileTheEngineIsBusyOrTheDocumentLocked)
{
    struct Case {
        const char* what;
        // Runs after SetUp and receives the fixture, so it reaches the document of the current
        // round instead of one captured when the table was built.
        std::function<void(BusyRefusalTest&)> prepare;
        std::function<void(const TEditContext&)> run;
    };
    const Case cases[] = {
        {"Layer > Convert to 1-bit", [](auto& t) { t.doc->SetActiveLayer(0); },
         [](auto& c) { ConvertLayerTo1bpp(c); }},
        {"Layer > Convert to 8-bit", [](auto& t) { t.doc->SetActiveLayer(0); },
         [](auto& c) { ConvertLayerTo8bpp(c, false); }},
        {"Layer > Convert to Color", [](auto& t) { t.doc->SetActiveLayer(1); },
         [](auto& c) { ConvertLayerTo32bpp(c); }},
        {"Layer > Align", [](auto& t) { t.doc->SetActiveLayer(0); }, [](auto& c) { AlignLayers(c, 8); }},
        {"Select > Border",
         [](auto& t) {
             t.doc->SetActiveLayer(0);
             t.SelectRect(40, 40, 60, 50);
         },
         [](auto& c) { (void)FillBorder(c, 0xff000000u, kBorderOnEdge, 3, false, nullptr); }},
        {"Select > Expand", [](auto& t) { t.SelectRect(40, 40, 60, 50); },
         [](auto& c) { SelectExtend(c, 4, false, nullptr); }},
        {"Select > All", [](auto&) {}, [](auto& c) { SelectAll(c); }},
        {"Layer > Fill",
         [](auto& t) {
             t.doc->SetActiveLayer(0);
             t.SelectRect(40, 40, 60, 50);
         },
         [](auto& c) { (void)FillSelection(c, 0xff00ff00u); }},
        {"Layer > Clear", [](auto& t) { t.doc->SetActiveLayer(0); }, [](auto& c) { (void)ClearLayers(c); }},
        {"Layer > Horizontally", [](auto& t) { t.doc->SetActiveLayer(0); }, [](auto& c) { (void)MirrorLayer(c); }},
        {"Layer > Add 32-bit", [](auto&) {}, [](auto& c) { AddLayerByKind(c, kAdd32bpp); }},
        {"Layer > Duplicate", [](auto& t) { t.doc->SetActiveLayer(0); }, [](auto& c) { DuplicateLayers(c); }},
        {"Layer > Remove", [](auto& t) { t.doc->SetActiveLayer(0); }, [](auto& c) { DeleteLayers(c); }},
        {"Layer > Merge Down", [](auto& t) { t.doc->SetActiveLayer(1); }, [](auto& c) { MergeDown(c); }},
        {"layer up", [](auto& t) { t.doc->SetActiveLayer(0); }, [](auto& c) { MoveActiveLayerUp(c); }},
        {"layer lock", [](auto& t) { t.doc->SetActiveLayer(0); }, [](auto& c) { ToggleLocked(c); }},
        {"layer opacity", [](auto& t) { t.doc->SetActiveLayer(0); }, [](auto& c) { SetLayerOpacityOp(c, 40); }},
        {"Edit > Paste",
         [](auto& t) { t.doc->SetActiveLayer(0); },
         [](auto& c) {
             // The picture is handed over directly, which keeps this case independent of what the
             // clipboard holds.
             CImage32 image(20, 20);
             (void)image.FillRect(0, 0, 20, 20, 0xff00ff00u);
             (void)PasteImage32(c, image, "Paste");
         }},
        {"Edit > Rotate Right", [](auto&) {}, [](auto& c) { (void)RotateOrFlipDocument(c, 0); }},
    };
    // Only one flag is set at a time, so each has to be enough for a refusal by itself.
    const struct {
        const char* name;
        bool busy;
        bool locked;
    } states[] = {{"engine busy", true, false}, {"document locked", false, true}};
    for (const Case& c : cases) {
        for (const auto& state : states) {
            SCOPED_TRACE(std::string(c.what) + ", " + state.name);
            // SetUp is called by hand to give each round its own document and history; the counts
            // below are exact and would otherwise add up over the rounds.
            SetUp();
            c.prepare(*this);
            // Taken after the preparation, which itself changes the active layer or the selection,
            // so that only the command's own effect can make a difference.
            const TDocState before = StateOf(*doc);
            SetEngineBusy(state.busy);
            doc->documentLock = state.locked ? 1 : 0;
            c.run(context);
            // A refusing command must also leave the flags alone: clearing one would release a
            // section that is still running around it.
            EXPECT_EQ(GetEngineBusy(), state.busy);
            EXPECT_EQ(doc->documentLock, state.locked ? 1 : 0);
            SetEngineBusy(false);
            doc->documentLock = 0;
            EXPECT_EQ(history.count, 0);
            EXPECT_EQ(StateOf(*doc), before);
        }
        // Free again, the same command does its work as one step.
        SCOPED_TRACE(c.what);
        SetUp();
        c.prepare(*this);
        const TDocState before = StateOf(*doc);
        c.run(context);
        // Exactly one step, so a command built from several changes still undoes in one go.
        EXPECT_EQ(history.count, 1);
        EXPECT_NE(StateOf(*doc), before);
    }
}

// Covers the two ways a section can end: the flag was set before it and must stay set, or the
// section set it itself and must clear it.
TEST_F(BusyRefusalTest, LockAndBusySectionsPutBackWhatTheyFound)
{
    CMangaLayer& colour = *doc->GetLayer(0);
    CMangaLayer& grey = *doc->GetLayer(1);
    // A conversion run inside a whole-document operation leaves its lock held.
    doc->documentLock = 1;
    ASSERT_TRUE(doc->ConvertLayerTo8bpp(&colour, false, nullptr));
    EXPECT_EQ(doc->documentLock, 1);
    {
        // The scope is entered with the lock already at 1. It must restore that 1 at its end;
        // writing 0 would free the document while the outer operation still works on it.
        const CDocumentLockScope outer(*doc);
        ASSERT_TRUE(doc->ConvertLayerTo1bpp(&grey, nullptr));
        EXPECT_EQ(doc->documentLock, 1);
    }
    EXPECT_EQ(doc->documentLock, 1) << "the lock held before is still held";
    doc->documentLock = 0;
    // The grey layer became 1-bit above, so this is again a real change of kind, this time started
    // with the lock free.
    ASSERT_TRUE(doc->ConvertLayerTo32bpp(&grey, nullptr));
    EXPECT_EQ(doc->documentLock, 0) << "a lock the conversion took itself is released";

    SetEngineBusy(false);
    {
        const CEngineBusyScope outer;
        {
            // The inner scope finds the flag already true, so its end must leave it true. Only the
            // outer scope, which found it false, may bring it back to false.
            const CEngineBusyScope inner;
            EXPECT_TRUE(GetEngineBusy());
        }
        EXPECT_TRUE(GetEngineBusy()) << "the inner section keeps the outer one's flag";
    }
    EXPECT_FALSE(GetEngineBusy());
}

} // namespace busy_refusal_test
} // namespace vorn::test
