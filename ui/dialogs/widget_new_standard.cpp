/*
 * Edits the size, resolution, background and colour profile of a new canvas, with paper presets
 * and a history of earlier sizes. Each side exists twice: as text in a unit and as a pixel size.
 * Typing or a new resolution goes from text to pixels through keyUp; a new unit goes from pixels
 * to text through unitChanged. widthUnit_ and heightUnit_ hold the unit of the text, and code that
 * sets a unit combo must update them itself, because setCurrentIndex does not emit activated.
 * Presets, history entries and the exchange button replace text, unit and pixels together.
 */
#include "ui/dialogs/widget_new_standard.h"

#include "app/app_context.h"
#include "engine/support/units.h"
#include "l10n/uitext.h"
#include "ui/dialogs/paper_presets.h"
#include "ui/dialogs/widget_bg.h"
#include "ui/dialogs/widget_select_color_profile.h"
#include "ui/kit/context_text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The item order is also the unit code: the index is compared with kUnitPixel, kUnitCm and
// kUnitInch and stored in history entries, so the items cannot be reordered on their own.
QComboBox* unitCombo(QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->addItems({"pixel", "cm", "inch"});
    return combo;
}

// The pixel size of a length typed in a unit: at least 1, at most 20000.
int boundedPixels(int pixels)
{
    return std::clamp(pixels, 1, kNewCanvasMaxSide);
}

} // namespace

WidgetNewStandard::WidgetNewStandard(int mode, bool proMode, const vorn::CIccProfileList* profiles,
                                     QWidget* parent)
    : QWidget(parent), mode_(mode)
{
    widthField_ = new QLineEdit(QStringLiteral("1600"), this);
    heightField_ = new QLineEdit(QStringLiteral("1200"), this);
    paperCombo_ = new QComboBox(this);
    paperCombo_->setMaxVisibleItems(25);
    resolutionCombo_ = new QComboBox(this);
    resolutionCombo_->setEditable(true);
    resolutionCombo_->addItems({"350", "600"});
    resolutionCombo_->setEditText(QStringLiteral("350"));
    // Without proMode this combo is not created; the layout row, layerIndex and setLayerIndex test
    // for that.
    if (proMode) {
        layerCombo_ = new QComboBox(this);
        layerCombo_->addItem(newCanvasText(4));
        layerCombo_->addItem(newCanvasText(5));
    }
    widthUnitCombo_ = unitCombo(this);
    heightUnitCombo_ = unitCombo(this);
    exchangeButton_ = new QPushButton(newCanvasText(9), this);
    backgroundCombo_ = new QComboBox(this);
    backgroundCombo_->addItem(newCanvasText(23));
    backgroundCombo_->addItem(newCanvasText(24));
    swatch_ = new WidgetBG(this);
    historyList_ = new QListView(this);
    historyList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    deleteButton_ = new QPushButton(newCanvasText(40), this);
    historyModel_ = new QStringListModel(this);
    colorProfile_ = new WidgetSelectColorProfile(profiles, this);

    auto* layout = new QVBoxLayout(this);
    auto row = [layout]() {
        auto* r = new QHBoxLayout;
        layout->addLayout(r);
        return r;
    };
    auto label = [this](const QString& text) { return new QLabel(text, this); };

    QHBoxLayout* r = row();
    r->addWidget(label(newCanvasText(0)), 1);
    r->addWidget(widthField_, 1);
    r->addWidget(widthUnitCombo_, 1);
    r = row();
    r->addWidget(label(newCanvasText(1)), 1);
    r->addWidget(heightField_, 1);
    r->addWidget(heightUnitCombo_, 1);
    r = row();
    r->addStretch(1);
    r->addWidget(exchangeButton_, 2);
    r = row();
    r->addWidget(label(newCanvasText(6)), 1);
    r->addWidget(paperCombo_, 2);
    r = row();
    r->addWidget(label(newCanvasText(21)), 1);
    r->addWidget(resolutionCombo_, 1);
    r->addWidget(label(QStringLiteral("dpi")), 1);
    r = row();
    r->addWidget(label(newCanvasText(22)), 4);
    r->addWidget(backgroundCombo_, 5);
    r->addWidget(swatch_, 3);
    if (layerCombo_) {
        r = row();
        r->addWidget(label(newCanvasText(3)), 1);
        r->addWidget(layerCombo_, 2);
    }
    r = row();
    QLabel* historyLabel = label(newCanvasText(19));
    r->addWidget(historyLabel, 1, Qt::AlignTop);
    r->addWidget(historyList_, 2);
    r = row();
    r->addStretch(1);
    r->addWidget(deleteButton_, 2);
    layout->addWidget(colorProfile_, 0);
    layout->addStretch(0);

    // Input methods are switched off so that typed digits reach these fields directly instead of
    // going through a composition.
    for (QWidget* w : {static_cast<QWidget*>(widthField_), static_cast<QWidget*>(heightField_),
                       static_cast<QWidget*>(resolutionCombo_)})
        w->setAttribute(Qt::WA_InputMethodEnabled, false);

    // Filled before the connections below: the first item moves the index from -1 to 0, which
    // would otherwise call onTemplateSelect during construction. The empty entry carries no record
    // and stands for no preset.
    paperCombo_->addItem(QString());
    for (const PaperPreset& p : builtInPaperPresets())
        addPaperPreset(paperCombo_, p.name, p.width, p.height, p.digits, p.widthUnit, p.heightUnit, p.background,
                       p.mode);
    refreshHistoryList();

    connect(widthField_, &QLineEdit::textEdited, this, &WidgetNewStandard::onWidthKeyUp);
    connect(heightField_, &QLineEdit::textEdited, this, &WidgetNewStandard::onHeightKeyUp);
    connect(widthUnitCombo_, QOverload<int>::of(&QComboBox::activated), this, &WidgetNewStandard::onUnitXChanged);
    connect(heightUnitCombo_, QOverload<int>::of(&QComboBox::activated), this, &WidgetNewStandard::onUnitYChanged);
    connect(resolutionCombo_, &QComboBox::editTextChanged, this, &WidgetNewStandard::onDpiChanged);
    connect(resolutionCombo_, QOverload<int>::of(&QComboBox::activated), this, &WidgetNewStandard::onDpiChanged2);
    connect(paperCombo_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &WidgetNewStandard::onTemplateSelect);
    connect(exchangeButton_, &QPushButton::pressed, this, &WidgetNewStandard::onExchange);
    connect(historyList_, &QListView::clicked, this, &WidgetNewStandard::onHistoryClick);
    connect(backgroundCombo_, QOverload<int>::of(&QComboBox::activated), this, &WidgetNewStandard::onComboBG);
    connect(deleteButton_, &QPushButton::pressed, this, &WidgetNewStandard::onHistoryDelete);
    connect(swatch_, &WidgetBG::colorChosen, this, &WidgetNewStandard::onSwatchColorChosen);
}

