// The tool option bars: their contents in the order the painter sees them,
// and the copy of their values into the engine's tool settings.
#include "ui/toolbars/option_bar_controls.h"

#include "l10n/uitext.h"

#include "engine/brush/tool_settings.h"
#include "app/app_context.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>

namespace {

constexpr int kLabelMargin = 4;
constexpr int kSmallIcons = 18;
constexpr double kSoftEraserMinRatio = 0.5;
// Indexed by the position in the leak combo boxes, so the order and number of entries must match
// the five "+" items of fillFloodBar.
constexpr int kGapLevels[] = {2, 4, 8, 12, 15};

// Adds a bar's controls in order; every control is made here without a
// parent and owned by the bar once added.
class BarFiller {
public:
    // Both pointers are borrowed. The filler keeps no list of controls, so a short-lived one is
    // enough, and the order of calls on it is the order of controls on the bar.
    BarFiller(QToolBar* bar, const AppContext* context) : bar(bar), context(context) {}

    QString text(int id) const { return UiText::common(context, id); }

    QLabel* label(const QString& caption, bool margin = true)
    {
        auto* widget = new QLabel(caption);
        if (margin)
            widget->setMargin(kLabelMargin);
        bar->addWidget(widget);
        return widget;
    }
    QCheckBox* check(int textId, bool checked = false)
    {
        auto* box = new QCheckBox(text(textId));
        box->setChecked(checked);
        // Clicking or tabbing does not move the keyboard focus here, so it stays with the widget
        // that had it.
        box->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(box);
        return box;
    }
    QComboBox* combo(const QStringList& items, int current = 0)
    {
        auto* box = new QComboBox;
        box->addItems(items);
        box->setCurrentIndex(current);
        box->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(box);
        return box;
    }
    QComboBox* textCombo(std::initializer_list<int> ids)
    {
        QStringList items;
        for (int id : ids)
            items << text(id);
        return combo(items);
    }
    // A percentage box the painter may type into.
    QComboBox* percentCombo()
    {
        QComboBox* box = combo({"100", "80", "60", "40", "20"});
        // Must come before the next calls: only an editable combo box has the edit line that the
        // text and the completer belong to.
        box->setEditable(true);
        // This changes the edit line alone; the current index stays on "100". The value therefore
        // has to be read as text, not by index.
        box->setEditText(QStringLiteral("60"));
        // An editable combo box completes from its items by default, which would turn a typed "8"
        // into "80".
        box->setCompleter(nullptr);
        // Replaces the NoFocus set by combo(), since typing needs the keyboard focus.
        box->setFocusPolicy(Qt::StrongFocus);
        box->setAttribute(Qt::WA_InputMethodEnabled, false);
        return box;
    }
    QComboBox* shapeCombo(const char* rectangleIcon, const char* ellipseIcon, const char* polygonIcon)
    {
        // Built without combo() because the items carry icons. The arguments fix the indexes: 0 is
        // the rectangle, 1 the ellipse and 2 the polygon.
        auto* box = new QComboBox;
        box->addItem(QIcon(QString::fromLatin1(rectangleIcon)), text(34));
        box->addItem(QIcon(QString::fromLatin1(ellipseIcon)), text(35));
        box->addItem(QIcon(QString::fromLatin1(polygonIcon)), text(36));
        box->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(box);
        return box;
    }
    QSliderAlpha* slider(int minimum, int maximum, int value)
    {
        auto* widget = new QSliderAlpha;
        // A QSlider made without an orientation is vertical.
        widget->setOrientation(Qt::Horizontal);
        // The range has to be set before the value: against QSlider's default range of 0 to 99,
        // the fill bar's 255 would be cut to 99.
        widget->setRange(minimum, maximum);
        widget->setValue(value);
        widget->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(widget);
        return widget;
    }
    QPushButton* button(int textId)
    {
        auto* widget = new QPushButton(text(textId));
        widget->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(widget);
        return widget;
    }
    QSpinBox* spin(int value)
    {
        auto* widget = new QSpinBox;
        widget->setRange(1, 100);
        widget->setSingleStep(1);
        widget->setValue(value);
        widget->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(widget);
        return widget;
    }
    void snapButtons(const SnapActionRow& actions)
    {
        label(text(65));
        // QToolBar::addAction takes no ownership of an existing action, which is what lets several
        // bars show the same one.
        for (QAction* action : actions)
            bar->addAction(action);
    }
    void separator() { bar->addSeparator(); }

private:
    QToolBar* bar;
    const AppContext* context;
};

QStringList numbers(int first, int last)
{
    // Both ends are included. numbers(0, 40) gives 41 items whose index equals their value,
    // whereas in numbers(1, 3) the index is one less than the value. If first is greater than
    // last, the list is empty.
    QStringList items;
    for (int n = first; n <= last; ++n)
        items << QString::number(n);
    return items;
}

QToolBar* newBar(const char* objectName, int iconSize)
{
    auto* bar = new QToolBar;
    // QMainWindow's saveState and restoreState recognise a tool bar by its object name, so each
    // name must be unique and stay stable.
    bar->setObjectName(QLatin1String(objectName));
    // Zero leaves the icon size to Qt's default.
    if (iconSize > 0)
        bar->setIconSize(QSize(iconSize, iconSize));
    return bar;
}

// The bucket and wand bars share their first eleven controls.
struct FloodRow {
    // These are borrowed pointers to controls that the bar owns; the row only carries them from
    // fillFloodBar to the caller, which stores them in its own fields.
    QComboBox* reference;
    QSliderAlpha* tolerance;
    QLabel* toleranceLabel;
    QCheckBox* aa;
    QComboBox* extend;
    QCheckBox* leak;
    QComboBox* leakCombo;
};

FloodRow fillFloodBar(BarFiller& bar)
{
    FloodRow row{};
    bar.label(bar.text(24));
    row.reference = bar.textCombo({25, 26});
    bar.separator();
    bar.label(bar.text(162));
    // The slider starts at 1 and the label beside it is given the same number as text. No signal
    // is connected here, so a different starting value has to be changed in both lines.
    row.tolerance = bar.slider(1, 254, 1);
    row.toleranceLabel = bar.label(QStringLiteral("1"));
    bar.separator();
    row.aa = bar.check(20, true);
    bar.separator();
    bar.label(bar.text(27));
    row.extend = bar.combo(numbers(0, 3));
    bar.label(QStringLiteral("pixel"));
    bar.separator();
    row.leak = bar.check(160);
    // Overrides the NoFocus from check(); the leak box and its combo box can take the keyboard
    // focus by click or Tab.
    row.leak->setFocusPolicy(Qt::StrongFocus);
    // Starts at index 1, "++", which gapLevelOf turns into 4 once the leak box is checked.
    row.leakCombo = bar.combo({"+", "++", "+++", "++++", "+++++"}, 1);
    row.leakCombo->setFocusPolicy(Qt::StrongFocus);
    return row;
}

} // namespace

