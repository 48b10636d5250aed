// Canvas Size and Image Size driven through their dialogs on a canvas window
// of its own: one undo step per change, none when nothing changes, the old
// picture placed by the anchor, and no size below 1 reaching the document;
// Trimming to the selection's box.
#include "ui/canvas/widget_child.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/selection.h"
#include "engine/history/history_record.h"
#include "engine/history/manga_history.h"
#include "ui/dialogs/dialog_reso.h"
#include "ui/dialogs/dialog_resize.h"
#include "ui/dialogs/modal_driver.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace widget_child_size_test {

// Runs the window's resize, resolution and trim commands with scripted answers to their dialogs,
// then checks size, pixels and history. A test first queues a handler for the next modal box and
// then calls the command, because the command does not return until its dialog is closed. Checks
// inside a handler see the dialog before it is confirmed; those after the call see the document.
// Pixels of this marker colour show where the old picture went.
constexpr vorn::TBpp32 kMarker = 0xff102030;

// A window with its own document and history, so a test that makes a new one can count undo steps
// from zero.
struct SizedWindow {
    WidgetChild window{nullptr};
    SizedWindow(int w, int h, int dpi = 600)
    {
        // Not an ASSERT, because that macro returns from the function, which a constructor does
        // not allow.
        EXPECT_TRUE(window.newDocument(w, h, dpi, 2));
        window.setReady(true);
    }
    vorn::CMangaDocument& doc() { return *window.document(); }
    vorn::CMangaHistory& history() { return *window.editor().History(); }
    // The write index is one past the newest record, and Slot turns the step before it into an
    // array position. At least one step must have been recorded.
    int lastKind() { return history().undo[vorn::CMangaHistory::Slot(history().writeIndex - 1)].kind; }
    // Takes document coordinates and removes the layer's offset, so a check holds whether a
    // command moved the pixels or only the layer. Coordinates outside the canvas, even negative
    // ones, can be asked for too.
    vorn::TBpp32 pixel(int x, int y)
    {
        const vorn::CMangaLayer* layer = doc().GetLayer(0);
        return layer->store32.GetPixel(x - layer->ofsx, y - layer->ofsy);
    }
};

// Types into the edit as the user would, so textEdited runs.
void typeInto(QLineEdit* edit, const QString& text)
{
    // Selecting everything first makes the new digits replace the old value; typed behind it, 50
    // after 30 would read 3050.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

TEST(CanvasSize, EachAnchorPlacesTheOldPictureAndRecordsOneStep)
{
    // Growing 30 x 20 to 50 x 40: the old top-left corner moves by 0, 10 or
    // 20 in each direction by the anchor's column and row.
    const int kShift[3] = {0, 10, 20};
    for (int anchor = 0; anchor < 9; ++anchor) {
        SizedWindow s(30, 20);
        s.doc().GetLayer(0)->store32.SetPixel(0, 0, kMarker);
        const int before = s.history().count;
        test::answerNextModal<DialogResize>([anchor](DialogResize* d) {
            typeInto(d->widthEdit(), "50");
            typeInto(d->heightEdit(), "40");
            d->anchorButton(anchor)->click();
            EXPECT_EQ(d->anchor(), anchor);
            d->okButton()->click();
        });
        s.window.resizeCanvas();
        EXPECT_EQ(s.doc().width, 50) << anchor;
        EXPECT_EQ(s.doc().height, 40) << anchor;
        EXPECT_EQ(s.history().count, before + 1) << anchor;
        EXPECT_EQ(s.lastKind(), vorn::kHistoryDocument) << anchor;
        // Buttons count row by row: anchor 5 is column 2, row 1, so the corner pixel is expected
        // at (20, 10).
        EXPECT_EQ(s.pixel(kShift[anchor % 3], kShift[anchor / 3]), kMarker) << anchor;
    }
}

TEST(CanvasSize, UnchangedValuesRecordNothingUnlessLayersNeedCutting)
{
    // The size is confirmed unchanged in each row. Only a layer moved partly off the canvas,
    // together with the wish to delete what lies outside, leaves something to do.
    const struct {
        bool movedLayer;
        bool deleteOutside;
        int steps;
    } kCases[] = {{false, false, 0}, {false, true, 0}, {true, false, 0}, {true, true, 1}};
    for (const auto& c : kCases) {
        SizedWindow s(30, 20);
        if (c.movedLayer)
            s.doc().GetLayer(0)->ofsx = 5;
        // Makes sure the offset set above is what the document reports, so that a row tests the
        // case it names.
        ASSERT_EQ(s.doc().HasOffsetOrSizedLayers(), c.movedLayer);
        const int before = s.history().count;
        test::answerNextModal<DialogResize>([&c](DialogResize* d) {
            d->anchorButton(0)->click();
            d->deleteOutsideBox()->setChecked(c.deleteOutside);
            d->okButton()->click();
        });
        s.window.resizeCanvas();
        EXPECT_EQ(s.history().count - before, c.steps) << c.movedLayer << c.deleteOutside;
        EXPECT_EQ(s.doc().width, 30);
    }
}

TEST(CanvasSize, CancelChangesNothing)
{
    SizedWindow s(30, 20);
    test::answerNextModal<DialogResize>([](DialogResize* d) {
        // A new width is typed before the dialog is rejected, so the test fails if typed values
        // are applied without OK.
        typeInto(d->widthEdit(), "80");
        d->reject();
    });
    s.window.resizeCanvas();
    EXPECT_EQ(s.doc().width, 30);
    EXPECT_FALSE(s.history().CanUndo());
}

TEST(ImageSize, LinkedSizeResamplesAsOneStepAndTheDpiFollows)
{
    SizedWindow s(30, 20, 600);
    test::answerNextModal<DialogReso>([](DialogReso* d) {
        typeInto(d->widthEdit(), "15");
        // The linked height follows while typing: half of 30 is 15, so 20 becomes 10.
        EXPECT_EQ(d->heightEdit()->text(), "10");
        // Typed after the size, so it also shows that a new resolution leaves the 15 x 10 just
        // entered alone.
        typeInto(d->resolutionEdit(), "300");
        d->okButton()->click();
    });
    s.window.changeResolution();
    EXPECT_EQ(s.doc().width, 15);
    EXPECT_EQ(s.doc().height, 10);
    EXPECT_EQ(s.doc().GetResolution(), 300);
    EXPECT_EQ(s.history().count, 1);
    EXPECT_EQ(s.lastKind(), vorn::kHistoryDocument);
}

TEST(ImageSize, OnlyTheDpiChangedKeepsThePixels)
{
    SizedWindow s(30, 20, 600);
    s.doc().GetLayer(0)->store32.SetPixel(3, 4, kMarker);
    test::answerNextModal<DialogReso>([](DialogReso* d) {
        typeInto(d->resolutionEdit(), "350");
        d->okButton()->click();
    });
    s.window.changeResolution();
    EXPECT_EQ(s.doc().GetResolution(), 350);
    EXPECT_EQ(s.doc().width, 30);
    // The marker at its old place with its exact colour shows that nothing was resampled.
    EXPECT_EQ(s.pixel(3, 4), kMarker);
    EXPECT_EQ(s.history().count, 1);
    // A change of resolution alone has its own kind of record, unlike the document record of a
    // real resize.
    EXPECT_EQ(s.lastKind(), vorn::kHistoryResolution);

    // The same values again record nothing.
    test::answerNextModal<DialogReso>([](DialogReso* d) { d->okButton()->click(); });
    // The document now has 350, so confirming the dialog untouched must not add a second step.
    s.window.changeResolution();
    EXPECT_EQ(s.history().count, 1);
}

TEST(ImageSize, AnUnlinkedWidthAboveTheLimitIsCutAtTwentyThousand)
{
    SizedWindow s(30, 20, 600);
    test::answerNextModal<DialogReso>([](DialogReso* d) {
        // Has to come before the typing; while linked, the height would follow the width.
        d->constrainBox()->setChecked(false);
        typeInto(d->widthEdit(), "25000");
        // The edit keeps the number as typed; the limit shows only in the document after OK.
        EXPECT_EQ(d->widthEdit()->text(), "25000");
        EXPECT_EQ(d->heightEdit()->text(), "20");
        d->okButton()->click();
    });
    s.window.changeResolution();
    EXPECT_EQ(s.doc().width, 20000);
    EXPECT_EQ(s.doc().height, 20);
}

} // namespace widget_child_size_test

