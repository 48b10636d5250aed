#include "engine/file/pack_reader.h"

#include "engine/file/read_budget.h"
#include "engine/image/tile_blocks.h"
#include "engine/support/file_chores.h"
#include "engine/support/file_system.h"
#include "engine/support/parallel_indices.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace vorn {
namespace {

constexpr int kCopyChunk = 65536;
// Deflate cannot expand data more than about 1032 : 1; a claimed size past
// that bound (plus a little for tiny streams) is a lie.
constexpr std::int64_t kMaxInflateRatio = 1032;
constexpr std::int64_t kInflateSlack = 1024;
// A large entry inflates in pieces of this size, the budget's progress
// polled between them, so a read can be stopped within a fraction of a
// second.
constexpr std::size_t kInflatePiece = 8 << 20;
// An entry larger than this is read in pieces of this size on every core:
// one thread copies from the system's file cache at a fraction of what the
// memory can do.
constexpr std::int64_t kReadPiece = 4 << 20;

} // namespace

bool CPacReader::Open(const std::wstring& path)
{
    memory_ = nullptr;
    index_.clear();
    indexedBase_ = -1;
    fileSize = vorn::FileSize(path);
    return file.OpenRead(path);
}

void CPacReader::ReadAheadToEnd()
{
    if (memory_ || !file.file || baseOffset < 0 || baseOffset >= fileSize)
        return;
    // The chore's own descriptor, as the reader may close its file first.
    const int fd = ::fcntl(::fileno(file.file), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return;
    const off_t from = static_cast<off_t>(baseOffset);
    const off_t length = static_cast<off_t>(fileSize - baseOffset);
    RunFileChore([fd, from, length] {
        (void)::posix_fadvise(fd, from, length, POSIX_FADV_WILLNEED);
        (void)::close(fd);
    });
}

bool CPacReader::OpenMemory(const std::uint8_t* data, std::size_t size)
{
    (void)file.Close();
    memory_ = nullptr;
    index_.clear();
    indexedBase_ = -1;
    fileSize = static_cast<std::int64_t>(size);
    if (size == 0 || !data)
        return size == 0;
    memory_ = data;
    // A read-only stream over the bytes: the same seeks and reads as a file.
    file.file = ::fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    file.readFailed = file.file == nullptr;
    return file.file != nullptr;
}

bool CPacReader::ReadAt(std::int64_t offset, void* buf, std::int64_t len)
{
    if (!file.file || offset < 0 || len <= 0 || len > INT_MAX || offset > fileSize - len)
        return false;
    if (fseeko(file.file, static_cast<off_t>(offset), SEEK_SET) != 0)
        return false;
    return std::fread(buf, static_cast<std::size_t>(len), 1, file.file) == 1;
}

bool CPacReader::ReadLargeAt(std::int64_t offset, std::uint8_t* buf, std::int64_t len)
{
    const int fd = file.file ? fileno(file.file) : -1;
    if (len <= kReadPiece || fd < 0)
        return ReadAt(offset, buf, len);
    if (offset < 0 || offset > fileSize - len)
        return false;
    const auto pieces = static_cast<int>((len + kReadPiece - 1) / kReadPiece);
    std::atomic<bool> ok{true};
    ParallelForIndices(pieces, ParallelThreadCount(), [&](int /*worker*/, int piece) {
        std::int64_t at = piece * kReadPiece;
        std::int64_t left = std::min(kReadPiece, len - at);
        while (left > 0 && ok.load(std::memory_order_relaxed)) {
            const ssize_t got = pread(fd, buf + at, static_cast<std::size_t>(left), static_cast<off_t>(offset + at));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                ok.store(false, std::memory_order_relaxed);
                return;
            }
            at += got;
            left -= got;
        }
    });
    return ok.load();
}

void CPacReader::BuildIndex()
{
    index_.clear();
    indexedBase_ = baseOffset;
    std::int64_t offset = baseOffset;
    for (;;) {
        std::uint8_t bytes[kPacHeaderSize];
        if (!ReadAt(offset, bytes, kPacHeaderSize))
            return;
        TPacEntryHeader header;
        if (!DecodePacHeader(bytes, header))
            return;
        const std::int64_t dataOffset = offset + kPacHeaderSize;
        // Data running past the end is a truncated or forged entry: nothing
        // after it can be trusted either.
        if (static_cast<std::int64_t>(header.storedSize) > fileSize - dataOffset)
            return;
        // The first entry of a name is the one found.
        (void)index_.try_emplace(header.name, TIndexedEntry{header, dataOffset});
        offset = dataOffset + header.storedSize;
    }
}

