// The main window's bars: the tool bar of the seventeen tools on the left,
// the undo bar and the option bars at the top, the nine snap buttons, the
// slots that keep bar controls in step with each other, the copy of the bar
// values into the engine, and the bar values kept in Config.ini.
#include "ui/shell/main_window.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "app/update_flags.h"
#include "ui/kit/document_window.h"
#include "l10n/uitext.h"
#include "ui/toolbars/option_bar_controls.h"
#include "ui_main_window.h"

#include "engine/brush/tool_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/selection.h"
#include "engine/document/snap_settings.h"
#include "engine/edit/engine_context.h"
#include "engine/view/editor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

namespace {

constexpr int kToolIcons = 24;

// The tool bar's groups, by tool index; not the index order.
const std::vector<std::vector<int>> kToolGroups = {
    {0, 2, 1}, {3}, {6, 4, 5}, {7, 8, 9, 10, 11}, {12, 13, 14}, {15, 16}};

// Describes one snap action; the row's position in kSnapButtons is also the action's index in
// snapActions.
struct SnapButtonRow {
    const char* icon;
    bool checkable;
    bool checked;
    int toolTipId; // common text
};

// Only the first row starts checked, so snapping begins switched off. The last row is a plain
// command and keeps no checked state.
const SnapButtonRow kSnapButtons[kSnapActionCount] = {
    {":/images/snap_off.png", true, true, 15},      {":/images/snap_para.png", true, false, 16},
    {":/images/snap_xy.png", true, false, 17},      {":/images/snap_four.png", true, false, 54},
    {":/images/snap_radial.png", true, false, 18},  {":/images/snap_circle.png", true, false, 57},
    {":/images/snap_curve.png", true, false, 58},   {":/images/snap_3d.png", true, false, 120},
    {":/images/snap_setting.png", false, false, 19},
};

// The bar values kept in Config.ini: each key, how the control shows a
// stored value and what it stores.
struct BarSetting {
    // Exactly one of the three member pointers is set in each row. The code that walks the table
    // tests check, then combo, and takes spin without a test, so a row with none of them would
    // dereference a null member pointer.
    const char* key;
    QCheckBox* OptionBarControls::*check;
    QComboBox* OptionBarControls::*combo;
    QSpinBox* OptionBarControls::*spin;
};

// Combo boxes are stored by index, not by text: reordering a box's entries changes what an already
// stored value selects. Renaming a key makes the value kept under the old one go unread.
const BarSetting kBarSettings[] = {
    {"tool/brushAA", &OptionBarControls::brushAACheck, nullptr, nullptr},
    {"tool/brushCorrection", nullptr, &OptionBarControls::brushCorrectionCombo, nullptr},
    {"tool/eraserEdge", &OptionBarControls::eraserEdgeCheck, nullptr, nullptr},
    {"tool/fillAA", &OptionBarControls::fillAACheck, nullptr, nullptr},
    {"tool/selectAA", &OptionBarControls::selectAACheck, nullptr, nullptr},
    {"tool/selectPenAA", &OptionBarControls::selectPenAACheck, nullptr, nullptr},
    {"tool/bucketAA", &OptionBarControls::bucketAACheck, nullptr, nullptr},
    {"tool/bucketExtend", nullptr, &OptionBarControls::bucketExtendCombo, nullptr},
    {"tool/wandAA", &OptionBarControls::wandAACheck, nullptr, nullptr},
    {"tool/wandExtend", nullptr, &OptionBarControls::wandExtendCombo, nullptr},
    {"tool/divideX", nullptr, nullptr, &OptionBarControls::divideXSpin},
    {"tool/divideY", nullptr, nullptr, &OptionBarControls::divideYSpin},
    {"tool/divideUnitX", nullptr, &OptionBarControls::divideUnitXCombo, nullptr},
    {"tool/divideUnitY", nullptr, &OptionBarControls::divideUnitYCombo, nullptr},
    {"tool/textAA", &OptionBarControls::textAACheck, nullptr, nullptr},
    {"tool/BucketLeakChk", &OptionBarControls::bucketLeakCheck, nullptr, nullptr},
    {"tool/BucketLeakCmbIdx", nullptr, &OptionBarControls::bucketLeakCombo, nullptr},
    {"tool/WandLeakChk", &OptionBarControls::wandLeakCheck, nullptr, nullptr},
    {"tool/WandLeakCmbIdx", nullptr, &OptionBarControls::wandLeakCombo, nullptr},
};

} // namespace

