/*
 * Converts between the dialog's controls and a vorn::TTextStyle in both directions: setTextStyle
 * fills the controls, getTextStyle reads them, and presets pass through the same pair as JSON. The
 * control handlers lead to OnChanged, which notes the time and sets changePending; timerEvent
 * picks that flag up and renders the style into the target layer. The static last values seed the
 * controls in the constructor and are written back by the handlers, fillFontList and hideEvent.
 * The constructor depends on its order: controls, font list, signal connections, and the pending
 * flag cleared at the end.
 */
#include "ui/dialogs/dialog_text.h"

#include "app/app_context.h"
#include "app/config_file.h"
#include "app/interface_utils.h"
#include "engine/document/manga_layer.h"
#include "engine/document/vector_object.h"
#include "engine/edit/engine_context.h"
#include "engine/support/clock.h"
#include "engine/text/text_engine.h"
#include "l10n/uitext.h"
#include "platform/wait_cursor.h"
#include "ui/dialogs/widget_text_color.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr char kFontIndexKey[] = "textDialog/fontIndex";
constexpr int kMaxSize = 1024;
constexpr int kApplyDelayMs = 1000;

QString dialogText(int id)
{
    return UiText::textDialog(AppContext::instance(), id);
}

QString sizeText(double value)
{
    // Six significant digits without trailing zeros: 10.0 gives "10" and 10.5 gives "10.5".
    return QString::number(value, 'g', 6);
}

std::uint32_t nowMs(const std::function<std::int64_t()>& clock)
{
    // The cut to 32 bits may wrap, which the unsigned subtraction in timerEvent absorbs: a change
    // at 4294967000 and a tick at 704 are still 1000 ms apart.
    return static_cast<std::uint32_t>(clock ? clock() : vorn::ElapsedMs());
}

vorn::CFontFamilyBase* familyOfItem(const QComboBox* combo, int index)
{
    // Index -1, the state of an empty list, yields an invalid variant and so a null family. The
    // pointers are borrowed from the text engine's family list; the combo does not own them.
    return static_cast<vorn::CFontFamilyBase*>(combo->itemData(index, Qt::UserRole).value<void*>());
}

} // namespace

DialogText* DialogText::currentDialog = nullptr;
int DialogText::lastFontIndex = 0;
vorn::CTextEngineBase* DialogText::lastFontEngine = nullptr;
double DialogText::lastCharSize = 10.0;
int DialogText::lastUnitIndex = 0;
bool DialogText::lastAntiAlias = true;
bool DialogText::lastVertical = false;
int DialogText::lastCharSpacing = 0;
int DialogText::lastLineSpacing = 0;
RememberedDialogPosition DialogText::lastPosition;

