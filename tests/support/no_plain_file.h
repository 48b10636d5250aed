#pragma once
// The names a reader of paths from outside may be handed that are no plain
// file: a pipe nobody writes to (whose open waits for a writer), a pipe a
// program fills without end, a link to an endless device, a folder. The
// waiting pipe comes first in kNoPlainFiles: a reader that opens these as
// files is stopped by an assertion on the first before it meets the kinds
// that yield bytes without end.
#include "support/fed_pipe.h"
#include "support/watched_pipe.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <memory>

#include <unistd.h>

namespace test {

enum class ENoPlainFile { kQuietPipe, kFedPipe, kDeviceLink, kFolder };

inline constexpr ENoPlainFile kNoPlainFiles[] = {ENoPlainFile::kQuietPipe, ENoPlainFile::kFedPipe,
                                                 ENoPlainFile::kDeviceLink, ENoPlainFile::kFolder};

inline const char* NoPlainFileName(ENoPlainFile kind)
{
    switch (kind) {
    case ENoPlainFile::kQuietPipe: return "a pipe nobody writes to";
    case ENoPlainFile::kFedPipe: return "a pipe fed without end";
    case ENoPlainFile::kDeviceLink: return "a link to an endless device";
    case ENoPlainFile::kFolder: return "a folder";
    }
    return "";
}

// The thing of that kind under path, for as long as the object lives; a fed
// pipe carries feed over and over.
class TNoPlainFile {
public:
    TNoPlainFile(ENoPlainFile kind, const QString& path, const QByteArray& feed = QByteArray("0123456789\n"))
    {
        const QByteArray name = QFile::encodeName(path);
        switch (kind) {
        case ENoPlainFile::kQuietPipe:
            quiet_ = std::make_unique<TWatchedPipe>(path);
            made_ = quiet_->made();
            break;
        case ENoPlainFile::kFedPipe:
            fed_ = std::make_unique<TFedPipe>(path, feed);
            made_ = fed_->feeding();
            break;
        case ENoPlainFile::kDeviceLink:
            made_ = ::symlink("/dev/zero", name.constData()) == 0;
            break;
        case ENoPlainFile::kFolder:
            made_ = QDir().mkpath(path);
            break;
        }
    }

    bool made() const { return made_; }
    // How many times a reader had to be let go from waiting on the quiet
    // pipe (0 for the other kinds).
    int waitedOn() const { return quiet_ ? quiet_->released() : 0; }

private:
    bool made_ = false;
    std::unique_ptr<TWatchedPipe> quiet_;
    std::unique_ptr<TFedPipe> fed_;
};

} // namespace test
