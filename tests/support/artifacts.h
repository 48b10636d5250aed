#pragma once
// Where tests keep pictures for people to look at: build/artifacts, next to
// the test programs' folder, never committed.
#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace test_support {

inline QString artifactsFolder()
{
    const QString folder = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../artifacts"));
    QDir().mkpath(folder);
    return folder;
}

}  // namespace test_support