// Needs createToolActions() to have run, since the tool bar takes its actions from toolActions by
// index. It builds the undo bar and the snap actions next, then the option bars, which receive
// those snap actions, and connects the controls last.
void MainWindow::createToolBars()
{
    // The bars' icons live in the static widget library: linked in only when named.
    Q_INIT_RESOURCE(bars);
    const AppContext* context = AppContext::instance();

    toolBar = new QToolBar;
    toolBar->setIconSize(QSize(kToolIcons, kToolIcons));
    // Qt identifies a tool bar by its object name when it saves and restores a window's layout, so
    // the name should stay stable and unique.
    toolBar->setObjectName(QStringLiteral("ToolBar"));
    for (std::size_t group = 0; group < kToolGroups.size(); ++group) {
        // Separators go between groups only, so none stands before the first.
        if (group != 0)
            toolBar->addSeparator();
        for (int tool : kToolGroups[group])
            toolBar->addAction(toolActions.at(tool));
    }
    addToolBar(Qt::LeftToolBarArea, toolBar);

    undoBar = new QToolBar;
    undoBar->setObjectName(QStringLiteral("UndoBar"));
    // Each row holds the address of the member it fills, so the loop below sets undoButton and
    // redoButton before they are added to the bar.
    const struct {
        QToolButton** member;
        const char* name;
        const char* icon;
        int toolTipId;
    } kUndoButtons[] = {{&undoButton, "UndoUndo", ":/images/button_undo.png", 63},
                        {&redoButton, "UndoRedo", ":/images/button_redo.png", 64}};
    for (const auto& row : kUndoButtons) {
        auto* button = new QToolButton;
        button->setObjectName(QLatin1String(row.name));
        button->setIcon(QIcon(QString::fromLatin1(row.icon)));
        // Clicking the button leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(UiText::common(context, row.toolTipId));
        *row.member = button;
    }
    undoBar->addWidget(undoButton);
    undoBar->addWidget(redoButton);
    addToolBar(Qt::TopToolBarArea, undoBar);

    for (int i = 0; i < kSnapActionCount; ++i) {
        const SnapButtonRow& row = kSnapButtons[i];
        // The window is the parent and so owns the action; the option bars only get pointers to
        // it.
        auto* action = new QAction(QIcon(QString::fromLatin1(row.icon)), QString(), this);
        action->setCheckable(row.checkable);
        action->setChecked(row.checked);
        action->setToolTip(UiText::common(context, row.toolTipId));
        snapActions[static_cast<std::size_t>(i)] = action;
    }

    optionBars = std::make_unique<OptionBarControls>();
    SnapActionRow row{};
    // The row must have room for all kSnapActionCount actions, as std::copy does not check the
    // size of its target.
    std::copy(snapActions.begin(), snapActions.end(), row.begin());
    buildOptionBars(*this, context, row, *optionBars);
    OptionBarControls& bars = *optionBars;

    // The brush and dot type boxes mirror each other through these two slots, so both must offer
    // the same entries in the same order.
    connect(bars.brushTypeCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &MainWindow::onBrushTypeIndex);
    connect(bars.dotTypeCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &MainWindow::onDotTypeIndex);
    // The signal is pressed, not clicked, so the selection is dropped when the mouse button goes
    // down.
    for (QPushButton* button : {bars.wandDeselectButton, bars.selectDeselectButton, bars.selectPenDeselectButton})
        connect(button, &QPushButton::pressed, this, &MainWindow::onSelectDeselect);
    // QComboBox sends activated only for a choice by the user, so setting these boxes from code
    // does not reach updateGradPreview().
    for (QComboBox* combo : {bars.gradTypeCombo, bars.gradShapeCombo, bars.gradEdgeCombo.get()})
        connect(combo, qOverload<int>(&QComboBox::activated), this, &MainWindow::updateGradPreview);

    // Gives the deselect buttons and grid boxes their starting state; without a document they are
    // all disabled.
    enableToolOptionBars();
}