// The controls take the remembered values before any signal is connected, so seeding them runs no
// handler and cannot overwrite the static values halfway.
DialogText::DialogText(ConfigFile* config, QWidget* parent) : DialogSettingRestorableBase(parent), config_(config)
{
    removeContextHelpButton(this);
    currentDialog = this;

    auto* fontLabel = new QLabel(dialogText(1));
    fontCombo = new QComboBox;
    fontCombo->setMaxVisibleItems(25);
    auto* sizeLabel = new QLabel(dialogText(2));
    sizeCombo = new QComboBox;
    sizeCombo->setEditable(true);
    sizeCombo->setCompleter(nullptr);
    sizeCombo->setMaxVisibleItems(25);
    sizeCombo->setAttribute(Qt::WA_InputMethodEnabled, false);
    for (const char* item : {"3", "6", "8", "10", "12", "14", "18", "24", "30", "36", "48", "60", "72"})
        sizeCombo->addItem(QString::fromLatin1(item));
    // The validator holds typing to whole numbers. Text set by code is not validated, which is how
    // the minus and plus buttons can show a half size such as 10.5.
    sizeValidator = new QIntValidator(1, kMaxSize, this);
    // Adding the first item to the empty combo selects it and puts "3" into the edit field, so the
    // remembered size has to be set after the list is filled.
    sizeCombo->setEditText(sizeText(lastCharSize));
    sizeCombo->setValidator(sizeValidator);
    sizeMinusButton = new QToolButton;
    sizeMinusButton->setText(QStringLiteral("-"));
    sizePlusButton = new QToolButton;
    sizePlusButton->setText(QStringLiteral("+"));
    unitCombo = new QComboBox;
    // Index and item data carry the same number and both are read: the style's unit comes from the
    // index, the step rule of the size buttons from the data.
    unitCombo->addItem(QStringLiteral("pt"), 0);
    unitCombo->addItem(QStringLiteral("pixel"), 1);
    unitCombo->setCurrentIndex(lastUnitIndex);
    antiAliasCheck = new QCheckBox(dialogText(3));
    antiAliasCheck->setChecked(lastAntiAlias);
    auto* spacingLabel = new QLabel(dialogText(4));
    charSpacingSpin = new QSpinBox;
    charSpacingSpin->setAttribute(Qt::WA_InputMethodEnabled, false);
    charSpacingSpin->setRange(-512, 512);
    charSpacingSpin->setValue(lastCharSpacing);
    auto* lineLabel = new QLabel(dialogText(5));
    lineSpacingSpin = new QSpinBox;
    lineSpacingSpin->setAttribute(Qt::WA_InputMethodEnabled, false);
    lineSpacingSpin->setRange(-512, 512);
    lineSpacingSpin->setValue(lastLineSpacing);
    alignCombo = new QComboBox;
    alignCombo->addItems({dialogText(6), dialogText(7), dialogText(8)});
    boldCheck = new QCheckBox(dialogText(9));
    italicCheck = new QCheckBox(dialogText(10));
    strikeCheck = new QCheckBox(dialogText(11));
    verticalCheck = new QCheckBox(dialogText(13));
    verticalCheck->setChecked(lastVertical);
    auto* colourLabel = new QLabel(dialogText(12));
    colorWidget = new WidgetTextColor(nullptr);
    colorWidget->setMaximumSize(18, 18);
    textEdit = new QPlainTextEdit;
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    auto* layout = new QVBoxLayout(this);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(fontLabel, 1);
    row1->addWidget(fontCombo, 3);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(sizeLabel, 1);
    row2->addWidget(sizeCombo, 1);
    row2->addWidget(sizeMinusButton, 0);
    row2->addWidget(sizePlusButton, 0);
    row2->addWidget(unitCombo, 1);
    row2->addWidget(antiAliasCheck, 1);
    auto* row3 = new QHBoxLayout;
    row3->addWidget(spacingLabel, 4);
    row3->addWidget(charSpacingSpin, 3);
    row3->addWidget(new QLabel, 1);
    row3->addWidget(lineLabel, 4);
    row3->addWidget(lineSpacingSpin, 3);
    row3->addWidget(new QLabel, 1);
    auto* row4 = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(alignCombo), static_cast<QWidget*>(boldCheck),
                       static_cast<QWidget*>(italicCheck), static_cast<QWidget*>(strikeCheck),
                       static_cast<QWidget*>(verticalCheck)})
        row4->addWidget(w, 0);
    auto* row5 = new QHBoxLayout;
    row5->addWidget(colourLabel, 1);
    row5->addWidget(colorWidget, 1);
    row5->addStretch(2);
    auto* row7 = new QHBoxLayout;
    // The preset base's buttons stay hidden in this dialog.
    row7->addWidget(saveSettingsButton());
    row7->addWidget(restoreSettingsButton());
    row7->addWidget(buttonBox);
    layout->addLayout(row1);
    layout->addLayout(row2);
    layout->addLayout(row3);
    layout->addLayout(row4);
    layout->addLayout(row5);
    layout->addWidget(textEdit);
    layout->addLayout(row7);
    setWindowTitle(dialogText(0));

    // A stored index replaces the one kept in memory; a missing key leaves that one in force. The
    // value needs no range check here because fillFontList checks it against the list.
    if (config_) {
        const QVariant stored = config_->value(QString::fromLatin1(kFontIndexKey));
        if (!stored.isNull())
            lastFontIndex = stored.toInt();
    }
    // Must precede fillFontList: the remembered index is honoured only when lastFontEngine equals
    // the engine being listed.
    lastFontEngine = vorn::GetCurrentTextEngine();
    fillFontList(lastFontEngine);

    // The activated and clicked signals report user actions only, whereas editTextChanged,
    // valueChanged and textChanged also fire when code changes the control. Loading a style can
    // therefore start the pause and update some last values through the second group.
    connect(fontCombo, QOverload<int>::of(&QComboBox::activated), this, &DialogText::onFontSelect);
    connect(sizeCombo, &QComboBox::editTextChanged, this, &DialogText::onCharSize);
    connect(sizeMinusButton, &QToolButton::clicked, this, &DialogText::onSizeMinus);
    connect(sizePlusButton, &QToolButton::clicked, this, &DialogText::onSizePlus);
    connect(unitCombo, QOverload<int>::of(&QComboBox::activated), this, &DialogText::onBoldItalicStrike);
    for (QCheckBox* box : {antiAliasCheck, boldCheck, italicCheck, strikeCheck, verticalCheck})
        connect(box, &QCheckBox::clicked, this, &DialogText::onBoldItalicStrike);
    connect(charSpacingSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &DialogText::onCharSpacing);
    connect(lineSpacingSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &DialogText::onLineSpacing);
    connect(alignCombo, QOverload<int>::of(&QComboBox::activated), this, &DialogText::onBoldItalicStrike);
    connect(textEdit, &QPlainTextEdit::textChanged, this, &DialogText::onBoldItalicStrike);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    applyTimerId = startTimer(100, Qt::CoarseTimer);
    // fillFontList has just gone through OnChanged. Clearing the flag keeps construction alone
    // from counting as a change to be rendered.
    lastChangeMs = 0;
    changePending = false;
}

