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

class QSettings;

namespace vorn {

// Far beyond any settings file the program writes; a larger file is not
// parsed. The settings class reads a whole file into memory, and again at
// every sync, so the limit is checked before one is made.
constexpr long long kMaxIniFileBytes = 64LL * 1024 * 1024;

// A settings object on a file from outside, for reading, in INI format with
// the UTF-8 codec; null (with a warning) when a pipe, a device or a file
// larger than kMaxIniFileBytes bears the name, which readers treat like a
// missing file. A missing file gives an object without keys.
std::unique_ptr<QSettings> OpenIniForReading(const QString& path);

// Where a settings file too large to be read is kept when it is rewritten:
// the name with ".too-large" added.
QString IniSetAsidePath(const QString& path);

// A complete new content for a settings file: fill Settings(), then Commit.
// Without a commit the file stays as it was.
class CIniRewrite {
public:
    explicit CIniRewrite(const QString& path);
    ~CIniRewrite();
    CIniRewrite(const CIniRewrite&) = delete;
    CIniRewrite& operator=(const CIniRewrite&) = delete;

    QSettings& Settings() { return *settings_; }
    // Writes the new content and puts it in place of the file; false (with a
    // warning) when that failed, the old file then being unchanged.
    [[nodiscard]] bool Commit();

private:
    QString target_;
    QString temporary_;
    std::unique_ptr<QSettings> settings_;
};

} // namespace vorn
