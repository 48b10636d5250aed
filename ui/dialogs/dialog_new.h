#pragma once
// The modal new-canvas dialog: a standard page (free size, paper presets,
// history, background, colour profiles) and a comic page (size from page
// measures). The dialog itself creates nothing; new_canvas_request.h holds
// what File > New does around it.
#include "ui/dialogs/placed_dialog.h"
#include "ui/dialogs/widget_bg.h"

class QTabWidget;
class WidgetNewComic;
class WidgetNewStandard;

namespace vorn {
class CIccProfileList;
}

// What the dialog needs of the main window, handed in by its caller.
struct NewCanvasEnvironment {
    // The professional edit mode is on: the standard page offers the kind of
    // the first layer.
    bool proMode = false;
    // The ICC profiles found at start-up; not owned, may be null.
    const vorn::CIccProfileList* iccProfiles = nullptr;
    // How the background swatch asks for a colour; empty for the program's
    // colour dialog.
    BackgroundColorChooser chooseBackground;
};

class DialogNew : public PlacedDialog {
    Q_OBJECT
public:
    DialogNew(QWidget* parent, int mode, const NewCanvasEnvironment& environment = {});

    // The tab shown when the dialog is shown (0 standard, 1 comic).
    int initialTab = 0;

    QTabWidget* tabs() const { return tabs_; }
    WidgetNewStandard* standardPage() const { return standard_; }
    WidgetNewComic* comicPage() const { return comic_; }

    // 320 x the interface scale wide; the layout decides the height.
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTabWidget* tabs_ = nullptr;
    WidgetNewStandard* standard_ = nullptr;
    WidgetNewComic* comic_ = nullptr;
};
