// The Layer menu's adding, table, conversion, masking and alignment commands
// chosen through their actions on a real canvas window of the real main
// window: each changes the document's layer table as its engine operation
// does, is one undo step under its English name, and Edit > Undo brings the
// table back; refused while the engine is busy or a transform bar stands.
#include "canvas_window_fixture.h"

#include "engine/edit/layer_structure_commands.h"
#include "engine/history/manga_history.h"
#include "engine/view/editor.h"
#include "ui/canvas/transform_bars.h"
#include "ui/canvas/widget_central.h"
#include "ui/kit/document_edit_context.h"

#include <QAction>
#include <QMdiArea>

#include <functional>
#include <string>
#include <vector>

namespace layer_table_commands_test {

using canvas_window_fixture::CanvasWindowTest;

// What tells one layer table from another: each layer's kind, parent,
// masking and place on the canvas.
struct LayerRow {
    std::uint32_t kind;
    std::int32_t parent; // the parent's index, -1 at top level
    // 1 for a mask or a stencil, 0 for the plain layers and folders the commands add.
    int masking;
    // Tells the two masking layers apart: 0 after Add Mask, 1 after Add Stencil.
    int maskingType;
    int left; // the content's left and top edge on the canvas
    int top;
    // Layer ids, names and pixels are not part of a row, so a duplicate equals its original and a
    // changed colour goes unnoticed here. Cases that care about pixels read them separately.
    bool operator==(const LayerRow& o) const
    {
        return kind == o.kind && parent == o.parent && masking == o.masking && maskingType == o.maskingType &&
               left == o.left && top == o.top;
    }
};

// Takes a snapshot by value, one row per layer in index order, so it stays valid while commands
// alter the document. Parents are stored as indexes rather than ids, which makes the nesting
// comparable between two snapshots.
std::vector<LayerRow> layerTable(const vorn::CMangaDocument& doc)
{
    std::vector<LayerRow> rows;
    for (int i = 0; i < doc.LayerCount(); ++i) {
        const vorn::CMangaLayer& layer = *doc.GetLayer(i);
        int parent = -1;
        // A parentId that matches no layer leaves -1, the mark of the top level.
        for (int j = 0; j < doc.LayerCount(); ++j)
            if (doc.GetLayer(j)->id == layer.parentId)
                parent = j;
        // Content bounds are asked of raster layers only; any other layer, such as a folder, gets
        // an empty rectangle and is placed by its offset alone.
        const vorn::TRect bounds = layer.IsRaster() ? layer.GetContentBounds() : vorn::TRect{};
        // Bounds are relative to the layer, so its offset is added. The fresh square at 40 with
        // offset 0 gives left 40, and a move shows up whether it changes the pixels or the offset.
        rows.push_back({layer.kind, parent, layer.masking, layer.maskingType, bounds.x + layer.ofsx,
                        bounds.y + layer.ofsy});
    }
    return rows;
}

// Gives each case its own document. freshDocument sets child, and history and lastUndoName read
// through it, so it must be called before either of them.
class LayerTableCommandsTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        CanvasWindowTest::SetUp();
        // Layer > Add 8-bit and Add 1-bit are offered in pro mode.
        window->setProMode(true);
    }

    // The only document: one 32-bit layer with a small opaque square on it.
    vorn::CMangaDocument& freshDocument()
    {
        // Earlier documents go first, so the command under test can only act on the new one. The
        // old child pointer must not be used from here until it is set again.
        closeDocumentsUnasked();
        EXPECT_TRUE(window->documentWindows().empty());
        child = addCanvas(300, 200, 72, L"Untitled");
        vorn::CMangaDocument& doc = *child->document();
        EXPECT_EQ(doc.LayerCount(), 1);
        EXPECT_EQ(doc.ActiveLayer()->kind, static_cast<std::uint32_t>(vorn::kLayer32bpp));
        // The square covers x 40 to 51 and y 30 to 37. The expectations for conversion, alignment
        // and merging are built on these numbers, so change them together.
        doc.ActiveLayer()->store32.FillRect(40, 30, 12, 8, 0xff2040c0u);
        return doc;
    }

    vorn::CMangaHistory& history() { return *child->editor().History(); }
    // writeIndex is where the next step will go, so the newest one is just before it, and Slot
    // turns that running index into a place in the undo array. At least one step must have been
    // recorded.
    std::string lastUndoName() { return history().undo[vorn::CMangaHistory::Slot(history().writeIndex - 1)].name; }

    WidgetChild* child = nullptr;
};

