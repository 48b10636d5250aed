#pragma once
// The palette dock: the user's named colour swatches. A click on a swatch
// announces its colour (the colour panel makes it the fore colour); the
// dock adds the fore colour as a new named swatch, deletes the selected one
// after a question, edits a swatch by double-click and reorders swatches by
// dragging (unless the palette is locked). Whenever the fore colour changes
// elsewhere, the first swatch of that colour is selected. Every change of
// the list is written to Palette.ini at once.
#include "ui/dialogs/widget_palette_list.h"

#include "engine/support/manga_palette.h"

#include <QString>
#include <QWidget>

class WindowServices;
class QAction;
class QLabel;
class QToolBar;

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

signals:
    // An added swatch became the fore colour: the colour panel follows.
    void foreColourChanged();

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
