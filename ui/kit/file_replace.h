#pragma once
// Writing a small file the user or the program keeps (a preset, its index,
// a script, a downloaded picture) so that a failure never costs the old one:
// the bytes go to a temporary beside it that replaces it only once they are
// all on the disk.
#include <QByteArray>
#include <QString>

class QImage;

// False when the file could not be written whole; the file at path then
// holds what it held before, or is still missing.
bool replaceFileContents(const QString& path, const QByteArray& bytes);
// The same for a picture in one of Qt's writable formats ("PNG", "BMP",
// "JPG"), at quality (-1 for the format's own).
bool replaceFileWithImage(const QString& path, const QImage& image, const char* format, int quality = -1);