using U = Ui_MainWindow;
using Doc = vorn::CMangaDocument;

// Puts a second layer on top and leaves it active. Its 4 x 4 block in the corner does not touch
// the square, so a merge can be checked for both layers. A failed ASSERT leaves only this helper,
// not the calling test.
void addLayer32(WidgetChild& child)
{
    Doc& doc = *child.document();
    int index = -1;
    ASSERT_NE(doc.AddLayer32(&index, false), nullptr);
    doc.ActiveLayer()->store32.FillRect(0, 0, 4, 4, 0xff00ff00u);
}

// Calls the engine directly, as the menu command is not what is being tested here. Converting back
// to colour needs an 8-bit layer to start from.
void convertTo8(WidgetChild& child)
{
    vorn::ConvertLayerTo8bpp(editContextOf(child), false);
    ASSERT_EQ(child.document()->ActiveLayer()->kind, static_cast<std::uint32_t>(vorn::kLayer8bpp));
}

// A folder holding a 32-bit layer, the folder active.
void folderWithMember(WidgetChild& child)
{
    Doc& doc = *child.document();
    int index = -1;
    const vorn::CMangaLayer* folder = doc.AddFolder(&index, false);
    ASSERT_NE(folder, nullptr);
    // Adding the member makes that layer active, so the id is kept to choose the folder again
    // afterwards.
    const int folderId = folder->id;
    ASSERT_NE(doc.AddLayer32(&index, true), nullptr);
    doc.ActiveLayer()->store32.FillRect(10, 10, 4, 4, 0xffff0000u);
    doc.SetActiveLayerById(folderId);
}

