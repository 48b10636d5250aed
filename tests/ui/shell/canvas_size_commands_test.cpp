// Edit > Canvas Size and Edit > Image Size through the real main window's
// menu: each change is one undo step that Edit > Undo takes back whole, the
// old picture stands where the anchor puts it, and the work runs inside the
// busy indicator with the engine busy only while it lasts.
#include "canvas_window_fixture.h"

#include "engine/history/manga_history.h"
#include "ui/dialogs/dialog_reso.h"
#include "ui/dialogs/dialog_resize.h"
#include "ui/kit/widget_processing.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace canvas_size_commands_test {

using canvas_window_fixture::CanvasWindowTest;

constexpr vorn::TBpp32 kMarker = 0xff204080u;

class CanvasSizeCommandsTest : public CanvasWindowTest {
protected:
    // A 60 x 40 colour document at 300 dpi with one marked pixel at (0, 0).
    WidgetChild* markedDocument()
    {
        WidgetChild* child = addCanvas(60, 40, 300, L"page");
        child->document()->ActiveLayer()->store32.SetPixel(0, 0, kMarker);
        return child;
    }

    static void typeInto(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    static vorn::TBpp32 pixel(WidgetChild* child, int x, int y)
    {
        const vorn::CMangaLayer& layer = *child->document()->ActiveLayer();
        return layer.store32.GetPixel(x - layer.ofsx, y - layer.ofsy);
    }

    void undo()
    {
        window->onEditMenu();
        ASSERT_TRUE(window->ui->action_EditUndo->isEnabled());
        window->ui->action_EditUndo->trigger();
    }

    // Forgets when the busy indicator was last started.
    static void resetIndicator()
    {
        ASSERT_NE(processingIndicator(), nullptr);
        processingIndicator()->startMs = -1;
    }

    static void expectIndicatorFramedTheWork()
    {
        EXPECT_GE(processingIndicator()->startMs, 0) << "the busy indicator was not started";
        EXPECT_FALSE(processingIndicator()->active) << "the busy indicator was not ended";
        EXPECT_FALSE(vorn::GetEngineBusy());
    }
};

TEST_F(CanvasSizeCommandsTest, CanvasSizeFromTheMenuIsOneStepThatUndoTakesBack)
{
    WidgetChild* child = markedDocument();
    vorn::CMangaHistory& history = *child->editor().History();
    const int before = history.count;
    resetIndicator();
    test::answerNextModal<DialogResize>([](DialogResize* d) {
        EXPECT_EQ(d->widthEdit()->text(), QStringLiteral("60"));
        typeInto(d->widthEdit(), QStringLiteral("80"));
        typeInto(d->heightEdit(), QStringLiteral("50"));
        d->anchorButton(8)->click();
        d->okButton()->click();
    });
    window->ui->action_EditResize->trigger();
    EXPECT_EQ(child->document()->width, 80);
    EXPECT_EQ(child->document()->height, 50);
    EXPECT_EQ(history.count, before + 1);
    // Bottom right: the old picture moved by the growth.
    EXPECT_EQ(pixel(child, 20, 10), kMarker);
    expectIndicatorFramedTheWork();

    undo();
    EXPECT_EQ(child->document()->width, 60);
    EXPECT_EQ(child->document()->height, 40);
    EXPECT_EQ(pixel(child, 0, 0), kMarker);

    // Cancel, and an OK that changes nothing, leave no step behind.
    const int afterUndo = history.changeCounter;
    test::answerNextModal<DialogResize>([](DialogResize* d) {
        typeInto(d->widthEdit(), QStringLiteral("90"));
        d->reject();
    });
    window->ui->action_EditResize->trigger();
    test::answerNextModal<DialogResize>([](DialogResize* d) { d->okButton()->click(); });
    window->ui->action_EditResize->trigger();
    EXPECT_EQ(child->document()->width, 60);
    EXPECT_EQ(history.changeCounter, afterUndo);
}

TEST_F(CanvasSizeCommandsTest, LinkedImageSizeFromTheMenuResamplesAsOneStepThatUndoTakesBack)
{
    WidgetChild* child = markedDocument();
    vorn::CMangaHistory& history = *child->editor().History();
    const int before = history.count;
    resetIndicator();
    test::answerNextModal<DialogReso>([](DialogReso* d) {
        typeInto(d->widthEdit(), QStringLiteral("30"));
        EXPECT_EQ(d->heightEdit()->text(), QStringLiteral("20"));
        typeInto(d->resolutionEdit(), QStringLiteral("150"));
        d->okButton()->click();
    });
    window->ui->action_EditResolution->trigger();
    EXPECT_EQ(child->document()->width, 30);
    EXPECT_EQ(child->document()->height, 20);
    EXPECT_EQ(child->document()->GetResolution(), 150);
    EXPECT_EQ(history.count, before + 1);
    expectIndicatorFramedTheWork();

    undo();
    EXPECT_EQ(child->document()->width, 60);
    EXPECT_EQ(child->document()->height, 40);
    EXPECT_EQ(child->document()->GetResolution(), 300);
    EXPECT_EQ(pixel(child, 0, 0), kMarker);
}

} // namespace canvas_size_commands_test
