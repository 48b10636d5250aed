#pragma once
// The background colour dialog. Opened for a document (with a context
// widget) its picker shows each pick on the active document's background at
// once, and the caller puts the document's colour back afterwards; opened for
// a canvas that does not exist yet (no context widget) it previews nowhere.
#include "engine/support/pixel_types.h"
#include "ui/dialogs/placed_dialog.h"

class WidgetColorGradBase;

class DialogBgColor : public PlacedDialog {
    Q_OBJECT
public:
    DialogBgColor(QWidget* context, QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // The colour the picker shows when the dialog is next shown.
    void setColor(vorn::TBpp32 colour);
    // The picked colour, always opaque.
    vorn::TBpp32 selectedColor() const;

    WidgetColorGradBase* picker = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    vorn::TBpp32 colour_ = 0xffffffffu;
};

// The new-canvas swatch's chooser: the dialog without a live target.
bool chooseNewCanvasBackground(QWidget* parent, vorn::TBpp32 initial, vorn::TBpp32& outChosen);
