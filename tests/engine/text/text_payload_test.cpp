// Text stored as text: the style's attributes and lines on a layer or
// object element, a text layer through a whole save and reopen, and the
// rendered pixels of text layers and text objects.
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/vector_object.h"
#include "engine/edit/text_layer_commands.h"
#include "engine/file/kvx_container.h"
#include "engine/file/native_save_options.h"
#include "engine/file/text_style_payload.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"
#include "engine/image/image32.h"
#include "engine/text/gdi/text_engine_win.h"
#include "engine/text/text_style.h"
#include "tests/support/text_edit_state.h"
#include "tests/support/text_redraw.h"

#include <QTemporaryDir>
#include <new>
#include <tinyxml.h>

#include <gtest/gtest.h>

namespace text_payload_test {

using namespace vorn;

std::string Printed(const TTextStyle& style)
{
    TiXmlElement e("Layer");
    WriteKvxTextLayer(&e, style);
    TiXmlPrinter printer;
    // Stream printing leaves out indentation and line breaks, so the tests can search for
    // neighbouring elements as one unbroken string.
    printer.SetStreamPrinting();
    e.Accept(&printer);
    return printer.CStr();
}

// Parses one element and reads it into the style.
void ReadInto(const std::string& xml, TTextStyle& style)
{
    TiXmlDocument doc;
    doc.Parse(xml.c_str(), nullptr, TIXML_ENCODING_UTF8);
    // ASSERT macros need a function returning void, which is why the style comes back through a
    // reference. A failure here leaves just this helper; the calling test runs on.
    ASSERT_FALSE(doc.Error()) << xml;
    ReadKvxTextLayer(doc.RootElement(), style, nullptr);
}

TEST(TextPayload_Attributes, WrittenInOrderWithEdgeOnlyWhenSet)
{
    TTextStyle s;
    s.SetFont(L"ゴシック", 128);
    s.lines = {L"one", L"", L"three"};
    const std::string plain = Printed(s);
    // Searching backwards from position 0 can match at the very start alone, so this is a prefix
    // test. It fixes the attribute order and also shows that no edge attribute is written while
    // the width is unset.
    EXPECT_EQ(plain.rfind("<Layer type=\"text\" font=\"ゴシック\" unit=\"pt\" cs=\"10\" lm=\"0\" cm=\"0\" "
                          "column=\"false\" bold=\"false\" italic=\"false\" strike=\"false\" under=\"false\" "
                          "align=\"top\" rotRad=\"0\">",
                          0),
              0u)
        << plain;
    // The empty middle line needs its own element, otherwise reopening would close up the blank
    // line between the other two.
    EXPECT_NE(plain.find("<Line text=\"one\" /><Line text=\"\" /><Line text=\"three\" />"), std::string::npos);
    s.edgePixel = 3;
    // The alpha 0x80 is lost on writing: the attribute carries just the six colour digits, 123456.
    s.edgeColor = 0x80123456u;
    s.align = 1;
    s.unit = 1;
    const std::string edged = Printed(s);
    EXPECT_NE(edged.find("align=\"center\" edgePixel=\"3\" edgeColor=\"123456\" edgeRound=\"false\" rotRad"),
              std::string::npos)
        << edged;
    EXPECT_NE(edged.find("unit=\"pixel\""), std::string::npos);
}

TEST(TextPayload_RoundTrip, ValuesComeBackWithTheStatedLosses)
{
    TTextStyle s;
    // The name contains characters that have a meaning in XML, so it survives only if writing
    // escapes them and parsing restores them.
    s.SetFont(L"Font <&> \"x\"", 128);
    s.unit = 1;
    // The fractions used here, 33.25, 2.5 and -0.5, are exact in binary, so the doubles can be
    // compared for equality after their trip through text.
    s.cs = 33.25;
    s.cm = -4;
    s.lm = 2.5;
    s.column = s.bold = s.italic = s.strike = s.under = 1;
    s.align = 2;
    s.edgePixel = 2;
    s.edgeColor = 0x80a0b0c0u;
    s.edgeRound = 1;
    s.rotRad = -0.5;
    s.lines = {L"A", L"", L"漢字"};
    TTextStyle r;
    ReadInto(Printed(s), r);
    EXPECT_EQ(r.font, s.font);
    EXPECT_EQ(r.charset, 0) << "the charset is not stored";
    EXPECT_EQ(r.unit, 1);
    EXPECT_EQ(r.cs, 33.25);
    EXPECT_EQ(r.cm, -4);
    EXPECT_EQ(r.lm, 2.5);
    // With each flag set to 1 the sum is 5; one lost flag lowers it.
    EXPECT_EQ(r.column + r.bold + r.italic + r.strike + r.under, 5);
    EXPECT_EQ(r.align, 2);
    EXPECT_EQ(r.edgePixel, 2);
    EXPECT_EQ(r.edgeColor, 0xffa0b0c0u) << "the edge colour comes back opaque";
    EXPECT_EQ(r.edgeRound, 1);
    EXPECT_EQ(r.rotRad, -0.5);
    EXPECT_EQ(r.lines, s.lines);
}

TEST(TextPayload_Read, LenientValuesAndTheGuardedNumbers)
{
    struct Case {
        const char* xml;
        double cs;
        double cm;
        int align;
        int edgePixel;
        TBpp32 edgeColor;
        std::uint8_t bold;
        int lines;
    };
    // In the numbers, a missing cs or cm reads as 0, while a malformed one keeps the old value and
    // ends number reading. With cs="8" cm="1e400x", cs becomes 8, cm stays 66 and edgePixel stays
    // 9 although its own text is valid. "top" and "middle" leave the old alignment of 7, and
    // bold="1" reads as 0.
    const Case cases[] = {
        // No edge written: the edge colour and flag keep what the style held.
        {"<L cs=\"12\" align=\"top\" />", 12, 0, 7, 9, 0xff010203u, 0, 0},
        {"<L cs=\"12\" align=\"right\" />", 12, 0, 2, 9, 0xff010203u, 0, 0},
        {"<L align=\"middle\" />", 0, 0, 7, 9, 0xff010203u, 0, 0},  // absent cs reads 0
        // A size that is not a number stops the numbers there; flags, edge
        // colour and lines are still read.
        {"<L cs=\"abc\" cm=\"5\" edgePixel=\"4\" edgeColor=\"00ff00\" bold=\"true\"><Line text=\"a\"/></L>", 55, 66, 7,
         9, 0xff00ff00u, 1, 1},
        {"<L cs=\"8\" cm=\"1e400x\" edgePixel=\"4\" />", 8, 66, 7, 9, 0xff010203u, 0, 0},
        {"<L cs=\"8\" edgePixel=\"4.5\" />", 8, 0, 7, 9, 0xff010203u, 0, 0},
        {"<L bold=\"1\"><Line /><Line text=\"x\"/></L>", 0, 0, 7, 9, 0xff010203u, 0, 2},
    };
    for (const Case& c : cases) {
        // The style starts with values that appear in no case's XML, so a field that was kept can
        // be told from one that was read.
        TTextStyle s;
        s.cs = 55;
        s.cm = 66;
        s.align = 7;
        s.edgePixel = 9;
        s.edgeColor = 0xff010203u;
        s.lines = {L"old"};
        ReadInto(c.xml, s);
        EXPECT_EQ(s.cs, c.cs) << c.xml;
        EXPECT_EQ(s.cm, c.cm) << c.xml;
        EXPECT_EQ(s.align, c.align) << c.xml;
        EXPECT_EQ(s.edgePixel, c.edgePixel) << c.xml;
        EXPECT_EQ(s.edgeColor, c.edgeColor) << c.xml;
        EXPECT_EQ(s.bold, c.bold) << c.xml;
        // The earlier line "old" must be gone even when the element has no lines, and a Line
        // element without a text attribute still counts as one.
        EXPECT_EQ(s.GetLineCount(), c.lines) << c.xml;
    }
}

TEST(TextPayload_Document, TextLayerSurvivesSaveAndReopenAndRendersTheSame)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::wstring path = dir.filePath(QStringLiteral("text.kvx")).toStdWString();
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Reset(400, 300));
    // The resolution is set before the text is drawn. The redraw at the end is given the reopened
    // document's resolution, not this number.
    doc.SetResolution(350);
    int index = 0;
    CMangaLayer* layer = doc.AddTextLayer(&index, false);
    ASSERT_NE(layer, nullptr);
    layer->tofsx = 25;
    layer->tofsy = 40;
    TTextStyle& s = layer->textStyle;
    s.engine = GetGdiTextEngine();
    s.SetFamily(GetGdiTextEngine()->GetDefaultFamily());
    s.lines = {L"Save me", L"二行目"};
    // The colour, smoothing, outline and rotation are set explicitly so that the reopened style
    // and the redrawn pixels have something particular to match.
    s.color = 0xffc02020u;
    s.antialias = 0;
    s.edgePixel = 2;
    s.rotRad = 0.3;
    ASSERT_TRUE(layer->RenderText(s));
    // The drawn size is noted before saving, as the reference for the reopened layer. The check on
    // the width makes sure that real text was drawn, not an empty image.
    const int w = layer->store32.width;
    const int h = layer->store32.height;
    ASSERT_GT(w, 20);
    ASSERT_TRUE(SaveKvxDocument(doc, path, TKvxSaveOptions()));

    CMangaDocument back(nullptr, nullptr);
    TKvxReadInfo info;
    ASSERT_TRUE(LoadKvxDocument(back, path, nullptr, info, nullptr));
    // The text layer is looked up by its kind, so the test does not depend on where it stands in
    // the reopened document.
    CMangaLayer* read = nullptr;
    for (int i = 0; i < back.layers.Count(); ++i)
        if (back.layers.Get(i)->kind == kLayerText)
            read = back.layers.Get(i);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->tofsx, 25);
    EXPECT_EQ(read->tofsy, 40);
    EXPECT_EQ(read->textStyle.lines, s.lines);
    EXPECT_EQ(read->textStyle.font, s.font);
    EXPECT_EQ(read->textStyle.color, s.color);
    EXPECT_EQ(read->textStyle.antialias, 0);
    EXPECT_EQ(read->textStyle.edgePixel, 2);
    EXPECT_EQ(read->store32.width, w);
    EXPECT_EQ(read->store32.height, h);
    // Drawn again from the stored style, the text gives the stored pixels.
    test_support::ExpectRedrawnAsStored(*read, back.GetResolution(), w, h);
}

