#pragma once
// A settings file in INI format (UTF-8) rewritten as a whole: the new content
// goes into a new file beside the old one, which then replaces it in one
// rename. A failed or interrupted write leaves the previous file, and a
// previous file that no longer parses is replaced rather than blocking every
// later write.
#include <QString>

#include <memory>

class QSettings;

namespace vorn {

// A settings object on the file, in INI format with the UTF-8 codec.
std::unique_ptr<QSettings> OpenIniSettings(const QString& path);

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
