#include "engine/support/file.h"

#include "engine/support/file_bytes.h"
#include "engine/support/file_system.h"
#include "engine/support/uncached_stream.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <dirent.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn {
namespace {

constexpr int kAppendChunk = 0x100000;

// A name beside the target that no other writer of this process or another
// one picks at the same time; the caller creates it exclusively. The target's
// name is shortened so the temporary name stays within the file-name limit.
std::string TempNameFor(const std::string& target, int attempt)
{
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    return folder + WriteTemporaryPrefix(target) + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1)) + "-" + std::to_string(attempt);
}

// Makes a rename durable: the folder entry itself must reach the disk.
// Some file systems refuse to sync a folder; the file's data is already
// synced then, so the failure is not reported. Nor is a folder name that
// finds no memory: a close runs in destructors, which must not throw.
void SyncFolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    std::string folder;
    try {
        folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    } catch (const std::bad_alloc&) {
        return;
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

// The file a chain of links ends at, also when that file does not exist
// yet (a dangling link): writing through a link must create or replace the
// file it names, never the link. A path that is no link comes back as it is;
// a chain longer than the system's own limit is cut there.
std::string FollowLinks(std::string path)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        std::string text(static_cast<std::size_t>(PATH_MAX), '\0');
        const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= text.size())
            return path;
        text.resize(static_cast<std::size_t>(n));
        if (text.front() != '/') {
            const std::size_t slash = path.rfind('/');
            text = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + text;
        }
        path = text;
    }
    return path;
}

// Whether the process that owns a temporary may still finish it: a pid
// that cannot be signalled for lack of rights still runs.
bool ProcessRuns(long pid)
{
    if (pid <= 0 || pid > INT_MAX)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Reads the decimal number at text[at...]; false without a digit.
bool ReadDecimal(const std::string& text, std::size_t& at, long& out)
{
    const std::size_t start = at;
    out = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 10)
        out = out * 10 + (text[at++] - '0');
    return at > start;
}

// Deletes the plain files of the folder whose names the test picks; the
// number deleted.
template <class TStale>
int RemoveStaleTemporaries(const std::string& folder, TStale&& isStale)
{
    DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir)
        return 0;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (isStale(name))
            stale.push_back(name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& name : stale) {
        const std::string path = folder + "/" + name;
        struct stat info {};
        // Only plain files: a folder or link that happens to match stays.
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    return removed;
}

} // namespace

std::string WriteTemporaryPrefix(const std::string& target)
{
    const std::size_t slash = target.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return target.substr(nameStart, std::min<std::size_t>(target.size() - nameStart, 180)) + ".tmp";
}

long WriteTemporaryOwner(const std::string& name, const std::string& prefix)
{
    if (name.compare(0, prefix.size(), prefix) != 0)
        return 0;
    std::size_t at = prefix.size();
    long pid = 0;
    if (!ReadDecimal(name, at, pid) || at >= name.size() || name[at] != '-')
        return 0;
    return pid;
}

bool IsStaleWriteTemporary(const std::string& name, const std::string& prefix)
{
    const long pid = WriteTemporaryOwner(name, prefix);
    return pid > 0 && pid != ::getpid() && !ProcessRuns(pid);
}

std::string ResolveWriteTarget(const std::string& native)
{
    if (char* real = ::realpath(native.c_str(), nullptr)) {
        std::string target = real;
        std::free(real);
        return target;
    }
    return FollowLinks(native);
}

int RemoveStaleWriteTemporaries(const std::string& target)
{
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
    const std::string prefix = WriteTemporaryPrefix(target);
    return RemoveStaleTemporaries(folder, [&prefix](const std::string& name) {
        return IsStaleWriteTemporary(name, prefix);
    });
}

int RemoveStaleWriteTemporariesIn(const std::string& folder, const std::string& targetSuffix)
{
    const std::string marker = targetSuffix + ".tmp";
    return RemoveStaleTemporaries(folder, [&marker](const std::string& name) {
        const std::size_t at = name.rfind(marker);
        return at != std::string::npos && IsStaleWriteTemporary(name, name.substr(0, at + marker.size()));
    });
}

CFile::~CFile()
{
    if (std::uncaught_exceptions() > exceptionsAtOpen_)
        Discard();
    else
        Close();
}

bool CFile::CloseStream()
{
    if (!file)
        return true;
    // Closing flushes the stream's buffer, the last chance for a write to fail.
    const bool ok = std::fclose(file) == 0 || !writing_;
    if (!ok)
        writeFailed = true;
    file = nullptr;
    uncached_ = nullptr;
    writing_ = false;
    return ok;
}

