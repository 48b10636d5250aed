#pragma once
// The base of the four widgets that take files dragged in from outside the
// program (document area, brush panel, layer list, reference view). Every
// drag event that reaches one of them also reaches the main window, which
// asks all four whether they could take the dragged data; each overlay then
// shows its target's hint while the answer is yes. What a target accepts and
// what it does with a drop is the derived class's business: it calls these
// handlers first and then accepts the event on its own terms.
#include <QWidget>

class QMimeData;

class WidgetFileDroppableBase : public QWidget {
    Q_OBJECT
public:
    explicit WidgetFileDroppableBase(QWidget* parent = nullptr);

    // Whether this target would take the dragged data.
    virtual bool acceptsDropData(const QMimeData* data) = 0;
    // A short localised hint for this target, two lines.
    virtual QString dropHintText() = 0;

    // Written by the main window while a drag is over it; read by the overlay.
    bool showDropHint = false;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