QSliderAlpha::QSliderAlpha() : QSlider(nullptr)
{
    // With the Minimum policy the size hint is the smallest size the layout should give; the
    // slider may grow beyond it.
    setSizePolicy(QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum, QSizePolicy::DefaultType));
}

QSize QSliderAlpha::sizeHint() const { return {100, 12}; }

// Defined here and not in the header, where QComboBox is only declared: the unique_ptr member
// needs the complete type to delete its object.
OptionBarControls::OptionBarControls() = default;
OptionBarControls::~OptionBarControls() = default;

std::array<QToolBar*, OptionBarControls::kBarCount> OptionBarControls::bars() const
{
    // Keep this list in step with the members and with buildOptionBars; the array's size is fixed
    // by kBarCount.
    return {brushBar, dotBar, fillBar, bucketBar, wandBar, gradBar,
            moveBar,  divideBar, selectBar, selectPenBar, textBar, nullBar};
}

void buildOptionBars(QMainWindow& window, const AppContext* context, const SnapActionRow& snapActions,
                     OptionBarControls& out)
{
    // Adding a bar makes it a child of the window, which from then on owns it and the controls on
    // it.
    auto place = [&window](QToolBar* bar) { window.addToolBar(Qt::TopToolBarArea, bar); };
    // Seven texts, ids 110 to 116, looked up once and used for both the brush and the dot combo
    // box.
    const QStringList strokeShapes = [&] {
        QStringList items;
        for (int id = 110; id <= 116; ++id)
            items << UiText::common(context, id);
        return items;
    }();

    out.brushBar = newBar("BrushBar", kSmallIcons);
    out.brushBar->setFocusPolicy(Qt::NoFocus);
    {
        BarFiller bar(out.brushBar, context);
        bar.snapButtons(snapActions);
        bar.separator();
        out.brushTypeCombo = bar.combo(strokeShapes);
        bar.separator();
        out.brushAACheck = bar.check(20, true);
        bar.separator();
        bar.label(bar.text(21));
        out.brushCorrectionCombo = bar.combo(numbers(0, 40));
        // Lets the popup show all 41 values, 0 to 40, without scrolling.
        out.brushCorrectionCombo->setMaxVisibleItems(41);
        bar.separator();
        out.eraserEdgeCheck = bar.check(71);
        // Starts unchecked and disabled, so until it is checked copyOptionBars gives a hard eraser
        // edge with a minR of 0.0.
        out.eraserEdgeCheck->setEnabled(false);
    }
    place(out.brushBar);

    out.dotBar = newBar("DotBar", kSmallIcons);
    out.dotBar->setFocusPolicy(Qt::NoFocus);
    // An explicit hide() holds when the window is shown later; otherwise the bar would appear
    // together with its parent.
    out.dotBar->hide();
    {
        BarFiller bar(out.dotBar, context);
        bar.snapButtons(snapActions);
        bar.separator();
        out.dotTypeCombo = bar.combo(strokeShapes);
        bar.separator();
        // The items start at 1, so copyOptionBars adds 1 to the index.
        out.dotPixelCombo = bar.combo(numbers(1, 3));
        bar.label(QStringLiteral("pixel"));
    }
    place(out.dotBar);

    out.fillBar = newBar("FillBar", 0);
    out.fillBar->hide();
    {
        BarFiller bar(out.fillBar, context);
        out.fillTypeCombo =
            bar.shapeCombo(":/images/tool_fill.png", ":/images/tool_fill_ellipse.png", ":/images/tool_fill_polygon.png");
        bar.separator();
        out.fillSnapCheck = bar.check(123);
        out.fillAACheck = bar.check(20, true);
        bar.separator();
        out.fillRoundCheck = bar.check(22);
        out.fillRoundCombo = bar.percentCombo();
        bar.label(QStringLiteral("%"));
        bar.separator();
        out.fillCenterCheck = bar.check(85);
        out.fillConstrainCheck = bar.check(86);
        bar.separator();
        bar.label(bar.text(23));
        // The slider holds the raw alpha, where 255 is the 100% of the label. The lowest setting,
        // 3, is a little over 1%, so the fill cannot be made fully transparent from here.
        out.fillAlphaSlider = bar.slider(3, 255, 255);
        out.fillAlphaLabel = bar.label(QStringLiteral("100%"));
        // An empty widget that takes the spare width, keeping the controls before it together at
        // the start of the bar.
        auto* spacer = new QWidget;
        spacer->setSizePolicy(
            QSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding, QSizePolicy::DefaultType));
        out.fillBar->addWidget(spacer);
    }
    place(out.fillBar);

    out.bucketBar = newBar("BucketBar", 0);
    out.bucketBar->hide();
    {
        BarFiller bar(out.bucketBar, context);
        const FloodRow row = fillFloodBar(bar);
        out.bucketReferenceCombo = row.reference;
        out.bucketToleranceSlider = row.tolerance;
        out.bucketToleranceLabel = row.toleranceLabel;
        out.bucketAACheck = row.aa;
        out.bucketExtendCombo = row.extend;
        out.bucketLeakCheck = row.leak;
        out.bucketLeakCombo = row.leakCombo;
    }
    place(out.bucketBar);

    out.wandBar = newBar("WandBar", 0);
    out.wandBar->hide();
    {
        BarFiller bar(out.wandBar, context);
        // The wand gets its own set of controls from the same function, so its values are
        // independent of the bucket's; only the button after them is extra.
        const FloodRow row = fillFloodBar(bar);
        out.wandReferenceCombo = row.reference;
        out.wandToleranceSlider = row.tolerance;
        out.wandToleranceLabel = row.toleranceLabel;
        out.wandAACheck = row.aa;
        out.wandExtendCombo = row.extend;
        out.wandLeakCheck = row.leak;
        out.wandLeakCombo = row.leakCombo;
        bar.separator();
        out.wandDeselectButton = bar.button(122);
    }
    place(out.wandBar);

    out.gradBar = newBar("GradBar", 0);
    out.gradBar->hide();
    {
        BarFiller bar(out.gradBar, context);
        bar.label(bar.text(29));
        // The item order matters here and in the next combo box, because copyOptionBars stores the
        // bare indexes as gradientType and gradientThird.
        out.gradTypeCombo = bar.textCombo({32, 33, 163});
        bar.separator();
        bar.label(bar.text(28));
        out.gradShapeCombo = bar.textCombo({30, 31});
        bar.separator();
        out.gradSnapCheck = bar.check(123);
        // Must be created although no bar shows it: copyOptionBars reads its index for
        // gradientEdge, which starts at 0, "Clamp". Having no Qt parent, it is deleted by the
        // unique_ptr.
        out.gradEdgeCombo = std::make_unique<QComboBox>();
        out.gradEdgeCombo->addItems({"Clamp", "Repeat", "Mirror"});
        out.gradEdgeCombo->setFocusPolicy(Qt::NoFocus);
    }
    place(out.gradBar);

    out.moveBar = newBar("MoveBar", 0);
    out.moveBar->hide();
    // The temporary filler can go at once, since the check box already belongs to the bar.
    out.movePickLayerCheck = BarFiller(out.moveBar, context).check(73);
    place(out.moveBar);

    out.divideBar = newBar("DivideBar", 0);
    out.divideBar->hide();
    {
        BarFiller bar(out.divideBar, context);
        bar.label(bar.text(82), false);
        out.divideXSpin = bar.spin(2);
        // Index 1 makes "mm" the starting unit, so the gaps start as 2 mm here and 6 mm for the
        // second pair.
        out.divideUnitXCombo = bar.combo({"pixel", "mm"}, 1);
        bar.separator();
        bar.label(bar.text(83), false);
        out.divideYSpin = bar.spin(6);
        out.divideUnitYCombo = bar.combo({"pixel", "mm"}, 1);
    }
    place(out.divideBar);

    out.selectBar = newBar("SelectBar", 0);
    out.selectBar->hide();
    {
        BarFiller bar(out.selectBar, context);
        out.selectTypeCombo = bar.shapeCombo(":/images/tool_select.png", ":/images/tool_select_ellipse.png",
                                             ":/images/tool_select_polygon.png");
        bar.separator();
        out.selectSnapCheck = bar.check(123);
        out.selectAACheck = bar.check(20, true);
        bar.separator();
        out.selectRoundCheck = bar.check(22);
        // Shows "60" at the start, which roundRateOf reads as 0.6; the check box before it is
        // copied as a separate value.
        out.selectRoundCombo = bar.percentCombo();
        bar.label(QStringLiteral("%"));
        bar.separator();
        out.selectCenterCheck = bar.check(85);
        out.selectConstrainCheck = bar.check(86);
        bar.separator();
        out.selectDeselectButton = bar.button(122);
    }
    place(out.selectBar);

    out.selectPenBar = newBar("SelectPenBar", kSmallIcons);
    out.selectPenBar->setFocusPolicy(Qt::NoFocus);
    out.selectPenBar->hide();
    {
        BarFiller bar(out.selectPenBar, context);
        bar.snapButtons(snapActions);
        bar.separator();
        out.selectPenAACheck = bar.check(20, true);
        bar.separator();
        out.selectPenDeselectButton = bar.button(122);
    }
    place(out.selectPenBar);

    out.textBar = newBar("TextBar", 0);
    out.textBar->hide();
    out.textAACheck = BarFiller(out.textBar, context).check(20, true);
    place(out.textBar);

    out.nullBar = newBar("NullBar", 0);
    out.nullBar->hide();
    {
        BarFiller bar(out.nullBar, context);
        // The caption is the bar's only content.
        out.nullBarLabel = bar.label(bar.text(37), false);
    }
    place(out.nullBar);
}

