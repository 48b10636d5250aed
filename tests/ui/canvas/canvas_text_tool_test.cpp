// The text tool in the canvas window, driven with QTest: a click on an empty
// spot opens the text dialog for a new text layer at that point (OK one
// "Layer (Add Text)" step, Cancel and an empty text leave nothing), and a
// double-click on the text opens it again for editing as one "Text" step.
// Memory running out during that edit never leaves the previewed (or a
// half restored) text without an undo step. This file gives the canvas
// tests' program its failing operator new.
#include "canvas_events_fixture.h"

#include "ui/dialogs/dialog_text.h"
#include "ui/dialogs/modal_driver.h"

#include "engine/brush/current_tool.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/text_layer_commands.h"
#include "engine/history/manga_history.h"
#include "engine/support/held_keys.h"
#include "engine/text/gdi/text_engine_win.h"
#include "engine/view/canvas_view.h"
#include "platform/key_state.h"

#include "support/failing_allocations.h"
#include "support/failing_new.h"
#include "support/text_edit_state.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTabletEvent>
#include <QTimerEvent>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

namespace canvas_text_tool_test {

// Drives the text tool through mouse, pen and key events sent to a real canvas window, then judges
// the result by the document's layers and its undo history. The text dialog is modal, so a test
// queues its answer before the click that opens the dialog. The fixture sets up a text engine, the
// dialog's remembered values and a document for the tests to share. The last test also runs the
// edit with allocations refused at chosen points, comparing the document's text state before and
// after.
class CanvasTextToolTest : public canvas_events_fixture::CanvasEventsTest {
protected:
    void SetUp() override
    {
        // Keys held at the end of an earlier test would otherwise change what a click does here.
        releaseKeys();
        engine.BuildFromListing({{L"DejaVu Sans", 0}, {L"DejaVu Serif", 0}});
        vorn::SetCurrentTextEngine(&engine);
        // These are static members of the dialog and outlive a test, so they are reset to give
        // each test the same starting style. The engine pointer matters most: the engine is a
        // member of the fixture, and gtest builds a new fixture for each test, so a kept pointer
        // would name a destroyed one.
        DialogText::lastFontIndex = 0;
        DialogText::lastFontEngine = nullptr;
        DialogText::lastCharSize = 24.0;
        DialogText::lastUnitIndex = 0;
        DialogText::lastAntiAlias = true;
        DialogText::lastVertical = false;
        DialogText::lastPosition = {};
        // A fatal failure inside a helper ends only that helper; the macro makes SetUp return too.
        ASSERT_NO_FATAL_FAILURE(openDocument(300, 200, 340, 240));
        vorn::GetCurrentTool()->SelectText();
    }
    void TearDown() override
    {
        vorn::GetCurrentTool()->Clear();
        // The engine is destroyed with the fixture, after TearDown, so the global pointer to it
        // has to be cleared first.
        vorn::SetCurrentTextEngine(nullptr);
        vorn::ClearHeldKeys();
    }

    void pen(QEvent::Type type, QPoint p, double pressure)
    {
        // As in Qt's own events, a move has no button that caused it, while press and release name
        // the left one. The held buttons are those after the event, so a release reports none.
        const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton;
        QTabletEvent e(type, QPointF(p), QPointF(window.mapToGlobal(p)), QTabletEvent::Stylus, QTabletEvent::Pen,
                       pressure, 0, 0, 0.0, 0.0, 0, Qt::NoModifier, 1, button, held);
        QCoreApplication::sendEvent(&window, &e);
        EXPECT_TRUE(e.isAccepted()) << "no mouse copy follows";
    }
    void click(QPoint p)
    {
        // The window is given the pointer's position before the button goes down, as with a real
        // mouse.
        QTest::mouseMove(&window, p);
        QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, p);
    }
    // Types the text (replacing what is there) and closes the dialog.
    static void answer(const QString& text, bool ok)
    {
        // The lambda runs after this function has returned, so it takes copies of the text and the
        // flag.
        test::answerNextModal<DialogText>([text, ok](DialogText* d) {
            // Typing over a full selection replaces the old text. An empty string types nothing
            // and would leave the old text standing, hence the clear() below.
            d->textEdit->selectAll();
            if (!text.isEmpty())
                QTest::keyClicks(d->textEdit, text);
            else
                d->textEdit->clear();
            if (ok)
                d->accept();
            else
                d->reject();
        });
    }

    vorn::CTextEngineWin engine;
};

