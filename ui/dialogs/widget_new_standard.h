#pragma once
// The standard page of the new-canvas dialog: a canvas size typed in pixels,
// centimetres or inches at a resolution, paper presets and the size history,
// the background, the first layer's kind (professional mode only) and the
// colour profiles. The page keeps the pixel size apart from the field texts:
// the fields show the size in their units, widthPixels/heightPixels hold
// what the canvas will get, and each slot says which of the two it changes.
#include "ui/dialogs/new_canvas_history.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QListView;
class QModelIndex;
class QPushButton;
class QStringListModel;
class WidgetBG;
class WidgetSelectColorProfile;

namespace vorn {
class CIccProfileList;
}

class WidgetNewStandard : public QWidget {
    Q_OBJECT
public:
    // proMode: the professional edit mode is on, which adds the first-layer
    // row for the life of the page. profiles: the ICC profiles found at
    // start-up (not owned; may be null).
    WidgetNewStandard(int mode, bool proMode, const vorn::CIccProfileList* profiles, QWidget* parent = nullptr);

    int widthPixels() const { return widthPixels_; }
    int heightPixels() const { return heightPixels_; }
    // The unit combo boxes' indexes: 0 pixel, 1 cm, 2 inch.
    int widthUnit() const;
    int heightUnit() const;
    // The resolution text as a decimal integer, limited to 1..2400.
    int resolution() const;
    // 0 colour layer, 1 8-bit layer; 0 without the first-layer row.
    int layerIndex() const;
    int backgroundIndex() const;
    void setBackgroundIndex(int index);
    // The pixel size and the field's text.
    void setWidthPixels(int v);
    void setHeightPixels(int v);
    // The resolution's text (no limit); the sizes are recomputed from it.
    void setResolution(int v);
    void setLayerIndex(int index);
    // Rewrites the field in the unit, then shows the unit.
    void setWidthUnit(int unit);
    void setHeightUnit(int unit);
    QString rgbProfilePath() const;
    QString cmykProfilePath() const;

    // Appends a preset item to the combo box when the mode is the page's.
    void addPaperPreset(QComboBox* combo, const QString& name, double w, double h, int digit, int wUnit, int hUnit,
                        const QColor& background, int mode);

    // The size history (most recent first).
    const NewCanvasHistory& history() const { return history_; }
    void readHistory(const QString& path);
    // False when the file could not be written.
    [[nodiscard]] bool writeHistory(const QString& path) const;
    void refreshHistoryList();
    void updateDeleteButton();
    // Records the fields as typed, with the resolution text, in front.
    void addToHistory();

    QLineEdit* widthField() const { return widthField_; }
    QLineEdit* heightField() const { return heightField_; }
    QComboBox* paperCombo() const { return paperCombo_; }
    QComboBox* resolutionCombo() const { return resolutionCombo_; }
    // Null without the professional mode.
    QComboBox* layerCombo() const { return layerCombo_; }
    QComboBox* widthUnitCombo() const { return widthUnitCombo_; }
    QComboBox* heightUnitCombo() const { return heightUnitCombo_; }
    QPushButton* exchangeButton() const { return exchangeButton_; }
    QComboBox* backgroundCombo() const { return backgroundCombo_; }
    WidgetBG* swatch() const { return swatch_; }
    QListView* historyList() const { return historyList_; }
    QPushButton* deleteButton() const { return deleteButton_; }
    WidgetSelectColorProfile* colorProfile() const { return colorProfile_; }

public slots:
    void onWidthKeyUp();
    void onHeightKeyUp();
    void onUnitXChanged(int unit);
    void onUnitYChanged(int unit);
    void onDpiChanged(const QString& text);
    void onDpiChanged2(int index);
    void onExchange();
    void onComboBG(int index);
    void onTemplateSelect(int index);
    void onHistoryClick(const QModelIndex& index);
    void onHistoryDelete();

private:
    void keyUp(QLineEdit* field, int unit, int& pixels);
    void unitChanged(QLineEdit* field, int newUnit, int& unit, int pixels);
    // "Color" is chosen through the swatch's colour dialog.
    void onSwatchColorChosen();

    QLineEdit* widthField_ = nullptr;
    QLineEdit* heightField_ = nullptr;
    QComboBox* paperCombo_ = nullptr;
    QComboBox* resolutionCombo_ = nullptr;
    QComboBox* layerCombo_ = nullptr;
    QComboBox* widthUnitCombo_ = nullptr;
    QComboBox* heightUnitCombo_ = nullptr;
    QPushButton* exchangeButton_ = nullptr;
    QComboBox* backgroundCombo_ = nullptr;
    WidgetBG* swatch_ = nullptr;
    QListView* historyList_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QStringList historyTexts_;
    QStringListModel* historyModel_ = nullptr;
    NewCanvasHistory history_;
    // The units the fields are written in.
    int widthUnit_ = 0;
    int heightUnit_ = 0;
    int widthPixels_ = 1600;
    int heightPixels_ = 1200;
    int mode_ = 0;
    WidgetSelectColorProfile* colorProfile_ = nullptr;
};
