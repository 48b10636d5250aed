#pragma once
// Files from outside opened for reading: a whole file read into memory, for
// the readers of small files (settings files, brush files, and the script
// and tip image a brush file carries, colour profiles), and the opener that
// every other reader of a path it was handed uses (documents, pictures,
// scripts, presets).
//
// The limit holds for the bytes actually read, not for the length the
// system reported before: a file that grows while it is read (another
// program appending to it), or one whose reported length is not what it
// yields (the kernel's own files), is never read past limit + 1 bytes. Only
// plain files are opened, and the open never waits: a pipe, whose open would
// wait for a writer and whose read might never end, a socket or a device is
// refused, also when it takes the name between the check and the open.
//
// A file opened as a CPlainFile ends where it ended when it was opened: what
// another program appends meanwhile is never read, so a reader that reads
// to the end stops, and one that sizes its memory by the length spends no
// more than the file held. A file cut short meanwhile fails the read that
// finds it short instead of ending early as if it were whole.
#include <QFile>
#include <QIODevice>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class QString;

namespace vorn {

enum class EWholeFileRead {
    kRead,
    // Nothing to read: no such file, a folder, or no permission.
    kNotOpened,
    // Something that is not read: not a plain file, longer than the limit,
    // a failed read, or no memory for it.
    kRefused,
};

// Reads the file at nativePath (the bytes of its name) into out. What is
// reserved follows the file's own length, never the limit, so a small file
// under a large limit costs its size. out is empty unless the result is
// kRead. outOfMemory, when given, tells a refusal for want of memory from
// the others: a reader that takes the refused file for none would lose
// what it holds.
[[nodiscard]] EWholeFileRead ReadWholeNativeFile(const char* nativePath, long long limit,
                                                 std::vector<std::uint8_t>& out, bool* outOfMemory = nullptr);

// As ReadWholeNativeFile; true when the file was read.
[[nodiscard]] bool ReadWholeFile(const std::wstring& path, long long limit, std::vector<std::uint8_t>& out);

// Opens the file at nativePath for reading under the rules above: a link is
// followed, the open never waits, and anything but a plain file is refused.
// The descriptor, owned by the caller, blocks again like any other and is
// closed on exec; -1 when nothing was opened, and outWhy (when given) then
// tells kNotOpened from kRefused. Reads of what it opened still need a
// bound of their own where the file may grow while it is read.
[[nodiscard]] int OpenPlainFileForReading(const char* nativePath, EWholeFileRead* outWhy = nullptr);

// A file opened for reading by OpenPlainFile, whose size() stays the length
// it had when it was opened and whose reads end there. Seekable; a read that
// finds the file shorter than that fails (-1, with CutShort() set). Not
// shared between threads.
class CPlainFile final : public QIODevice {
public:
    CPlainFile() = default;
    ~CPlainFile() override;
    CPlainFile(const CPlainFile&) = delete;
    CPlainFile& operator=(const CPlainFile&) = delete;

    bool isSequential() const override { return false; }
    qint64 size() const override { return size_; }
    void close() override;
    // The file ended before the length it had when it was opened.
    bool CutShort() const { return cutShort_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    friend bool OpenPlainFile(CPlainFile& file, const QString& path, QIODevice::OpenMode mode,
                              EWholeFileRead* outWhy);

    QFile file_;
    qint64 size_ = 0;
    bool cutShort_ = false;
};

// As OpenPlainFileForReading, for a reader that works on a QIODevice: file
// (not open) is opened on the descriptor and closes it. mode is ReadOnly,
// possibly with Text. A path into the program's own resources (":/...") is
// opened as Qt opens it, its length fixed all the same.
[[nodiscard]] bool OpenPlainFile(CPlainFile& file, const QString& path,
                                 QIODevice::OpenMode mode = QIODevice::ReadOnly, EWholeFileRead* outWhy = nullptr);

// The rest of file, from where it stands to the length it had when it was
// opened, into out. False, with out empty, when the file was cut short
// meanwhile, a read failed or the memory for it cannot be had.
[[nodiscard]] bool ReadRestOfPlainFile(CPlainFile& file, QByteArray& out);

// Copies the plain file at source, opened as OpenPlainFile opens it, into a
// new file at target, which must not exist yet. What is copied is the
// file's length when it was opened: one that grows meanwhile ends there.
// False, with nothing left at target, when source is no plain file, target
// exists or a transfer fails.
[[nodiscard]] bool CopyPlainFile(const QString& source, const QString& target);

// As OpenPlainFileForReading, as a binary stdio stream; null when nothing
// was opened.
[[nodiscard]] std::FILE* OpenPlainFileStream(const std::wstring& path);

} // namespace vorn