int WidgetNewStandard::widthUnit() const
{
    return widthUnitCombo_->currentIndex();
}

int WidgetNewStandard::heightUnit() const
{
    return heightUnitCombo_->currentIndex();
}

int WidgetNewStandard::resolution() const
{
    return resolutionFromText(resolutionCombo_->currentText());
}

int WidgetNewStandard::layerIndex() const
{
    return layerCombo_ ? layerCombo_->currentIndex() : 0;
}

int WidgetNewStandard::backgroundIndex() const
{
    return backgroundCombo_->currentIndex();
}

void WidgetNewStandard::setBackgroundIndex(int index)
{
    backgroundCombo_->setCurrentIndex(index);
}

// The number is written as it is, whatever the unit, so the unit has to be pixel at this point;
// setWidthUnit afterwards converts the text. Passing 1600 while the field is in cm would show 1600
// cm.
void WidgetNewStandard::setWidthPixels(int v)
{
    widthPixels_ = v;
    widthField_->setText(QString::number(v));
}

void WidgetNewStandard::setHeightPixels(int v)
{
    heightPixels_ = v;
    heightField_->setText(QString::number(v));
}

// A changed text emits editTextChanged, so onDpiChanged recomputes both pixel sizes and clears the
// paper choice. With lengths in cm or inch, pixel sizes set earlier are therefore replaced.
void WidgetNewStandard::setResolution(int v)
{
    resolutionCombo_->setEditText(QString::number(v));
}

void WidgetNewStandard::setLayerIndex(int index)
{
    if (layerCombo_)
        layerCombo_->setCurrentIndex(index);
}

void WidgetNewStandard::setWidthUnit(int unit)
{
    onUnitXChanged(unit);
    widthUnitCombo_->setCurrentIndex(unit);
}

void WidgetNewStandard::setHeightUnit(int unit)
{
    onUnitYChanged(unit);
    heightUnitCombo_->setCurrentIndex(unit);
}

QString WidgetNewStandard::rgbProfilePath() const
{
    return colorProfile_->rgbPath;
}

QString WidgetNewStandard::cmykProfilePath() const
{
    return colorProfile_->cmykPath;
}

// Presets for another mode are skipped. The others carry their whole record as item data, which
// onTemplateSelect reads back, so no separate table has to match the combo's rows.
void WidgetNewStandard::addPaperPreset(QComboBox* combo, const QString& name, double w, double h, int digit,
                                       int wUnit, int hUnit, const QColor& background, int mode)
{
    if (!combo || mode != mode_)
        return;
    const PaperPreset preset{name, w, h, digit, wUnit, hUnit, background, mode};
    combo->addItem(name, paperPresetRecord(preset));
}

