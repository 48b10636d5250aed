#pragma once
// The strip at the top of the layer dock: the active layer's opacity,
// blend mode and the flags protect alpha, clipping and lock. It follows the
// active layer of the active canvas window; every change goes through an
// engine command that records one undo step, and every refresh rebuilds
// the whole strip from the layer (under signal blockers, so showing a value
// records nothing).
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class WidgetLayerBottom;
class WidgetLayerList;
class WidgetTrackbarSimple;

class WidgetLayerPanel : public QWidget {
    Q_OBJECT
public:
    explicit WidgetLayerPanel(QWidget* parent = nullptr);

    // The 17 ordinary blend modes in combo order; a folder's combo has
    // "Pass Through" (id 0) in front. Ids without an entry (4, or anything
    // outside the table) show the first entry; an index outside the table
    // chooses normal (1), or pass-through (0) for a folder.
    static int blendIdForIndex(int index, bool folder);
    static int indexForBlendId(int id, bool folder);
    // The text id (layer panel texts) of each ordinary combo entry.
    static int blendTextId(int index);

    void syncFromCurrentLayer();
    // With ordinaryOnly false and a folder active, "Pass Through" first.
    void fillBlendModes(bool ordinaryOnly);
    // The trackbar's release: the active layer (or every selected layer)
    // takes the trackbar's value as one undo step.
    void applyOpacity();

    QComboBox* blendCombo = nullptr;
    WidgetTrackbarSimple* opacityBar = nullptr;
    QLabel* percentLabel = nullptr;
    QCheckBox* clipBox = nullptr;
    QCheckBox* protectBox = nullptr;
    QCheckBox* lockBox = nullptr;
    // Siblings in the dock that a lock or clipping change refreshes; may be
    // null.
    WidgetLayerList* list = nullptr;
    WidgetLayerBottom* bottom = nullptr;

public slots:
    void modeChange(int index);
    void onProtect();
    void onClip();
    void onLock();
};
