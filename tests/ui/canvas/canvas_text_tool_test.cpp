// The text tool in the canvas window, driven with QTest: a click on an empty
// spot opens the text dialog for a new text layer at that point (OK one
// "Layer (Add Text)" step, Cancel and an empty text leave nothing), and a
// double-click on the text opens it again for editing as one "Text" step.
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

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTabletEvent>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace canvas_text_tool_test {

class CanvasTextToolTest : public canvas_events_fixture::CanvasEventsTest {
protected:
    void SetUp() override
    {
        releaseKeys();
        engine.BuildFromListing({{L"DejaVu Sans", 0}, {L"DejaVu Serif", 0}});
        vorn::SetCurrentTextEngine(&engine);
        DialogText::lastFontIndex = 0;
        DialogText::lastFontEngine = nullptr;
        DialogText::lastCharSize = 24.0;
        DialogText::lastUnitIndex = 0;
        DialogText::lastAntiAlias = true;
        DialogText::lastVertical = false;
        DialogText::lastPosition = {};
        ASSERT_NO_FATAL_FAILURE(openDocument(300, 200, 340, 240));
        vorn::GetCurrentTool()->SelectText();
    }
    void TearDown() override
    {
        vorn::GetCurrentTool()->Clear();
        vorn::SetCurrentTextEngine(nullptr);
        vorn::ClearHeldKeys();
    }

    void pen(QEvent::Type type, QPoint p, double pressure)
    {
        const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton;
        QTabletEvent e(type, QPointF(p), QPointF(window.mapToGlobal(p)), QTabletEvent::Stylus, QTabletEvent::Pen,
                       pressure, 0, 0, 0.0, 0.0, 0, Qt::NoModifier, 1, button, held);
        QCoreApplication::sendEvent(&window, &e);
        EXPECT_TRUE(e.isAccepted()) << "no mouse copy follows";
    }
    void click(QPoint p)
    {
        QTest::mouseMove(&window, p);
        QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, p);
    }
    // Types the text (replacing what is there) and closes the dialog.
    static void answer(const QString& text, bool ok)
    {
        test::answerNextModal<DialogText>([text, ok](DialogText* d) {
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
        const Qt::KeyboardModifiers held = key == Qt::Key_Control ? Qt::ControlModifier
                                           : key == Qt::Key_Shift ? Qt::ShiftModifier
                                                                  : Qt::NoModifier;
        QKeyEvent down(QEvent::KeyPress, key, held);
        deliverKey(down);
        // Any dialog that opens is noted and closed, so that the test
        // cannot hang.
        bool opened = false;
        bool looked = false;
        QTimer::singleShot(100, [&opened, &looked] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened = true;
                dialog->reject();
            }
            looked = true;
        });
        click(at(40, 50));
        ASSERT_TRUE(QTest::qWaitFor([&looked] { return looked; }));
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        deliverKey(up);
        EXPECT_FALSE(opened);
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
    const QPoint onText = at(45, 55);
    QString shown;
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
    EXPECT_EQ(doc().GetLayer(textIndex)->textStyle.GetFirstLine(), L"Bye");
    window.undo();
    EXPECT_EQ(doc().GetLayer(textIndex)->textStyle.GetFirstLine(), L"Hello");
}

} // namespace canvas_text_tool_test
