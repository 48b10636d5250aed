/*
 * Copies files into a brush folder under names made from the time, and reads lists of brush files
 * through a reader the caller supplies. A copy tries numbered names until one is free, and a
 * failure that leaves no target behind ends the search. Reading goes on past a bad file, and the
 * paths it collects can be turned into the warning text.
 */
#include "app/brush_folder_files.h"

#include "engine/support/file_bytes.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

namespace {

// Enough for any burst of copies within one second.
constexpr int kMaxCopyAttempts = 10000;

} // namespace

QString copyIntoBrushFolderAt(const QString& source, const QString& folder, QString* baseName, qint64 secondsSince1970)
{
    const QFileInfo info(source);
    // Set before the source is checked, so the caller gets it even when nothing is copied.
    if (baseName)
        *baseName = info.baseName();
    if (!info.isFile() || !info.isReadable())
        return QString();
    const QString stamp = QString::number(secondsSince1970);
    for (int n = 1; n <= kMaxCopyAttempts; ++n) {
        // At second 1700000000 tip.png becomes 1700000000_tip.png, or 1700000000_2_tip.png if that
        // is taken.
        const QString name = n == 1 ? stamp + QLatin1Char('_') + info.fileName()
                                    : stamp + QLatin1Char('_') + QString::number(n) + QLatin1Char('_') + info.fileName();
        const QString target = folder + name;
        if (QFileInfo::exists(target))
            continue;
        if (vorn::CopyPlainFile(source, target))
            return name;
        // Taken between the test and the copy: try the next name. Any other
        // failure will not go away with another name.
        if (!QFileInfo::exists(target))
            return QString();
    }
    return QString();
}

QString copyIntoBrushFolder(const QString& source, const QString& folder, QString* baseName)
{
    return copyIntoBrushFolderAt(source, folder, baseName, QDateTime::currentSecsSinceEpoch());
}

BrushImport readBrushFiles(const QStringList& paths, const BrushFileReader& reader)
{
    BrushImport result;
    for (const QString& path : paths) {
        vorn::CBrushInfo brush;
        // An empty reader counts as a failure for every path.
        if (reader && reader(path, brush)) {
            result.brushes.push_back(brush);
        } else {
            qWarning("Brush file %s could not be read; it was not added", qUtf8Printable(path));
            result.unreadable.append(path);
        }
    }
    return result;
}

QString unreadableBrushFilesText(const QStringList& paths)
{
    return QCoreApplication::translate("BrushFiles", "These files could not be read as brushes and were not added:")
        + QStringLiteral("\n\n") + paths.join(QLatin1Char('\n'));
}
