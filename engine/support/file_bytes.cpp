#include "engine/support/file_bytes.h"

#include "engine/support/file_system.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn {

namespace {

class CReadDescriptor {
public:
    explicit CReadDescriptor(const char* path, EWholeFileRead* outWhy) : fd_(OpenPlainFileForReading(path, outWhy)) {}
    ~CReadDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    CReadDescriptor(const CReadDescriptor&) = delete;
    CReadDescriptor& operator=(const CReadDescriptor&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Up to `wanted` bytes at `into`; fewer only at the file's end. -1 on a
// failed read.
long long ReadUpTo(int fd, std::uint8_t* into, long long wanted)
{
    long long have = 0;
    while (have < wanted) {
        const ssize_t n = ::read(fd, into + have, static_cast<std::size_t>(wanted - have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        have += n;
    }
    return have;
}

} // namespace

int OpenPlainFileForReading(const char* nativePath, EWholeFileRead* outWhy)
{
    EWholeFileRead unused = EWholeFileRead::kRead;
    EWholeFileRead& why = outWhy ? *outWhy : unused;
    why = EWholeFileRead::kNotOpened;
    // A device is not even opened (the open of some has effects of its own);
    // what the descriptor then holds is checked again, as another file may
    // have taken the name in between.
    struct stat named {};
    if (!nativePath || ::stat(nativePath, &named) != 0 || S_ISDIR(named.st_mode))
        return -1;
    why = EWholeFileRead::kRefused;
    if (!S_ISREG(named.st_mode))
        return -1;
    // Without O_NONBLOCK the open of a pipe waits for a writer.
    const int fd = ::open(nativePath, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = EWholeFileRead::kNotOpened;
        return -1;
    }
    struct stat opened {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    why = EWholeFileRead::kRead;
    return fd;
}

CPlainFile::~CPlainFile() = default;

void CPlainFile::close()
{
    QIODevice::close();
    file_.close();
    size_ = 0;
    cutShort_ = false;
}

qint64 CPlainFile::readData(char* data, qint64 maxSize)
{
    // Opened unbuffered, so pos() is where the read starts; the file under
    // it buffers the small reads of the decoders.
    const qint64 at = pos();
    const qint64 count = std::min(maxSize, size_ - at);
    if (count <= 0)
        return 0;
    if (file_.pos() != at && !file_.seek(at))
        return -1;
    // The file under it reads until it has all or the file ends: fewer
    // bytes than there were at the open mean the file was cut. A read that
    // races with the cut may also yield zeros for the bytes cut, so the
    // length is asked again once the last byte is read.
    const qint64 n = file_.read(data, count);
    if (n == count && (at + n < size_ || file_.size() >= size_))
        return n;
    if (n >= 0) {
        cutShort_ = true;
        setErrorString(QStringLiteral("The file became shorter while it was read"));
    } else {
        setErrorString(file_.errorString());
    }
    return -1;
}

qint64 CPlainFile::writeData(const char*, qint64)
{
    return -1;
}

bool OpenPlainFile(CPlainFile& file, const QString& path, QIODevice::OpenMode mode, EWholeFileRead* outWhy)
{
    EWholeFileRead unused = EWholeFileRead::kRead;
    EWholeFileRead& why = outWhy ? *outWhy : unused;
    file.close();
    if (path.startsWith(QLatin1Char(':'))) {
        file.file_.setFileName(path);
        why = file.file_.open(QIODevice::ReadOnly) ? EWholeFileRead::kRead : EWholeFileRead::kNotOpened;
    } else {
        const int fd = OpenPlainFileForReading(QFile::encodeName(path).constData(), &why);
        if (fd < 0)
            return false;
        if (!file.file_.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            why = EWholeFileRead::kNotOpened;
        }
    }
    if (why != EWholeFileRead::kRead)
        return false;
    file.size_ = file.file_.size();
    if (!file.QIODevice::open(mode | QIODevice::Unbuffered)) {
        file.close();
        why = EWholeFileRead::kNotOpened;
        return false;
    }
    return true;
}

bool ReadRestOfPlainFile(CPlainFile& file, QByteArray& out)
{
    out.clear();
    const qint64 left = file.isOpen() ? file.size() - file.pos() : -1;
    if (left < 0 || left >= std::numeric_limits<int>::max())
        return false;
    try {
        out.resize(static_cast<int>(left));
    } catch (const std::bad_alloc&) {
        out = QByteArray();
        return false;
    }
    for (qint64 have = 0; have < left;) {
        const qint64 n = file.read(out.data() + have, left - have);
        if (n <= 0) {
            out = QByteArray();
            return false;
        }
        have += n;
    }
    return true;
}

bool CopyPlainFile(const QString& source, const QString& target)
{
    const CReadDescriptor in(QFile::encodeName(source).constData(), nullptr);
    struct stat opened {};
    if (in.fd() < 0 || ::fstat(in.fd(), &opened) != 0)
        return false;
    const QByteArray targetName = QFile::encodeName(target);
    const int out = ::open(targetName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0)
        return false;
    constexpr long long kBlock = 65536;
    std::uint8_t block[kBlock];
    bool ok = true;
    for (long long left = opened.st_size; ok && left > 0;) {
        // A file that became shorter than it was fails the copy.
        const long long n = ReadUpTo(in.fd(), block, std::min(kBlock, left));
        ok = n > 0;
        for (long long written = 0; ok && written < n;) {
            const ssize_t w = ::write(out, block + written, static_cast<std::size_t>(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            ok = w > 0;
            written += ok ? w : 0;
        }
        left -= ok ? n : 0;
    }
    // A read that races with a cut may yield zeros for the bytes cut.
    struct stat after {};
    ok = ok && ::fstat(in.fd(), &after) == 0 && after.st_size >= opened.st_size;
    ok = ::close(out) == 0 && ok;
    if (!ok)
        (void)::unlink(targetName.constData());
    return ok;
}

std::FILE* OpenPlainFileStream(const std::wstring& path)
{
    const std::string native = NativePath(path);
    const int fd = native.empty() ? -1 : OpenPlainFileForReading(native.c_str());
    if (fd < 0)
        return nullptr;
    std::FILE* stream = ::fdopen(fd, "rb");
    if (!stream)
        ::close(fd);
    return stream;
}

EWholeFileRead ReadWholeNativeFile(const char* nativePath, long long limit, std::vector<std::uint8_t>& out,
                                   bool* outOfMemory)
{
    if (outOfMemory)
        *outOfMemory = false;
    out.clear();
    out.shrink_to_fit();
    if (limit < 0)
        return EWholeFileRead::kRefused;
    EWholeFileRead why = EWholeFileRead::kNotOpened;
    const CReadDescriptor file(nativePath, &why);
    if (file.fd() < 0)
        return why;
    struct stat opened {};
    if (::fstat(file.fd(), &opened) != 0 || opened.st_size > limit)
        return EWholeFileRead::kRefused;
    const auto refuse = [&out] {
        out.clear();
        out.shrink_to_fit();
        return EWholeFileRead::kRefused;
    };
    try {
        // The reported length first; then whatever else the file yields, a
        // block at a time, until it ends or the byte past the limit is read.
        out.resize(static_cast<std::size_t>(opened.st_size));
        long long have = ReadUpTo(file.fd(), out.data(), opened.st_size);
        if (have < 0)
            return refuse();
        out.resize(static_cast<std::size_t>(have));
        constexpr long long kBlock = 65536;
        std::uint8_t block[kBlock];
        for (;;) {
            const long long n = ReadUpTo(file.fd(), block, std::min(kBlock, limit + 1 - have));
            if (n < 0 || have + n > limit)
                return refuse();
            if (n == 0)
                break;
            out.insert(out.end(), block, block + n);
            have += n;
        }
        // A read that races with a cut may yield zeros for the bytes cut. (A
        // kernel's file that reports no length is no shorter for it.)
        struct stat after {};
        if (::fstat(file.fd(), &after) != 0 || after.st_size < std::min<long long>(have, opened.st_size))
            return refuse();
    } catch (const std::bad_alloc&) {
        if (outOfMemory)
            *outOfMemory = true;
        return refuse();
    }
    return EWholeFileRead::kRead;
}

bool ReadWholeFile(const std::wstring& path, long long limit, std::vector<std::uint8_t>& out)
{
    return ReadWholeNativeFile(QFile::encodeName(ToQString(path)).constData(), limit, out) == EWholeFileRead::kRead;
}

} // namespace vorn
