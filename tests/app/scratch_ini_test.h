#pragma once
// A scratch folder for the tests of the settings files, and files in it
// holding exactly a given text, as a hand-edited or older file would.
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class ScratchIniTest : public ::testing::Test {
protected:
    // A file with this text under a fresh name; its path.
    QString raw(const char* text)
    {
        const QString name = dir.filePath(QStringLiteral("raw%1.ini").arg(++count));
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return name;
    }

    QTemporaryDir dir;
    int count = 0;
};
