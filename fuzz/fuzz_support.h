#pragma once
// What several fuzz targets share: a Qt application for the readers that
// draw text (Qt's font engine needs one), and writing an input to a file for
// the readers that take only paths.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace vorn::fuzz {

// Once per process, from LLVMFuzzerInitialize; offscreen unless the caller
// chose a platform. Targets that build widgets ask for a QApplication.
template <class Application = QGuiApplication>
inline void StartGuiApplication()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static Application app(argc, argv);
}

// A folder that lives as long as the process.
inline const QTemporaryDir& ScratchFolder()
{
    static const QTemporaryDir folder;
    return folder;
}

// The input as the file `name` in the scratch folder; an empty text when it
// cannot be written.
inline QString WriteInput(const QString& name, const std::uint8_t* data, std::size_t size)
{
    if (!ScratchFolder().isValid())
        return QString();
    const QString path = ScratchFolder().filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        return QString();
    return path;
}

// An empty folder `name` in the scratch folder, with a trailing "/".
inline QString EmptyFolder(const QString& name)
{
    QDir folder(ScratchFolder().filePath(name));
    folder.removeRecursively();
    folder.mkpath(QStringLiteral("."));
    return folder.absolutePath() + QLatin1Char('/');
}

// Removes the files an input left in folder (made by EmptyFolder). Reading
// the folder costs one system call where removing and making it again costs
// the file system far more, on every input.
inline void ClearFolder(const QString& folder)
{
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
}

// Inputs whose first byte picks the road through the reader: takes that
// byte off the input. False for an empty input or one over 16 MiB, which
// the reader is not asked to read.
inline bool TakeRoad(const std::uint8_t*& data, std::size_t& size, std::uint8_t& road)
{
    if (size < 1 || size > (1u << 24))
        return false;
    road = data[0];
    ++data;
    --size;
    return true;
}

} // namespace vorn::fuzz