bool CPacReader::Scan(const std::string& name, TPacEntryHeader& outHeader, std::int64_t& outDataOffset)
{
    if (!IsValidPacName(name))
        return false;
    if (indexedBase_ != baseOffset)
        BuildIndex();
    const auto found = index_.find(name);
    if (found == index_.end())
        return false;
    outHeader = found->second.header;
    outDataOffset = found->second.dataOffset;
    return true;
}

bool CPacReader::FindEntry(const std::string& name, TPacEntryHeader& outHeader)
{
    std::int64_t dataOffset = 0;
    return Scan(name, outHeader, dataOffset);
}

// Inflates a complete zlib stream into out, which holds exactly the size
// the stream must give; bytes after the end of the stream are ignored.
bool CPacReader::Inflate(const std::uint8_t* packed, std::size_t packedSize, std::uint8_t* out, std::size_t outSize)
{
    z_stream zs{};
    const int started = inflateInit(&zs);
    if (started == Z_MEM_ERROR)
        throw std::bad_alloc();
    if (started != Z_OK)
        return false;
    zs.next_in = const_cast<Bytef*>(packed);
    zs.avail_in = static_cast<uInt>(packedSize);
    std::size_t done = 0;
    int rc = Z_OK;
    while (rc == Z_OK && done < outSize) {
        if (done > 0 && budget && !budget->Poll())
            break;
        const std::size_t piece = std::min(kInflatePiece, outSize - done);
        zs.next_out = out + done;
        zs.avail_out = static_cast<uInt>(piece);
        rc = inflate(&zs, Z_NO_FLUSH);
        done += piece - zs.avail_out;
        // No progress with room left and input left over is a stream that
        // cannot go on.
        if (rc == Z_BUF_ERROR || (rc == Z_OK && zs.avail_out > 0 && zs.avail_in == 0))
            break;
    }
    if (rc == Z_OK && done == outSize) {
        // Full: the stream must end here, without one byte more.
        std::uint8_t beyond[1];
        zs.next_out = beyond;
        zs.avail_out = 1;
        rc = inflate(&zs, Z_FINISH);
        if (zs.avail_out == 0)
            rc = Z_DATA_ERROR;
    }
    inflateEnd(&zs);
    if (rc == Z_MEM_ERROR)
        throw std::bad_alloc();
    return rc == Z_STREAM_END && done == outSize;
}

bool CPacReader::Admit(const std::string& name, TPacEntryHeader& outHeader, std::int64_t& outDataOffset,
                       std::int64_t maxSize)
{
    if (!Scan(name, outHeader, outDataOffset))
        return false;
    const std::int64_t stored = outHeader.storedSize;
    const std::int64_t original = outHeader.originalSize;
    if (original == 0)
        return true;
    if (original > INT_MAX || original > maxSize)
        return false;
    const bool zlib = outHeader.compression == kPacZlib;
    if (zlib ? (stored == 0 || original > stored * kMaxInflateRatio + kInflateSlack)
             : (outHeader.compression != kPacRaw || stored != original))
        return false;
    // Under a budget an entry serves one reader of the document only, and
    // what it inflates to is paid for before any of it is made.
    return !budget || (budget->ClaimEntry(outDataOffset) && (!zlib || budget->Charge(original)));
}

std::uint8_t* CPacReader::Scratch(std::unique_ptr<std::uint8_t[]>& buffer, std::size_t& capacity, std::size_t size)
{
    if (size > capacity) {
        // Released first: the old buffer's contents are not needed, and a
        // large open must not hold two of them at once.
        buffer.reset();
        capacity = 0;
        buffer.reset(new std::uint8_t[size]);
        capacity = size;
    }
    return buffer.get();
}

bool CPacReader::DecodeInto(const TPacEntryHeader& header, std::int64_t dataOffset, std::uint8_t* to)
{
    const auto original = static_cast<std::size_t>(header.originalSize);
    const auto stored = static_cast<std::size_t>(header.storedSize);
    if (header.compression == kPacRaw) {
        // Admit has checked that the entry lies inside the file.
        if (memory_) {
            std::memcpy(to, memory_ + dataOffset, original);
            return true;
        }
        return ReadLargeAt(dataOffset, to, static_cast<std::int64_t>(stored));
    }
    const std::uint8_t* packed = memory_ ? memory_ + dataOffset : Scratch(packedBuffer_, packedCapacity_, stored);
    if (!memory_ && !ReadLargeAt(dataOffset, packedBuffer_.get(), static_cast<std::int64_t>(stored)))
        return false;
    return Inflate(packed, stored, to, original);
}

