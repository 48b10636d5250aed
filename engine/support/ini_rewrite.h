#pragma once
// A settings file in INI format (UTF-8) rewritten as a whole: the new content
// goes into a new file beside the old one, which then replaces it in one
// rename. A failed or interrupted write leaves the previous file, and a
// previous file that no longer parses is replaced rather than blocking every
// later write. A previous file that no reader takes (beyond kMaxIniFileBytes,
// or a pipe) is not replaced but kept beside the new one under the name
// IniSetAsidePath gives.
#include <QString>

#include <memory>
#include <new>
#include <string>

class QSettings;

namespace vorn {

// Far beyond any settings file the program writes; a larger file is not
// parsed.
constexpr long long kMaxIniFileBytes = 64LL * 1024 * 1024;

// A settings object on a file from outside, for reading, in INI format with
// the UTF-8 codec; null (with a warning) when a pipe, a device or a file
// larger than kMaxIniFileBytes bears the name, which readers treat like a
// missing file. A missing file gives an object without keys.
//
// The object holds a copy of the bytes read, at most kMaxIniFileBytes + 1
// of them (file_bytes.h), and never reads the file itself: the settings
// class would read the whole file, whatever it had grown to since the check
// or whatever a file the system reports as small yields. Nothing written
// through the object reaches the file.
//
// Memory running out, while the file is read or its copy made, throws
// std::bad_alloc: the keys are then unknown, and no reader may take them
// for none.
std::unique_ptr<QSettings> OpenIniForReading(const QString& path);

// Where a settings file too large to be read is kept when it is rewritten:
// the name with ".too-large" added.
QString IniSetAsidePath(const QString& path);

// A complete new content for a settings file: fill Settings(), then Commit.
// Without a commit the file stays as it was, and nothing is written: the
// destructor drops the content without writing it and never throws, also
// while an exception that stopped the filling unwinds, or when memory has
// run out. Making and filling one may throw std::bad_alloc; RewriteIni
// catches it.
class CIniRewrite {
public:
    explicit CIniRewrite(const QString& path);
    ~CIniRewrite();
    CIniRewrite(const CIniRewrite&) = delete;
    CIniRewrite& operator=(const CIniRewrite&) = delete;

    QSettings& Settings() { return *settings_; }
    // Writes the new content and puts it in place of the file; false (with a
    // warning where memory allows) when that failed, memory running out
    // included, the old file then being unchanged.
    [[nodiscard]] bool Commit() noexcept;

private:
    bool WriteAndReplace();

    QString target_;
    // The settings object has written what it holds to the temporary file;
    // until then dropping the content takes a sync of its own.
    bool synced_ = false;
    // The name of the file the new content goes to, as the system takes it,
    // made at the start so that dropping the file needs no memory; empty
    // once it has replaced the target, or when none could be made.
    std::string temporary_;
    // The settings class's lock beside that file, which its write leaves
    // behind when memory runs out part way.
    std::string temporaryLock_;
    std::unique_ptr<QSettings> settings_;
};

// Rewrites the settings file at path with what fill(QSettings&) puts in it;
// false, the file unchanged, when the write failed or memory ran out on the
// way.
template <class TFill>
[[nodiscard]] bool RewriteIni(const QString& path, TFill&& fill)
{
    try {
        CIniRewrite rewrite(path);
        fill(rewrite.Settings());
        return rewrite.Commit();
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace vorn
