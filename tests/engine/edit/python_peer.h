#pragma once
// Running a Python cross-check beside a test: finds a python3 that imports
// the modules the check needs (Debian packages installed by
// tools/install-deps.sh), hands it raw byte files and reads its raw output.
// A test whose modules are missing skips with a message.
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vorn::test {

// The python3 that imports `modules` (comma-separated), or empty.
inline QString PythonWith(const QString& modules)
{
    for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        p.start(candidate, {"-c", "import " + modules});
        if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return candidate;
    }
    return QString();
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Runs the script with the arguments; on failure the error text goes to
// *error.
inline bool RunPython(const QString& python, const char* script, const QStringList& args, std::string* error)
{
    QProcess p;
    p.start(python, QStringList{"-c", QString::fromUtf8(script)} + args);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

} // namespace vorn::test
