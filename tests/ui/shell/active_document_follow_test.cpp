// What the main window does when something changes rather than on a clock:
// the panels and buttons follow the active document as soon as a sub-window
// is activated or closed, the engine takes an option-bar value as soon as it
// is shown, and the window's layout is written to Config.ini once a change
// has settled.
#include "canvas_window_fixture.h"

#include "engine/brush/tool_settings.h"
#include "engine/document/manga_document.h"
#include "ui/canvas/widget_central.h"
#include "ui/kit/document_changes.h"
#include "ui/toolbars/option_bar_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace active_document_follow_test {

using canvas_window_fixture::CanvasWindowTest;

// Drives a real main window with two canvas documents and checks what follows from a switch, a
// close, an option-bar edit or a layout change. The fixture's helpers build a painted canvas and
// read the undo button, whose state differs between the painted and the blank document and so
// shows which one the window has taken up. Most checks come straight after the action, so a late
// update fails them. Waiting is allowed only for the retry after a busy engine and for the layout
// write.
class ActiveDocumentFollowTest : public CanvasWindowTest {
protected:
    QMdiArea& area() const { return *window->central->mdiArea; }

    QMdiSubWindow* subWindowOf(const WidgetChild* child) const
    {
        for (QMdiSubWindow* sub : area().subWindowList())
            if (sub->widget() == child)
                return sub;
        return nullptr;
    }

    // A canvas window with one brush stroke: an undo step to offer.
    WidgetChild* paintedCanvas(const std::wstring& name)
    {
        // Positions are fractions of the widget's size, so the stroke runs across the middle of
        // the canvas whatever size the window gives it.
        WidgetChild* child = addCanvas(240, 180, 72, name);
        window->ui->action_ToolBrush->trigger();
        drag(child, QPointF(child->width() * 0.3, child->height() * 0.3),
             QPointF(child->width() * 0.6, child->height() * 0.5));
        EXPECT_TRUE(window->undoButton->isEnabled());
        return child;
    }

    // Reads the button, not the document's history, so it tells what the window has taken up and
    // can lag behind currentChild().
    bool undoOffered() const { return window->undoButton->isEnabled(); }
};

TEST_F(ActiveDocumentFollowTest, ClickingAnotherDocumentMakesTheButtonsAndPanelsFollowAtOnce)
{
    WidgetChild* painted = paintedCanvas(L"painted");
    WidgetChild* blank = addCanvas(240, 180, 72, L"blank");
    ASSERT_EQ(window->currentChild(), blank);
    // The button was enabled for the painted canvas a moment ago, so this already proves one
    // switch, and it makes the later enabled state meaningful.
    EXPECT_FALSE(undoOffered()) << "the new document has no history";

    int switches = 0;
    // Counts only the signals that carry the Document bit; other kinds of change add 0, so the
    // count is the number of document switches announced.
    QObject::connect(&window->changes, &DocumentChanges::changed, window.get(),
                     [&switches](DocumentChanges::Changes c) { switches += (c & DocumentChanges::Document) ? 1 : 0; });
    // Side by side, so that a click on the painted document's title reaches it.
    area().tileSubWindows();
    QMdiSubWindow* paintedSub = subWindowOf(painted);
    ASSERT_NE(paintedSub, nullptr);
    // Six pixels below the top edge, at half the width, lands on the title bar rather than the
    // canvas, so the click activates without drawing.
    QTest::mouseClick(paintedSub, Qt::LeftButton, Qt::NoModifier, QPoint(paintedSub->width() / 2, 6));
    ASSERT_EQ(window->currentChild(), painted);
    EXPECT_TRUE(undoOffered()) << "no timer was waited for";
    EXPECT_EQ(switches, 1);

    // Leaving a document puts its floating transform back, pixels unchanged.
    const std::vector<vorn::TBpp32> before = layerPixels(*painted);
    window->ui->action_SelectAll->trigger();
    window->ui->action_SelectTransform->trigger();
    ASSERT_TRUE(painted->isTransformFloating());
    // Cleared after the select and transform actions, so that the count below covers this one
    // activation alone.
    switches = 0;
    area().setActiveSubWindow(subWindowOf(blank));
    EXPECT_FALSE(painted->isTransformFloating());
    EXPECT_EQ(layerPixels(*painted), before);
    EXPECT_FALSE(undoOffered());
    EXPECT_EQ(switches, 1);

    // Activating the active window again refreshes nothing.
    area().setActiveSubWindow(subWindowOf(blank));
    EXPECT_EQ(switches, 1);
}

TEST_F(ActiveDocumentFollowTest, ClosingDocumentsHandsThePanelsToTheNextAndThenToNone)
{
    WidgetChild* painted = paintedCanvas(L"painted");
    WidgetChild* blank = addCanvas(240, 180, 72, L"blank");
    ASSERT_FALSE(undoOffered());
    // Closed without a question: nothing was drawn on it.
    subWindowOf(blank)->close();
    QCoreApplication::processEvents();
    ASSERT_EQ(window->currentChild(), painted);
    EXPECT_TRUE(undoOffered());

    // Gives the painted document a selection, so that the deselect button is enabled first and its
    // disabling after the close is a real change.
    window->ui->action_SelectAll->trigger();
    ASSERT_TRUE(window->optionBars->selectDeselectButton->isEnabled());
    // The stroke is not saved: the question is answered "No".
    test::answerNextModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
    // The unsaved stroke makes this close ask, and the answer has to be arranged before the call
    // because the question is modal.
    subWindowOf(painted)->close();
    QCoreApplication::processEvents();
    ASSERT_EQ(window->currentChild(), nullptr);
    EXPECT_FALSE(undoOffered());
    EXPECT_FALSE(window->optionBars->selectDeselectButton->isEnabled()) << "no document: nothing to deselect";
}