TEST(TextPayload_Object, DepthFollowsSmoothingEdgeAndRotation)
{
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Reset(200, 200));
    CMangaVectorObject o;
    o.SetDocument(&doc);
    o.MakeText(L"");
    o.SetPosition(30, 40);
    o.color = 0xff0000ffu;
    // This is a reference into the object, so the edge and rotation set through it in the loop
    // belong to the style that RenderText is given.
    TTextStyle& s = o.textStyle;
    s.engine = GetGdiTextEngine();
    s.lines = {L"Obj"};
    struct Case {
        bool aa;
        int edge;
        double rot;
        int bpp;
    };
    // Plain text without smoothing, outline or rotation fits in 1 bit. Each later case switches on
    // one of the three, and any one of them is enough to need 32 bits.
    for (const Case c : {Case{false, 0, 0.0, 1}, Case{true, 0, 0.0, 32}, Case{false, 1, 0.0, 32},
                         Case{false, 0, 0.2, 32}}) {
        o.aa = c.aa;
        s.edgePixel = c.edge;
        s.rotRad = c.rot;
        ASSERT_TRUE(o.RenderText(s));
        EXPECT_EQ(o.bpp, c.bpp) << c.aa << c.edge << c.rot;
        EXPECT_EQ(o.kind, kVectorText);
        // Rendering may resize the box to suit the text, but its top-left corner must stay where
        // SetPosition put it.
        EXPECT_EQ(o.box.x, 30) << "the text keeps its place";
        EXPECT_EQ(o.box.y, 40);
        EXPECT_GT(o.box.width, 10);
    }
    // The style was never given this colour directly; it was set on the object as o.color. The
    // last case rendered was a 32-bit one, so the style holds the copied value here.
    EXPECT_EQ(s.color, 0xff0000ffu) << "a 32-bit render takes the object's colour";
}

} // namespace text_payload_test

