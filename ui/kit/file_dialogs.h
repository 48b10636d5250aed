#pragma once
// Every file dialog of the program goes through these wrappers, so all of
// them show the same kind of dialog with the same options, and a test can
// answer them without showing anything by installing a provider.
//
// Application thread only. The wrappers add no suffix and check nothing: an
// empty result (or list) means the user cancelled, and a caller that needs a
// suffix or an existing file checks the answer itself.
#include <QColorDialog>
#include <QString>
#include <QStringList>

class QWidget;

// Where the wrappers get their answers. The default asks Qt's static
// QFileDialog functions; a test installs one that returns chosen paths.
class FileDialogProvider {
public:
    virtual ~FileDialogProvider() = default;
    virtual QString openFile(QWidget* parent, const QString& caption, const QString& folder,
                             const QString& filter) = 0;
    virtual QStringList openFiles(QWidget* parent, const QString& caption, const QString& folder,
                                  const QString& filter) = 0;
    virtual QString saveFile(QWidget* parent, const QString& caption, const QString& folder,
                             const QString& filter) = 0;
    virtual QString directory(QWidget* parent, const QString& caption, const QString& folder) = 0;
};

// Installs the provider (not owned) that every wrapper asks from now on; null
// goes back to Qt's dialogs. Returns the provider that was installed before.
FileDialogProvider* setFileDialogProvider(FileDialogProvider* provider);

// Installs a provider for the life of the guard and restores the previous one.
class ScopedFileDialogProvider {
public:
    explicit ScopedFileDialogProvider(FileDialogProvider* provider) : previous_(setFileDialogProvider(provider)) {}
    ~ScopedFileDialogProvider() { setFileDialogProvider(previous_); }
    ScopedFileDialogProvider(const ScopedFileDialogProvider&) = delete;
    ScopedFileDialogProvider& operator=(const ScopedFileDialogProvider&) = delete;

private:
    FileDialogProvider* previous_;
};

// Whether Qt's dialogs are the platform's native ones (the default) or Qt's
// own widget dialogs. The main window sets it from its settings.
void setNativeFileDialogs(bool native);
bool nativeFileDialogs();

// The filter is a Qt name-filter list ("PNG (*.png);;JPEG (*.jpg)"), its
// first entry selected; the folder is where the dialog starts; the caption
// may be empty.
QString openFileDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
// The paths in the order the dialog reports them.
QStringList openFilesDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
QString saveFileDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
// Folders only.
QString directoryDialog(QWidget* parent, const QString& caption, const QString& folder);

// What a save dialog starts with: the suggested file name in `folder` (the
// folder last used for that dialog) when that folder exists, else in the
// user's Pictures folder, else in the home folder. A folder that does not
// exist must never reach the dialog: it would offer the folder's name as the
// file name.
QString suggestedSavePath(const QString& folder, const QString& fileName);

// The colour dialog used wherever a colour is chosen outside the colour
// panel's pickers. The caller makes it without a parent, sets the current
// colour, runs exec() and takes selectedColor() only when it was accepted.
// Qt's default options (no alpha channel), so the colour comes back opaque.
class workaroundColorDialog : public QColorDialog {
public:
    explicit workaroundColorDialog(QWidget* parent = nullptr);
    workaroundColorDialog(const QColor& initial, QWidget* parent = nullptr);
    ~workaroundColorDialog() override;
};
