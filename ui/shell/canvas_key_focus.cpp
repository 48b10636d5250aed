#include "ui/shell/canvas_key_focus.h"

#include "ui/kit/document_window.h"
#include "ui/shell/main_window.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QToolBar>

namespace {

bool isTabKey(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Tab && modifiers == Qt::NoModifier) ||
           (key.key() == Qt::Key_Backtab && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier));
}

bool isReturnKey(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

bool isEscapeKey(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Escape && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool isPointerPress(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
}

bool contains(const QWidget* outer, const QWidget* inner)
{
    for (const QWidget* w = inner; w; w = w->parentWidget())
        if (w == outer)
            return true;
    return false;
}

} // namespace

CanvasKeyFocus::CanvasKeyFocus(MainWindow& main) : main(main)
{
    qApp->installEventFilter(this);
}

bool CanvasKeyFocus::isTextField(const QWidget* widget)
{
    if (!widget)
        return false;
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

bool CanvasKeyFocus::belongsToMainWindow(const QWidget* widget) const
{
    // The window's own widgets and its floating docks and tool bars; a
    // dialog is a window of its own whose keys stay Qt's.
    if (!widget || !contains(&main, widget))
        return false;
    const QWidget* top = widget->window();
    return top == &main || qobject_cast<const QDockWidget*>(top) || qobject_cast<const QToolBar*>(top);
}

bool CanvasKeyFocus::isInTextField(const QWidget* widget)
{
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget())
        if (isTextField(w))
            return true;
    return false;
}

QWidget* CanvasKeyFocus::panelOf(QWidget* widget) const
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (w->parentWidget() == &main)
            return w;
    return nullptr;
}

QWidget* CanvasKeyFocus::nextField(QWidget* field, bool forward) const
{
    const QWidget* panel = panelOf(field);
    for (QWidget* w = forward ? field->nextInFocusChain() : field->previousInFocusChain(); w && w != field;
         w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
        // A spin box's own line edit stands in for the box through its proxy.
        if (w->focusProxy() || !isTextField(w) || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (w->isVisible() && w->isEnabled() && panelOf(w) == panel)
            return w;
    }
    return nullptr;
}

void CanvasKeyFocus::giveKeysToCanvas(QWidget* from, const QWidget* leaving) const
{
    DocumentWindow* window = main.currentChild();
    QWidget* canvas = window ? window->widget() : nullptr;
    if (canvas && canvas->isVisible() && !(leaving && contains(leaving, canvas)))
        canvas->setFocus(Qt::OtherFocusReason);
    else if (from)
        from->clearFocus();
}

bool CanvasKeyFocus::handleTab(QWidget* focus, QEvent* event)
{
    // Claimed before the shortcut map sees it, so Window > Show/Hide's Tab
    // does not fire; the key press that follows moves within the panel.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    const bool forward = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab;
    if (QWidget* next = nextField(focus, forward))
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void CanvasKeyFocus::handleRelease(QWidget* target, QWidget* focus)
{
    // What the press found holds the keys: a field the user was typing in,
    // or a control the click itself focused. A field that took the focus
    // during the click (clicked, or opened by a double click) keeps it.
    const bool heldBefore = focus == focusAtPress;
    focusAtPress = nullptr;
    if (!belongsToMainWindow(focus) || isInTextField(target) || qobject_cast<QMenuBar*>(target))
        return;
    if (isTextField(focus) ? !heldBefore : !isCanvas(focus))
        return;
    giveKeysToCanvas(focus);
}

bool CanvasKeyFocus::isCanvas(const QWidget* widget) const
{
    DocumentWindow* window = main.currentChild();
    const QWidget* canvas = window ? window->widget() : nullptr;
    return canvas && contains(canvas, widget);
}

bool CanvasKeyFocus::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool pointer = isPointerPress(type) || type == QEvent::MouseButtonRelease;
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::Hide && !pointer)
        return false;
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    if (pointer) {
        // A click comes from the window system to the widget under the
        // pointer and, while ignored, goes on to its parents as a copy that is
        // no longer spontaneous: only the first delivery counts. Clicks that
        // a program sends itself are left alone.
        if (!event->spontaneous() || !belongsToMainWindow(widget))
            return false;
        if (isPointerPress(type))
            focusAtPress = focus;
        else if (focus)
            handleRelease(widget, focus);
        return false;
    }
    if (!focus || !belongsToMainWindow(widget))
        return false;

    if (type == QEvent::Hide) {
        // Only a widget inside a window: a hidden window keeps its focus.
        if (!widget->isWindow() && contains(widget, focus))
            giveKeysToCanvas(focus, widget);
        return false;
    }
    if (!isTextField(focus) || !belongsToMainWindow(focus))
        return false;
    const auto& key = *static_cast<QKeyEvent*>(event);
    if (widget == focus && isTabKey(key))
        return handleTab(focus, event);
    // Escape leaves the field: claimed before the shortcut map and the
    // canvas's own Escape see it, the key press hands the keys back.
    if (widget == focus && isEscapeKey(key)) {
        if (type == QEvent::ShortcutOverride)
            event->accept();
        else
            giveKeysToCanvas(focus);
        return true;
    }
    // The field and its parents have had the key and let it go up to the
    // window: the value is taken, the keys are the canvas's again.
    if (type == QEvent::KeyPress && widget->isWindow() && isReturnKey(key))
        giveKeysToCanvas(focus);
    return false;
}