DialogText::~DialogText()
{
    // A dialog created later may have taken the pointer over; then it stays.
    if (currentDialog == this)
        currentDialog = nullptr;
}

// Rebuilds the family list for an engine, chooses an entry and switches off the options the engine
// lacks. A null engine gives an empty list with index -1 and no vertical, strike-out or character
// spacing.
void DialogText::fillFontList(vorn::CTextEngineBase* engine)
{
    textEngine = engine;
    const vorn::CFontFamilyBase* defaultFamily = engine ? engine->GetDefaultFamily() : nullptr;
    const int remembered = lastFontIndex;
    fontCombo->clear();
    int defaultIndex = -1;
    if (engine) {
        for (vorn::CFontFamilyBase* f : engine->GetFamilies()) {
            if (f == defaultFamily && defaultIndex < 0)
                defaultIndex = fontCombo->count();
            fontCombo->addItem(QString::fromStdWString(f->displayName), QVariant::fromValue<void*>(f));
        }
    }
    int chosen = 0;
    // An index means something only within the same engine's list. For another engine, or an index
    // beyond the list (say 40 of 30 families), the default family is taken, and entry 0 if that is
    // not listed.
    if (lastFontEngine == engine && remembered >= 0 && remembered < fontCombo->count())
        chosen = remembered;
    else if (defaultIndex >= 0)
        chosen = defaultIndex;
    fontCombo->setCurrentIndex(fontCombo->count() ? chosen : -1);

    const bool vertical = engine && engine->SupportsVertical();
    verticalCheck->setEnabled(vertical);
    verticalCheck->setVisible(vertical);
    if (!vertical)
        verticalCheck->setChecked(false);
    const bool strike = engine && engine->SupportsStrikeOut();
    strikeCheck->setEnabled(strike);
    if (!strike)
        strikeCheck->setChecked(false);
    const bool spacing = engine && engine->SupportsCharSpacing();
    charSpacingSpin->setEnabled(spacing);
    // Once the signals are connected, a value changed here also reaches onCharSpacing and makes
    // lastCharSpacing 0; during construction the remembered spacing survives.
    if (!spacing)
        charSpacingSpin->setValue(0);
    lastFontIndex = fontCombo->currentIndex();
    OnChanged();
}

void DialogText::prepareNewText(bool antialias)
{
    textEdit->clear();
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    // setChecked emits no clicked signal, so the given smoothing enters lastAntiAlias only when
    // onBoldItalicStrike next runs.
    antiAliasCheck->setChecked(antialias);
    vorn::TBpp32 fore = 0xff000000u;
    if (vorn::CEngineContext* context = vorn::GetEngineContext())
        fore = context->tools->ForeColor();
    // The alpha byte is forced to full: a fore colour of 0x00336699 becomes 0xff336699. Without an
    // engine context the text starts in opaque black.
    colorWidget->setSwatchColor(fore | 0xff000000u);
}

