/*
 * Gathers the export choices from two stores, the process-wide `remembered` record and Config.ini,
 * and hands them out through getters once the dialog is accepted. The format list drives the rest:
 * its item data is the format code, which selects the option widget on view and the branch the
 * getters take. Changes to the controls go into `remembered` at once, so they outlast a cancelled
 * dialog, while Config.ini is written only by accept() and sizeLimit(). Presets pass through
 * toJson() and fromJson(), and the latter has to repeat by hand what the signals do for a user's
 * click.
 */
#include "ui/dialogs/dialog_export.h"

#include "app/app_context.h"
#include "app/config_file.h"
#include "app/interface_utils.h"
#include "engine/document/manga_document.h"
#include "l10n/uitext.h"
#include "ui/dialogs/dialog_placement.h"
#include "ui/dialogs/export_format_options.h"
#include "ui/dialogs/ok_cancel_buttons.h"
#include "ui/dialogs/save_option_dialogs.h"
#include "ui/kit/context_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The choices a run of the program remembers between exports.
struct RememberedExportChoices {
    // A row in the format list, not a format code; the two agree only as long as the constructor
    // adds the formats in the order of their codes.
    int formatPosition = 0;
    int jpegQuality = 90;
    int webpQuality = 90;
    bool webpLossless = false;
    bool webpKeepAlpha = false;
    int tiffCompression = WidgetTiffOptions::kNone;
    bool sizeLimit = true;
    RememberedDialogPosition position;
};

// Dialogs hold a pointer to its `position`, so the record is reset by assignment and never
// replaced by another object.
RememberedExportChoices remembered;

QVariant setting(const ConfigFile* config, const char* key, const QVariant& fallback)
{
    // Without a config the fallback is returned, which is how a dialog with a null config shows
    // the defaults.
    return config ? config->value(QLatin1String(key), fallback) : fallback;
}

} // namespace

