#pragma once
// What the three comic effect-line dialogs (concentration, speed and burst
// lines) share: one row per parameter (label, slider, value label), "Reset",
// "Update Randomness" and OK/Cancel; slider values, seed and position kept
// for the program's run; a preview drawn by the engine's line generator as
// coverage at the preview's level and painted into the canvas's filter
// preview through the selection, 150 ms after the last slider movement, at
// once on a release or a button; on OK the same generator with the same seed
// draws full-size coverage that is painted with the fore colour into the
// layer through the selection as one undo step. Preview and OK reseed the engine's random
// sequence before drawing, so they lay out the same lines.
#include "ui/dialogs/filter_dialog_support.h"

#include <QDialog>

#include <vector>

class QBoxLayout;
class QLabel;
class QSlider;

namespace vorn {
class CMangaDocument;
}

// One slider row: its text in the "general" table, range, start value and
// the unit after the value (" %" or " px").
struct EffectLineRow {
    int textId = 0;
    int minimum = 0;
    int maximum = 100;
    int defaultValue = 0;
    const char* unit = " %";
};

// What a dialog class keeps between openings.
struct EffectLineMemory {
    std::vector<int> values;
    int seed = 0;
    RememberedDialogPosition position;
};

class DialogEffectLines : public QDialog {
    Q_OBJECT
public:
    void applyFilter();
    void updatePreview();
    // Slider values into the statics (the remembered values).
    void storeValues();
    // With reset the statics and the seed go back to the defaults; then the
    // sliders take the remembered values.
    virtual void initFromDocument(bool reset);

    int sliderValue(int row) const;
    QSlider* slider(int row) const { return sliders[static_cast<std::size_t>(row)]; }
    QLabel* valueLabel(int row) const { return valueLabels[static_cast<std::size_t>(row)]; }
    int seed() const { return memory.seed; }
    // The lines the preview draws and OK applies: the sliders' shape, the
    // seed, the fore colour and the subclass's own fields.
    virtual vorn::TEffectLinesFilter filterValue() = 0;

public slots:
    // Applies the filter once, then closes.
    void accept() override;
    void onSliderMove(int value);
    void onSliderRelease();
    void onPushReset();
    void onPushSeed();

protected:
    DialogEffectLines(const std::vector<EffectLineRow>& rows, EffectLineMemory& memory, int textBase,
                      QWidget* parent);
    // Lays out the rows and buttons, with `picker` (may be null) and its
    // caption to the left; call once from the subclass constructor.
    void buildLayout(QWidget* picker, int pickerText, int resetText, int seedText);

    virtual QString valueText(int row, int value) const;
    // Back to the start point of the picking widget, if any.
    virtual void resetPicker() {}
    // The value of the kind with what the first five rows (length, its
    // jitter, width, density, spacing jitter), the seed and the fore colour
    // give.
    vorn::TEffectLinesFilter shapeValue(vorn::TEffectLinesFilter::Kind kind) const;
    // The centre rule of the concentration and burst lines: the middle of
    // the document, or of the selection's bounding box.
    static bool selectionBounds(const vorn::CMangaDocument& document, vorn::TRect& bounds);
    // That centre for the active document; x and y stay as they are without one.
    static void centreOfActiveDocument(double& x, double& y);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

    void updateLabels();

private:
    const std::vector<EffectLineRow>& rows;
    EffectLineMemory& memory;
    std::vector<QSlider*> sliders;
    std::vector<QLabel*> valueLabels;
    int textBase = 0;
    int timerId = 0;
    filter_dialog::StillnessTimer stillness;
};
