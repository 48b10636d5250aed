#pragma once
// Named sets of a dialog's settings kept on disk, and the dialog base that
// offers them. Each dialog kind has a preset folder below the settings folder
// (settingsKey, ending in "/"), holding one compact-JSON file per preset and
// the index "files.json" (an indented JSON array of entries, oldest first).
// A preset file is written first and listed after, so the index never names
// a file that failed to write. Application thread only.
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <functional>

class QIODevice;
class QShowEvent;
class QStandardItem;
class QToolButton;

class IDialogSettingRestorable {
public:
    virtual ~IDialogSettingRestorable() = default;
    virtual QString settingsKey() const = 0;
    virtual bool saveSettings(const QString& fileName) = 0;
    virtual void restoreSettings(const QString& fileName) = 0;
    virtual QJsonObject toJson() const = 0;
    virtual void fromJson(const QJsonObject& object) = 0;
    virtual QString defaultPresetTitle() const = 0;
    virtual QString defaultPresetNote() const = 0;
    virtual void addPresetPreview(QJsonObject& entry) = 0;
    virtual void showPresetPreview(QStandardItem* nameItem, const QJsonObject& entry) = 0;
    // Saves to "default.json" on OK and restores it on show.
    virtual bool remembersLastSettings() const = 0;
    virtual QToolButton* saveSettingsButton() const = 0;
    virtual QToolButton* restoreSettingsButton() const = 0;
};

namespace dialog_presets {

// The settings folder with a trailing "/": the main window's, or the one a
// test set with setSettingsFolderForTest (an empty text drops it again).
QString settingsFolder();
void setSettingsFolderForTest(const QString& folder);

// "<32 hex digits>_<yyyyMMddhhmmss>.json" for a preset saved now.
QString newPresetFileName();

// No preset or index this program writes comes near this length.
constexpr qint64 kMaxPresetFileBytes = qint64(64) << 20;
// The bytes of an open preset or index file; nothing, with outTooLong set,
// for a file longer than kMaxPresetFileBytes, which is not read further.
QByteArray readPresetFile(QIODevice& file, bool* outTooLong = nullptr);

// The bytes of a preset or of an index as JSON. A file padded with NULs (as
// a crash while writing may leave it) reads up to the first NUL. JSON nested
// deeper than Qt's parser allows (1024 levels) is refused with its error.
QJsonDocument parsePresetBytes(QByteArray bytes, QJsonParseError* error = nullptr);

// The index of a preset folder: its top-level array, or an empty array when
// the file is missing, unreadable, not JSON or holds an object.
QJsonArray readIndex(const QString& folder);
// Writes the whole array back as indented JSON; false when it cannot.
bool writeIndex(const QString& folder, const QJsonArray& index);
// The index entry of a preset just written (createdAt, fileName, note,
// title; the dialog's addPresetPreview may add "preview").
QJsonObject makeIndexEntry(IDialogSettingRestorable& dialog, const QString& fileName, const QString& title,
                           const QString& note);
// Saves the dialog's settings as a new preset and lists it: false (and the
// index untouched) when the preset file could not be written. An index that
// cannot be read as a list is copied to "files.json.bak" before the new
// index (of the new entry alone) replaces it.
bool savePreset(IDialogSettingRestorable& dialog, const QString& title, const QString& note);
// Removes entry `row` from the index and deletes its files; false for a
// row outside the index or an index that cannot be written.
bool removePreset(const QString& folder, int row);

// The save and restore dialogs are built on their own; they register how to
// run themselves for a dialog here. Without one, the buttons do nothing.
using PresetDialogRunner = std::function<void(IDialogSettingRestorable&)>;
void setPresetDialogRunners(PresetDialogRunner save, PresetDialogRunner restore);
void runSaveDialog(IDialogSettingRestorable& dialog);
void runRestoreDialog(IDialogSettingRestorable& dialog);

} // namespace dialog_presets

class DialogSettingRestorableBase : public QDialog, public virtual IDialogSettingRestorable {
    Q_OBJECT
public:
    explicit DialogSettingRestorableBase(QWidget* parent = nullptr);

    QString settingsKey() const override;
    bool saveSettings(const QString& fileName) override;
    void restoreSettings(const QString& fileName) override;
    QString defaultPresetTitle() const override { return QString(); }
    QString defaultPresetNote() const override { return QString(); }
    void addPresetPreview(QJsonObject&) override {}
    void showPresetPreview(QStandardItem*, const QJsonObject&) override {}
    bool remembersLastSettings() const override { return false; }
    QToolButton* saveSettingsButton() const override { return saveButton; }
    QToolButton* restoreSettingsButton() const override { return restoreButton; }

public slots:
    void onSaveSettings();
    void onRestoreSettings();
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QToolButton* saveButton = nullptr;
    QToolButton* restoreButton = nullptr;
};
