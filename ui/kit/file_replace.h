#pragma once
// Writing a file the user or the program keeps (a preset, its index, a
// script, a downloaded picture, an export) so that a failure never costs the
// old one: the bytes go to a temporary beside it that replaces it only once
// they are all on the disk.
#include <QByteArray>
#include <QString>

#include <functional>

class QImage;
class QSaveFile;

// write fills the file, unbuffered so that every write that falls short
// fails as it is made (Qt's commit does not see a failure of the flush it
// makes itself). False when write or the replacement failed; the file at
// path then holds what it held before, or is still missing.
bool replaceFileWith(const QString& path, const std::function<bool(QSaveFile& file)>& write);
// The same with the given bytes.
bool replaceFileContents(const QString& path, const QByteArray& bytes);
// The same for a picture in one of Qt's writable formats ("PNG", "BMP",
// "JPG"), at quality (-1 for the format's own).
bool replaceFileWithImage(const QString& path, const QImage& image, const char* format, int quality = -1);
