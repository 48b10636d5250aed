#pragma once
// The program's settings folder for a test: the organisation and program
// names the program itself sets, so QStandardPaths finds the same folder.
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QString>

namespace test_support {

// The settings folder, with a trailing slash; left as it is.
inline QString AppDataFolder()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tobrelunix"));
    QCoreApplication::setApplicationName(QStringLiteral("Tobrelunix"));
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/');
}

// The settings folder emptied, so no earlier test's files are read back;
// returned without the trailing slash.
inline QString FreshAppData()
{
    QString folder = AppDataFolder();
    folder.chop(1);
    QDir(folder).removeRecursively();
    return folder;
}

} // namespace test_support