DialogExport::DialogExport(ConfigFile* config, const vorn::CMangaDocument* document, QWidget* parent)
    : PlacedDialog(&remembered.position, parent), config_(config), document_(document)
{
    removeContextHelpButton(this);
    // The stored values are read before any control is built; config_ is already set by the
    // initialiser list.
    const int storedWidth = setting(config_, "exportDialog/width", 800).toInt();
    const int storedHeight = setting(config_, "exportDialog/height", 800).toInt();
    const bool storedChangeDpi = setting(config_, "exportDialog/changeDpi", false).toBool();
    const int storedDpi = setting(config_, "exportDialog/dpi", 72).toInt();
    const bool storedKeepAlpha = setting(config_, "exportDialog/clipBoardKeepAlpha", true).toBool();

    auto* layout = new QVBoxLayout(this);
    auto* formatRow = new QHBoxLayout;
    formatList_ = new QComboBox(this);
    const QString png24 = UiText::saveOptions(AppContext::instance(), 2);
    const QString pngAlpha = UiText::saveOptions(AppContext::instance(), 1);
    // The second argument is the item data that format() returns and fromJson() searches for, so
    // captions can be translated freely.
    formatList_->addItem("PNG (" + png24 + ")", kFormatPng24);
    formatList_->addItem("PNG (" + pngAlpha + ")", kFormatPngAlpha);
    formatList_->addItem("JPEG", kFormatJpeg);
    formatList_->addItem("BMP", kFormatBmp);
    formatList_->addItem("TIFF", kFormatTiff);
    formatList_->addItem("WebP", kFormatWebp);
    formatList_->addItem("PSD", kFormatPsd);
    formatList_->addItem(generalText(600), kFormatClipboard);
    // The clamp keeps a remembered row valid should the list get shorter: row 7 in a list of seven
    // items would become 6.
    formatList_->setCurrentIndex(std::clamp(remembered.formatPosition, 0, formatList_->count() - 1));
    formatRow->addWidget(new QLabel(generalText(102), this), 1);
    formatRow->addWidget(formatList_, 2);
    layout->addLayout(formatRow);

    sizeLimitBox_ = new QCheckBox(generalText(101), this);
    sizeLimitBox_->setChecked(remembered.sizeLimit);
    layout->addWidget(sizeLimitBox_);

    // The field is taken as a reference to the member pointer, so the lambda creates the line edit
    // and stores it in widthField_ or heightField_ itself.
    auto sizeRow = [&](int labelId, QLineEdit*& field, int value) {
        auto* row = new QHBoxLayout;
        field = new QLineEdit(QString::number(value), this);
        row->addWidget(new QLabel(UiText::newCanvas(AppContext::instance(), labelId), this), 1);
        row->addWidget(field, 1);
        row->addWidget(new QLabel(QStringLiteral("px"), this), 1);
        layout->addLayout(row);
    };
    sizeRow(0, widthField_, storedWidth);
    sizeRow(1, heightField_, storedHeight);

    layerColorBox_ = new QCheckBox(UiText::rasterize(AppContext::instance(), 4), this);
    // Starts unchecked on each opening, as this choice is not remembered, and can be ticked only
    // if the document has layers it would affect.
    layerColorBox_->setChecked(false);
    layerColorBox_->setEnabled(document_ && document_->HasColoredMonoLayers());
    layout->addWidget(layerColorBox_);

    jpegOptions_ = new WidgetJpegOptions(this);
    // The remembered options are set before the changed signals are connected. onOptionChanged()
    // copies the options of all three widgets at once, so a signal during the build would
    // overwrite remembered values not yet shown.
    jpegOptions_->setQuality(remembered.jpegQuality);
    layout->addWidget(jpegOptions_);

    webpOptions_ = new WidgetWebpOptions(this);
    webpOptions_->setQuality(remembered.webpQuality);
    webpOptions_->setLossless(remembered.webpLossless);
    webpOptions_->setKeepAlpha(remembered.webpKeepAlpha);
    layout->addWidget(webpOptions_);

    tiffOptions_ = new WidgetTiffOptions(this);
    tiffOptions_->setCompression(remembered.tiffCompression);
    layout->addWidget(tiffOptions_);

    transparentBox_ = new QCheckBox(generalText(601), this);
    // Comes from Config.ini rather than from `remembered`, and is written back by accept().
    transparentBox_->setChecked(storedKeepAlpha);
    layout->addWidget(transparentBox_);

    addOkCancelRow(this, layout);
    layout->addStretch(0);

    // The resolution controls travel in presets only: built, never shown.
    changeDpiBox_ = new QCheckBox(generalText(105), this);
    changeDpiBox_->setChecked(storedChangeDpi);
    auto* resolutionLabel = new QLabel(UiText::newCanvas(AppContext::instance(), 21), this);
    resolutionLabel->setIndent(20);
    resolutionList_ = new QComboBox(this);
    resolutionList_->setEditable(true);
    // The validator belongs to the combo box and limits typed resolutions to 72 to 1200;
    // fromJson() asks it too.
    resolutionList_->setValidator(new QIntValidator(72, 1200, resolutionList_));
    const QString dpiText = QString::number(storedDpi);
    // An unlisted stored resolution gets a row of its own so that findText() below finds it: 300
    // gives the rows 300, 72, 350, 600 and selects the first.
    if (storedDpi != 72 && storedDpi != 350 && storedDpi != 600)
        resolutionList_->addItem(dpiText);
    resolutionList_->addItems({"72", "350", "600"});
    resolutionList_->setCurrentIndex(resolutionList_->findText(dpiText));
    auto* dpiLabel = new QLabel(QStringLiteral("dpi"), this);
    // They are in no layout, so without an explicit hide they would appear in the dialog's top
    // left corner when it is shown.
    for (QWidget* hidden : std::initializer_list<QWidget*>{changeDpiBox_, resolutionLabel, resolutionList_, dpiLabel})
        hidden->hide();
    resolutionList_->setEnabled(changeDpiBox_->isChecked());

    // A null entry marks a known format without options of its own. showFormatOptions() still
    // resizes the dialog for it, whereas a code absent from the map would change no size.
    optionWidgets_.insert(kFormatPng24, nullptr);
    optionWidgets_.insert(kFormatPngAlpha, nullptr);
    optionWidgets_.insert(kFormatJpeg, jpegOptions_);
    optionWidgets_.insert(kFormatBmp, nullptr);
    optionWidgets_.insert(kFormatTiff, tiffOptions_);
    optionWidgets_.insert(kFormatWebp, webpOptions_);
    optionWidgets_.insert(kFormatPsd, nullptr);
    optionWidgets_.insert(kFormatClipboard, transparentBox_);

    // Turns input methods off for the fields that take plain digits.
    for (QWidget* w : std::initializer_list<QWidget*>{widthField_, heightField_, resolutionList_})
        w->setAttribute(Qt::WA_InputMethodEnabled, false);
    // Both calls bring the controls in line with the values set above, and the second needs
    // optionWidgets_ filled.
    updateSizeFields();
    showFormatOptions();
    setWindowTitle(generalText(100));
    setSizePolicy(QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred, QSizePolicy::DefaultType));

    // clicked and, below, activated are sent for the user's actions only, not for setChecked() or
    // setCurrentIndex(), so code that sets these controls has to call the slots itself.
    connect(sizeLimitBox_, &QCheckBox::clicked, this, &DialogExport::onCheckLimit);
    connect(formatList_, QOverload<int>::of(&QComboBox::activated), this, &DialogExport::onFormat);
    connect(jpegOptions_, &WidgetJpegOptions::changed, this, &DialogExport::onOptionChanged);
    connect(webpOptions_, &WidgetWebpOptions::changed, this, &DialogExport::onOptionChanged);
    connect(tiffOptions_, &WidgetTiffOptions::changed, this, &DialogExport::onOptionChanged);
    connect(changeDpiBox_, &QCheckBox::clicked, this, &DialogExport::onChangeDpiChanged);
}