namespace text_payload_test {

// A text layer saying `line`, drawn; null when it could not be added or
// drawn.
CMangaLayer* AddDrawnTextLayer(CMangaDocument& doc, int& index, const wchar_t* line)
{
    CMangaLayer* layer = doc.AddTextLayer(&index, false);
    if (!layer)
        return nullptr;
    layer->textStyle.engine = GetGdiTextEngine();
    layer->textStyle.lines = {line};
    // When drawing fails the caller gets null, but the layer that was added stays in the document.
    return layer->RenderText(layer->textStyle) ? layer : nullptr;
}

// A vector layer holding one text object saying `line`, not drawn yet.
CMangaVectorObject* AddTextObject(CMangaDocument& doc, int& index, const wchar_t* line)
{
    CMangaLayer* vector = doc.AddVectorLayer(&index, false);
    // The layer is new, so this object is its first, and the tests address it as object 0.
    CMangaVectorObject* object = vector ? vector->objects.AppendNew() : nullptr;
    if (!object)
        return nullptr;
    object->SetDocument(&doc);
    object->MakeText(L"");
    object->textStyle.engine = GetGdiTextEngine();
    object->textStyle.lines = {line};
    return object;
}

// The openers' OK on an existing text: the undo step holds the state from
// before the dialog, whatever the previews wrote meanwhile.
TEST(TextPayload_Commit, EditsRecordTheStateFromBeforeTheDialog)
{
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Reset(300, 200));
    int index = 0;
    CMangaLayer* layer = AddDrawnTextLayer(doc, index, L"Before");
    ASSERT_NE(layer, nullptr);
    // The copy has to be taken before the preview below changes the layer, since it is the one
    // remaining record of the old text.
    CMangaLayer before;
    ASSERT_TRUE(before.Assign(*layer, &doc));
    layer->textStyle.lines = {L"Preview only"};
    ASSERT_TRUE(layer->RenderText(layer->textStyle));

