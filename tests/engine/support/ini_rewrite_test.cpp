// Settings files from outside: what the reader refuses before the settings
// class could read it (a file past the limit, a pipe whose read would never
// end), and how a rewrite treats a previous file that no reader takes: kept
// aside, never replaced, and never set aside when it is readable.
#include "engine/support/ini_rewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vorn {
namespace ini_rewrite_test {

class IniRewriteTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString Put(const char* name, const QByteArray& bytes, qint64 size = -1) const
    {
        const QString path = dir_.filePath(QString::fromUtf8(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(bytes), bytes.size());
        if (size >= 0) {
            EXPECT_TRUE(f.resize(size)); // sparse beyond the bytes
        }
        return path;
    }

    QString Fifo(const char* name) const
    {
        const QString path = dir_.filePath(QString::fromUtf8(name));
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        return path;
    }

    QTemporaryDir dir_;
};

TEST_F(IniRewriteTest, ReaderRefusesWhatTheSettingsClassWouldReadWithoutEnd)
{
    const QByteArray text("[a]\nkey=7\n");
    struct Case {
        const char* name;
        QString path;
        bool opened;
        int key; // what "a/key" reads as when opened
    };
    const Case cases[] = {
        {"plain file", Put("plain.ini", text), true, 7},
        {"missing file", dir_.filePath(QStringLiteral("missing.ini")), true, -1},
        {"one byte past the limit", Put("large.ini", text, kMaxIniFileBytes + 1), false, 0},
        {"far past the limit", Put("huge.ini", text, 1ll << 40), false, 0},
        {"pipe", Fifo("pipe.ini"), false, 0},
        {"folder, which the settings class does not open", dir_.path(), true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto settings = OpenIniForReading(c.path);
        ASSERT_EQ(settings != nullptr, c.opened);
        if (settings) {
            EXPECT_EQ(settings->value(QStringLiteral("a/key"), -1).toInt(), c.key);
        }
    }
}

TEST_F(IniRewriteTest, RewriteKeepsAnUnreadablePreviousFileAsideAndOnlyThat)
{
    const QByteArray head("[a]\nkey=7\n");
    struct Case {
        const char* name;
        QString path;
        bool keptAside;
    };
    const Case cases[] = {
        {"readable file", Put("small.ini", head), false},
        {"file past the limit", Put("large.ini", head, kMaxIniFileBytes + 1), true},
        {"pipe", Fifo("pipe.ini"), true},
        {"no file", dir_.filePath(QStringLiteral("new.ini")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QFileInfo before(c.path);
        const qint64 sizeBefore = before.size();
        const bool fileBefore = before.isFile();
        CIniRewrite rewrite(c.path);
        rewrite.Settings().setValue(QStringLiteral("b/key"), 9);
        ASSERT_TRUE(rewrite.Commit());

        const auto settings = OpenIniForReading(c.path);
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->value(QStringLiteral("b/key")).toInt(), 9);
        EXPECT_FALSE(settings->contains(QStringLiteral("a/key"))) << "the new content replaces the old";
        const QFileInfo aside(IniSetAsidePath(c.path));
        ASSERT_EQ(aside.exists(), c.keptAside);
        if (c.keptAside) {
            EXPECT_EQ(aside.size(), sizeBefore);
            EXPECT_EQ(aside.isFile(), fileBefore);
        }
    }
}

TEST_F(IniRewriteTest, RewriteThatCannotKeepTheLargeFileLeavesItInPlace)
{
    const QString path = Put("large.ini", "[a]\nkey=7\n", kMaxIniFileBytes + 1);
    // A folder under the set-aside name: the rename onto it fails.
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("large.ini.too-large/inside")));
    {
        CIniRewrite rewrite(path);
        rewrite.Settings().setValue(QStringLiteral("b/key"), 9);
        EXPECT_FALSE(rewrite.Commit());
    }
    EXPECT_EQ(QFileInfo(path).size(), kMaxIniFileBytes + 1);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 1) << "no temporary file is left";
}

} // namespace ini_rewrite_test
} // namespace vorn