// Runs a table of commands, each on a fresh document: prepare, snapshot, trigger, check, undo,
// compare with the snapshot. To cover another command, add a row with its action, its step name
// and a check.
TEST_F(LayerTableCommandsTest, EachCommandChangesTheTableAsOneStepAndUndoBringsItBack)
{
    struct Case {
        const char* label;
        // A pointer to a member of the generated window class; the loop joins it to the live
        // window with ->*.
        QAction* U::*action;
        // May be left empty, and calling an empty std::function throws, so the loop tests it
        // first.
        std::function<void(WidgetChild&)> prepare;
        const char* undoName; // null: the step's name is not the point
        // Checks the document after the command, given the table before.
        std::function<void(const Doc&, const std::vector<LayerRow>&)> expect;
    };
    // Builds a check for the adding commands. The values are captured by copy because the returned
    // lambda outlives this call.
    const auto addedActive = [](std::uint32_t kind, int masking, int type) {
        return [=](const Doc& doc, const std::vector<LayerRow>& before) {
            EXPECT_EQ(doc.LayerCount(), static_cast<int>(before.size()) + 1);
            EXPECT_EQ(doc.ActiveLayer()->kind, kind);
            EXPECT_EQ(doc.ActiveLayer()->masking, masking);
            EXPECT_EQ(doc.ActiveLayer()->maskingType, type);
        };
    };
    // The layer count must stay the same and the square must keep its left edge at 40 and its
    // width of 12, so a conversion that loses or shifts the content fails.
    const auto convertedTo = [](std::uint32_t kind) {
        return [=](const Doc& doc, const std::vector<LayerRow>& before) {
            EXPECT_EQ(doc.LayerCount(), static_cast<int>(before.size()));
            EXPECT_EQ(doc.ActiveLayer()->kind, kind);
            const vorn::TRect bounds = doc.ActiveLayer()->GetContentBounds();
            EXPECT_EQ(bounds.x, 40) << "the content did not stay where it was";
            EXPECT_EQ(bounds.width, 12);
        };
    };
    // Place 0 is the top left corner and any other value is taken as the bottom right, so another
    // alignment needs its own arithmetic. On a canvas 300 wide and 200 high the 12 x 8 square must
    // end at 288, 192.
    const auto aligned = [](int place) {
        return [=](const Doc& doc, const std::vector<LayerRow>& before) {
            ASSERT_EQ(doc.LayerCount(), static_cast<int>(before.size()));
            const LayerRow now = layerTable(doc)[static_cast<std::size_t>(doc.ActiveIndex())];
            EXPECT_EQ(now.left, place == 0 ? 0 : doc.width - 12);
            EXPECT_EQ(now.top, place == 0 ? 0 : doc.height - 8);
        };
    };
    constexpr std::uint32_t k32 = vorn::kLayer32bpp;
    constexpr std::uint32_t k8 = vorn::kLayer8bpp;
    const Case cases[] = {
        {"add 32-bit", &U::action_LayerAdd32, {}, "Layer Add (32bpp)", addedActive(k32, 0, 0)},
        {"add 8-bit", &U::action_LayerAdd8, {}, "Layer Add (8bpp)", addedActive(k8, 0, 0)},
        {"add 1-bit", &U::action_LayerAdd1, {}, "Layer Add (1bpp)", addedActive(vorn::kLayer1bpp, 0, 0)},
        {"add folder", &U::action_LayerAddFolder, {}, "Layer Add (Folder)", addedActive(vorn::kLayerFolder, 0, 0)},
        {"add mask", &U::action_LayerAddMask, {}, "Layer Add (Mask)", addedActive(k8, 1, 0)},
        {"add stencil", &U::action_LayerAddStencil, {}, "Layer Add (Stencil)", addedActive(k8, 1, 1)},
        {"duplicate", &U::action_LayerDuplicate, {}, "Layer (Duplicate)",
         [](const Doc& doc, const std::vector<LayerRow>& before) {
             // Asserted first, because the lines below index both rows.
             ASSERT_EQ(doc.LayerCount(), 2);
             EXPECT_EQ(layerTable(doc)[0], before[0]);
             EXPECT_EQ(layerTable(doc)[1], before[0]) << "the copy differs from its original";
         }},
        {"merge down", &U::action_LayerMerge, addLayer32, "Merge Down",
         [](const Doc& doc, const std::vector<LayerRow>&) {
             // Pixel 1, 1 lies in the block addLayer32 drew and 41, 31 in the original square, so
             // one pixel speaks for each merged layer.
             ASSERT_EQ(doc.LayerCount(), 1);
             EXPECT_EQ(doc.ActiveLayer()->store32.GetPixel(1, 1), 0xff00ff00u) << "the upper layer is lost";
             EXPECT_EQ(doc.ActiveLayer()->store32.GetPixel(41, 31), 0xff2040c0u) << "the lower layer is lost";
         }},
        {"merge folder", &U::action_LayerMergeFolder, folderWithMember, "Merge Folder",
         [](const Doc& doc, const std::vector<LayerRow>& before) {
             // Three layers stand before the command: the original, the folder and its member.
             // Folder and member become one 32-bit layer, which leaves two.
             EXPECT_EQ(doc.LayerCount(), static_cast<int>(before.size()) - 1);
             EXPECT_EQ(doc.ActiveLayer()->kind, static_cast<std::uint32_t>(vorn::kLayer32bpp));
             EXPECT_EQ(doc.ActiveLayer()->store32.GetPixel(11, 11), 0xffff0000u);
         }},
        {"combine in folder", &U::action_LayerCombineInFolder, addLayer32, "Combine In Folder",
         [](const Doc& doc, const std::vector<LayerRow>& before) {
             ASSERT_EQ(doc.LayerCount(), static_cast<int>(before.size()) + 1);
             // Exactly one layer may have a folder as parent: the chosen one moves in and the
             // other stays outside.
             int inFolders = 0;
             for (const LayerRow& row : layerTable(doc))
                 if (row.parent >= 0 && doc.GetLayer(row.parent)->IsFolder())
                     ++inFolders;
             EXPECT_EQ(inFolders, 1) << "the chosen layer is not inside the new folder";
         }},
        {"remove", &U::action_LayerRemove, addLayer32, "Layer (Delete)",
         [](const Doc& doc, const std::vector<LayerRow>& before) {
             ASSERT_EQ(doc.LayerCount(), 1);
             // Row 0 is the original layer; the added one was active and is the one to go.
             EXPECT_EQ(layerTable(doc)[0], before[0]) << "the wrong layer went";
         }},
        {"convert to 8-bit", &U::action_LayerConvert8, {}, "Layer (to 8bpp)", convertedTo(k8)},
        {"convert to 1-bit", &U::action_LayerConvert1, {}, "Layer (to 1bpp)", convertedTo(vorn::kLayer1bpp)},
        {"convert to colour", &U::action_LayerConvertColor, convertTo8, "Layer (to 32bpp)", convertedTo(k32)},
        {"to mask", &U::action_LayerConvertMask, convertTo8, nullptr,
         [](const Doc& doc, const std::vector<LayerRow>&) {
             EXPECT_EQ(doc.ActiveLayer()->masking, 1);
             EXPECT_EQ(doc.ActiveLayer()->maskingType, 0);
         }},
        {"to stencil", &U::action_LayerConvertStencil, convertTo8, nullptr,
         [](const Doc& doc, const std::vector<LayerRow>&) {
             EXPECT_EQ(doc.ActiveLayer()->masking, 1);
             EXPECT_EQ(doc.ActiveLayer()->maskingType, 1);
         }},
        {"align top left", &U::action_LayerAlign0, {}, "Align Layer", aligned(0)},
        {"align bottom right", &U::action_LayerAlign8, {}, "Align Layer", aligned(8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Doc& doc = freshDocument();
        if (c.prepare)
            c.prepare(*child);
        // Taken after prepare, so undo is expected to return to the prepared table and not to the
        // bare document.
        const std::vector<LayerRow> before = layerTable(doc);
        // Also read after prepare, so steps made by the preparation are not counted.
        const int changes = history().changeCounter;
        (window->ui->*c.action)->trigger();
        EXPECT_EQ(history().changeCounter, changes + 1) << "not one undo step";
        if (c.undoName) {
            EXPECT_EQ(lastUndoName(), c.undoName);
        }
        // A failed ASSERT inside the check returns from that lambda only, so the undo below still
        // runs.
        c.expect(doc, before);
        window->ui->action_EditUndo->trigger();
        EXPECT_EQ(layerTable(doc), before) << "undo did not bring the table back";
    }
}

// Tries each command twice on the same document, first under a blocking state and then free. The
// second run guards against a command that would have done nothing anyway.
TEST_F(LayerTableCommandsTest, RefusedWhileBusyOrWhileATransformBarStandsThenDone)
{
    QAction* const U::*commands[] = {
        &U::action_LayerAdd32,    &U::action_LayerAddMask,         &U::action_LayerDuplicate,
        &U::action_LayerMerge,    &U::action_LayerCombineInFolder, &U::action_LayerRemove,
        &U::action_LayerConvert8, &U::action_LayerAlign8,
    };
    const struct {
        const char* label;
        // hold and release must be a matching pair: the busy flag is not tied to a document and
        // would carry over into the next round.
        std::function<void()> hold;
        std::function<void()> release;
    } states[] = {
        {"engine busy", [] { vorn::SetEngineBusy(true); }, [] { vorn::SetEngineBusy(false); }},
        {"transform bar shown", [this] { window->central->transformBar->show(); },
         [this] { window->central->transformBar->hide(); }},
    };
    for (const auto& state : states) {
        for (QAction* const U::*command : commands) {
            SCOPED_TRACE(std::string(state.label) + ": " + (window->ui->*command)->objectName().toStdString());
            Doc& doc = freshDocument();
            // Merge Down needs a layer beneath the active one, and the block in the top left
            // corner gives the bottom right alignment something to move.
            addLayer32(*child);
            const std::vector<LayerRow> before = layerTable(doc);
            const int changes = history().changeCounter;
            state.hold();
            (window->ui->*command)->trigger();
            // Released before the checks, so reading the table and the next round happen in the
            // normal state.
            state.release();
            // QAction::trigger does nothing on a disabled action, so this holds whether the
            // command is greyed out or its handler turns it down.
            EXPECT_EQ(history().changeCounter, changes);
            EXPECT_EQ(layerTable(doc), before);
            // Free again, the same command goes through: the state stopped it.
            (window->ui->*command)->trigger();
            EXPECT_EQ(history().changeCounter, changes + 1);
        }
    }
}

} // namespace layer_table_commands_test