// Derives the pixel size from the text in the given unit. Text that cannot be read leaves pixels
// alone, so an empty or half-typed field keeps the last good size.
void WidgetNewStandard::keyUp(QLineEdit* field, int unit, int& pixels)
{
    const int dpi = resolution();
    const QString text = field->text();
    if (unit == kUnitPixel) {
        bool ok = false;
        int value = text.toInt(&ok, 10);
        if (ok) {
            // In pixels, 25000 becomes 20000 in the field as well; in cm or inch only the pixel
            // size is bounded and the text stays. setText emits no textEdited, so this does not
            // call keyUp again.
            if (value > kNewCanvasMaxSide) {
                value = kNewCanvasMaxSide;
                field->setText(QString::number(value));
            }
            pixels = value;
        }
    } else if (unit == kUnitCm || unit == kUnitInch) {
        double value = 0.0;
        if (parseLength(text, value))
            pixels = boundedPixels(lengthToPixels(value, unit, dpi));
    }
    // A size typed by hand no longer matches a preset. Resolution changes come through here too
    // and so also reset the paper choice.
    paperCombo_->setCurrentIndex(0);
}

void WidgetNewStandard::onWidthKeyUp()
{
    keyUp(widthField_, widthUnit_, widthPixels_);
}

void WidgetNewStandard::onHeightKeyUp()
{
    keyUp(heightField_, heightUnit_, heightPixels_);
}

// The text is rebuilt from the pixel size, not from the old text: 1600 pixels at 350 dpi show as
// 11.61 cm or 4.57 inch, while the pixel size remains 1600.
void WidgetNewStandard::unitChanged(QLineEdit* field, int newUnit, int& unit, int pixels)
{
    if (newUnit == unit)
        return;
    const int dpi = resolution();
    if (newUnit == kUnitPixel) {
        field->setText(QString::number(pixels));
    } else if (newUnit == kUnitCm || newUnit == kUnitInch) {
        const double length = newUnit == kUnitCm ? vorn::PixelToCm(pixels, dpi) : vorn::PixelToInch(pixels, dpi);
        // Two decimals, cut rather than rounded.
        field->setText(QString::number(integerPart(length * 100.0) / 100.0, 'g', 6));
    }
    // The pixel size stays: switching back and forth never drifts.
    unit = newUnit;
}

void WidgetNewStandard::onUnitXChanged(int unit)
{
    unitChanged(widthField_, unit, widthUnit_, widthPixels_);
}

void WidgetNewStandard::onUnitYChanged(int unit)
{
    unitChanged(heightField_, unit, heightUnit_, heightPixels_);
}

// A length in cm or inch keeps its text and gets new pixels: 10 cm is about 1378 pixels at 350 dpi
// and about 2362 at 600. A size in pixels does not depend on the resolution.
void WidgetNewStandard::onDpiChanged(const QString&)
{
    onWidthKeyUp();
    onHeightKeyUp();
}

void WidgetNewStandard::onDpiChanged2(int)
{
    onWidthKeyUp();
    onHeightKeyUp();
}

// Text, combo index, pixels and stored unit are swapped as one set. These calls emit neither
// textEdited nor activated, so nothing is recomputed or rounded on the way, and the paper choice
// stays.
void WidgetNewStandard::onExchange()
{
    const QString widthText = widthField_->text();
    widthField_->setText(heightField_->text());
    heightField_->setText(widthText);
    const int widthIndex = widthUnitCombo_->currentIndex();
    widthUnitCombo_->setCurrentIndex(heightUnitCombo_->currentIndex());
    heightUnitCombo_->setCurrentIndex(widthIndex);
    std::swap(widthPixels_, heightPixels_);
    std::swap(widthUnit_, heightUnit_);
}

void WidgetNewStandard::onComboBG(int)
{
    // The combo index doubles as the swatch mode, so both need the same order.
    swatch_->setMode(backgroundCombo_->currentIndex());
    swatch_->updateImage();
    swatch_->update();
}

void WidgetNewStandard::onSwatchColorChosen()
{
    backgroundCombo_->setCurrentIndex(1);
}