TEST_F(CanvasTextToolTest, AClickPlacesANewTextLayerAsOneStepOnlyWhenTextWasTyped)
{
    // The rows share one document, and the order counts: the first two expect the plain layer to
    // be still active, which the typed row ends.
    struct TRow {
        const char* what;
        QString text;
        bool ok;
        bool kept;
    };
    const TRow rows[] = {
        {"cancelled", QStringLiteral("Gone"), false, false},
        {"empty", QString(), true, false},
        {"typed", QStringLiteral("Hello"), true, true},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        // Counts are taken afresh for each row, so a row is judged by what it adds: the typed row
        // goes from 1 layer to 2 and from 0 steps to 1.
        const int layers = doc().LayerCount();
        const int steps = history().count;
        answer(row.text, row.ok);
        click(at(40, 50));
        EXPECT_EQ(doc().LayerCount(), layers + (row.kept ? 1 : 0));
        EXPECT_EQ(history().count, steps + (row.kept ? 1 : 0));
        if (!row.kept) {
            EXPECT_EQ(doc().ActiveLayer()->kind, static_cast<std::uint32_t>(vorn::kLayer32bpp));
            continue;
        }
        const vorn::CMangaLayer& layer = *doc().ActiveLayer();
        EXPECT_EQ(layer.kind, static_cast<std::uint32_t>(vorn::kLayerText));
        EXPECT_EQ(layer.name, L"Hello");
        EXPECT_EQ(lastStep(), vorn::kUndoAddText);
        // The click was at document point (40, 50), and the new layer's text offset is exactly
        // that point.
        EXPECT_EQ(layer.tofsx, 40);
        EXPECT_EQ(layer.tofsy, 50);
        EXPECT_GT(layer.store32.width, 10);
    }
    window.undo();
    EXPECT_EQ(doc().LayerCount(), 1) << "one undo takes the new text layer away";
}

TEST_F(CanvasTextToolTest, APenTapPlacesANewTextAsAClickDoes)
{
    const int layers = doc().LayerCount();
    answer(QStringLiteral("Pen"), true);
    // All three events use one point: a move that goes nowhere must not turn the tap into
    // something else.
    const QPoint tap = at(60, 30);
    pen(QEvent::TabletPress, tap, 0.6);
    pen(QEvent::TabletMove, tap, 0.5);
    pen(QEvent::TabletRelease, tap, 0.0);
    ASSERT_EQ(doc().LayerCount(), layers + 1);
    const vorn::CMangaLayer& layer = *doc().ActiveLayer();
    EXPECT_EQ(layer.kind, static_cast<std::uint32_t>(vorn::kLayerText));
    EXPECT_EQ(layer.name, L"Pen");
    EXPECT_EQ(layer.tofsx, 60);
    EXPECT_EQ(layer.tofsy, 30);
    EXPECT_EQ(lastStep(), vorn::kUndoAddText);
}

TEST_F(CanvasTextToolTest, AClickWithAKeyHeldPlacesNoText)
{
    for (const int key : {Qt::Key_Space, Qt::Key_Control, Qt::Key_Shift}) {
        SCOPED_TRACE(key);
        // Space is no modifier in Qt, so its press carries none. The later click carries no
        // modifier for any of the keys; the hold is known from the key event alone.
        const Qt::KeyboardModifiers held = key == Qt::Key_Control ? Qt::ControlModifier
                                           : key == Qt::Key_Shift ? Qt::ShiftModifier
                                                                  : Qt::NoModifier;
        QKeyEvent down(QEvent::KeyPress, key, held);
        deliverKey(down);
        // Any dialog that opens is noted and closed, so that the test
        // cannot hang.
        bool opened = false;
        bool looked = false;
        // The timer fires inside the dialog's own event loop if one opened, otherwise in the wait
        // below.
        QTimer::singleShot(100, [&opened, &looked] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened = true;
                dialog->reject();
            }
            looked = true;
        });
        click(at(40, 50));
        // The timer writes to two locals of this round. Waiting for it keeps it from firing after
        // they are gone, or from closing a dialog of the next round.
        ASSERT_TRUE(QTest::qWaitFor([&looked] { return looked; }));
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        deliverKey(up);
        EXPECT_FALSE(opened);
        // The document is shared by the three rounds, so one stray layer or step would show in the
        // later rounds too.
        EXPECT_EQ(doc().LayerCount(), 1);
        EXPECT_EQ(history().count, 0);
    }
}