TEST_F(ActiveDocumentFollowTest, ASwitchDuringABusyEngineIsTakenUpWhenItEnds)
{
    WidgetChild* painted = paintedCanvas(L"painted");
    WidgetChild* blank = addCanvas(240, 180, 72, L"blank");
    ASSERT_FALSE(undoOffered());
    // The switch itself goes through while the engine is busy: currentChild() changes at once, the
    // undo button keeps the blank document's state, and a nonzero activeSyncRetryId marks the
    // refresh as pending.
    vorn::SetEngineBusy(true);
    area().setActiveSubWindow(subWindowOf(painted));
    ASSERT_EQ(window->currentChild(), painted);
    EXPECT_FALSE(undoOffered()) << "the panels are not rebuilt in the middle of an operation";
    EXPECT_NE(window->activeSyncRetryId, 0);
    vorn::SetEngineBusy(false);
    // Clearing the flag refreshes nothing by itself here; the wait runs the event loop so that the
    // pending retry can fire.
    EXPECT_TRUE(QTest::qWaitFor([this] { return undoOffered(); }, 5000));
    EXPECT_EQ(window->activeSyncRetryId, 0) << "the retry ends with the busy spell";
    (void)blank;
}

TEST_F(ActiveDocumentFollowTest, ABarValueChosenWithTheKeyboardOrMouseIsInForceAtOnce)
{
    const OptionBarControls& bars = *window->optionBars;
    const vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
    // Choosing the tool brings up its bar; the controls below must be visible to take the
    // simulated mouse and key input.
    window->ui->action_ToolFill->trigger();
    ASSERT_TRUE(bars.fillBar->isVisible());

    // The old value is kept and its opposite expected, so the test does not depend on the default
    // setting.
    const bool aa = tools.fillAA;
    QTest::mouseClick(bars.fillAACheck, Qt::LeftButton, Qt::NoModifier,
                      QPoint(6, bars.fillAACheck->height() / 2));
    EXPECT_EQ(tools.fillAA, !aa);

    // Selecting the old text makes the typed digits replace it. The field holds a percentage: 45
    // becomes a ratio of 0.45.
    bars.fillRoundCombo->lineEdit()->selectAll();
    QTest::keyClicks(bars.fillRoundCombo->lineEdit(), QStringLiteral("45"));
    EXPECT_DOUBLE_EQ(tools.fillRoundRatio, 0.45) << "a typed ratio counts before Return";

    bars.fillAlphaSlider->setFocus();
    const int alpha = tools.fillAlpha;
    QTest::keyClick(bars.fillAlphaSlider, Qt::Key_PageDown);
    EXPECT_EQ(tools.fillAlpha, bars.fillAlphaSlider->value());
    // Guards the comparison above, which would also hold if the key had moved nothing; the slider
    // must therefore not start at the end that Page Down moves towards.
    EXPECT_NE(tools.fillAlpha, alpha);
}

TEST_F(ActiveDocumentFollowTest, LayoutChangesReachConfigIniOnceTheySettle)
{
    const QString config = test_support::AppDataFolder() + QStringLiteral("Config.ini");
    // Opens the settings anew at each call, so that the polling below sees a write made since the
    // last look.
    const auto kept = [&config] { return QSettings(config, QSettings::IniFormat).value("main/windowState").toByteArray(); };
    const auto keptGeometry = [&config] {
        return QSettings(config, QSettings::IniFormat).value("main/geometry").toByteArray();
    };
    QDockWidget* layerDock = window->docks[static_cast<int>(DockPanel::Layer)].dock;
    ASSERT_NE(layerDock, nullptr);
    // The order matters: docking again is a change only because the step before floated the dock.
    const struct {
        const char* what;
        std::function<void()> change;
    } kChanges[] = {
        {"window resized", [this] { window->resize(window->width() - 60, window->height() - 40); }},
        {"dock floated", [layerDock] { layerDock->setFloating(true); }},
        {"dock docked again", [layerDock] { layerDock->setFloating(false); }},
        {"bar hidden", [this] { window->undoBar->hide(); }},
    };
    // Whatever the first show changed is written first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return kept() == window->saveState(); }, 5000));
    for (const auto& c : kChanges) {
        SCOPED_TRACE(c.what);
        c.change();
        QCoreApplication::processEvents();
        // State and geometry are joined because a step may alter just one of them. This must run
        // before the delayed write: a layout written at once would already match and fail here.
        ASSERT_NE(kept() + keptGeometry(), window->saveState() + window->saveGeometry()) << "a real change";
        // Both values must match in the same look, so a write of only one of them does not pass.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return kept() == window->saveState() && keptGeometry() == window->saveGeometry(); }, 5000));
    }
}

} // namespace active_document_follow_test
