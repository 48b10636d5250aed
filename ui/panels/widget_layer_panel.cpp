/*
 * Carries values both ways between the strip's controls and the active layer. The constructor ties
 * each control to a handler. A handler cancels a pending transform, gets its window from
 * controlTarget, runs an engine command there and has the strip or the sibling panels refreshed.
 * syncFromCurrentLayer goes the other way and sets the controls from the layer; the handlers also
 * call it when there is no layer to change, so a control the user has just moved falls back to the
 * real state. Combo positions and blend ids are translated through one table, shifted by one for
 * folders.
 */
#include "ui/panels/widget_layer_panel.h"

#include "ui/kit/panel_context.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_layer_list.h"
#include "ui/kit/widget_trackbar_simple.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "app/update_flags.h"
#include "ui/kit/document_window.h"
#include "l10n/uitext.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/layer_panel_commands.h"
#include "engine/edit/layer_property_commands.h"
#include "platform/wait_cursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace {

// Blend id and text of each ordinary combo entry, in combo order.
constexpr struct {
    // Handed to the engine as the layer's mode, while the row's position is the combo index:
    // moving a row moves the entry but not the mode it stands for.
    int blendId;
    int textId;
} kBlendModes[] = {
    {1, 10},  {2, 11},  {3, 12},  {5, 28},  {6, 13},  {7, 14},  {8, 16},  {9, 17},  {10, 18},
    {11, 19}, {12, 20}, {13, 21}, {14, 22}, {15, 23}, {16, 24}, {17, 25}, {18, 26},
};
constexpr int kBlendModeCount = static_cast<int>(std::size(kBlendModes));
// Pass-through is no row of the table, since only a folder's combo offers it, so its text is kept
// apart.
constexpr int kPassThroughText = 15;
constexpr int kPassThroughWarning = 27;

QString panelText(int id)
{
    return UiText::layerPanel(AppContext::instance(), id);
}

// Null without a document as well as without an active layer, so a non-null result also tells the
// handlers that they may use the window and its document.
vorn::CMangaLayer* activeLayerOf(DocumentWindow* window)
{
    vorn::CMangaDocument* document = documentOf(window);
    return document ? document->ActiveLayer() : nullptr;
}

// The window whose active layer a control of the panel changes, as
// commandDocumentWindow gives it. The control was set from the layer the
// panel showed: an undo or redo stopped part way is finished first, and
// when that leaves another layer active the control changes nothing (null),
// for the panel to show the layer now active.
DocumentWindow* controlTarget()
{
    DocumentWindow* window = commandDocumentWindow();
    // Kept for comparison only: the step finished below may leave another layer active, so this
    // pointer is not followed afterwards.
    const vorn::CMangaLayer* shown = activeLayerOf(window);
    if (window && window->finishStoppedStep() && activeLayerOf(window) != shown)
        return nullptr;
    return window;
}

} // namespace

// Inverse of indexForBlendId for the same folder flag. Position 4 of a folder's combo drops to row
// 3 and gives id 5; position 4 of an ordinary layer's combo is row 4 and gives id 6.
int WidgetLayerPanel::blendIdForIndex(int index, bool folder)
{
    if (folder) {
        if (index == 0)
            return vorn::kBlendThrough;
        --index;
    }
    // Also catches the -1 of a combo without a current entry. For a folder the index is already
    // lowered here, so 17 is the last position with a row and 18 falls back to pass-through.
    if (index < 0 || index >= kBlendModeCount)
        return folder ? vorn::kBlendThrough : vorn::kBlendNormal;
    return kBlendModes[index].blendId;
}

int WidgetLayerPanel::indexForBlendId(int id, bool folder)
{
    if (folder && id == vorn::kBlendThrough)
        return 0;
    // The position is searched for, not computed, because the ids have a gap: id 5 is in row 3,
    // which a folder's combo shows at position 4.
    for (int i = 0; i < kBlendModeCount; ++i)
        if (kBlendModes[i].blendId == id)
            return folder ? i + 1 : i;
    return 0;
}

// Counts ordinary entries only: a position in a folder's combo must be lowered by one first. Gives
// -1 outside the table.
int WidgetLayerPanel::blendTextId(int index)
{
    return index >= 0 && index < kBlendModeCount ? kBlendModes[index].textId : -1;
}

