#pragma once
// The palette dock: the user's named colour swatches. A click on a swatch
// announces its colour (the colour panel makes it the fore colour); the
// dock adds the fore colour as a new named swatch, deletes the selected one
// after a question, edits a swatch by double-click and reorders swatches by
// dragging (unless the palette is locked). Whenever the fore colour changes
// elsewhere, the first swatch of that colour is selected. Every change of
// the list is written to Palette.ini at once.
#include "ui/dialogs/palette_name_fields.h"
#include "ui/panels/palette_list_view.h"

#include "engine/support/manga_palette.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class WindowServices;
class QAction;
class QLabel;
class QScrollBar;
class QToolBar;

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

class WidgetPalette : public QWidget {
    Q_OBJECT
public:
    explicit WidgetPalette(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // Appends, selects it, makes its colour the fore colour and writes the
    // palette file.
    void appendEntry(const vorn::CMangaPalette& entry);
    // The palette file the dock writes (empty: none).
    void setPaletteFile(const QString& path) { paletteFilePath = path; }
    // Reads the palette file into the list and selects the fore colour's
    // swatch.
    void loadPalette();
    // Writes the list to the palette file; false when it could not be written.
    bool savePalette() const;
    void attachTo(WindowServices& main);

    bool hiddenByUser = false;
    bool ignoreVisibilityEvents = true;
    QToolBar* toolBar = nullptr;
    QAction* actionAdd = nullptr;
    QAction* actionDelete = nullptr;
    QLabel* nameLabel = nullptr;
    WidgetPaletteList* list = nullptr;
    bool editable = true;
    QString paletteFilePath;

public slots:
    void onAdd();
    void add(const vorn::CMangaPalette& entry);
    void onDelete();
    void updateControl();
    // Selects the first swatch of the fore colour's red, green and blue.
    void syncPalette();
    void onUiPixelRatioChanged();

protected:
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

// The dock's content for the main window's dock factory.
QWidget* createPaletteDockPanel(WindowServices& main);
