#include "engine/support/file_bytes.h"

#include "engine/support/file_system.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn {

namespace {

class CReadDescriptor {
public:
    explicit CReadDescriptor(const char* path)
        // Without O_NONBLOCK the open of a pipe waits for a writer.
        : fd_(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY))
    {
    }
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

EWholeFileRead ReadWholeNativeFile(const char* nativePath, long long limit, std::vector<std::uint8_t>& out)
{
    out.clear();
    out.shrink_to_fit();
    if (limit < 0)
        return EWholeFileRead::kRefused;
    // A device is not even opened (the open of some has effects of its own);
    // what the descriptor then holds is checked again, as another file may
    // have taken the name in between.
    struct stat named {};
    if (::stat(nativePath, &named) != 0)
        return EWholeFileRead::kNotOpened;
    if (S_ISDIR(named.st_mode))
        return EWholeFileRead::kNotOpened;
    if (!S_ISREG(named.st_mode))
        return EWholeFileRead::kRefused;
    const CReadDescriptor file(nativePath);
    struct stat opened {};
    if (file.fd() < 0)
        return EWholeFileRead::kNotOpened;
    if (::fstat(file.fd(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_size > limit)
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
    } catch (const std::bad_alloc&) {
        return refuse();
    }
    return EWholeFileRead::kRead;
}

bool ReadWholeFile(const std::wstring& path, long long limit, std::vector<std::uint8_t>& out)
{
    return ReadWholeNativeFile(QFile::encodeName(ToQString(path)).constData(), limit, out) == EWholeFileRead::kRead;
}

} // namespace vorn
