/*
 * Writes whole files through QSaveFile; the byte and image variants only supply the callback that
 * replaceFileWith runs between open and commit.
 */
#include "ui/kit/file_replace.h"

#include <QImage>
#include <QSaveFile>

bool replaceFileWith(const QString& path, const std::function<bool(QSaveFile& file)>& write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (!write(file)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool replaceFileContents(const QString& path, const QByteArray& bytes)
{
    // A short count, or the -1 of a failed write, differs from the size and cancels the
    // replacement.
    return replaceFileWith(path, [&bytes](QSaveFile& file) { return file.write(bytes) == bytes.size(); });
}

bool replaceFileWithImage(const QString& path, const QImage& image, const char* format, int quality)
{
    return replaceFileWith(path, [&](QSaveFile& file) { return image.save(&file, format, quality); });
}