void DialogText::setTextStyle(const vorn::TTextStyle& style)
{
    textEdit->clear();
    QString text;
    // Every line gets a newline, the last one too. getTextStyle drops the empty part behind a
    // final newline, so the lines "a" and "b" come back as exactly two.
    for (const std::wstring& line : style.lines)
        text += QString::fromStdWString(line) + QLatin1Char('\n');
    textEdit->setPlainText(text);

    const auto findByData = [&](const vorn::CFontFamilyBase* f) {
        return fontCombo->findData(QVariant::fromValue<void*>(const_cast<vorn::CFontFamilyBase*>(f)), Qt::UserRole,
                                   Qt::MatchExactly);
    };
    const auto findByText = [&](const std::wstring& name) {
        return fontCombo->findText(QString::fromStdWString(name), Qt::MatchExactly | Qt::MatchCaseSensitive);
    };
    // The family is sought by pointer first, then by display name, as the style's pointer need not
    // be one of the listed ones. A style without a family goes through the engine's Find, then its
    // font name, then the default family. If nothing matches, the current selection stays.
    const vorn::CFontFamilyBase* family = style.family;
    if (!family && textEngine)
        family = textEngine->Find(style.font);
    int found = -1;
    if (family) {
        found = findByData(family);
        if (found < 0)
            found = findByText(family->displayName);
    } else {
        found = findByText(style.font);
        if (found < 0 && textEngine && textEngine->GetDefaultFamily())
            found = findByText(textEngine->GetDefaultFamily()->displayName);
    }
    if (found >= 0) {
        fontCombo->setCurrentIndex(found);
        // setCurrentIndex does not emit activated, so onFontSelect does not run and the index has
        // to be recorded here.
        lastFontIndex = found;
    }

    // A style from a preset or a document may hold any size; the list holds
    // what the minus and plus buttons can reach.
    const double size = std::isfinite(style.cs) ? std::clamp(style.cs, 1.0, static_cast<double>(kMaxSize)) : 1.0;
    // A changed text reaches onCharSize through editTextChanged, so the size of a loaded style
    // also becomes lastCharSize.
    sizeCombo->setEditText(sizeText(size));
    unitCombo->setCurrentIndex(style.unit == 1 ? 1 : 0);
    // The finite test comes first because clamp lets a NaN through, and converting that to int is
    // undefined. A spacing of -600.7 becomes -512, and 3.9 becomes 3.
    charSpacingSpin->setValue(std::isfinite(style.cm) ? static_cast<int>(std::clamp(style.cm, -512.0, 512.0)) : 0);
    lineSpacingSpin->setValue(std::isfinite(style.lm) ? static_cast<int>(std::clamp(style.lm, -512.0, 512.0)) : 0);
    antiAliasCheck->setChecked(style.antialias != 0);
    alignCombo->setCurrentIndex(style.align >= 0 && style.align <= 2 ? style.align : 0);
    boldCheck->setChecked(style.bold != 0);
    italicCheck->setChecked(style.italic != 0);
    strikeCheck->setChecked(style.strike != 0);
    verticalCheck->setChecked(textEngine && textEngine->SupportsVertical() && style.column != 0);
    colorWidget->setSwatchColor(style.color);
    updateOkButton();
}

void DialogText::getTextStyle(vorn::TTextStyle& style) const
{
    style.engine = textEngine;
    const QStringList parts = textEdit->toPlainText().split(QLatin1Char('\n'));
    style.lines.clear();
    // Only an empty last part is skipped; blank lines in between count. "a\n\nb\n" gives "a", an
    // empty line and "b", while an empty editor gives no lines.
    for (int i = 0; i < parts.size(); ++i)
        if (i + 1 < parts.size() || !parts[i].isEmpty())
            style.AddLine(parts[i].toStdWString());
    style.cs = sizeValue();
    style.unit = unitCombo->currentIndex();
    style.cm = charSpacingSpin->value();
    style.lm = lineSpacingSpin->value();
    style.antialias = antiAliasCheck->isChecked() ? 1 : 0;
    style.align = alignCombo->currentIndex();
    style.bold = boldCheck->isChecked() ? 1 : 0;
    style.italic = italicCheck->isChecked() ? 1 : 0;
    style.strike = strikeCheck->isChecked() ? 1 : 0;
    vorn::CFontFamilyBase* family = familyOfItem(fontCombo, fontCombo->currentIndex());
    // With an empty font list the style keeps the family it came with.
    if (family)
        style.SetFamily(family);
    style.color = colorWidget->swatchColor;
    // A family that forces columns makes the text vertical even when the check box is off or
    // hidden.
    style.column = (family && family->GetForceColumn()) || verticalCheck->isChecked() ? 1 : 0;
}