// Must follow createToolBars(), because optionBars is used without a test.
void MainWindow::connectOptionBars()
{
    OptionBarControls& bars = *optionBars;
    // QCheckBox sends clicked only for user input, so setChecked() from code does not refresh the
    // brush preview.
    connect(bars.eraserEdgeCheck, &QCheckBox::clicked, this, &MainWindow::updateBrushPreview);
    connect(bars.fillAlphaSlider, &QSlider::valueChanged, this, &MainWindow::onBarFillAlphaChange);
    // Choosing a shape also switches to the fill tool: setFillTool() ends in selectTool(), which
    // reads this box again to pick rectangle, ellipse or polygon. The select box below works the
    // same way.
    connect(bars.fillTypeCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &MainWindow::setFillTool);
    connect(bars.selectTypeCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &MainWindow::setSelectTool);
    connect(bars.bucketToleranceSlider, &QSlider::valueChanged, this, &MainWindow::onBarBucketToleranceChange);
    connect(bars.wandToleranceSlider, &QSlider::valueChanged, this, &MainWindow::onBarWandToleranceChange);
    connect(bars.bucketLeakCheck, &QCheckBox::clicked, this, &MainWindow::onBucketLeakChanged);
    connect(bars.wandLeakCheck, &QCheckBox::clicked, this, &MainWindow::onWandLeakChanged);

    // The dot size is kept as pixels, the box's index + 1.
    connect(bars.dotPixelCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        // Index 0 is stored as 1 and index 2 as 3; restoreOptionBarValues() takes the 1 off again.
        if (config)
            (void)config->setValue(QStringLiteral("tool/dotPixel"), index + 1);
    });
    // The kept values are written as they change, so a crash loses none.
    for (const BarSetting& setting : kBarSettings) {
        const QString key = QLatin1String(setting.key);
        // The key is captured by value because the lambda outlives this pass of the loop. The
        // config pointer is tested at each change, so without a config the controls still work and
        // nothing is kept.
        auto store = [this, key](const QVariant& value) {
            if (config)
                (void)config->setValue(key, value);
        };
        if (setting.check)
            connect(bars.*setting.check, &QCheckBox::toggled, this, [store](bool on) { store(on); });
        else if (setting.combo)
            connect(bars.*setting.combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
                    [store](int index) { store(index); });
        else
            connect(bars.*setting.spin, qOverload<int>(&QSpinBox::valueChanged), this,
                    [store](int value) { store(value); });
    }
}

// Loads the kept values into the controls, then copies them to the engine in one go. A key that is
// absent leaves its control at the start value.
void MainWindow::restoreOptionBarValues()
{
    if (!config || !optionBars)
        return;
    OptionBarControls& bars = *optionBars;
    // Shown without the change signals: nothing is written back while the
    // stored values are being read.
    for (const BarSetting& setting : kBarSettings) {
        const QString key = QLatin1String(setting.key);
        if (!config->contains(key))
            continue;
        const QVariant stored = config->value(key);
        if (setting.check) {
            QCheckBox* box = bars.*setting.check;
            const QSignalBlocker blocker(box);
            // Both spellings count as on. The text "true" converts to the number 0, so it needs
            // its own comparison, while "1" passes the number test; "false" and "0" fail both.
            box->setChecked(stored.toString() == QLatin1String("true") || stored.toInt() != 0);
        } else if (setting.combo) {
            QComboBox* combo = bars.*setting.combo;
            bool ok = false;
            const int index = stored.toInt(&ok);
            // A stored index the box does not offer leaves its start value.
            if (ok && index >= 0 && index < combo->count()) {
                const QSignalBlocker blocker(combo);
                combo->setCurrentIndex(index);
            }
        } else {
            QSpinBox* spin = bars.*setting.spin;
            bool ok = false;
            const int value = stored.toInt(&ok);
            if (ok) {
                const QSignalBlocker blocker(spin);
                spin->setValue(value); // the box keeps it within 1..100
            }
        }
    }
    if (config->contains(QStringLiteral("tool/dotPixel"))) {
        // Read and checked with the tool settings: 1..3 pixels.
        const QSignalBlocker blocker(bars.dotPixelCombo);
        // The key is tested only for presence; the value comes from the engine's settings. A
        // dotPixel of 3 selects index 2.
        bars.dotPixelCombo->setCurrentIndex(vorn::GetEngineContext()->tools->dotPixel - 1);
    }
    // "Anti-aliasing at start" turns every pen and shape on, whatever was kept.
    if (options.initAA)
        for (QCheckBox* box : {bars.brushAACheck, bars.fillAACheck, bars.selectAACheck, bars.selectPenAACheck}) {
            // With the signals blocked the forced state is not written to the config, so the
            // user's kept choice survives there.
            const QSignalBlocker blocker(box);
            box->setChecked(true);
        }
    // The leak slots answer to clicks only and do not run for values set above, so the boxes are
    // enabled or disabled by hand to match.
    bars.bucketLeakCombo->setEnabled(bars.bucketLeakCheck->isChecked());
    bars.wandLeakCombo->setEnabled(bars.wandLeakCheck->isChecked());
    // Needed because the blocked signals told nobody about the new values; it must come after the
    // last control is set.
    applyToolOptions();
}

// Two bars serve two tools each: brush and eraser share one, select and lasso the other. This
// enables the controls that suit the chosen tool of the pair; for other tools it leaves them as
// they are.
void MainWindow::showOptionBarOf(int toolIndex)
{
    if (!optionBars)
        return;
    OptionBarControls& bars = *optionBars;
    constexpr int kBrush = 0;
    constexpr int kEraser = 2;
    constexpr int kSelect = 7;
    constexpr int kLasso = 8;
    if (toolIndex == kBrush || toolIndex == kEraser)
        bars.eraserEdgeCheck->setEnabled(toolIndex == kEraser);
    if (toolIndex == kSelect || toolIndex == kLasso)
        for (QWidget* control : std::initializer_list<QWidget*>{bars.selectTypeCombo, bars.selectRoundCheck,
                                                                 bars.selectRoundCombo, bars.selectCenterCheck,
                                                                 bars.selectConstrainCheck})
            control->setEnabled(toolIndex == kSelect);
}