TEST_F(CanvasTextToolTest, ADoubleClickOnTheTextEditsItAsOneTextStep)
{
    answer(QStringLiteral("Hello"), true);
    click(at(40, 50));
    ASSERT_EQ(doc().LayerCount(), 2);
    const int textIndex = doc().ActiveIndex();
    // A click on the text itself opens no second new text.
    const int steps = history().count;
    // Five pixels right of and below the point where the text was placed, so inside its drawn
    // area.
    const QPoint onText = at(45, 55);
    QString shown;
    // Queued before the single click on purpose: were that click to open a dialog, it would use up
    // this answer and the checks below would fail.
    test::answerNextModal<DialogText>([&shown](DialogText* d) {
        shown = d->textEdit->toPlainText();
        d->textEdit->selectAll();
        QTest::keyClicks(d->textEdit, QStringLiteral("Bye"));
        d->accept();
    });
    click(onText);
    QTest::mouseDClick(&window, Qt::LeftButton, Qt::NoModifier, onText);
    EXPECT_EQ(shown, QStringLiteral("Hello\n"));
    EXPECT_EQ(doc().LayerCount(), 2);
    EXPECT_EQ(history().count, steps + 1);
    EXPECT_EQ(lastStep(), vorn::kUndoText);
    // Looked up again by index rather than through a kept pointer, both after the edit and after
    // the undo.
    EXPECT_EQ(doc().GetLayer(textIndex)->textStyle.GetFirstLine(), L"Bye");
    window.undo();
    EXPECT_EQ(doc().GetLayer(textIndex)->textStyle.GetFirstLine(), L"Hello");
}

