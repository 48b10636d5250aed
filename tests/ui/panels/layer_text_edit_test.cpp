// Editing a text layer, or a text object of a vector layer, from the layer
// dock: the text dialog opens on the style, previews into the layer while
// open, and OK leaves one undo step whose undo brings back the text and
// pixels exactly; Cancel leaves no trace. Memory running out during the
// edit never leaves the previewed (or a half restored) layer without an
// undo step.
#include "panel_window_fixture.h"
#include "ui/dialogs/modal_driver.h"
#include "support/failing_allocations.h"
#include "support/text_edit_state.h"

#include "ui/dialogs/dialog_text.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_layer_list.h"

#include "engine/document/manga_layer.h"
#include "engine/document/vector_object.h"
#include "engine/image/tiled_image.h"
#include "engine/edit/text_layer_commands.h"
#include "engine/history/manga_history.h"
#include "engine/text/gdi/text_engine_win.h"

#include <QPlainTextEdit>
#include <QTest>

#include <QCoreApplication>
#include <QTimerEvent>

#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace layer_text_edit_test {

using vorn::test::EAllocations;
using vorn::test::TDocState;
using vorn::test::TFailingAllocations;

// Size and every pixel of an image, to compare states bit for bit.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<vorn::TBpp32> values;
    bool operator==(const Pixels& o) const { return width == o.width && height == o.height && values == o.values; }
};

Pixels pixelsOf(const vorn::TiledImage32& image)
{
    Pixels p{image.width, image.height, {}};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            p.values.push_back(image.GetPixel(x, y));
    return p;
}

// The dialog previews once the typing has paused for a second; a loaded
// machine may take several.
constexpr int kPreviewWaitMs = 10000;

class LayerTextEditTest : public paneltest::PanelWindowTest {
protected:
    void SetUp() override
    {
        PanelWindowTest::SetUp();
        engine.BuildFromListing({{L"DejaVu Sans", 0}, {L"DejaVu Serif", 0}});
        vorn::SetCurrentTextEngine(&engine);
        DialogText::lastFontIndex = 0;
        DialogText::lastFontEngine = nullptr;
        DialogText::lastPosition = {};
        openDocument();
        dock.reset(static_cast<WidgetLayer*>(createLayerDockPanel(*services)));
        doc().SetActiveLayer(7);
        vorn::CMangaLayer* layer = doc().AddTextLayer(&textIndex, false);
        ASSERT_NE(layer, nullptr);
        layer->textStyle.lines = {L"Before"};
        layer->textStyle.SetFont(L"DejaVu Sans", 0);
        layer->textStyle.cs = 24;
        layer->textStyle.unit = 1;
        layer->textStyle.color = 0xff102030u;
        layer->textStyle.engine = &engine;
        ASSERT_TRUE(layer->RenderText(layer->textStyle));
        layer->name = L"Before";
    }
    void TearDown() override
    {
        dock.reset();
        PanelWindowTest::TearDown();
        vorn::SetCurrentTextEngine(nullptr);
    }

    vorn::CMangaLayer& textLayer() { return *doc().GetLayer(textIndex); }
    int steps() { return document->engine.History()->count; }

    // A vector layer whose only object is the text "Old", made current.
    vorn::CMangaVectorObject* addTextObject(int& vectorIndex)
    {
        vorn::CMangaLayer* vector = doc().AddVectorLayer(&vectorIndex, false);
        if (!vector)
            return nullptr;
        vorn::CMangaVectorObject* object = vector->objects.AppendNew();
        if (!object)
            return nullptr;
        object->SetDocument(&doc());
        object->MakeText(L"");
        object->textStyle = textLayer().textStyle;
        object->textStyle.lines = {L"Old"};
        return object->RenderText(object->textStyle) ? object : nullptr;
    }

    TDocState fullState() { return vorn::test::TextEditStateOf(doc()); }
    // Steps an undo can take back (an undone one is not counted).
    int undoable()
    {
        const vorn::CMangaHistory& history = *document->engine.History();
        return history.count + history.undoOffset;
    }

    // What one run of the dialog did while checked allocations (the engine's
    // pixel blocks) were refused from the allowed-th on.
    struct EditRun {
        bool threw = false;
        int refused = 0;
        int used = 0;
        bool previewed = false;
    };