bool CPacReader::ReadEntryShared(const std::string& name, TPacEntryHeader& outHeader,
                                 std::shared_ptr<const std::uint8_t>& outBlock, std::size_t& outSize,
                                 std::int64_t maxSize)
{
    outBlock.reset();
    outSize = 0;
    std::int64_t dataOffset = 0;
    if (!Admit(name, outHeader, dataOffset, maxSize))
        return false;
    const auto original = static_cast<std::size_t>(outHeader.originalSize);
    if (original == 0)
        return true;
    std::shared_ptr<std::uint8_t> block = AllocateSharedBlock(original);
    if (!block)
        throw std::bad_alloc();
    if (!DecodeInto(outHeader, dataOffset, block.get()))
        return false;
    outBlock = std::move(block);
    outSize = original;
    return true;
}

bool CPacReader::ReadEntryInPlace(const std::string& name, TPacEntryHeader& outHeader, const std::uint8_t*& outData,
                                  std::size_t& outSize, std::int64_t maxSize)
{
    outData = nullptr;
    outSize = 0;
    std::int64_t dataOffset = 0;
    if (!Admit(name, outHeader, dataOffset, maxSize))
        return false;
    const auto original = static_cast<std::size_t>(outHeader.originalSize);
    if (original == 0)
        return true;
    // Scan has checked that the entry lies inside the bytes.
    if (outHeader.compression == kPacRaw && memory_) {
        outData = memory_ + dataOffset;
        outSize = original;
        return true;
    }
    std::uint8_t* to = Scratch(entryBuffer_, entryCapacity_, original);
    if (!DecodeInto(outHeader, dataOffset, to))
        return false;
    outData = to;
    outSize = original;
    return true;
}

bool CPacReader::ReadEntry(const std::string& name, TPacEntryHeader& outHeader, std::vector<std::uint8_t>& outData,
                           std::int64_t maxSize)
{
    outData.clear();
    std::int64_t dataOffset = 0;
    if (!Admit(name, outHeader, dataOffset, maxSize))
        return false;
    const std::int64_t stored = outHeader.storedSize;
    const std::int64_t original = outHeader.originalSize;
    if (original == 0)
        return true;
    const bool zlib = outHeader.compression == kPacZlib;
    try {
        if (!zlib) {
            outData.resize(static_cast<std::size_t>(original));
            if (!ReadAt(dataOffset, outData.data(), stored)) {
                std::vector<std::uint8_t>().swap(outData);
                return false;
            }
            return true;
        }
        std::vector<std::uint8_t> packed(static_cast<std::size_t>(stored));
        if (!ReadAt(dataOffset, packed.data(), stored))
            return false;
        outData.resize(static_cast<std::size_t>(original));
        if (!Inflate(packed.data(), packed.size(), outData.data(), outData.size())) {
            std::vector<std::uint8_t>().swap(outData);
            return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        std::vector<std::uint8_t>().swap(outData);
        throw;
    }
}

bool CPacReader::CopyEntry(const std::string& name, const std::string& newName, CFile& target)
{
    TPacEntryHeader header;
    std::int64_t dataOffset = 0;
    if (!IsValidPacName(newName) || !Scan(name, header, dataOffset))
        return false;
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kCopyChunk]);
    if (!buffer)
        return false;
    header.name = newName;
    std::uint8_t encoded[kPacHeaderSize];
    if (!EncodePacHeader(header, encoded))
        return false;
    target.Write(encoded, kPacHeaderSize);
    bool ok = !target.writeFailed;
    std::int64_t left = header.storedSize;
    std::int64_t from = dataOffset;
    while (ok && left > 0) {
        const int piece = left < kCopyChunk ? static_cast<int>(left) : kCopyChunk;
        ok = ReadAt(from, buffer.get(), piece) && target.Write(buffer.get(), piece);
        from += piece;
        left -= piece;
    }
    if (!ok)
        target.writeFailed = true;
    return ok;
}

bool ReadPacEntryFromFile(const std::wstring& path, std::int64_t offset, const std::string& name,
                          TPacEntryHeader& outHeader, std::vector<std::uint8_t>& outData, std::int64_t maxSize)
{
    outData.clear();
    CPacReader reader;
    if (!reader.Open(path))
        return false;
    reader.SetBaseOffset(offset);
    const bool ok = reader.ReadEntry(name, outHeader, outData, maxSize);
    reader.file.Close();
    return ok;
}

} // namespace vorn
