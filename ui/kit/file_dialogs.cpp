/*
 * Routes file dialog requests through one replaceable provider. The free functions forward to
 * currentProvider, which starts as a static object that calls QFileDialog; installing another one
 * redirects the calls that follow. The native dialog switch is read as each Qt dialog opens, so it
 * acts on the built-in provider only.
 */
#include "ui/kit/file_dialogs.h"

#include "engine/support/file_system.h"

#include <QDir>
#include <QFileDialog>

namespace {

// Declared ahead because the provider's methods call it, while its body needs useNativeDialogs,
// defined after them.
QFileDialog::Options dialogOptions();

class QtFileDialogProvider final : public FileDialogProvider {
public:
    QString openFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) override
    {
        // The null is the selected-filter argument: the filter the user ends on is not reported
        // back.
        return QFileDialog::getOpenFileName(parent, caption, folder, filter, nullptr, dialogOptions());
    }
    QStringList openFiles(QWidget* parent, const QString& caption, const QString& folder,
                          const QString& filter) override
    {
        return QFileDialog::getOpenFileNames(parent, caption, folder, filter, nullptr, dialogOptions());
    }
    QString saveFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, folder, filter, nullptr, dialogOptions());
    }
    QString directory(QWidget* parent, const QString& caption, const QString& folder) override
    {
        // Passing options replaces Qt's default argument, which is ShowDirsOnly, so the flag has
        // to be added here by hand.
        return QFileDialog::getExistingDirectory(parent, caption, folder,
                                                 dialogOptions() | QFileDialog::ShowDirsOnly);
    }
};

QtFileDialogProvider qtProvider;
FileDialogProvider* currentProvider = &qtProvider;
bool useNativeDialogs = true;

QFileDialog::Options dialogOptions()
{
    return useNativeDialogs ? QFileDialog::Options() : QFileDialog::DontUseNativeDialog;
}

} // namespace

FileDialogProvider* setFileDialogProvider(FileDialogProvider* provider)
{
    // Null stands for the built-in provider both in the argument and in the result, so handing the
    // result back restores the earlier state. Nested installs must be undone in reverse order.
    FileDialogProvider* previous = currentProvider == &qtProvider ? nullptr : currentProvider;
    currentProvider = provider ? provider : &qtProvider;
    return previous;
}

void setNativeFileDialogs(bool native)
{
    useNativeDialogs = native;
}

bool nativeFileDialogs()
{
    return useNativeDialogs;
}

QString openFileDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return currentProvider->openFile(parent, caption, folder, filter);
}

QStringList openFilesDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return currentProvider->openFiles(parent, caption, folder, filter);
}

QString saveFileDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return currentProvider->saveFile(parent, caption, folder, filter);
}

QString directoryDialog(QWidget* parent, const QString& caption, const QString& folder)
{
    return currentProvider->directory(parent, caption, folder);
}

QString suggestedSavePath(const QString& folder, const QString& fileName)
{
    // QDir::filePath returns an absolute fileName unchanged, so the folder counts only for a
    // relative name.
    return QDir(vorn::ExistingFolderOrDefault(folder)).filePath(fileName);
}

workaroundColorDialog::workaroundColorDialog(QWidget* parent) : QColorDialog(parent) {}

workaroundColorDialog::workaroundColorDialog(const QColor& initial, QWidget* parent) : QColorDialog(initial, parent) {}

workaroundColorDialog::~workaroundColorDialog() = default;