// A double-click on a text layer or a text object, the dialog's preview
// drawn, then OK or Cancel, with each checked allocation of the edit (the
// copy kept before the dialog, the preview, the close) refused in turn (and
// only that one refused): the document ends as the double-click found it,
// or with one step whose undo gives it back exactly; an OK that memory
// running out undid is said.
TEST_F(CanvasTextToolTest, MemoryRunningOutDuringTheEditLeavesTheTextUndoable)
{
    answer(QStringLiteral("Hello"), true);
    click(at(40, 50));
    ASSERT_EQ(doc().LayerCount(), 2);
    int vectorIndex = 0;
    vorn::CMangaLayer* vector = doc().AddVectorLayer(&vectorIndex, false);
    ASSERT_NE(vector, nullptr);
    vorn::CMangaVectorObject* object = vector->objects.AppendNew();
    ASSERT_NE(object, nullptr);
    object->SetDocument(&doc());
    object->MakeText(L"");
    // The layer's style gives the object a complete, already used style; only its lines are then
    // replaced.
    object->textStyle = doc().GetLayer(1)->textStyle;
    object->textStyle.lines = {L"Old"};
    // The object's box starts 80 pixels below the layer's text, so (45, 55) falls on the layer's
    // text and (45, 135) on the object's.
    object->box.x = 40;
    object->box.y = 130;
    ASSERT_TRUE(object->RenderText(object->textStyle));
    // Both styles are kept so that a run that fails can be repaired without relying on the undo
    // history.
    const vorn::TTextStyle objectStyle = object->textStyle;
    const vorn::TTextStyle layerStyle = doc().GetLayer(1)->textStyle;

    // The step count alone would not do, because the runs undo their steps and carry on with the
    // same history.
    const auto undoable = [this] { return history().count + history().undoOffset; };
    struct Case {
        const char* what;
        QPoint on;
        bool object;
        bool ok;
    };
    const Case cases[] = {
        {"text layer, Cancel", at(45, 55), false, false},
        {"text layer, OK", at(45, 55), false, true},
        {"text object, Cancel", at(45, 135), true, false},
        {"text object, OK", at(45, 135), true, true},
    };
    for (const Case& c : cases) {
        // Written by run() and read by undoableBack(), so a run has to come before the check.
        vorn::test::TDocState opened;
        struct Run {
            bool threw = false;
            int refused = 0;
            int used = 0;
            bool previewed = false;
        };
        // A negative allowance means no refusal, which serves for counting: if the counter starts
        // at 1073741824 and ends at 1073741700, the edit used 124 allocations. With a real
        // allowance the used figure has no meaning and is not read.
        const auto run = [&](int allowed, int refusals) {
            constexpr int kUnlimited = 1 << 30;
            Run r;
            std::unique_ptr<vorn::test::TFailingAllocations> failing;
            test::answerNextModal<DialogText>([&](DialogText* d) {
                d->textEdit->selectAll();
                QTest::keyClicks(d->textEdit, QStringLiteral("A much longer text"));
                // The clock is set far ahead and the timer's tick sent by hand, so the preview is
                // drawn at once with no real waiting.
                d->clock = [] { return std::int64_t{1} << 40; };
                QTimerEvent tick(d->applyTimerId);
                QCoreApplication::sendEvent(d, &tick);
                r.previewed = vorn::test::TextEditStateOf(doc()) != opened;
                if (c.ok)
                    d->accept();
                else
                    d->reject();
            });
            // editTextAtPointer() takes no point and works from the last move. The move, the
            // snapshot and the queued answer all come before the guard below, so they are not
            // counted or refused.
            mouse(QEvent::MouseMove, c.on, Qt::NoButton);
            opened = vorn::test::TextEditStateOf(doc());
            failing = std::make_unique<vorn::test::TFailingAllocations>(allowed < 0 ? kUnlimited : allowed, refusals,
                                                                        vorn::test::EAllocations::kChecked);
            try {
                EXPECT_TRUE(window.editTextAtPointer()) << c.what;
            } catch (const std::bad_alloc&) {
                r.threw = true;
            }
            // The counters are read while the guard still stands, before the cleanup that follows.
            r.refused = vorn::test::allocationsRefused;
            r.used = kUnlimited - vorn::test::allocationsLeft;
            failing.reset();
            // If memory ran out before the dialog opened, the answer is still queued. It refers to
            // this run's locals, so it must not reach the next run.
            test::dropPendingAnswers();
            return r;
        };
        // The document as the double-click found it, or changed with one
        // new step whose undo gives it back; undoes that step.
        const auto undoableBack = [&](int before) {
            if (vorn::test::TextEditStateOf(doc()) == opened)
                return undoable() == before;
            if (undoable() != before + 1)
                return false;
            window.undo();
            return vorn::test::TextEditStateOf(doc()) == opened;
        };
        int count = undoable();
        // A run without refusals proves that the edit works and gives the number of allocations
        // the sweeps draw their points from.
        const Run counted = run(-1, -1);
        ASSERT_FALSE(counted.threw) << c.what;
        EXPECT_TRUE(counted.previewed) << c.what << ": the preview draws into the document";
        if (c.ok) {
            const vorn::TTextStyle& edited =
                c.object ? doc().GetLayer(vectorIndex)->objects.Get(0)->textStyle : doc().GetLayer(1)->textStyle;
            EXPECT_EQ(edited.GetFirstLine(), L"A much longer text") << c.what << ": the text under the pointer is edited";
        }
        // Besides checking the undo, this puts the document back for the sweeps.
        ASSERT_TRUE(undoableBack(count)) << c.what << ": unrefused";
        ASSERT_GT(counted.used, 0) << c.what;
        for (const vorn::test::TRefusalSweep& sweep : vorn::test::kRefusalSweeps) {
            int wrong = 0;
            int unsaid = 0;
            int runs = 0;
            for (int allowed : vorn::test::RefusalPoints(counted.used, 24)) {
                count = undoable();
                const Run r = run(allowed, sweep.refusals);
                ++runs;
                // Taken before undoableBack(), which may undo the step and so hide both facts.
                const bool same = vorn::test::TextEditStateOf(doc()) == opened;
                const int added = undoable() - count;
                const bool unchanged = same && added == 0;
                if (!undoableBack(count)) {
                    ++wrong;
                    ADD_FAILURE() << c.what << ", " << sweep.what << " " << allowed << ": the document "
                                  << (same ? "unchanged" : "changed") << ", " << added << " steps added"
                                  << (r.threw ? ", memory running out said" : "") << ": no step that undoes it";
                    // Later runs start from whole texts again.
                    vorn::CMangaLayer& text = *doc().GetLayer(1);
                    // The guard has ended by now, so these renders have memory. The history is
                    // left as it is, since the count is read anew for each run.
                    text.textStyle = layerStyle;
                    ASSERT_TRUE(text.RenderText(text.textStyle));
                    vorn::CMangaVectorObject& back = *doc().GetLayer(vectorIndex)->objects.Get(0);
                    back.textStyle = objectStyle;
                    ASSERT_TRUE(back.RenderText(back.textStyle));
                    continue;
                }
                // Cancel is left out, because an unchanged document is its proper result. An OK
                // that got through despite a refusal has added a step and is not counted either.
                if (c.ok && r.refused > 0 && unchanged && !r.threw)
                    ++unsaid;
            }
            EXPECT_EQ(unsaid, 0) << c.what << ", " << sweep.what << ": an OK lost to memory running out was not said";
            // The wrong runs have each been reported as a failure already, so their number is only
            // printed.
            std::printf("[ %s, %s ] %d of %d runs wrong\n", c.what, sweep.what, wrong, runs);
        }
    }
}

} // namespace canvas_text_tool_test
