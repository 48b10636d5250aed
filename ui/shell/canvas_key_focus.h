#pragma once
// Where the keys go in the main window. The active canvas takes them (the
// main window hands its key presses on) unless the user clicked a field of a
// panel, and these rules keep it so:
// - Tab and Shift+Tab in a field move among the text fields of the same
//   panel (a dock, a tool bar, the bars of the document area), so they
//   neither reach Window > Show/Hide's Tab nor leave the panel for another
//   document's sub-window;
// - Return or Enter in a field, once the field has taken its value, gives
//   the keys back to the canvas;
// - Escape in a field gives the keys back to the canvas, and so does a
//   click on any other control of the window (a layer row, a tool button, a
//   check box), whether or not that control takes the focus itself: only
//   fields keep the keys, and a field a click focused keeps them;
// - a panel or bar hidden while it holds the focus gives the focus to the
//   canvas, where Qt would hand it on to the next widget of the focus chain:
//   a field the user never clicked (whose selected text the next single-key
//   shortcut would replace) or another document.
// Application thread only; installed on the application by the main window.
#include <QObject>
#include <QPointer>

class MainWindow;
class QKeyEvent;
class QWidget;

class CanvasKeyFocus : public QObject {
public:
    explicit CanvasKeyFocus(MainWindow& main);

    // A widget that takes typed text: a line edit, a spin box, an editable
    // combo box.
    static bool isTextField(const QWidget* widget);
    // The widget is a text field or a part of one (a spin box's line edit).
    static bool isInTextField(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True for the main window and every widget under it, floating docks and
    // tool bars included; false inside a dialog, whose keys stay Qt's.
    bool belongsToMainWindow(const QWidget* widget) const;
    // The main window's child that holds the widget (its dock, tool bar or
    // central widget); null outside the main window.
    QWidget* panelOf(QWidget* widget) const;
    // The field of the same panel that Tab (or Shift+Tab) moves to; null when
    // the panel has no other.
    QWidget* nextField(QWidget* field, bool forward) const;
    // The focus to the active canvas; without one (or when the canvas is what
    // goes away) `from` loses the focus, so that the keys reach the main window.
    void giveKeysToCanvas(QWidget* from, const QWidget* leaving = nullptr) const;
    bool handleTab(QWidget* focus, QEvent* event);
    // The end of a click on target, the focus being where it is now.
    void handleRelease(QWidget* target, QWidget* focus);
    bool isCanvas(const QWidget* widget) const;

    MainWindow& main;
    // The focus when the last click began; null between clicks.
    QPointer<QWidget> focusAtPress;
};