    // Opens the dialog with `open` (the layer list's opener), types a longer
    // text, lets the preview draw it into the document at once, then
    // answers OK or Cancel; checked allocations of the whole run (the copy
    // the opener keeps, the preview, the close) are refused from the
    // allowed-th on (refusals as TFailingAllocations; allowed < 0 refuses
    // none and counts them).
    template <class TOpen>
    EditRun editRefusing(TOpen&& open, bool ok, int allowed, int refusals)
    {
        constexpr int kUnlimited = 1 << 30;
        EditRun run;
        std::unique_ptr<TFailingAllocations> failing;
        bool previewed = false;
        test::answerNextModal<DialogText>([&](DialogText* d) {
            d->textEdit->selectAll();
            QTest::keyClicks(d->textEdit, QStringLiteral("A much longer text"));
            d->clock = [] { return std::int64_t{1} << 40; };
            QTimerEvent tick(d->applyTimerId);
            QCoreApplication::sendEvent(d, &tick);
            previewed = fullState() != opened;
            if (ok)
                d->accept();
            else
                d->reject();
        });
        opened = fullState();
        failing = std::make_unique<TFailingAllocations>(allowed < 0 ? kUnlimited : allowed, refusals,
                                                        EAllocations::kChecked);
        try {
            open();
        } catch (const std::bad_alloc&) {
            run.threw = true;
        }
        run.refused = vorn::test::allocationsRefused;
        run.used = kUnlimited - vorn::test::allocationsLeft;
        failing.reset();
        test::dropPendingAnswers();
        run.previewed = previewed;
        return run;
    }

    // The document as the dialog found it, or changed with one new step
    // whose undo gives it back exactly; false for a change without a step
    // or a step that does not undo it whole. Undoes that step.
    bool undoableBack(int stepsBefore)
    {
        if (fullState() == opened)
            return undoable() == stepsBefore;
        if (undoable() != stepsBefore + 1)
            return false;
        document->undo();
        return fullState() == opened;
    }

    TDocState opened;

    std::unique_ptr<WidgetLayer> dock;
    vorn::CTextEngineWin engine;
    int textIndex = -1;
};

TEST_F(LayerTextEditTest, OkAfterAPreviewIsOneTextStepAndUndoBringsThePixelsBack)
{
    const Pixels before = pixelsOf(textLayer().store32);
    ASSERT_GT(before.width, 10);
    const int count = steps();
    bool seen = false;
    Pixels previewed;
    test::answerNextModal<DialogText>([&](DialogText* d) {
        seen = true;
        EXPECT_EQ(d->textEdit->toPlainText(), QStringLiteral("Before\n")) << "the dialog opens on the layer's text";
        d->textEdit->selectAll();
        QTest::keyClicks(d->textEdit, QStringLiteral("After all"));
        // Let the paused preview draw into the layer before OK.
        EXPECT_TRUE(QTest::qWaitFor([&] { return textLayer().textStyle.lines == std::vector<std::wstring>{L"After all"}; },
                                    kPreviewWaitMs));
        previewed = pixelsOf(textLayer().store32);
        d->accept();
    });
    dock->list->openLayerProperties(textIndex);
    ASSERT_TRUE(seen);
    EXPECT_FALSE(previewed == before) << "the preview draws into the edited layer";

    EXPECT_EQ(steps(), count + 1) << "OK is one undo step";
    const vorn::CMangaHistory& history = *document->engine.History();
    EXPECT_EQ(history.undo[vorn::CMangaHistory::Slot(history.writeIndex - 1)].name, vorn::kUndoText);
    EXPECT_EQ(textLayer().textStyle.lines, std::vector<std::wstring>{L"After all"});
    EXPECT_EQ(textLayer().name, L"After all");
    const Pixels after = pixelsOf(textLayer().store32);
    EXPECT_EQ(after, previewed) << "OK keeps what the preview showed";
    EXPECT_GT(after.width, before.width);

    document->undo();
    EXPECT_EQ(history.undoOffset, -1) << "one undo takes back the whole edit";
    EXPECT_EQ(textLayer().textStyle.lines, std::vector<std::wstring>{L"Before"});
    EXPECT_EQ(textLayer().name, L"Before");
    EXPECT_TRUE(pixelsOf(textLayer().store32) == before) << "undo restores the layer's pixels";
}

TEST_F(LayerTextEditTest, CancelAfterAPreviewPutsTheLayerBackWithoutAStep)
{
    const Pixels before = pixelsOf(textLayer().store32);
    const int count = steps();
    bool previewedSomething = false;
    test::answerNextModal<DialogText>([&](DialogText* d) {
        d->textEdit->selectAll();
        QTest::keyClicks(d->textEdit, QStringLiteral("Gone"));
        previewedSomething = QTest::qWaitFor(
            [&] { return textLayer().textStyle.lines == std::vector<std::wstring>{L"Gone"}; }, kPreviewWaitMs);
        d->reject();
    });
    dock->list->openLayerProperties(textIndex);
    EXPECT_TRUE(previewedSomething);
    EXPECT_EQ(steps(), count);
    EXPECT_EQ(textLayer().textStyle.lines, std::vector<std::wstring>{L"Before"});
    EXPECT_TRUE(pixelsOf(textLayer().store32) == before);
}

