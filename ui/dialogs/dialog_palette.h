#pragma once
// The palette pick dialog: the saved palette (Palette.ini) in a swatch list
// of its own, read-only; every swatch the user selects is announced at once,
// and the colour last selected is read when the dialog closes. GUI thread
// only.
#include "engine/support/pixel_types.h"

#include <QDialog>
#include <QString>

class WidgetPaletteList;

// Picks one colour from the saved palette (Palette.ini).
class DialogPalette : public QDialog {
    Q_OBJECT
public:
    explicit DialogPalette(const QString& paletteIniPath, QWidget* parent = nullptr);
    QSize sizeHint() const override;

    WidgetPaletteList* list = nullptr;
    vorn::TBpp32 selectedColour = 0;

signals:
    void activeColorChanged();

public slots:
    void onActiveColorChanged();
};