WidgetLayerPanel::WidgetLayerPanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    // The labels and controls are made without a parent. Adding their row to the layout installed
    // on this widget makes them its children, which also settles who deletes them.
    auto* opacityRow = new QHBoxLayout;
    opacityRow->addWidget(new QLabel(panelText(0)), 2);
    opacityBar = new WidgetTrackbarSimple;
    opacityBar->model.SetRange(3, 255, 255);
    opacityBar->model.enabled = false;
    opacityBar->setEnabled(false);
    // Runs on release, so one drag of the trackbar ends in one command, not one for each value
    // passed on the way.
    opacityBar->releaseCallback = [this]() { applyOpacity(); };
    opacityRow->addWidget(opacityBar, 5);
    percentLabel = new QLabel(QStringLiteral("100%"));
    opacityRow->addWidget(percentLabel, 1);
    layout->addLayout(opacityRow);

    auto* blendRow = new QHBoxLayout;
    blendRow->addWidget(new QLabel(panelText(1)), 2);
    blendCombo = new QComboBox;
    // Without focus, a click on the combo or on the boxes below leaves the keyboard where it was.
    blendCombo->setFocusPolicy(Qt::NoFocus);
    blendCombo->setMaxVisibleItems(20);
    blendRow->addWidget(blendCombo, 6);
    layout->addLayout(blendRow);
    fillBlendModes(true);

    auto* flagRow = new QHBoxLayout;
    protectBox = new QCheckBox(panelText(2));
    clipBox = new QCheckBox(panelText(3));
    lockBox = new QCheckBox(panelText(4));
    for (QCheckBox* box : {protectBox, clipBox, lockBox}) {
        box->setCheckable(true);
        box->setFocusPolicy(Qt::NoFocus);
        flagRow->addWidget(box);
    }
    layout->addLayout(flagRow);
    layout->addStretch();

    // Qt sends activated and clicked for the user's actions, not for setCurrentIndex or
    // setChecked, so filling the strip from a layer does not run these handlers.
    connect(blendCombo, QOverload<int>::of(&QComboBox::activated), this, &WidgetLayerPanel::modeChange);
    connect(protectBox, &QCheckBox::clicked, this, &WidgetLayerPanel::onProtect);
    connect(clipBox, &QCheckBox::clicked, this, &WidgetLayerPanel::onClip);
    connect(lockBox, &QCheckBox::clicked, this, &WidgetLayerPanel::onLock);
}

// Refilling loses the chosen entry and leaves the first one current; a caller showing a layer must
// set the index afterwards, as syncFromCurrentLayer does.
void WidgetLayerPanel::fillBlendModes(bool ordinaryOnly)
{
    const QSignalBlocker blocker(blendCombo);
    blendCombo->clear();
    const vorn::CMangaLayer* layer = activeLayerOf(activeDocumentWindow());
    if (!ordinaryOnly && layer && layer->IsFolder())
        blendCombo->addItem(panelText(kPassThroughText));
    for (const auto& mode : kBlendModes)
        blendCombo->addItem(panelText(mode.textId));
}

void WidgetLayerPanel::syncFromCurrentLayer()
{
    DocumentWindow* window = activeDocumentWindow();
    vorn::CMangaDocument* document = documentOf(window);
    const vorn::CMangaLayer* layer = activeLayerOf(window);
    const QSignalBlocker comboBlock(blendCombo);
    const QSignalBlocker protectBlock(protectBox);
    const QSignalBlocker clipBlock(clipBox);
    const QSignalBlocker lockBlock(lockBox);
    if (!layer) {
        blendCombo->setCurrentIndex(0);
        blendCombo->setEnabled(false);
        opacityBar->model.enabled = false;
        opacityBar->setEnabled(false);
        for (QCheckBox* box : {protectBox, clipBox, lockBox}) {
            box->setEnabled(false);
            box->setChecked(false);
        }
        percentLabel->setEnabled(false);
        percentLabel->setText(QStringLiteral("---"));
        update();
        return;
    }
    // Refilled before the index is set, since a folder's entries stand one position further down
    // than an ordinary layer's.
    fillBlendModes(false);
    blendCombo->setCurrentIndex(indexForBlendId(layer->mode, layer->IsFolder()));
    // Offered for a single selected layer only, as modeChange sets the mode of the active layer
    // alone.
    blendCombo->setEnabled(document->layers.SelectedCount() == 1);
    opacityBar->model.enabled = true;
    opacityBar->setEnabled(true);
    opacityBar->model.SetValue(0, layer->alpha);
    protectBox->setEnabled(layer->kind == vorn::kLayer32bpp);
    protectBox->setChecked(layer->protectAlpha != 0);
    clipBox->setEnabled(document->CanToggleClipping(document->ActiveIndex()));
    clipBox->setChecked(layer->clipping != 0);
    lockBox->setEnabled(true);
    lockBox->setChecked(layer->locked != 0);
    percentLabel->setEnabled(true);
    percentLabel->setText(alphaPercentText(layer->alpha));
    // The value went into the bar's model, not through the widget, so the repaint is asked for
    // here.
    opacityBar->update();
    update();
}

