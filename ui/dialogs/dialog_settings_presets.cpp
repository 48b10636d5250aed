/*
 * Stores a dialog's settings as JSON preset files in the folder its settings key names, next to an
 * index, files.json, that lists them. savePreset has the dialog write its file first and then
 * extends the index; removePreset shortens the index first and then deletes the files.
 * DialogSettingRestorableBase supplies the reading and writing, the two buttons, and a
 * default.json that carries the settings of an accepted dialog to its next showing. The save and
 * restore dialogs are reached through runners that must be set beforehand.
 */
#include "ui/dialogs/dialog_settings_presets.h"

#include "app/app_context.h"
#include "ui/kit/file_replace.h"
#include "ui/kit/window_services.h"
#include "app/settings_folder.h"
#include "l10n/uitext.h"

#include "engine/support/file_bytes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QToolButton>
#include <QUuid>

namespace dialog_presets {
namespace {

// A static inside a function is built at its first use, so it is ready whoever calls first. The
// two runners below are held the same way.
QString& testFolder()
{
    static QString folder;
    return folder;
}

PresetDialogRunner& saveRunner()
{
    static PresetDialogRunner runner;
    return runner;
}

PresetDialogRunner& restoreRunner()
{
    static PresetDialogRunner runner;
    return runner;
}

} // namespace

QString settingsFolder()
{
    // The test override wins over the folder of the window services; with neither, the result is
    // empty.
    if (!testFolder().isEmpty())
        return testFolder();
    const WindowServices* main = windowServices();
    return main ? main->settingsPaths().settingsFolder : QString();
}

void setSettingsFolderForTest(const QString& folder)
{
    // Callers append the settings key directly, so a missing final slash is added. An empty string
    // stays empty and switches the override off.
    testFolder() = folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString newPresetFileName()
{
    // Id128 gives 32 hex digits without braces or hyphens. With the underscore, 14 digits of local
    // time and the extension, the name has 52 characters and no path separator, so
    // removeEntryFiles accepts it.
    QString id = QUuid::createUuid().toString(QUuid::Id128);
    return id.toLower() + QLatin1Char('_') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) +
           QStringLiteral(".json");
}

QByteArray readPresetFile(QIODevice& file, bool* outTooLong)
{
    if (outTooLong)
        *outTooLong = false;
    // A block at a time: the length a file reports is not always what it
    // yields (a device, a file still growing).
    QByteArray bytes;
    char block[65536];
    for (;;) {
        const qint64 n = file.read(block, sizeof block);
        // Zero means the end and returns what was gathered; a negative count is an error and drops
        // it all, so half a preset is not parsed.
        if (n <= 0)
            return n < 0 ? QByteArray() : bytes;
        // Checked before the append, so the buffer does not grow past the limit; a file of exactly
        // that length is still accepted.
        if (bytes.size() + n > kMaxPresetFileBytes) {
            if (outTooLong)
                *outTooLong = true;
            return QByteArray();
        }
        bytes.append(block, static_cast<int>(n));
    }
}

QJsonDocument parsePresetBytes(QByteArray bytes, QJsonParseError* error)
{
    // Only the text before the first zero byte is parsed, since bytes left after it would make the
    // parse fail. The array is passed by value, so the caller's copy is not cut.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QJsonDocument::fromJson(bytes, error);
}

QJsonArray readIndex(const QString& folder)
{
    vorn::CPlainFile file;
    // A missing, unopened or malformed index and one that is no array all read as an empty list.
    // savePreset calls keepUnreadableIndex to tell these cases apart.
    if (!vorn::OpenPlainFile(file, folder + QStringLiteral("files.json"), QIODevice::ReadOnly | QIODevice::Text))
        return QJsonArray();
    const QJsonDocument document = parsePresetBytes(readPresetFile(file));
    return document.isArray() ? document.array() : QJsonArray();
}

bool writeIndex(const QString& folder, const QJsonArray& index)
{
    return replaceFileContents(folder + QStringLiteral("files.json"),
                               QJsonDocument(index).toJson(QJsonDocument::Indented));
}

QJsonObject makeIndexEntry(IDialogSettingRestorable& dialog, const QString& fileName, const QString& title,
                           const QString& note)
{
    QJsonObject entry;
    entry.insert(QStringLiteral("createdAt"),
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")));
    entry.insert(QStringLiteral("fileName"), fileName);
    entry.insert(QStringLiteral("note"), note);
    entry.insert(QStringLiteral("title"), title);
    // Comes after the common members are set. removeEntryFiles later looks for a file name under
    // "preview" in the stored entry.
    dialog.addPresetPreview(entry);
    return entry;
}

namespace {

// An index that exists but lists nothing readable may still be the only
// record of the user's earlier presets: it is kept beside the new one rather
// than overwritten.
void keepUnreadableIndex(const QString& folder)
{
    // Only a file is copied: a device behind the name would never end.
    vorn::CPlainFile file;
    if (!vorn::OpenPlainFile(file, folder + QStringLiteral("files.json")))
        return;
    bool tooLong = false;
    const QByteArray bytes = readPresetFile(file, &tooLong);
    QJsonParseError error{};
    const QJsonDocument document = parsePresetBytes(bytes, &error);
    // A blank file, a valid array or an empty object holds nothing worth a backup; broken JSON or
    // an object with members does. tooLong has to be tested as well, because an overlong file
    // comes back as empty bytes and would pass for blank.
    const bool harmless = !tooLong && (bytes.trimmed().isEmpty() ||
                                       (error.error == QJsonParseError::NoError &&
                                        (document.isArray() || document.object().isEmpty())));
    if (harmless)
        return;
    const QString backup = folder + QStringLiteral("files.json.bak");
    // There is one backup name, so an earlier backup makes way for the new one.
    QFile::remove(backup);
    (void)vorn::CopyPlainFile(folder + QStringLiteral("files.json"), backup);
}

// Deletes the preset and preview files an index entry names. Names come from
// a file the user can edit: only plain names in the folder.
void removeEntryFiles(const QString& folder, const QJsonObject& entry)
{
    for (const char* member : {"fileName", "preview"}) {
        const QString name = entry.value(QLatin1String(member)).toString();
        // A missing member reads as an empty name and is skipped. The index's own name is refused
        // too, since deleting it would lose the record of the other presets.
        if (!name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
            name != QLatin1String("..") && name != QLatin1String("files.json"))
            QFile::remove(folder + name);
    }
}

} // namespace

bool savePreset(IDialogSettingRestorable& dialog, const QString& title, const QString& note)
{
    const QString fileName = newPresetFileName();
    // The preset is written before the index, so a failed save adds no entry. The base class's
    // saveSettings also creates the folder that the index goes into.
    if (!dialog.saveSettings(fileName))
        return false;
    const QString folder = settingsFolder() + dialog.settingsKey();
    QJsonArray index = readIndex(folder);
    if (index.isEmpty())
        keepUnreadableIndex(folder);
    const QJsonObject entry = makeIndexEntry(dialog, fileName, title, note);
    index.append(entry);
    if (writeIndex(folder, index))
        return true;
    // A preset the index does not list could never be restored or removed.
    removeEntryFiles(folder, entry);
    return false;
}

bool removePreset(const QString& folder, int row)
{
    QJsonArray index = readIndex(folder);
    if (row < 0 || row >= index.size())
        return false;
    // Copied before removeAt, after which the same row would mean the next entry.
    const QJsonObject entry = index.at(row).toObject();
    index.removeAt(row);
    // The files are deleted only once the shortened index is written; the other order could leave
    // the index naming files that are gone.
    if (!writeIndex(folder, index))
        return false;
    removeEntryFiles(folder, entry);
    return true;
}

void setPresetDialogRunners(PresetDialogRunner save, PresetDialogRunner restore)
{
    saveRunner() = std::move(save);
    restoreRunner() = std::move(restore);
}

void runSaveDialog(IDialogSettingRestorable& dialog)
{
    // Without a runner the request does nothing.
    if (saveRunner())
        saveRunner()(dialog);
}

void runRestoreDialog(IDialogSettingRestorable& dialog)
{
    if (restoreRunner())
        restoreRunner()(dialog);
}

} // namespace dialog_presets

// Both buttons start hidden and are put in no layout here, so a derived dialog that wants them has
// to place and show them.
DialogSettingRestorableBase::DialogSettingRestorableBase(QWidget* parent) : QDialog(parent)
{
    const AppContext* context = AppContext::instance();
    saveButton = new QToolButton(this);
    saveButton->setText(UiText::textDialog(context, 26));
    saveButton->hide();
    restoreButton = new QToolButton(this);
    restoreButton->setText(UiText::textDialog(context, 29));
    restoreButton->hide();
    connect(saveButton, &QToolButton::clicked, this, &DialogSettingRestorableBase::onSaveSettings);
    connect(restoreButton, &QToolButton::clicked, this, &DialogSettingRestorableBase::onRestoreSettings);
}

QString DialogSettingRestorableBase::settingsKey() const
{
    return QStringLiteral("dialogSettings/");
}

bool DialogSettingRestorableBase::saveSettings(const QString& fileName)
{
    const QString folder = dialog_presets::settingsFolder() + settingsKey();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return false;
    const QJsonObject object = toJson();
    // An empty object counts as a failure and writes no file; restoreSettings would ignore such a
    // file anyway.
    if (object.isEmpty())
        return false;
    return replaceFileContents(folder + fileName, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void DialogSettingRestorableBase::restoreSettings(const QString& fileName)
{
    const QString path = dialog_presets::settingsFolder() + settingsKey() + fileName;
    // Before the first accepted use there is no default.json, so its absence passes without a
    // message. Other names go on to the open below.
    if (fileName == QLatin1String("default.json") && !QFile::exists(path))
        return;
    vorn::CPlainFile file;
    vorn::EWholeFileRead opened = vorn::EWholeFileRead::kRead;
    if (!vorn::OpenPlainFile(file, path, QIODevice::ReadOnly, &opened)) {
        // A pipe or a device under the name reads as nothing, as a file too
        // long for any preset does; only a file that cannot be read is told.
        if (opened == vorn::EWholeFileRead::kNotOpened)
            QMessageBox::critical(this, QString(),
                                  QString::fromStdWString(UiText::engine(AppContext::instance(), 34)),
                                  QMessageBox::Ok);
        return;
    }
    const QJsonDocument document = dialog_presets::parsePresetBytes(dialog_presets::readPresetFile(file));
    // Broken, overlong or empty content yields no usable object, and the dialog keeps the values
    // it has.
    if (document.isObject() && !document.object().isEmpty())
        fromJson(document.object());
}

void DialogSettingRestorableBase::onSaveSettings()
{
    dialog_presets::runSaveDialog(*this);
}

void DialogSettingRestorableBase::onRestoreSettings()
{
    dialog_presets::runRestoreDialog(*this);
}

void DialogSettingRestorableBase::accept()
{
    QDialog::accept();
    // The result is ignored, so a failed write does not keep the dialog open. Cancelling does not
    // come through here and leaves the stored settings alone.
    if (remembersLastSettings())
        saveSettings(QStringLiteral("default.json"));
}

void DialogSettingRestorableBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs at each show event, so stored settings are applied over values set before the dialog
    // was shown.
    if (remembersLastSettings())
        restoreSettings(QStringLiteral("default.json"));
}