int gapLevelOf(bool checked, int comboIndex)
{
    if (!checked)
        return 0;
    // Taken from the table itself, so the range check follows when levels are added or removed.
    const int count = static_cast<int>(sizeof(kGapLevels) / sizeof(kGapLevels[0]));
    // A combo box without a selection reports -1, which lands on the first level, 2, just as an
    // index past the end does. Index 3 gives 12.
    return comboIndex >= 0 && comboIndex < count ? kGapLevels[comboIndex] : kGapLevels[0];
}

double roundRateOf(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // Dividing by 100.0 keeps the fraction: "60" gives 0.6, where an integer division would give
    // 0. An empty text or "60%" fails to parse and gives 0.0.
    return ok ? value / 100.0 : 0.0;
}

int gridSnapModeOf(int toolIndex, bool fillSnap, bool selectSnap, bool gradSnap)
{
    constexpr int kBucket = 4;
    constexpr int kGradient = 5;
    constexpr int kFill = 6;
    constexpr int kSelectFirst = 7; // select, lasso, wand, selection pen and eraser
    constexpr int kSelectLast = 11;
    // The bucket has no snap box on its own bar and follows the fill bar's: tool 4 with fillSnap
    // set gives 1.
    if ((toolIndex == kFill || toolIndex == kBucket) && fillSnap)
        return 1;
    // The five tools 7 to 11 share the select bar's box. Tool 9 with only fillSnap set gives 0, as
    // do tools below 4 or above 11 whatever is checked.
    if (toolIndex >= kSelectFirst && toolIndex <= kSelectLast && selectSnap)
        return 1;
    if (toolIndex == kGradient && gradSnap)
        return 1;
    return 0;
}

