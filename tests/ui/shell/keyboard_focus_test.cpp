// Keyboard focus through the real main window: Tab in a dock's field moves
// between the panel's fields and never reaches Window > Show/Hide or another
// document; Return in a field (a dock's, or the transform bar's angle) hands
// the keys back to the canvas, so the next single-key shortcut reaches the
// canvas rather than typing into a field the user did not click.
#include "canvas_window_fixture.h"

#include "engine/edit/free_transform.h"
#include "engine/view/view_transform.h"
#include "ui/canvas/transform_bars.h"
#include "ui/canvas/widget_central.h"
#include "ui/dialogs/dialog_layer_prop.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_layer_list.h"
#include "ui/panels/widget_color.h"
#include "ui/panels/panel_registry.h"
#include "ui/shell/canvas_key_focus.h"
#include "ui/toolbars/option_bar_controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <vector>

namespace keyboard_focus_test {

using canvas_window_fixture::CanvasWindowTest;

class KeyboardFocusTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        CanvasWindowTest::SetUp();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        colour = panelRegistry().colorPanel;
        ASSERT_NE(colour, nullptr);
        // Black, whatever an earlier test left.
        vorn::GetEngineContext()->tools->SetForeColor(0xff000000u);
        colour->syncColor();
        ASSERT_TRUE(colour->info->red->isVisible()) << "the colour dock is shown on a fresh start";
    }

    // The key as the keyboard gives it: to the widget that holds the focus.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, modifiers);
    }

    QStringList visibleDocks() const
    {
        QStringList names;
        for (QDockWidget* dock : window->findChildren<QDockWidget*>())
            if (dock->isVisible())
                names << dock->objectName();
        return names;
    }

    static vorn::TBpp32 foreColour() { return vorn::GetEngineContext()->tools->ForeColor() & 0xffffffu; }

    WidgetColor* colour = nullptr;
};

TEST_F(KeyboardFocusTest, TabMovesBetweenTheColourFieldsAndReturnGivesTheKeysBackToTheCanvas)
{
    WidgetChild* first = addCanvas(300, 200, 72, L"first");
    WidgetChild* second = addCanvas(300, 200, 72, L"second");
    ASSERT_EQ(window->currentChild(), second);
    const QStringList docks = visibleDocks();
    ASSERT_FALSE(docks.isEmpty());
    QLineEdit* red = colour->info->red;
    QLineEdit* green = colour->info->green;
    QLineEdit* blue = colour->info->blue;

    QTest::mouseClick(red, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), red);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), green);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), blue);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), green);
    EXPECT_EQ(window->currentChild(), second) << "Tab switched the document";
    EXPECT_EQ(visibleDocks(), docks) << "Tab hid the panels";

    // A value typed and confirmed, then the keys are the canvas's again.
    QTest::mouseClick(red, Qt::LeftButton);
    red->selectAll();
    QTest::keyClicks(red, QStringLiteral("12"));
    press(Qt::Key_Return);
    EXPECT_EQ(foreColour(), 0x0c0000u);
    EXPECT_EQ(QApplication::focusWidget(), second);
    press(Qt::Key_5);
    EXPECT_TRUE(window->ui->action_SnapRadial->isChecked()) << "the radial snap shortcut did not reach the window";
    EXPECT_EQ(foreColour(), 0x0c0000u) << "the shortcut typed into a colour field";
    EXPECT_EQ(red->text(), QStringLiteral("12"));
    EXPECT_EQ(window->currentChild(), second);
    (void)first;
}

TEST_F(KeyboardFocusTest, ReturnInTheTransformAngleLeavesTheNextShortcutToTheCanvas)
{
    WidgetChild* child = addCanvas(300, 200, 72, L"turned");
    ASSERT_NE(child, nullptr);
    vorn::CMangaLayer& layer = *child->document()->ActiveLayer();
    for (int y = 50; y < 120; ++y)
        for (int x = 80; x < 200; ++x)
            layer.store32.SetPixel(x, y, 0xff2040a0u);
    layer.RebuildLevels();
    child->document()->InvalidateAllCompositeTiles();
    window->ui->action_SelectTransform->trigger();
    WidgetTransform& bar = *window->central->transformBar;
    ASSERT_TRUE(bar.isVisible());
    const vorn::TBpp32 before = foreColour();

    QTest::mouseClick(bar.angleBox, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), bar.angleBox);
    bar.angleBox->selectAll();
    QTest::keyClicks(bar.angleBox, QStringLiteral("30"));
    press(Qt::Key_Return);
    EXPECT_FALSE(bar.isVisible()) << "Return applied the transform";
    EXPECT_EQ(QApplication::focusWidget(), child);

    press(Qt::Key_5);
    EXPECT_TRUE(window->ui->action_SnapRadial->isChecked());
    EXPECT_EQ(foreColour(), before) << "the shortcut typed into the colour panel";
    EXPECT_EQ(colour->info->red->text(), QString::number((before >> 16) & 0xff));
    // The arrow keys turn the view rather than move a field's cursor.
    const double angle = child->editor().View()->transform->angle;
    press(Qt::Key_Left);
    EXPECT_NE(child->editor().View()->transform->angle, angle);
}