TEST_F(LayerTextEditTest, ATextObjectOfAVectorLayerIsEditedAsOneStep)
{
    int vectorIndex = 0;
    vorn::CMangaLayer* vector = doc().AddVectorLayer(&vectorIndex, false);
    ASSERT_NE(vector, nullptr);
    vorn::CMangaVectorObject* object = vector->objects.AppendNew();
    ASSERT_NE(object, nullptr);
    object->SetDocument(&doc());
    object->MakeText(L"");
    object->textStyle = textLayer().textStyle;
    object->textStyle.lines = {L"Old"};
    ASSERT_TRUE(object->RenderText(object->textStyle));
    const vorn::TRect oldBox = object->box;
    const int count = steps();
    bool seen = false;
    test::answerNextModal<DialogText>([&](DialogText* d) {
        seen = true;
        d->textEdit->selectAll();
        QTest::keyClicks(d->textEdit, QStringLiteral("Much longer caption"));
        (void)QTest::qWaitFor([&] { return object->box.width > oldBox.width; }, kPreviewWaitMs);
        EXPECT_GT(object->box.width, oldBox.width) << "the preview draws into the object";
        d->accept();
    });
    dock->list->editTextLayer(vectorIndex, 0);
    ASSERT_TRUE(seen);
    EXPECT_EQ(steps(), count + 1);
    EXPECT_EQ(object->textStyle.lines, std::vector<std::wstring>{L"Much longer caption"});
    document->undo();
    vorn::CMangaVectorObject* back = doc().GetLayer(vectorIndex)->objects.Get(0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->textStyle.lines, std::vector<std::wstring>{L"Old"});
    EXPECT_EQ(back->box.width, oldBox.width);
    EXPECT_EQ(back->box.height, oldBox.height);
}

// Each checked allocation of the edit refused in turn (and only that one
// refused): the copy kept before the dialog, the preview, the close; on OK
// and on Cancel, for a text layer and for a text object. The document ends
// as the dialog found it, or with one step that gives it back exactly, and
// an OK that memory running out undid is said.
TEST_F(LayerTextEditTest, MemoryRunningOutDuringTheEditLeavesItUndoable)
{
    int vectorIndex = 0;
    ASSERT_NE(addTextObject(vectorIndex), nullptr);
    for (int i = 0; i < doc().LayerCount(); ++i)
        if (doc().GetLayer(i)->kind == vorn::kLayerText)
            textIndex = i;
    ASSERT_EQ(doc().GetLayer(textIndex)->kind, vorn::kLayerText);
    const vorn::TTextStyle style = textLayer().textStyle;
    const auto redrawTexts = [&] {
        vorn::CMangaLayer& layer = textLayer();
        layer.textStyle = style;
        layer.color = style.color;
        layer.name = L"Before";
        ASSERT_TRUE(layer.RenderText(layer.textStyle));
        vorn::CMangaVectorObject& object = *doc().GetLayer(vectorIndex)->objects.Get(0);
        object.textStyle = style;
        object.textStyle.lines = {L"Old"};
        ASSERT_TRUE(object.RenderText(object.textStyle));
    };
    struct Case {
        const char* what;
        bool object;
        bool ok;
    };
    const Case cases[] = {
        {"text layer, Cancel", false, false},
        {"text layer, OK", false, true},
        {"text object, Cancel", true, false},
        {"text object, OK", true, true},
    };
    for (const Case& c : cases) {
        const auto open = [&] {
            if (c.object)
                dock->list->editTextLayer(vectorIndex, 0);
            else
                dock->list->openLayerProperties(textIndex);
        };
        int count = undoable();
        const EditRun counted = editRefusing(open, c.ok, -1, -1);
        ASSERT_FALSE(counted.threw) << c.what;
        EXPECT_TRUE(counted.previewed) << c.what << ": the preview draws into the document";
        ASSERT_TRUE(undoableBack(count)) << c.what << ": unrefused";
        ASSERT_GT(counted.used, 0) << c.what;
        for (const vorn::test::TRefusalSweep& sweep : vorn::test::kRefusalSweeps) {
            int wrong = 0;
            int unsaid = 0;
            int runs = 0;
            for (int allowed : vorn::test::RefusalPoints(counted.used, 24)) {
                count = undoable();
                const EditRun run = editRefusing(open, c.ok, allowed, sweep.refusals);
                ++runs;
                const bool same = fullState() == opened;
                const int added = undoable() - count;
                const bool unchanged = same && added == 0;
                if (!undoableBack(count)) {
                    ++wrong;
                    ADD_FAILURE() << c.what << ", " << sweep.what << " " << allowed << ": the document "
                                  << (same ? "unchanged" : "changed") << ", " << added << " steps added"
                                  << (run.threw ? ", memory running out said" : "") << ": no step that undoes it";
                    // Later runs start from whole texts again.
                    redrawTexts();
                    continue;
                }
                if (c.ok && run.refused > 0 && unchanged && !run.threw)
                    ++unsaid;
            }
            EXPECT_EQ(unsaid, 0) << c.what << ", " << sweep.what << ": an OK lost to memory running out was not said";
            std::printf("[ %s, %s ] %d of %d runs wrong\n", c.what, sweep.what, wrong, runs);
        }
    }
}

} // namespace layer_text_edit_test