int DialogExport::format() const
{
    return formatList_->currentData().toInt();
}

bool DialogExport::keepAlpha() const
{
    // The option widgets keep their states while hidden, so the format decides first: a box ticked
    // for the clipboard has no effect on a JPEG.
    switch (format()) {
    case kFormatPngAlpha:
        return true;
    case kFormatWebp:
        return webpOptions_->keepAlpha();
    case kFormatClipboard:
        return transparentBox_->isChecked();
    default:
        return false;
    }
}

int DialogExport::quality() const
{
    switch (format()) {
    case kFormatJpeg:
        return jpegQuality();
    case kFormatWebp:
        return webpQuality();
    default:
        return -1;
    }
}

int DialogExport::jpegQuality() const
{
    // Read from the record rather than the widget; onOptionChanged() keeps it up to date.
    return remembered.jpegQuality;
}

int DialogExport::webpQuality() const
{
    // This is the value meant for the writer, 100 when lossless, not the setting shown in the
    // widget; toJson() stores the latter.
    return webpOptions_->writerQuality();
}

int DialogExport::tiffCompression() const
{
    return tiffOptions_->compression();
}

bool DialogExport::forceBlackWhite() const
{
    return layerColorBox_->isChecked();
}

// Leaves width and height untouched when it returns false, so the caller has to test the result
// before using them. Calling it also has a side effect: a valid pair is written to the config.
bool DialogExport::sizeLimit(int& width, int& height)
{
    if (!sizeLimitBox_->isChecked())
        return false;
    bool okW = false;
    bool okH = false;
    // An empty field, a fraction such as 12.5 or a number too large for an int makes toInt()
    // report failure, which counts as no limit.
    const int w = widthField_->text().toInt(&okW, 10);
    const int h = heightField_->text().toInt(&okH, 10);
    // A side of 0 or less would fit the picture into nothing: no limit then.
    if (!okW || !okH || w <= 0 || h <= 0)
        return false;
    width = w;
    height = h;
    if (config_) {
        config_->setValue("exportDialog/width", w);
        config_->setValue("exportDialog/height", h);
    }
    return true;
}

QString DialogExport::settingsKey() const
{
    return QStringLiteral("dialogSettings/") + QStringLiteral("DialogExport/");
}

QString DialogExport::defaultPresetTitle() const
{
    return formatList_->currentText();
}

QJsonObject DialogExport::toJson() const
{
    // Sizes and resolution are saved as the text in their fields, even if that is no valid number;
    // fromJson() reads them as strings and checks them then.
    QJsonObject json{
        {"format", format()},
        {"sizeLimit", sizeLimitBox_->isChecked()},
        {"width", widthField_->text()},
        {"height", heightField_->text()},
        {"changeDpi", changeDpiBox_->isChecked()},
        {"dpi", resolutionList_->currentText()},
        {"LC", layerColorBox_->isChecked()},
    };
    if (format() == kFormatJpeg)
        json.insert("quality", quality());
    if (format() == kFormatWebp) {
        // Takes the widget's own quality, because quality() gives 100 for a lossless file and a
        // restored preset would lose the value set for lossy ones.
        json.insert("quality", webpOptions_->quality());
        json.insert("lossless", webpOptions_->lossless());
    }
    if (format() == kFormatTiff)
        json.insert("compression", tiffCompression());
    if (format() == kFormatClipboard || format() == kFormatWebp)
        json.insert("keepAlpha", keepAlpha());
    return json;
}