// Copies the bar values into the engine's tool settings. Grid snapping is set separately because
// it depends on the current tool as well as on the boxes.
void MainWindow::applyToolOptions()
{
    if (!optionBars)
        return;
    const OptionBarControls& bars = *optionBars;
    copyOptionBars(bars, *vorn::GetEngineContext()->tools);
    applyGridSnap();
}

// Reads the current tool from the engine, so after a switch it must run once the new tool is
// selected. switchTool() calls it alone, without copying the other bar values.
void MainWindow::applyGridSnap()
{
    if (!optionBars)
        return;
    const OptionBarControls& bars = *optionBars;
    vorn::GetEngineContext()->snap->gridSnap =
        gridSnapModeOf(currentToolIndex(), bars.fillSnapCheck->isChecked(), bars.selectSnapCheck->isChecked(),
                       bars.gradSnapCheck->isChecked());
}

void MainWindow::enableToolOptionBars()
{
    if (!optionBars)
        return;
    OptionBarControls& bars = *optionBars;
    QWidget* const deselect[] = {bars.selectDeselectButton, bars.wandDeselectButton, bars.selectPenDeselectButton};
    QWidget* const gridSnap[] = {bars.fillSnapCheck, bars.gradSnapCheck, bars.selectSnapCheck};
    DocumentWindow* window = currentChild();
    vorn::CMangaDocument* document = window ? window->editor().Document() : nullptr;
    // Without a document there is nothing to deselect or snap to, so everything goes off and the
    // menu state is not consulted.
    if (!document) {
        for (QWidget* control : deselect)
            control->setEnabled(false);
        for (QWidget* control : gridSnap)
            control->setEnabled(false);
        return;
    }
    // A button stands for Select > Deselect and is offered only while that
    // command is.
    onSelectMenu();
    // Read only after onSelectMenu() has run, since the result depends on the menu action's
    // enabled state. The current mask must also be in use.
    const bool canDeselect =
        vorn::SelectionInUse(document->CurrentSelectionMask()) && ui->action_SelectDeselect->isEnabled();
    for (QWidget* control : deselect)
        control->setEnabled(canDeselect);
    // Snapping to the grid can be changed only while the grid is shown. This touches the enabled
    // state alone; the check marks keep their values for when the grid returns.
    const bool gridShown = vorn::GetEngineContext()->settings->showGrid;
    for (QWidget* control : gridSnap)
        control->setEnabled(gridShown);
}

// --- Slots of the bar controls ------------------------------------------------------------

void MainWindow::onBucketLeakChanged(bool checked) { optionBars->bucketLeakCombo->setEnabled(checked); }

void MainWindow::onWandLeakChanged(bool checked) { optionBars->wandLeakCombo->setEnabled(checked); }

void MainWindow::onBarFillAlphaChange(int value) { optionBars->fillAlphaLabel->setText(alphaPercentText(value)); }

void MainWindow::onBarBucketToleranceChange(int value)
{
    optionBars->bucketToleranceLabel->setText(QString::number(value));
}

void MainWindow::onBarWandToleranceChange(int value)
{
    optionBars->wandToleranceLabel->setText(QString::number(value));
}

// Setting a combo box to the index it has emits nothing, so the echo of
// the mirrored box ends the exchange.
void MainWindow::onBrushTypeIndex(int index) { optionBars->dotTypeCombo->setCurrentIndex(index); }

// If the brush box goes to 2, the dot box is set to 2 and reports back here; the brush box already
// has 2, so it stays silent.
void MainWindow::onDotTypeIndex(int index) { optionBars->brushTypeCombo->setCurrentIndex(index); }

void MainWindow::updateBrushPreview()
{
    // The engine must hold the new bar values before the panels are told to update.
    applyToolOptions();
    updatePanels(UpdateFlags::BRUSHTIP);
}

// The index passed in is ignored and all three boxes are read, so one slot serves whichever of
// them changed. Only the gradient settings are written.
void MainWindow::updateGradPreview(int)
{
    if (!optionBars)
        return;
    vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
    tools.gradientType = optionBars->gradTypeCombo->currentIndex();
    tools.gradientThird = optionBars->gradShapeCombo->currentIndex();
    tools.gradientEdge = optionBars->gradEdgeCombo->currentIndex();
}