bool CFile::Close()
{
    position = 0;
    if (tempPath_.empty()) {
        if (scratchPath_.empty())
            return CloseStream();
        // A part short of a byte is no part: it goes now, so that a caller
        // that only returns the failure leaves nothing behind.
        const bool ok = CloseStream() && !writeFailed;
        if (!ok)
            ::unlink(scratchPath_.c_str());
        scratchPath_.clear();
        return ok;
    }
    scratchPath_.clear();
    bool ok = !writeFailed && SyncWritten();
    ok = std::fclose(file) == 0 && ok;
    file = nullptr;
    uncached_ = nullptr;
    writing_ = false;
    if (ok)
        ok = std::rename(tempPath_.c_str(), targetPath_.c_str()) == 0;
    if (ok) {
        SyncFolderOf(targetPath_);
    } else {
        ::unlink(tempPath_.c_str());
        writeFailed = true;
    }
    tempPath_.clear();
    targetPath_.clear();
    return ok;
}

void CFile::Discard()
{
    position = 0;
    if (tempPath_.empty()) {
        CloseStream();
        if (!scratchPath_.empty())
            ::unlink(scratchPath_.c_str());
        scratchPath_.clear();
        return;
    }
    std::fclose(file);
    file = nullptr;
    uncached_ = nullptr;
    writing_ = false;
    ::unlink(tempPath_.c_str());
    tempPath_.clear();
    targetPath_.clear();
}

bool CFile::OpenRead(const std::wstring& path)
{
    Close();
    exceptionsAtOpen_ = std::uncaught_exceptions();
    // Documents and their parts are plain files; a pipe or a device under
    // their name is refused instead of waited for or read without end.
    file = OpenPlainFileStream(path);
    if (!file)
        return false;
    readFailed = false;
    return std::fseek(file, 0, SEEK_SET) == 0;
}

bool CFile::OpenWrite(const std::wstring& path)
{
    return OpenReplacing(path, false);
}

bool CFile::OpenWriteUncached(const std::wstring& path)
{
    return OpenReplacing(path, true);
}

bool CFile::OpenReplacing(const std::wstring& path, bool uncached)
{
    Close();
    exceptionsAtOpen_ = std::uncaught_exceptions();
    std::string target = NativePath(path);
    if (target.empty())
        return false;
    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (!exists)
        target = FollowLinks(target);
    if (exists && !S_ISREG(info.st_mode)) {
        // A device or a pipe cannot be replaced by a rename: write it in place.
        file = std::fopen(target.c_str(), "wb");
    } else {
        // A file the user made read-only stays protected, as an in-place
        // write would have been refused.
        if (exists && ::access(target.c_str(), W_OK) != 0)
            return false;
        // Replace the file a link points to, not the link.
        if (exists)
            target = ResolveWriteTarget(target);
        int fd = -1;
        std::string temp;
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            temp = TempNameFor(target, attempt);
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST)
                break;
        }
        if (fd < 0)
            return false;
        if (exists)
            (void)::fchmod(fd, info.st_mode & 07777);
        if (uncached)
            file = OpenUncachedStream(fd, uncached_);
        if (!file)
            file = ::fdopen(fd, "wb");
        if (!file) {
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        // Moved, not copied: a copy could throw with the temporary made and
        // no one left to remove it.
        tempPath_ = std::move(temp);
        targetPath_ = std::move(target);
    }
    if (!file)
        return false;
    writing_ = true;
    writeFailed = false;
    if (std::fseek(file, 0, SEEK_SET) != 0) {
        Discard();
        return false;
    }
    return true;
}

bool CFile::OpenScratch(const std::wstring& path)
{
    Close();
    exceptionsAtOpen_ = std::uncaught_exceptions();
    std::string native = NativePath(path);
    if (native.empty())
        return false;
    // The name is kept before the file exists: once it does, no allocation
    // that could fail stands between it and the Discard that removes it.
    scratchPath_ = std::move(native);
    file = std::fopen(scratchPath_.c_str(), "wb");
    if (!file) {
        scratchPath_.clear();
        return false;
    }
    writing_ = true;
    writeFailed = false;
    return true;
}

bool CFile::OpenAppend(const std::wstring& path)
{
    if (!FileExists(path))
        return OpenWrite(path);
    Close();
    exceptionsAtOpen_ = std::uncaught_exceptions();
    file = OpenFileW(path, L"ab");
    if (!file)
        return false;
    writing_ = true;
    writeFailed = false;
    // Appended bytes still go to the end; the seek only restarts the count.
    if (std::fseek(file, 0, SEEK_SET) != 0) {
        CloseStream();
        return false;
    }
    return true;
}