void DialogExport::fromJson(const QJsonObject& json)
{
    // A missing "format" reads as 0, so such a preset is taken for a 24-bit PNG; only a code the
    // list lacks, such as 99, leaves the dialog as it is.
    const int code = json.value("format").toInt();
    const int position = formatList_->findData(code);
    if (position < 0)
        return;
    formatList_->setCurrentIndex(position);
    // Setting the index sends no activated signal, so the option widgets and the remembered row
    // are updated here.
    onFormat(position);
    const bool limit = json.value("sizeLimit").toBool();
    sizeLimitBox_->setChecked(limit);
    remembered.sizeLimit = limit;
    updateSizeFields();
    // Fields set by program bypass their validators: a preset's sizes are
    // held to the document and its resolution to what the list accepts.
    const int docWidth = document_ ? document_->width : 0;
    const int docHeight = document_ ? document_->height : 0;
    // A width of 5000 for a document 3000 wide becomes 3000. Text that is no number, or a dialog
    // without a document, gives 0, which sizeLimit() treats as no limit.
    widthField_->setText(QString::number(std::clamp(json.value("width").toString().toInt(), 0, docWidth)));
    heightField_->setText(QString::number(std::clamp(json.value("height").toString().toInt(), 0, docHeight)));
    changeDpiBox_->setChecked(json.value("changeDpi").toBool());
    onChangeDpiChanged();
    QString dpi = json.value("dpi").toString();
    int cursor = 0;
    // A listed resolution is selected, and another is typed in if the validator accepts it: 300 is
    // taken over, while 50 leaves the current text alone. validate() takes its arguments by
    // reference, hence the non-const text and cursor.
    const int dpiPosition = resolutionList_->findText(dpi);
    if (dpiPosition >= 0)
        resolutionList_->setCurrentIndex(dpiPosition);
    else if (resolutionList_->validator()->validate(dpi, cursor) == QValidator::Acceptable)
        resolutionList_->setEditText(dpi);
    layerColorBox_->setChecked(json.value("LC").toBool());
    // Only the options of the preset's own format are touched, as toJson() saved no others.
    if (code == kFormatJpeg) {
        jpegOptions_->setQuality(json.value("quality").toInt());
    } else if (code == kFormatWebp) {
        webpOptions_->setQuality(json.value("quality").toInt());
        webpOptions_->setLossless(json.value("lossless").toBool());
        webpOptions_->setKeepAlpha(json.value("keepAlpha").toBool());
    } else if (code == kFormatTiff) {
        tiffOptions_->setCompression(json.value("compression").toInt());
    } else if (code == kFormatClipboard) {
        transparentBox_->setChecked(json.value("keepAlpha").toBool());
    }
}

QSize DialogExport::sizeHint() const
{
    // With a height of 1 the layout's minimum decides, so adjustSize() can shrink the window when
    // a format shows fewer options.
    return {250, 1};
}

void DialogExport::forgetRememberedChoices()
{
    // Assigning in place keeps the position pointer of a dialog that is still open valid.
    remembered = RememberedExportChoices();
}

void DialogExport::onCheckLimit(bool checked)
{
    remembered.sizeLimit = checked;
    updateSizeFields();
}

void DialogExport::onFormat(int index)
{
    showFormatOptions();
    remembered.formatPosition = index;
}

void DialogExport::accept()
{
    // The clipboard transparency is stored whatever the format, but only on OK. Width and height
    // are not stored here; that happens when the caller asks sizeLimit().
    QDialog::accept();
    if (config_)
        config_->setValue("exportDialog/clipBoardKeepAlpha", transparentBox_->isChecked());
}

void DialogExport::onOptionChanged()
{
    // Whichever widget sent the signal, all options are copied; the other widgets still hold their
    // remembered values, so nothing is lost.
    remembered.jpegQuality = jpegOptions_->quality();
    remembered.webpQuality = webpOptions_->quality();
    remembered.webpLossless = webpOptions_->lossless();
    remembered.webpKeepAlpha = webpOptions_->keepAlpha();
    remembered.tiffCompression = tiffOptions_->compression();
}

void DialogExport::onChangeDpiChanged()
{
    resolutionList_->setEnabled(changeDpiBox_->isChecked());
}

void DialogExport::updateSizeFields()
{
    // Disabled fields keep their numbers, so switching the limit back on brings them back.
    const bool on = sizeLimitBox_->isChecked();
    widthField_->setEnabled(on);
    heightField_->setEnabled(on);
}

void DialogExport::showFormatOptions()
{
    // All option widgets are hidden first, so no earlier format's options stay on view and the
    // former one need not be known.
    for (QWidget* w : optionWidgets_)
        if (w)
            w->hide();
    const auto current = optionWidgets_.constFind(format());
    if (current != optionWidgets_.constEnd()) {
        if (current.value())
            current.value()->show();
        // Also runs for formats without options, so that the dialog gives up the space the hidden
        // widget took.
        adjustSize();
    }
}