// Every field of the docks as the user meets it: Escape, or a click on any
// control of the window that is not a field (a layer row, a tool button, a
// tool bar's check box), hands the keys back to the canvas; a click on
// another field moves them there.
TEST_F(KeyboardFocusTest, EscapeOrAClickOnAControlTakesTheKeysOutOfEveryDockField)
{
    WidgetChild* child = addCanvas(300, 200, 72, L"fields");
    ASSERT_EQ(window->currentChild(), child);
    QList<QWidget*> fields;
    QStringList names;
    for (QDockWidget* dock : window->findChildren<QDockWidget*>())
        for (QWidget* w : dock->findChildren<QWidget*>())
            if (CanvasKeyFocus::isTextField(w) && !w->focusProxy() && w->isVisible() && w->isEnabled() &&
                (w->focusPolicy() & Qt::ClickFocus)) {
                fields << w;
                names << dock->objectName() + QLatin1Char('/') + QString::fromLatin1(w->metaObject()->className());
            }
    // The colour's three fields and the brush size at least.
    ASSERT_GE(fields.size(), 4) << names.join(QLatin1Char(' ')).toStdString();
    WidgetLayerList* layerRows = panelRegistry().layerPanel->list;
    QToolButton* toolButton = nullptr;
    if (auto* tools = window->findChild<QToolBar*>(QStringLiteral("ToolBar")))
        for (QToolButton* button : tools->findChildren<QToolButton*>())
            if (!toolButton && button->isVisible() && button->defaultAction())
                toolButton = button;
    ASSERT_NE(toolButton, nullptr) << "a button of the tool bar";
    QCheckBox* antialias = window->optionBars->bucketAACheck;
    const struct {
        const char* name;
        std::function<void()> leave;
    } ways[] = {
        {"Escape", [] { press(Qt::Key_Escape); }},
        {"a click on a layer row", [&] { QTest::mouseClick(layerRows, Qt::LeftButton, {}, QPoint(80, 10)); }},
        {"a click on a tool button", [&] { QTest::mouseClick(toolButton, Qt::LeftButton); }},
        {"a click on the bucket bar's check box",
         [&] { QTest::mouseClick(antialias, Qt::LeftButton, {}, QPoint(6, antialias->height() / 2)); }},
    };
    for (int i = 0; i < fields.size(); ++i) {
        QWidget* field = fields[i];
        SCOPED_TRACE(names[i].toStdString());
        auto* combo = qobject_cast<QComboBox*>(field);
        QWidget* clickable = combo ? combo->lineEdit() : field;
        for (const auto& way : ways) {
            SCOPED_TRACE(way.name);
            // The bucket's bar with its check box, whatever tool the last click chose.
            window->setTool(4);
            ASSERT_TRUE(antialias->isVisible());
            QTest::mouseClick(clickable, Qt::LeftButton, {}, QPoint(4, clickable->height() / 2));
            ASSERT_EQ(QApplication::focusWidget(), field) << "a click puts the keys into the field";
            way.leave();
            EXPECT_EQ(QApplication::focusWidget(), child);
        }
        // From field to field the keys stay with the field clicked last.
        QWidget* other = fields[(i + 1) % fields.size()];
        if (other != field) {
            QTest::mouseClick(clickable, Qt::LeftButton, {}, QPoint(4, clickable->height() / 2));
            auto* otherCombo = qobject_cast<QComboBox*>(other);
            QWidget* otherClickable = otherCombo ? otherCombo->lineEdit() : other;
            QTest::mouseClick(otherClickable, Qt::LeftButton, {}, QPoint(4, otherClickable->height() / 2));
            EXPECT_EQ(QApplication::focusWidget(), other);
        }
    }
}

