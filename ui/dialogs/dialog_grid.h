#pragma once
// The Grid Settings dialog: a pixel grid (cell size and subdivisions) on
// the "Pixel" tab, a centimetre grid on the "Cm" tab. The tab current at OK
// decides which kind of grid holds from then on; the other tab's values are
// kept. The grid is a program setting shared by every document.
#include "ui/dialogs/placed_dialog.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QTabWidget;

namespace vorn {
class CEngineSettings;
}

class WidgetGridPixel : public QWidget {
    Q_OBJECT
public:
    explicit WidgetGridPixel(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {200, 1}; }

    QLineEdit* xEdit = nullptr;
    QLineEdit* yEdit = nullptr;
    QComboBox* subdivisions = nullptr;
};

class WidgetGridCm : public QWidget {
    Q_OBJECT
public:
    explicit WidgetGridCm(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {250, 1}; }

    QLineEdit* xEdit = nullptr;
    QLineEdit* yEdit = nullptr;
};

class DialogGrid : public PlacedDialog {
    Q_OBJECT
public:
    explicit DialogGrid(QWidget* parent = nullptr);

    int currentTab() const;
    // 0 or 1; anything else is ignored.
    void setCurrentTab(int tab);

    // The settings' grid shown on both pages, the tab by its unit.
    void showSettings(const vorn::CEngineSettings& settings);
    // The current tab's values written back, clamped to 5..1000 px with 1..10
    // subdivisions or 0.1..100 cm; text that is no number reads as 0.
    void storeSettings(vorn::CEngineSettings& settings) const;

    WidgetGridPixel* pixelPage() const { return pixel_; }
    WidgetGridCm* cmPage() const { return cm_; }

private:
    QTabWidget* tabs_ = nullptr;
    WidgetGridPixel* pixel_ = nullptr;
    WidgetGridCm* cm_ = nullptr;
};
