/*
 * Looks up colour folders under XDG data roots that the test builds in the temp folder, and
 * compares the answers with canonical paths. The environment belongs to the whole process, so each
 * change is held in a scoped object that puts the old value back. The list is read before and
 * after the user's folder is made, which shows that a folder counts only while it exists.
 */
#include "platform/colour_profiles.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace vorn {
namespace colour_profiles_test {

// The old value is read before the constructor body overwrites it. Whether it was set is kept
// apart, since qgetenv gives an empty array for both an unset and an empty variable.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

TEST(ColourProfiles, ListsExistingXdgColourFoldersUserFirst)
{
    const QString root = QDir::tempPath() + QStringLiteral("/colour_folders");
    const QString systemA = root + QStringLiteral("/sysA");
    const QString systemB = root + QStringLiteral("/sysB");
    ASSERT_TRUE(QDir().mkpath(systemB + QStringLiteral("/color/icc")));
    ASSERT_TRUE(QDir().mkpath(systemA));
    ScopedEnv dataDirs("XDG_DATA_DIRS", (systemA + QLatin1Char(':') + systemB + QLatin1Char(':') + systemB).toLocal8Bit());

    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/icc");
    QDir(user).removeRecursively();
    const std::wstring systemFolder = QDir(systemB + QStringLiteral("/color/icc")).canonicalPath().toStdWString();
    EXPECT_EQ(GetSystemColorDirectory(), systemFolder);
    std::vector<std::wstring> folders = SystemColorDirectories();
    ASSERT_EQ(folders.size(), 1u); // no user folder yet, sysA has none, sysB listed once
    EXPECT_EQ(folders[0], systemFolder);

    ASSERT_TRUE(QDir().mkpath(user));
    folders = SystemColorDirectories();
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0], QDir(user).canonicalPath().toStdWString());
    EXPECT_EQ(folders[1], systemFolder);

    // Destroyed before dataDirs, so the values unwind in order: first the list of three roots,
    // then whatever was set before the test.
    ScopedEnv none("XDG_DATA_DIRS", systemA.toLocal8Bit());
    EXPECT_TRUE(GetSystemColorDirectory().empty());
}

}  // namespace colour_profiles_test
} // namespace vorn