bool DialogText::hasText() const
{
    // split returns at least one part, so an empty editor is a single empty part. A lone newline
    // makes two parts and counts as text.
    const QStringList parts = textEdit->toPlainText().split(QLatin1Char('\n'));
    return !(parts.size() == 1 && parts[0].isEmpty());
}

double DialogText::sizeValue() const
{
    bool ok = false;
    const double v = sizeCombo->currentText().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

void DialogText::updateOkButton()
{
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(hasText());
}

// Restarts the pause, so a run of quick changes is rendered once, after the last of them.
void DialogText::OnChanged()
{
    lastChangeMs = nowMs(clock);
    changePending = true;
    sizeValidator->setTop(kMaxSize);
    // Writing the limit changes the edit text and so re-enters this method through onCharSize; the
    // nested call finds 1024, which is not above the limit, and the recursion ends.
    if (sizeValue() > kMaxSize)
        sizeCombo->setEditText(QString::number(kMaxSize));
    updateOkButton();
}

void DialogText::OnChangedNow()
{
    // With 0 as the time of change, the elapsed time is the whole clock reading, which passes the
    // test in timerEvent once the clock stands at 1000 or more.
    lastChangeMs = 0;
    changePending = true;
    updateOkButton();
}

void DialogText::onFontSelect(int index)
{
    lastFontIndex = index;
    OnChanged();
}

void DialogText::onCharSize()
{
    // OnChanged goes first because it may cap the field: typing 5000 turns it into 1024, and that
    // is the size remembered.
    OnChanged();
    lastCharSize = sizeValue();
}

void DialogText::onCharSpacing(int)
{
    OnChanged();
    lastCharSpacing = charSpacingSpin->value();
}

void DialogText::onLineSpacing(int)
{
    OnChanged();
    lastLineSpacing = lineSpacingSpin->value();
}

// Shared by the unit, alignment, check boxes and the text itself. Bold, italic, strike-out and
// alignment are not carried over to the next dialog.
void DialogText::onBoldItalicStrike()
{
    OnChanged();
    lastAntiAlias = antiAliasCheck->isChecked();
    lastUnitIndex = unitCombo->currentIndex();
    lastVertical = verticalCheck->isChecked();
}

void DialogText::setSizeText(const QString& text)
{
    // Either way the edit field reports a change, so onCharSize stores the new size without the
    // buttons having to.
    if (QLineEdit* edit = sizeCombo->lineEdit())
        edit->setText(text);
    else
        sizeCombo->setEditText(text);
}

void DialogText::onSizeMinus()
{
    const double v = sizeValue();
    if (v <= 1.0)
        return;
    // Points above 20, and pixels at any size, step by one whole unit with the fraction cut off;
    // smaller points step by a half, not below 1. In points 21 gives 20, 20 gives 19.5 and 1.5
    // gives 1.0.
    const bool pixel = unitCombo->currentData().toInt() == 1;
    if (v > 20.0 || pixel)
        setSizeText(QString::number(static_cast<long long>(v - 1.0)));
    else
        setSizeText(QString::number(std::max(v - 0.5, 1.0), 'f', 1));
    OnChanged();
}

void DialogText::onSizePlus()
{
    const double v = sizeValue();
    if (v >= kMaxSize)
        return;
    // The threshold is 19.5 so that the half steps meet the whole ones at 20: in points 19 gives
    // 19.5, 19.5 gives 20 (20.5 cut off) and 20 gives 21.
    const bool pixel = unitCombo->currentData().toInt() == 1;
    if (v >= 19.5 || pixel)
        setSizeText(QString::number(static_cast<long long>(v + 1.0)));
    else
        setSizeText(QString::number(v + 0.5, 'f', 1));
    OnChanged();
}

void DialogText::timerEvent(QTimerEvent* event)
{
    // A change waits here while the editor is empty and until 1000 ms have passed; the flag stays
    // set, so a later tick tries again.
    if (!changePending || !hasText() || nowMs(clock) - lastChangeMs <= static_cast<std::uint32_t>(kApplyDelayMs - 1))
        return;
    // Cleared before the layer is looked up: with no current layer the change is dropped, and the
    // next one starts afresh.
    changePending = false;
    vorn::CMangaLayer* layer = previewTarget_.currentLayer ? previewTarget_.currentLayer() : nullptr;
    if (!layer || event->timerId() != applyTimerId)
        return;
    const vorn::CWaitCursorScope wait;
    if (layer->kind == vorn::kLayerText) {
        getTextStyle(layer->textStyle);
        layer->textStyle.color = colorWidget->swatchColor;
        // A text layer holds the colour outside its style too, so both are kept equal before
        // rendering.
        layer->color = layer->textStyle.color;
        (void)layer->RenderText(layer->textStyle);
    } else if (layer->kind == vorn::kLayerVector) {
        // A vector layer without a current object is left as it is, though the refresh below still
        // runs.
        if (vorn::CMangaVectorObject* object = layer->objects.GetCurrent()) {
            getTextStyle(object->textStyle);
            object->textStyle.color = colorWidget->swatchColor;
            (void)object->RenderText(object->textStyle);
        }
    }
    if (previewTarget_.refresh)
        previewTarget_.refresh();
}

void DialogText::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    placeDialog(this, lastPosition);
}