void WidgetNewStandard::onTemplateSelect(int)
{
    const PaperPresetApplication preset =
        applyPaperPresetRecord(paperCombo_->currentData().toJsonObject(), resolution());
    if (!preset.valid)
        return;
    // These setters emit neither textEdited nor activated. That matters: keyUp would reset the
    // paper combo to its empty entry, and unitChanged would overwrite the preset's text from the
    // old pixel size.
    widthField_->setText(preset.widthText);
    heightField_->setText(preset.heightText);
    widthUnitCombo_->setCurrentIndex(preset.widthUnit);
    heightUnitCombo_->setCurrentIndex(preset.heightUnit);
    widthUnit_ = preset.widthUnit;
    heightUnit_ = preset.heightUnit;
    if (preset.hasBackground) {
        backgroundCombo_->setCurrentIndex(preset.backgroundIsColor ? 1 : 0);
        swatch_->setMode(preset.backgroundIsColor ? WidgetBG::kModeColor : WidgetBG::kModeTransparent);
        if (preset.backgroundIsColor)
            swatch_->setBackground(WidgetBG::kModeColor, preset.background.rgba());
        swatch_->updateImage();
        swatch_->update();
    }
    widthPixels_ = preset.widthPixels;
    heightPixels_ = preset.heightPixels;
}

// Replaces the entries in memory only; the list shows them after refreshHistoryList. The same goes
// for addToHistory.
void WidgetNewStandard::readHistory(const QString& path)
{
    history_ = readNewCanvasHistory(path);
}

bool WidgetNewStandard::writeHistory(const QString& path) const
{
    return writeNewCanvasHistory(path, history_);
}

// Texts are built in the order of history_, so a list row is also an index into it; onHistoryClick
// and onHistoryDelete depend on this.
void WidgetNewStandard::refreshHistoryList()
{
    historyTexts_.clear();
    for (const NewCanvasHistoryEntry& entry : history_)
        historyTexts_.append(newCanvasHistoryText(entry));
    historyModel_->setStringList(historyTexts_);
    historyList_->setModel(historyModel_);
}

void WidgetNewStandard::updateDeleteButton()
{
    deleteButton_->setEnabled(historyList_->currentIndex().isValid() && !history_.empty());
}

// Records what the fields show, in their own units, not the pixel sizes; text that cannot be read
// becomes 0. The dpi is passed on unbounded, and onHistoryClick limits it when computing pixels.
void WidgetNewStandard::addToHistory()
{
    NewCanvasHistoryEntry entry;
    if (!parseLength(widthField_->text(), entry.width))
        entry.width = 0.0;
    if (!parseLength(heightField_->text(), entry.height))
        entry.height = 0.0;
    entry.widthUnit = widthUnitCombo_->currentIndex();
    entry.heightUnit = heightUnitCombo_->currentIndex();
    bool ok = false;
    entry.dpi = resolutionCombo_->currentText().toInt(&ok, 10);
    if (!ok)
        entry.dpi = 0;
    addNewCanvasHistoryEntry(history_, entry);
}

void WidgetNewStandard::onHistoryClick(const QModelIndex& index)
{
    const int row = index.row();
    if (history_.empty() || row < 0 || row >= static_cast<int>(history_.size()))
        return;
    const NewCanvasHistoryEntry entry = history_[static_cast<std::size_t>(row)];
    widthUnitCombo_->setCurrentIndex(entry.widthUnit);
    heightUnitCombo_->setCurrentIndex(entry.heightUnit);
    // Pixel entries are shown without a fraction, because keyUp reads them with toInt, which
    // rejects one.
    auto text = [](double v, int unit) {
        return unit == kUnitPixel ? QString::number(integerPart(v)) : QString::number(v, 'g', 6);
    };
    widthField_->setText(text(entry.width, entry.widthUnit));
    heightField_->setText(text(entry.height, entry.heightUnit));
    // A changed text runs onDpiChanged here, while widthUnit_ and heightUnit_ still hold the old
    // units. With cm before and a pixel entry of 1600 at 350 dpi, that reads 1600 cm and gives
    // 20000 pixels for the moment, so the pixel sizes have to be set after this line.
    resolutionCombo_->setEditText(QString::number(entry.dpi));
    widthUnit_ = entry.widthUnit;
    heightUnit_ = entry.heightUnit;
    // The canvas gets the resolution limited to 1..2400, so the pixel size is
    // computed at that same resolution.
    const int dpi = std::clamp(entry.dpi, kMinResolution, kMaxResolution);
    auto pixels = [dpi](double v, int unit, int& out) {
        if (unit == kUnitPixel || unit == kUnitCm || unit == kUnitInch)
            out = lengthToPixels(v, unit, dpi);
    };
    pixels(entry.width, entry.widthUnit, widthPixels_);
    pixels(entry.height, entry.heightUnit, heightPixels_);
    updateDeleteButton();
}

void WidgetNewStandard::onHistoryDelete()
{
    const int row = historyList_->currentIndex().row();
    if (history_.empty() || row < 0 || row >= static_cast<int>(history_.size()))
        return;
    history_.erase(history_.begin() + row);
    // Rebuilding the list clears its current row, so the button is updated afterwards and turns
    // off until another entry is clicked.
    refreshHistoryList();
    updateDeleteButton();
}
