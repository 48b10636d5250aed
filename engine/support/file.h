#pragma once
// A thin wrapper over a C stdio stream for the engine's binary formats.
//
// Transfers report through their result and through two sticky flags:
// readFailed and writeFailed are set by any failed transfer and cleared only
// by a successful open of the matching kind (both are set in a new object),
// so a caller can run a series of transfers and test the flag once.
// Multi-byte values are written little-endian.
//
// OpenWrite never destroys the file it replaces: it writes a temporary file in
// the same folder, and Close (or the destructor) flushes it to disk and
// renames it over the target. When any write failed, or the caller calls
// Discard, the temporary file is removed and the old file stays. A
// destructor that runs while an exception thrown since the open unwinds
// discards too: the writer stopped part way, and its half a file must not
// replace the user's. Appending (OpenAppend) writes to the existing file in
// place.
//
// One object is used by one thread at a time.
#include <cstdint>
#include <cstdio>
#include <string>

namespace vorn {

class CUncachedWriter;

// The start of the names of the temporaries that OpenWrite makes for target
// (a native path), without the folder.
std::string WriteTemporaryPrefix(const std::string& target);
// The process id in a temporary's name of that prefix; 0 when the name is
// no such temporary.
long WriteTemporaryOwner(const std::string& name, const std::string& prefix);
// A temporary of that prefix whose writer no longer runs (never one of this
// process).
bool IsStaleWriteTemporary(const std::string& name, const std::string& prefix);
// The file a write to native replaces or creates: the end of its chain of
// links, also when that file does not exist yet.
std::string ResolveWriteTarget(const std::string& native);
// Deletes the stale temporaries beside target (a resolved native path);
// the number deleted.
int RemoveStaleWriteTemporaries(const std::string& target);
// Deletes the stale temporaries in folder (a native path) of every target
// whose name ends in targetSuffix, such as ".kvx"; the number deleted.
int RemoveStaleWriteTemporariesIn(const std::string& folder, const std::string& targetSuffix);

class CFile {
public:
    CFile() = default;
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Closes the stream; a file opened by OpenWrite replaces its target now.
    // False (and writeFailed set) when that replacement failed; the target
    // then keeps its previous content.
    bool Close();
    // Closes a file opened by OpenWrite without touching its target.
    void Discard();

    [[nodiscard]] bool OpenRead(const std::wstring& path);
    [[nodiscard]] bool OpenWrite(const std::wstring& path);
    // As OpenWrite, for a large file: its bytes go to the disk past the
    // page cache where the file system allows it (uncached_stream.h). The
    // stream then has no descriptor of its own (fileno gives -1).
    [[nodiscard]] bool OpenWriteUncached(const std::wstring& path);
    [[nodiscard]] bool OpenAppend(const std::wstring& path);
    // Writes straight to path, truncating it, without a temporary and
    // without forcing the bytes to the disk: for intermediate files nobody
    // keeps (the part files of a save or an open). Close still reports a
    // failed write (one before it or its own) and then removes the file, as
    // Discard always does.
    [[nodiscard]] bool OpenScratch(const std::wstring& path);

    // One block of len bytes; a short transfer (len 0 included) sets the
    // matching flag. position advances by len whatever happens.
    bool Read(void* buf, int len);
    bool Write(const void* buf, int len);
    // As Read and Write, but len <= 0 gives false without touching anything.
    bool ReadChecked(void* buf, int len);
    bool WriteChecked(const void* buf, int len);
    bool WriteBlock(const void* buf, int len);
    bool WriteU32(std::uint32_t v);
    // The n (1 to 4) least significant bytes of v; other n give false.
    bool WriteIntBytes(int v, int n);
    // Pads a record of n bytes to a multiple of 4 with 0x00 (or 0xff).
    bool PadTo4(int n, bool ones);
    // Pads the position to a multiple of n with zero bytes.
    bool PadToMultiple(int n);
    // Moves n bytes (backward for negative n); position advances by n.
    bool Skip(int n);
    bool SkipToMultiple(int n);
    bool Rewind();
    // Flushes the stream and the operating system's buffers to the disk;
    // a failure sets writeFailed.
    bool Flush();
    // Appends source from its current place to its end; an empty source is a
    // failure. Failures set writeFailed.
    bool AppendFromFile(std::FILE* source);
    // Where the bytes of a file opened by OpenWrite wait until Close; empty
    // when they go to the target in place. Readable once flushed, so a
    // caller can check the content before it replaces the target.
    const std::string& PendingPath() const { return tempPath_; }

    std::FILE* file = nullptr;
    // Bytes transferred or skipped since the last open or rewind, counted
    // by the wrapper itself.
    std::int64_t position = 0;
    bool readFailed = true;
    bool writeFailed = true;

private:
    bool OpenReplacing(const std::wstring& path, bool uncached);
    bool CloseStream();
    // Puts every byte written into the file and forces it to the disk.
    bool SyncWritten();

    // Set while a file opened by OpenWrite waits to replace its target.
    bool writing_ = false;
    // std::uncaught_exceptions() when the file was opened, so the destructor
    // can tell an unwinding writer from one that simply went out of scope.
    int exceptionsAtOpen_ = 0;
    // Set while a file opened by OpenScratch is open.
    std::string scratchPath_;
    std::string tempPath_;
    std::string targetPath_;
    // The state of a stream opened by OpenWriteUncached, owned by the stream.
    CUncachedWriter* uncached_ = nullptr;
};

// fopen of a wide path with a wide mode.
std::FILE* OpenFileW(const std::wstring& path, const std::wstring& mode);

// Copies total bytes from src to dst through buf in pieces of at most bufLen
// bytes; the failure flags of the two files tell how it went.
void CopyFileBytes(CFile& dst, CFile& src, void* buf, int bufLen, int total);

} // namespace vorn