void DialogText::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Records which engine lastFontIndex belongs to, since fillFontList may have switched engines
    // while the dialog was open.
    lastFontEngine = textEngine;
    rememberDialogPosition(this, lastPosition);
    if (config_)
        config_->setValue(QString::fromLatin1(kFontIndexKey), lastFontIndex);
}

// --- Presets -------------------------------------------------------------------------

QString DialogText::settingsKey() const
{
    return QStringLiteral("dialogSettings/") + QStringLiteral("DialogText/");
}

QJsonObject DialogText::toJson() const
{
    // Starts from a default style, so fields without a control are written with their defaults,
    // not with those of the style last loaded.
    vorn::TTextStyle style;
    getTextStyle(style);
    std::string text;
    if (!style.ToJson(text))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text));
    return !doc.isNull() && doc.isObject() ? doc.object() : QJsonObject();
}

void DialogText::fromJson(const QJsonObject& object)
{
    (void)readJson(object);
}

bool DialogText::readJson(const QJsonObject& object)
{
    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // Parsing into a local style first means that a rejected object has not touched any control.
    vorn::TTextStyle style;
    if (!style.FromJson(text.toStdString()))
        return false;
    setTextStyle(style);
    return true;
}

bool DialogText::restorePreset(const QJsonObject& object)
{
    const QString kept = textEdit->toPlainText();
    if (!readJson(object))
        return false;
    // setTextStyle replaced the text with the preset's lines, so the typed text goes back in. This
    // fires textChanged and restarts the pause, which is why OnChangedNow has to come after it.
    textEdit->setPlainText(kept);
    OnChangedNow();
    return true;
}

void DialogText::restoreSettings(const QString& fileName)
{
    // The text is kept across the base's restore, and the order at the end matters as in
    // restorePreset.
    const QString kept = textEdit->toPlainText();
    DialogSettingRestorableBase::restoreSettings(fileName);
    textEdit->setPlainText(kept);
    OnChangedNow();
}

QString DialogText::defaultPresetTitle() const
{
    // Title made of family name, size and unit, for instance a size of 10.5 in points ends in
    // "10.5pt". Without a resolved family it begins with the space.
    vorn::TTextStyle style;
    getTextStyle(style);
    const vorn::CFontFamilyBase* family = style.ResolveFontFamily();
    const QString name = family ? QString::fromStdWString(family->displayName) : QString();
    return name + QLatin1Char(' ') + sizeText(style.cs) + (style.unit != 0 ? QStringLiteral("px") : QStringLiteral("pt"));
}

QString DialogText::defaultPresetNote() const
{
    vorn::TTextStyle style;
    getTextStyle(style);
    // style.column, not the check box, decides on the vertical label, so a family that forces
    // columns is labelled too.
    const QStringList parts = {style.bold ? dialogText(9) : QString(), style.italic ? dialogText(10) : QString(),
                               style.strike ? dialogText(11) : QString(), style.column ? dialogText(13) : QString()};
    return parts.join(QLatin1Char(' ')).trimmed();
}
