// Editing a text layer, or a text object of a vector layer, from the layer
// dock: the text dialog opens on the style, previews into the layer while
// open, and OK leaves one undo step whose undo brings back the text and
// pixels exactly; Cancel leaves no trace.
#include "panel_window_fixture.h"
#include "ui/dialogs/modal_driver.h"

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

#include <memory>
#include <string>
#include <vector>

namespace layer_text_edit_test {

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

} // namespace layer_text_edit_test