namespace widget_child_size_test {

// Edit > Trimming: without a selection nothing happens and nothing is asked;
// otherwise the canvas becomes the selection's box as one undo step, and
// answering No to the question keeps the layer's pixels outside it.
TEST(Trim, TheSelectionsBoxAsOneStepAndNoKeepsWhatLiesOutside)
{
    for (const bool keepOutside : {false, true}) {
        SCOPED_TRACE(keepOutside ? "No" : "Yes");
        SizedWindow w(100, 80);
        vorn::CMangaLayer& layer = *w.doc().GetLayer(0);
        // The marker at (5, 5) will lie outside the selection and the one at (50, 40) inside it.
        ASSERT_TRUE(layer.store32.FillRect(5, 5, 1, 1, kMarker));
        ASSERT_TRUE(layer.store32.FillRect(50, 40, 1, 1, kMarker));
        const int steps = w.history().count;

        // A question now would be a fault: any modal box is noted and shut.
        test::ModalWatch watch;
        w.window.trimCanvas();
        // Stopped before the second trim, whose question is expected and must be left to the
        // queued answer.
        watch.timer.stop();
        EXPECT_TRUE(watch.seen.isEmpty()) << watch.seen.join(",").toStdString();
        EXPECT_EQ(w.doc().width, 100);
        EXPECT_EQ(w.history().count, steps);

        vorn::CMangaSelection& selection = *w.doc().CurrentSelectionMask();
        // Selects columns 40 to 59 and rows 30 to 49, which gives the 20 x 20 canvas expected
        // below.
        ASSERT_TRUE(selection.mask.FillRect(40, 30, 20, 20, 255));
        // The mask was filled directly, so its outline is built by hand to match.
        selection.outline.Build(selection.mask);
        QString question;
        test::answerNextModal<QMessageBox>([&question, keepOutside](QMessageBox* box) {
            question = box->text();
            box->done(keepOutside ? QMessageBox::No : QMessageBox::Yes);
        });
        w.window.trimCanvas();
        EXPECT_EQ(question, "Do you want to delete the area outside the canvas?");
        EXPECT_EQ(w.doc().width, 20);
        EXPECT_EQ(w.doc().height, 20);
        EXPECT_EQ(w.history().count, steps + 1);
        EXPECT_EQ(w.pixel(10, 10), kMarker) << "the selected pixel, now at the box's place";
        // The box's corner (40, 30) becomes the origin, which puts this pixel at (-35, -25), off
        // the canvas. It can still be read only if the layer kept it.
        EXPECT_EQ(w.pixel(5 - 40, 5 - 30) == kMarker, keepOutside) << "the pixel outside the box";

        // One undo has to bring back the size and both markers, including the one that answering
        // Yes deleted.
        w.window.undo();
        EXPECT_EQ(w.doc().width, 100);
        EXPECT_EQ(w.doc().height, 80);
        EXPECT_EQ(w.pixel(5, 5), kMarker);
        EXPECT_EQ(w.pixel(50, 40), kMarker);
    }
}

} // namespace widget_child_size_test