void WidgetLayerPanel::applyOpacity()
{
    cancelPendingTransformOfMain();
    DocumentWindow* window = controlTarget();
    if (!window || !activeLayerOf(window)) {
        syncFromCurrentLayer();
        return;
    }
    const double value = opacityBar->model.GetValue(0);
    // A value that is not finite cannot be converted to int, so it becomes 255. Others lose their
    // fraction, 127.9 giving 127, and the clamp keeps the result within the byte the command
    // takes.
    const int alpha = std::isfinite(value) ? static_cast<int>(value) : 255;
    vorn::SetPanelOpacity(panelEditContext(*window), static_cast<std::uint8_t>(std::clamp(alpha, 0, 255)));
    window->invalidateView();
    syncFromCurrentLayer();
    refreshPanels(UpdateFlags::NAVI_R);
}

// The index only has a meaning together with the kind of layer the combo was filled for: position
// 1 is id 1 in a folder's combo and id 2 in an ordinary one. controlTarget returning null when the
// active layer has changed keeps the two matched.
void WidgetLayerPanel::modeChange(int index)
{
    cancelPendingTransformOfMain();
    DocumentWindow* window = controlTarget();
    vorn::CMangaDocument* document = documentOf(window);
    vorn::CMangaLayer* layer = activeLayerOf(window);
    if (!layer) {
        syncFromCurrentLayer();
        return;
    }
    (void)vorn::SetLayerBlendModeOp(panelEditContext(*window), document->ActiveIndex(),
                                    blendIdForIndex(index, layer->IsFolder()));
    window->invalidateView();
    refreshPanels(UpdateFlags::NAVI_R);
}

void WidgetLayerPanel::onProtect()
{
    cancelPendingTransformOfMain();
    DocumentWindow* window = controlTarget();
    if (!window || !activeLayerOf(window)) {
        syncFromCurrentLayer();
        return;
    }
    vorn::ToggleProtectAlpha(panelEditContext(*window));
    refreshUndoButtons();
    // The command flips the layer's own flag and is not told the state of the box, so the box is
    // set from the layer again.
    syncFromCurrentLayer();
}

void WidgetLayerPanel::onLock()
{
    cancelPendingTransformOfMain();
    DocumentWindow* window = controlTarget();
    if (!window || !activeLayerOf(window)) {
        syncFromCurrentLayer();
        return;
    }
    vorn::ToggleLocked(panelEditContext(*window));
    if (list)
        list->repaintList();
    if (bottom)
        bottom->updatePanel();
    refreshUndoButtons();
    syncFromCurrentLayer();
}

// Tests the layer, not the window, because the warning needs the layer's kind and mode; a layer
// also implies a window.
void WidgetLayerPanel::onClip()
{
    cancelPendingTransformOfMain();
    DocumentWindow* window = controlTarget();
    const vorn::CMangaLayer* layer = activeLayerOf(window);
    if (!layer) {
        syncFromCurrentLayer();
        return;
    }
    {
        // Ends with the block, so the wait cursor is gone before the view and panels are
        // refreshed.
        vorn::CWaitCursorScope wait;
        // Clipping inside a pass-through folder does not work as the user
        // may expect: say so, then do it anyway.
        if (clipBox->isChecked() && layer->IsFolder() && layer->mode == vorn::kBlendThrough)
            QMessageBox::warning(this, QString(), panelText(kPassThroughWarning), QMessageBox::Ok);
        vorn::ToggleClipping(panelEditContext(*window));
    }
    window->invalidateView();
    if (list)
        list->repaintList();
    refreshPanels(UpdateFlags::NAVI_R);
}
