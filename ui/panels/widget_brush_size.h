#pragma once
// The brush size dock: a grid of preset sizes. A click gives the current
// brush that size, hovering shows it as a circle on the active canvas, and
// the context menu edits the list. The list belongs to the main window.
// GUI thread only.
#include "ui/panels/brush_size_view.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QScrollBar;

class WidgetBrushSize : public QWidget {
    Q_OBJECT
public:
    explicit WidgetBrushSize(QWidget* parent = nullptr);
    ~WidgetBrushSize() override;

    // The size-list editor of another part of the program; empty until that
    // part installs it (the menu entry stays off meanwhile). It edits the
    // list and answers true on OK.
    static std::function<bool(QWidget* parent, std::vector<double>& sizes)> sizeListDialog;

    QSize sizeHint() const override;
    void updateLayout();
    double hoveredSize() const;
    void applyHoveredSize();

    // The sizes shown (not owned; the main window's list) and the file they
    // are written to after an edit (empty: not written).
    std::vector<double>* sizes = nullptr;
    QString sizesPath;

    vorn::CBrushSizeView sizeView;
    bool hiddenByUser = false;
    bool ignoreVisibilityEvents = true;
    QScrollBar* scrollBar = nullptr;
    int wheelAccumulator = 0;
    QAction* editAction = nullptr;

signals:
    // A size was chosen from the list: the brush controls give it to the brush.
    void sizeChosen(double size);

public slots:
    void onScroll(int value);
    void onMenuEdit();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    const std::vector<double>& shownSizes() const;
};
