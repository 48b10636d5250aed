#include "ui/kit/file_replace.h"

#include <QImage>
#include <QSaveFile>

namespace {

// Unbuffered: Qt's commit does not see a failure of the flush it makes
// itself, and would put a short file in place.
template <class TWrite>
bool replaceFile(const QString& path, TWrite&& write)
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

} // namespace

bool replaceFileContents(const QString& path, const QByteArray& bytes)
{
    return replaceFile(path, [&bytes](QSaveFile& file) { return file.write(bytes) == bytes.size(); });
}

bool replaceFileWithImage(const QString& path, const QImage& image, const char* format, int quality)
{
    return replaceFile(path, [&](QSaveFile& file) { return image.save(&file, format, quality); });
}