// The painter's case: a stroke, a click into the colour's R field, then
// Escape or a click on a layer row, and Ctrl+Z takes the stroke back.
TEST_F(KeyboardFocusTest, AfterLeavingTheColourFieldCtrlZUndoesTheStroke)
{
    WidgetChild* child = addCanvas(300, 200, 72, L"stroke");
    vorn::GetEngineContext()->tools->CurrentBrush()->SetSizeParams(12.0, true, false, 0.0);
    const std::vector<vorn::TBpp32> blank = layerPixels(*child);
    WidgetLayerList* layerRows = panelRegistry().layerPanel->list;
    const struct {
        const char* name;
        std::function<void()> leave;
    } ways[] = {
        {"Escape", [] { press(Qt::Key_Escape); }},
        {"a click on the layer row", [&] { QTest::mouseClick(layerRows, Qt::LeftButton, {}, QPoint(80, 10)); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        drag(child, QPointF(child->width() * 0.3, child->height() * 0.5),
             QPointF(child->width() * 0.7, child->height() * 0.5));
        ASSERT_NE(layerPixels(*child), blank) << "the stroke was not drawn";
        QTest::mouseClick(colour->info->red, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), colour->info->red);
        way.leave();
        press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(layerPixels(*child), blank) << "Ctrl+Z did not undo the stroke";
        EXPECT_EQ(foreColour(), 0u) << "the keys reached the colour field";
    }
}

// A panel hidden while its field has the focus (Window > Show/Hide from the
// menu) hands the keys to the canvas, not to the next widget of the chain,
// which would be a field of another panel or another document's window.
TEST_F(KeyboardFocusTest, HidingThePanelsGivesTheFocusToTheCanvas)
{
    WidgetChild* first = addCanvas(300, 200, 72, L"first");
    WidgetChild* second = addCanvas(300, 200, 72, L"second");
    ASSERT_EQ(window->currentChild(), second);
    QTest::mouseClick(colour->info->blue, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), colour->info->blue);

    window->ui->action_WindowShowHide->trigger();
    ASSERT_TRUE(visibleDocks().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(window->currentChild(), second);
    // Tab on the canvas is Window > Show/Hide again.
    press(Qt::Key_Tab);
    EXPECT_FALSE(visibleDocks().isEmpty());
    EXPECT_EQ(window->currentChild(), second);

    // Without a document the field merely lets go of the keys.
    for (WidgetChild* child : {first, second})
        child->parentWidget()->close();
    ASSERT_EQ(window->currentChild(), nullptr);
    QTest::mouseClick(colour->info->red, Qt::LeftButton);
    window->ui->action_WindowShowHide->trigger();
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    window->ui->action_WindowShowHide->trigger();
}

// A dialog of the main window keeps Qt's own keys: Tab walks every control
// of the dialog (the check box after the name), and Return in its field is
// the dialog's default button, not a hand-back to the canvas behind it.
TEST_F(KeyboardFocusTest, ADialogsFieldsKeepQtsTabAndReturn)
{
    WidgetChild* child = addCanvas(300, 200, 72, L"named");
    ASSERT_NE(child, nullptr);
    // The dialog is gone once it closes: what Tab reached is noted while it is up.
    QString afterTab;
    bool accepted = false;
    test::answerNextModal<DialogLayerProp>([&](DialogLayerProp* dialog) {
        QObject::connect(dialog, &QDialog::accepted, [&] { accepted = true; });
        QApplication::setActiveWindow(dialog);
        if (!QTest::qWaitForWindowActive(dialog))
            return dialog->reject();
        dialog->nameEdit->setFocus(Qt::MouseFocusReason);
        press(Qt::Key_Tab);
        if (QWidget* focus = QApplication::focusWidget())
            afterTab = QString::fromLatin1(focus->metaObject()->className());
        dialog->nameEdit->setFocus(Qt::MouseFocusReason);
        press(Qt::Key_Return);
        if (dialog->isVisible())
            dialog->reject();
    });
    panelRegistry().layerPanel->list->openLayerProperties(0);
    ASSERT_FALSE(afterTab.isEmpty()) << "the dialog did not become active";
    EXPECT_EQ(afterTab, QStringLiteral("QCheckBox")) << "Tab skipped the check box";
    EXPECT_TRUE(accepted) << "Return did not press the dialog's default button";
    EXPECT_EQ(window->currentChild(), child);
}

} // namespace keyboard_focus_test