    CMangaHistory history;
    // The final style starts from the previewed one, as it would after a dialog, and then gets its
    // own lines. The undo state must come from the separate copy, not from the layer as it now
    // stands.
    TTextStyle final = layer->textStyle;
    final.lines = {L"After", L"two"};
    ASSERT_TRUE(CommitTextLayerEdit(doc, history, doc.ActiveIndex(), before, final));
    EXPECT_EQ(history.count, 1);
    // writeIndex stands one past the newest step, so the step just recorded is found one slot
    // back.
    const THistoryRecord& step = history.undo[CMangaHistory::Slot(history.writeIndex - 1)];
    EXPECT_EQ(step.name, kUndoText);
    // The layer is renamed after the first line of the new text; the second line plays no part in
    // the name.
    EXPECT_EQ(layer->name, L"After");
    EXPECT_EQ(layer->textStyle.lines, final.lines);
    // A refused commit must not leave a step behind, so the count is checked again and is still 1.
    EXPECT_FALSE(CommitNewTextLayer(doc, history, 99, final)) << "no such layer";
    EXPECT_EQ(history.count, 1);

    int vectorIndex = 0;
    CMangaVectorObject* object = AddTextObject(doc, vectorIndex, L"Old");
    ASSERT_NE(object, nullptr);
    // For an object the state from before the edit is just its style, where the text layer above
    // needed a copy of the whole layer.
    const TTextStyle saved = object->textStyle;
    TTextStyle edited = saved;
    edited.lines = {L"New and longer"};
    // The object has not been drawn until now, so the 1-bit depth checked below results from the
    // commit's own rendering.
    ASSERT_TRUE(CommitTextObjectEdit(doc, history, doc.ActiveIndex(), 0, saved, edited));
    EXPECT_EQ(history.count, 2);
    EXPECT_EQ(object->textStyle.lines, edited.lines);
    EXPECT_EQ(object->bpp, 1) << "plain text objects stay 1-bit";
}

