#pragma once
// A home folder of the test's own for the life of the guard: $HOME points
// into a fresh temporary folder that holds only the folders asked for
// (no Desktop, no Pictures unless named), and goes back afterwards. The
// user folders that Qt derives from $HOME (Pictures, Desktop) follow it,
// since the tests' XDG_CONFIG_HOME holds no user-dirs.dirs.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace test_support {

class ScopedHome {
public:
    explicit ScopedHome(const QStringList& folders = {}) : previous_(qgetenv("HOME"))
    {
        for (const QString& folder : folders)
            QDir(root_.path()).mkpath(folder);
        qputenv("HOME", QFile::encodeName(root_.path()));
    }
    ~ScopedHome() { qputenv("HOME", previous_); }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

    bool isValid() const { return root_.isValid(); }
    QString path() const { return root_.path(); }
    QString filePath(const QString& name) const { return root_.filePath(name); }

private:
    QTemporaryDir root_;
    QByteArray previous_;
};

} // namespace test_support
