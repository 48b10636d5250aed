/*
 * Turns wide-string paths into QString, lets Qt's file classes do the work, and brings names and
 * folders back through ToWide. BareFileName and ReplaceExtension cut the text themselves, and
 * UniqueFileName is built from the smaller helpers. The two program-wide paths sit in one
 * StoredPaths object, whose mutex guards each read and write of them.
 */
#include "engine/support/file_system.h"

#include "platform/file_name_codec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <mutex>

namespace vorn {
namespace {

struct StoredPaths {
    std::mutex lock;
    std::wstring defaultPath;
    std::wstring monitorProfilePath;
};

StoredPaths& Stored()
{
    // Made on the first call, which C++ guarantees happens once even when threads race, so the
    // mutex exists before anyone locks it.
    static StoredPaths paths;
    return paths;
}

// Paths keep the bytes of names that are not UTF-8.
std::wstring ToWide(const QString& s)
{
    return WidePath(s);
}

QString WithSlash(QString dir)
{
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

} // namespace

QString ToQString(const std::wstring& path)
{
    return QString::fromStdWString(path);
}

std::string NativePath(const std::wstring& path)
{
    return QFile::encodeName(ToQString(path)).toStdString();
}

std::wstring FileNameOf(const std::wstring& path)
{
    return ToWide(QFileInfo(ToQString(path)).fileName());
}

std::wstring BareFileName(const std::wstring& name)
{
    const std::size_t cut = name.find_last_of(L"/\\:");
    // After a trailing separator, cut + 1 equals the length, for which substr gives an empty
    // string rather than throwing.
    std::wstring bare = cut == std::wstring::npos ? name : name.substr(cut + 1);
    if (bare == L"." || bare == L".." || bare.find(L'\0') != std::wstring::npos)
        bare.clear();
    return bare;
}

bool IsBareFileName(const std::wstring& name)
{
    // A name that was cut or cleared differs from its input: "a/b" becomes "b" and ".." becomes
    // empty.
    return BareFileName(name) == name;
}

std::wstring ExtensionOf(const std::wstring& path)
{
    const std::wstring name = FileNameOf(path);
    const std::size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

std::wstring DirectoryOf(const std::wstring& path)
{
    return ToWide(WithSlash(QFileInfo(ToQString(path)).absoluteDir().absolutePath()));
}

std::wstring ReplaceExtension(const std::wstring& path, const std::wstring& ext)
{
    const std::wstring name = FileNameOf(path);
    const std::size_t dot = name.rfind(L'.');
    // The size test keeps the unsigned subtraction below from wrapping, should the converted name
    // be longer than path.
    if (name.empty() || dot == std::wstring::npos || name.size() > path.size())
        return path;
    // Only the file name is searched for a dot, so one in a folder stays: "dir.v2/a.png" has 12
    // characters, its name 5 with the dot at index 1, so the first 12 - 5 + 1 = 8, "dir.v2/a", are
    // kept.
    return path.substr(0, path.size() - name.size() + dot) + ext;
}

std::wstring UniqueFileName(const std::wstring& path)
{
    const std::wstring name = FileNameOf(path);
    const std::wstring dir = DirectoryOf(path);
    const std::wstring ext = ExtensionOf(name);
    const std::wstring stem = ReplaceExtension(name, std::wstring());
    std::wstring candidate = path;
    // With a.png and a_2.png taken, the third test finds a_3.png free and ends the loop.
    for (long long n = 2; FileExists(candidate); ++n)
        candidate = dir + stem + L"_" + std::to_wstring(n) + ext;
    return candidate;
}

bool FileExists(const std::wstring& path)
{
    return QFile::exists(ToQString(path));
}

std::int64_t FileSize(const std::wstring& path)
{
    return QFile(ToQString(path)).size();
}

void RemoveFile(const std::wstring& path)
{
    QFile::remove(ToQString(path));
}

bool CopyFile(const std::wstring& from, const std::wstring& to)
{
    return QFile::copy(ToQString(from), ToQString(to));
}

bool DirExists(const std::wstring& path)
{
    return QDir(ToQString(path)).exists();
}

void MakePath(const std::wstring& path)
{
    QDir().mkpath(ToQString(path));
}

void RemoveDir(const std::wstring& path)
{
    QDir().rmdir(ToQString(path));
}

std::wstring TempDir()
{
    return ToWide(QStandardPaths::standardLocations(QStandardPaths::TempLocation).value(0) + QLatin1Char('/'));
}

QString DefaultFileFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Qt can name a Pictures folder that was never created, hence the check on disk.
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

QString ExistingFolderOrDefault(const QString& folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : DefaultFileFolder();
}

void SetDefaultPath(const std::wstring& path)
{
    std::lock_guard<std::mutex> guard(Stored().lock);
    Stored().defaultPath = path;
}

void DefaultPathIfEmpty(std::wstring& path)
{
    if (!path.empty())
        return;
    std::lock_guard<std::mutex> guard(Stored().lock);
    path = Stored().defaultPath;
}

void SetMonitorProfilePath(const std::wstring& path)
{
    std::lock_guard<std::mutex> guard(Stored().lock);
    Stored().monitorProfilePath = path;
}

std::wstring MonitorProfilePath()
{
    std::lock_guard<std::mutex> guard(Stored().lock);
    // The returned copy is made before guard unlocks.
    return Stored().monitorProfilePath;
}

} // namespace vorn
