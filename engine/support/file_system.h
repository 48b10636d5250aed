#pragma once
// Path and file-system helpers over Qt's file classes. Paths are engine wide
// strings; an extension keeps its dot (".png").
#include <QString>

#include <cstdint>
#include <string>

namespace vorn {

QString ToQString(const std::wstring& path);
// The path as the C library wants it (the local 8-bit file-name encoding).
std::string NativePath(const std::wstring& path);

std::wstring FileNameOf(const std::wstring& path);
// A name that stays inside the folder it is joined to: no separator of
// either kind, no drive colon, not "." or ".."; the empty name is one too.
// Names of files in the program's own folders that come from a file (a
// brush file, the brush list) must pass this before they are used.
bool IsBareFileName(const std::wstring& name);
// What is left of a name from a stranger's file once every folder or drive
// part (either separator) is cut off; empty when nothing usable is left
// ("..", ".", a trailing separator, a NUL).
std::wstring BareFileName(const std::wstring& name);
// The file name's text from its last "." on, dot included; empty without one.
std::wstring ExtensionOf(const std::wstring& path);
// Absolute path of the file's folder, ending in "/".
std::wstring DirectoryOf(const std::wstring& path);
// Replaces the file name's extension (dot included) by ext, which may be
// empty; a path whose file name has no "." comes back unchanged.
std::wstring ReplaceExtension(const std::wstring& path, const std::wstring& ext);
// The path itself when nothing exists there, else the first free
// <folder>/<stem>_N<ext> for N = 2, 3, ... (absolute).
std::wstring UniqueFileName(const std::wstring& path);

bool FileExists(const std::wstring& path);
// 0 for a missing file.
std::int64_t FileSize(const std::wstring& path);
void RemoveFile(const std::wstring& path);
// Does not replace an existing target.
[[nodiscard]] bool CopyFile(const std::wstring& from, const std::wstring& to);
bool DirExists(const std::wstring& path);
// Creates every missing folder of the path.
void MakePath(const std::wstring& path);
// Removes an empty folder.
void RemoveDir(const std::wstring& path);
// The temporary-files folder, ending in "/".
std::wstring TempDir();
// Where a file dialog starts when it has no folder of its own: the user's
// Pictures folder when it exists, else the home folder. Not the desktop:
// many homes have none, and a dialog told to start in a missing folder
// offers that folder's name as the file name.
QString DefaultFileFolder();
// `folder` when it is an existing folder, else DefaultFileFolder().
QString ExistingFolderOrDefault(const QString& folder);

// Program-wide paths, empty until set at start-up. Safe to use from any thread.
void SetDefaultPath(const std::wstring& path);
// Replaces an empty path by the default path.
void DefaultPathIfEmpty(std::wstring& path);
void SetMonitorProfilePath(const std::wstring& path);
std::wstring MonitorProfilePath();

} // namespace vorn
