#pragma once
// The palette's swatch list, shared by the palette dock and the palette pick
// dialog (each holds its own instance): it shows and reorders the entries it
// holds and announces by signals what the user selected, hovered or edited,
// so that its owner, not the list, decides what follows. GUI thread only.
#include "ui/dialogs/palette_list_view.h"
#include "ui/dialogs/palette_name_fields.h"

#include "engine/support/manga_palette.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QScrollBar;

class WidgetPaletteList : public QWidget {
    Q_OBJECT
public:
    // Runs the palette entry dialog with the title; true when accepted, the
    // fields then holding what the user typed. Empty until the dialog is
    // built: adding and editing are then not offered.
    using NameDialog = std::function<bool(QWidget* parent, const QString& title, PaletteNameFields& fields)>;
    static NameDialog nameDialog;

    explicit WidgetPaletteList(QWidget* parent = nullptr);

    // When i names an entry: its colour becomes the active colour, which is
    // announced, and the entry is selected.
    void selectEntry(int i);
    // Scroll bar and view laid out for the widget's size; repaint.
    void layoutChildren();

    QScrollBar* scrollBar = nullptr;
    vorn::CPaletteListView view;
    std::vector<vorn::CMangaPalette> entries;
    int dragButton = 1;
    bool pointerInside = false;
    vorn::TBpp32 activeColor = 0;
    bool editable = true;

signals:
    void activeColorChanged();
    // The entries were reordered or edited (not added or deleted, which the
    // dock does itself).
    void entriesChanged();
    // The selected or the hovered swatch changed, or the pointer came in or
    // left: whoever shows the swatch's name follows.
    void shownEntryChanged();
    // A double-click edit was accepted, after activeColorChanged() and
    // entriesChanged(): the owner selects the fore colour's swatch again.
    void entryEdited();

public slots:
    void onScroll(int value);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