// Reads the controls and writes the settings, never the reverse. The control pointers are used
// untested and start as null, so buildOptionBars must have run on this record first.
void copyOptionBars(const OptionBarControls& bars, vorn::CToolSettings& s)
{
    s.strokeShape = bars.brushTypeCombo->currentIndex();
    // The list starts at 0, so the index is the correction value itself.
    s.brushCorrection = bars.brushCorrectionCombo->currentIndex();
    s.brushAA = bars.brushAACheck->isChecked();
    s.dotPixel = bars.dotPixelCombo->currentIndex() + 1;
    const bool softEraser = bars.eraserEdgeCheck->isChecked();
    s.brushEraser.softEdge = softEraser;
    // The ratio is set together with softEdge on each copy, so unchecking the box also returns
    // minR to 0.0.
    s.brushEraser.minR = softEraser ? kSoftEraserMinRatio : 0.0;

    s.selectAA = bars.selectAACheck->isChecked();
    s.selectRound = bars.selectRoundCheck->isChecked();
    // Uses the text because the painter may type a number that is not among the items; the index
    // would miss it.
    s.selectRoundRatio = roundRateOf(bars.selectRoundCombo->currentText());
    s.selectFromCentre = bars.selectCenterCheck->isChecked();
    s.selectSquare = bars.selectConstrainCheck->isChecked();
    s.selectPenAA = bars.selectPenAACheck->isChecked();

    s.wandAA = bars.wandAACheck->isChecked();
    s.wandTarget = bars.wandReferenceCombo->currentIndex();
    s.wandTolerance = bars.wandToleranceSlider->value();
    // The items run from 0 to 3, so the index is the number of pixels.
    s.wandExtend = bars.wandExtendCombo->currentIndex();
    // The check box and the level become one number: unchecked gives 0 whatever the combo box
    // shows, and checked with the starting "++" gives 4.
    s.wandLeakGap = gapLevelOf(bars.wandLeakCheck->isChecked(), bars.wandLeakCombo->currentIndex());

    s.fillAlpha = bars.fillAlphaSlider->value();
    s.fillAA = bars.fillAACheck->isChecked();
    s.fillRound = bars.fillRoundCheck->isChecked();
    s.fillRoundRatio = roundRateOf(bars.fillRoundCombo->currentText());
    s.fillFromCentre = bars.fillCenterCheck->isChecked();
    s.fillSquare = bars.fillConstrainCheck->isChecked();

    s.bucketAA = bars.bucketAACheck->isChecked();
    s.bucketTarget = bars.bucketReferenceCombo->currentIndex();
    s.bucketTolerance = bars.bucketToleranceSlider->value();
    s.bucketExtend = bars.bucketExtendCombo->currentIndex();
    s.bucketLeakGap = gapLevelOf(bars.bucketLeakCheck->isChecked(), bars.bucketLeakCombo->currentIndex());

    s.gradientType = bars.gradTypeCombo->currentIndex();
    s.gradientThird = bars.gradShapeCombo->currentIndex();
    s.gradientEdge = bars.gradEdgeCombo->currentIndex();
    // The move tool's press picks the layer under the pointer first.
    s.selectPenOption = bars.movePickLayerCheck->isChecked();
    s.divideGapX = bars.divideXSpin->value();
    s.divideGapY = bars.divideYSpin->value();
    // The unit is stored as an index, 0 for "pixel" and 1 for "mm"; the gaps above are not
    // converted, so each is meaningful only with its unit.
    s.divideUnitX = bars.divideUnitXCombo->currentIndex();
    s.divideUnitY = bars.divideUnitYCombo->currentIndex();

    // No control on the bars sets this value, so each copy resets it.
    s.bucketPointCheck = false;
}
