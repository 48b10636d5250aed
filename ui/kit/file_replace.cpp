#include "ui/kit/file_replace.h"

#include <QSaveFile>

bool replaceFileContents(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // Unbuffered: Qt's commit does not see a failure of the flush it makes
    // itself, and would put a short file in place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