// The whole edit through the dialog, for a text layer and a text object:
// whatever the previews drew, Cancel and memory running out inside the
// dialog leave the document as the dialog found it with no step, and OK
// leaves one step whose undo gives it back.
TEST(TextPayload_Commit, AnEditThroughTheDialogEndsWholeHoweverTheDialogEnds)
{
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Reset(300, 200));
    int textIndex = 0;
    CMangaLayer* layer = AddDrawnTextLayer(doc, textIndex, L"Before");
    ASSERT_NE(layer, nullptr);
    int vectorIndex = 0;
    CMangaVectorObject* object = AddTextObject(doc, vectorIndex, L"Old");
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->RenderText(object->textStyle));
    CMangaHistory history;
    // The snapshot is taken after both texts are drawn. Each round below has to end in this same
    // state, so one snapshot serves all six.
    const test::TDocState found = test::TextEditStateOf(doc);
    // The number of steps is read through this lambda at the start of each round, because the undo
    // at the end of an OK round changes it.
    const auto undoable = [&history] { return history.count + history.undoOffset; };

    enum class EDialog { kCancel, kRunsOut, kOk };
    // The dialog's previews draw a longer text into what it edits, as the
    // real one does while the painter types.
    const auto dialogThat = [&](EDialog how, bool onObject) {
        // how and onObject are parameters of the outer lambda and are gone by the time this one
        // runs, so they are copied. The rest is held by reference, so the layer and object
        // pointers are read afresh when the dialog runs.
        return [&, how, onObject](TTextStyle& style) {
            TTextStyle preview = style;
            preview.lines = {L"A much longer preview"};
            if (onObject) {
                // The preview goes straight into the document's own object or layer and not into
                // the style argument, so Cancel has real changes to take back.
                object->textStyle = preview;
                EXPECT_TRUE(object->RenderText(object->textStyle));
            } else {
                layer->textStyle = preview;
                EXPECT_TRUE(layer->RenderText(layer->textStyle));
            }
            // The exception is thrown after the preview was drawn, so the document is already
            // changed when memory runs out. The edit function must catch it and report
            // kOutOfMemory.
            if (how == EDialog::kRunsOut)
                throw std::bad_alloc();
            // The chosen line is filled in for Cancel as well, so the edit has to go by the
            // returned false and ignore what the style holds.
            style.lines = {L"Chosen"};
            return how == EDialog::kOk;
        };
    };
    struct Case {
        const char* what;
        EDialog how;
        ETextEditEnd end;
    };
    for (const bool onObject : {false, true}) {
        for (const Case& c : {Case{"Cancel", EDialog::kCancel, ETextEditEnd::kCancelled},
                              Case{"runs out", EDialog::kRunsOut, ETextEditEnd::kOutOfMemory},
                              Case{"OK", EDialog::kOk, ETextEditEnd::kCommitted}}) {
            SCOPED_TRACE(std::string(onObject ? "object, " : "layer, ") + c.what);
            const int steps = undoable();
            const ETextEditEnd end =
                onObject ? EditTextObjectThroughDialog(doc, history, vectorIndex, 0, dialogThat(c.how, true))
                         : EditTextLayerThroughDialog(doc, history, textIndex, dialogThat(c.how, false));
            EXPECT_EQ(end, c.end);
            if (c.how != EDialog::kOk) {
                // An edit that was not confirmed must add no step and give back the starting
                // state, leaving nothing to undo in this round.
                EXPECT_EQ(undoable(), steps);
                EXPECT_TRUE(test::TextEditStateOf(doc) == found) << "the preview stayed";
                continue;
            }
            // This check stops the test on failure, because without exactly one new step the undo
            // below would take back something else.
            ASSERT_EQ(undoable(), steps + 1);
            const std::vector<std::wstring> chosen{L"Chosen"};
            EXPECT_EQ(onObject ? object->textStyle.lines : layer->textStyle.lines, chosen);
            int kind = -1;
            bool whole = false;
            (void)UndoRedoStep(0, nullptr, &doc, nullptr, &history, &kind, &whole);
            ASSERT_TRUE(whole);
            EXPECT_TRUE(test::TextEditStateOf(doc) == found) << "the undo gave back another text";
            // The undo may have put other layer and object instances in place, so both pointers
            // are fetched again. The next round's dialog writes through them and would otherwise
            // use stale ones.
            layer = doc.GetLayer(textIndex);
            object = doc.GetLayer(vectorIndex)->objects.Get(0);
        }
    }
    // The index is that of the vector layer, so the text layer edit has to refuse it with kNotText
    // even though the dialog would answer OK.
    EXPECT_EQ(EditTextLayerThroughDialog(doc, history, vectorIndex, dialogThat(EDialog::kOk, false)),
              ETextEditEnd::kNotText);
}

} // namespace text_payload_test
