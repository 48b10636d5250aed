// Replacing a small kept file under a file-size limit (ulimit -f) that stops
// the write part way: the old file stays byte for byte, or stays missing,
// and nothing is left beside it. Each write runs in a forked child.
#include "ui/kit/file_replace.h"

#include "support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace file_replace_test {

constexpr rlim_t kLimitBytes = 4096;

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(FileReplace, AWriteStoppedPartWayKeepsTheOldFileAndLeavesNothingBeside)
{
    const struct {
        const char* what;
        QByteArray old; // empty: no file yet
        int newSize;
        bool fits;
    } cases[] = {
        {"replacing, fits", "old preset", 100, true},
        {"replacing, too big", "old preset", 3 * kLimitBytes, false},
        {"new, fits", "", 100, true},
        {"new, too big", "", 3 * kLimitBytes, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("kept.json"));
        if (!c.old.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(c.old), c.old.size());
        }
        const QByteArray bytes(c.newSize, 'n');
        const test::TLimitedWrite run = test::writeUnderFileSizeLimit(kLimitBytes, [&] {
            return replaceFileContents(path, bytes) ? test::kWritten : test::kFailedToWrite;
        });
        ASSERT_TRUE(run.exited) << run.describe();
        EXPECT_EQ(run.code, c.fits ? test::kWritten : test::kFailedToWrite);
        EXPECT_EQ(bytesOf(path), c.fits ? bytes : (c.old.isEmpty() ? QByteArray("<missing>") : c.old));
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        EXPECT_EQ(left, c.fits || !c.old.isEmpty() ? QStringList{QStringLiteral("kept.json")} : QStringList())
            << left.join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace file_replace_test