bool CFile::Read(void* buf, int len)
{
    position += len;
    if (!file || !buf || len <= 0 || std::fread(buf, static_cast<std::size_t>(len), 1, file) != 1) {
        readFailed = true;
        return false;
    }
    return true;
}

bool CFile::Write(const void* buf, int len)
{
    position += len;
    if (!file || !buf || len <= 0 || std::fwrite(buf, static_cast<std::size_t>(len), 1, file) != 1) {
        writeFailed = true;
        return false;
    }
    return true;
}

bool CFile::ReadChecked(void* buf, int len)
{
    return len > 0 && Read(buf, len);
}

bool CFile::WriteChecked(const void* buf, int len)
{
    return len > 0 && Write(buf, len);
}

bool CFile::WriteBlock(const void* buf, int len)
{
    return WriteChecked(buf, len);
}

bool CFile::WriteU32(std::uint32_t v)
{
    return WriteIntBytes(static_cast<int>(v), 4);
}

bool CFile::WriteIntBytes(int v, int n)
{
    if (n < 1 || n > 4)
        return false;
    const auto u = static_cast<std::uint32_t>(v);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                                   static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
    return Write(bytes, n);
}

bool CFile::PadTo4(int n, bool ones)
{
    const int rest = n & 3;
    if (rest == 0)
        return true;
    const std::uint8_t fill = ones ? 0xff : 0x00;
    const std::uint8_t pad[4] = {fill, fill, fill, fill};
    return Write(pad, 4 - rest);
}

bool CFile::PadToMultiple(int n)
{
    if (n <= 0)
        return false;
    const int rest = static_cast<int>(position % n);
    if (rest == 0)
        return true;
    std::unique_ptr<std::uint8_t[]> zeros(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(n - rest)]());
    if (!zeros) {
        writeFailed = true;
        return false;
    }
    return Write(zeros.get(), n - rest);
}

bool CFile::Skip(int n)
{
    position += n;
    return file && std::fseek(file, n, SEEK_CUR) == 0;
}

bool CFile::SkipToMultiple(int n)
{
    if (n <= 0)
        return false;
    const int rest = static_cast<int>(position % n);
    return rest == 0 || Skip(n - rest);
}

bool CFile::Rewind()
{
    position = 0;
    return file && std::fseek(file, 0, SEEK_SET) == 0;
}

bool CFile::Flush()
{
    // Bytes the flush could not write are a failed transfer like any other:
    // the file they belong to must not pass for whole at its close.
    if (file && SyncWritten())
        return true;
    writeFailed = true;
    return false;
}

bool CFile::SyncWritten()
{
    if (std::fflush(file) != 0 || (uncached_ && !FinishUncached(*uncached_)))
        return false;
    const int fd = uncached_ ? UncachedDescriptor(*uncached_) : ::fileno(file);
    return fd >= 0 && ::fsync(fd) == 0;
}

bool CFile::AppendFromFile(std::FILE* source)
{
    std::unique_ptr<std::uint8_t[]> buf(new (std::nothrow) std::uint8_t[kAppendChunk]);
    if (!buf)
        return false;
    bool ok = file && source;
    if (ok) {
        std::clearerr(source);
        std::clearerr(file);
    }
    std::int64_t copied = 0;
    while (ok) {
        const std::size_t got = std::fread(buf.get(), 1, kAppendChunk, source);
        if (got < static_cast<std::size_t>(kAppendChunk) && std::ferror(source)) {
            ok = false;
            break;
        }
        if (got > 0) {
            if (std::fwrite(buf.get(), got, 1, file) != 1) {
                ok = false;
                break;
            }
            position += static_cast<std::int64_t>(got);
            copied += static_cast<std::int64_t>(got);
        }
        if (got < static_cast<std::size_t>(kAppendChunk) && std::feof(source)) {
            ok = copied > 0;
            break;
        }
    }
    if (!ok)
        writeFailed = true;
    return ok;
}

std::FILE* OpenFileW(const std::wstring& path, const std::wstring& mode)
{
    const std::string native = NativePath(path);
    if (native.empty())
        return nullptr;
    return std::fopen(native.c_str(), std::string(mode.begin(), mode.end()).c_str());
}

void CopyFileBytes(CFile& dst, CFile& src, void* buf, int bufLen, int total)
{
    if (total <= 0 || bufLen <= 0 || !buf)
        return;
    while (total > 0) {
        const int piece = total < bufLen ? total : bufLen;
        src.Read(buf, piece);
        dst.Write(buf, piece);
        total -= piece;
    }
}

} // namespace vorn
