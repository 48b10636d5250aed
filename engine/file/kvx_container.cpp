#include "engine/file/kvx_container.h"

#include "engine/file/document_xml.h"
#include "engine/file/native_save_options.h"
#include "engine/file/pack_reader.h"
#include "engine/file/tile_records.h"
#include "engine/document/manga_document.h"
#include "engine/file/layer_xml.h"
#include "engine/support/byte_order.h"
#include "engine/support/clock.h"
#include "engine/support/file.h"
#include "engine/support/file_chores.h"
#include "engine/support/file_system.h"
#include "engine/support/memory.h"
#include "engine/support/xml.h"
#include "engine/file/xml_text.h"
#include "platform/file_name_codec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn {
namespace {

constexpr int kCopyPiece = 0x100000;
constexpr std::int64_t kMaxContainerSize = 0x7fffffff;
// Bytes written before the kernel is asked to start putting them on disk.
constexpr std::int64_t kWritebackPiece = std::int64_t{8} << 20;

struct TKvxHeader {
    std::uint32_t reserved = 0;
    std::uint32_t xmlLength = 0;
    std::uint32_t binaryLength = 0;
};

// Reads and checks the magic; the reserved word is returned, not judged.
bool ReadHeader(CFile& in, TKvxHeader& out)
{
    std::uint8_t bytes[kKvxHeaderSize];
    if (!in.Read(bytes, kKvxHeaderSize) || std::memcmp(bytes, kKvxMagic, sizeof kKvxMagic) != 0)
        return false;
    out.reserved = LoadLe32(bytes + 8);
    out.xmlLength = LoadLe32(bytes + 12);
    out.binaryLength = LoadLe32(bytes + 16);
    return true;
}

bool WriteHeader(CFile& out, std::int64_t xmlLength, std::int64_t binaryLength)
{
    std::uint8_t bytes[kKvxHeaderSize] = {};
    std::memcpy(bytes, kKvxMagic, sizeof kKvxMagic);
    StoreLe32(bytes + 12, static_cast<std::uint32_t>(xmlLength));
    StoreLe32(bytes + 16, static_cast<std::uint32_t>(binaryLength));
    return out.Write(bytes, kKvxHeaderSize);
}

// How a copy inside the kernel ended.
enum class EKernelCopy { kDone, kUnsupported, kFailed };

// Appends the first length bytes of in to out without passing them through
// memory: the binary part is the bulk of a save, and this spares it a read
// and a write. kUnsupported, with nothing copied, when the kernel cannot
// copy between these files; kFailed (out's writeFailed set) when a copy
// stopped part way, as on a full disk.
EKernelCopy CopyInKernel(CFile& out, CFile& in, std::int64_t length)
{
    if (!out.file || !in.file || std::fflush(out.file) != 0)
        return EKernelCopy::kUnsupported;
    const int to = ::fileno(out.file);
    const int from = ::fileno(in.file);
    if (to < 0 || from < 0)
        return EKernelCopy::kUnsupported;
    loff_t offset = 0;
    while (offset < length) {
        const auto piece = static_cast<std::size_t>(std::min<std::int64_t>(length - offset, 1 << 30));
        const ssize_t n = ::copy_file_range(from, &offset, to, nullptr, piece, 0);
        if (n > 0)
            continue;
        if (n < 0 && offset == 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            return EKernelCopy::kUnsupported;
        out.writeFailed = true;
        out.position += offset;
        return EKernelCopy::kFailed;
    }
    out.position += length;
    return EKernelCopy::kDone;
}

// Copies the whole of source into out; an empty source copies nothing.
bool AppendWhole(CFile& out, const std::wstring& source, std::int64_t length, std::uint8_t* buffer)
{
    if (length == 0)
        return true;
    CFile in;
    if (!in.OpenRead(source))
        return false;
    switch (CopyInKernel(out, in, length)) {
    case EKernelCopy::kDone:
        return true;
    case EKernelCopy::kFailed:
        return false;
    case EKernelCopy::kUnsupported:
        break;
    }
    std::int64_t left = length;
    while (left > 0) {
        const int piece = static_cast<int>(std::min<std::int64_t>(left, kCopyPiece));
        if (!in.Read(buffer, piece) || !out.Write(buffer, piece))
            return false;
        left -= piece;
    }
    return true;
}

// Writes the container from the part files into out, flushed to the disk;
// out's target is not touched yet.
bool WriteJoinedInto(CFile& out, const std::wstring& xmlPart, const std::wstring& binaryPart)
{
    if (!FileExists(xmlPart) || !FileExists(binaryPart))
        return false;
    const std::int64_t xmlLength = FileSize(xmlPart);
    const std::int64_t binaryLength = FileSize(binaryPart);
    // The header's fields, and every reader's offsets, are 32-bit.
    if (kKvxHeaderSize + xmlLength + binaryLength > kMaxContainerSize)
        return false;
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kCopyPiece]);
    if (!buffer)
        return false;
    return WriteHeader(out, xmlLength, binaryLength) && AppendWhole(out, xmlPart, xmlLength, buffer.get()) &&
           AppendWhole(out, binaryPart, binaryLength, buffer.get()) && out.Flush() && !out.writeFailed;
}

// Writes the container from the part files to `to`, flushed to the disk
// before the file wrapper puts it in place of `to`.
bool WriteJoined(const std::wstring& xmlPart, const std::wstring& binaryPart, const std::wstring& to)
{
    CFile out;
    if (!out.OpenWrite(to))
        return false;
    if (!WriteJoinedInto(out, xmlPart, binaryPart)) {
        out.Discard();
        return false;
    }
    return out.Close();
}

// Reads the header and the XML part; false for anything but a container
// whose reserved word is 0 and whose XML part lies inside the file. Memory
// running out for the part throws bad_alloc: the file is not unreadable,
// and an open must say what failed.
bool ReadXmlPart(const std::wstring& path, std::vector<char>& outText, std::int64_t& outBinaryStart,
                 std::int64_t& outBinaryEnd)
{
    outText.clear();
    CFile in;
    if (!FileExists(path) || !in.OpenRead(path))
        return false;
    const std::int64_t fileSize = FileSize(path);
    TKvxHeader header;
    if (!ReadHeader(in, header) || header.reserved != 0)
        return false;
    if (std::int64_t{kKvxHeaderSize} + header.xmlLength > fileSize)
        return false;
    outText.resize(static_cast<std::size_t>(header.xmlLength) + 1);
    if (header.xmlLength > 0 && !in.Read(outText.data(), static_cast<int>(header.xmlLength))) {
        outText.clear();
        return false;
    }
    outText.back() = '\0';
    outBinaryStart = std::int64_t{kKvxHeaderSize} + header.xmlLength;
    outBinaryEnd = outBinaryStart + header.binaryLength;
    return true;
}

bool NeedsImageEntry(const std::string& type)
{
    return type == "32bpp" || type == "8bpp" || type == "1bpp" || type == "text";
}

// A file the user made read-only stays as it is, and a folder or device is
// never replaced by a document.
bool CanReplace(const std::wstring& path)
{
    const std::string native = NativePath(path);
    struct stat info {};
    if (native.empty())
        return false;
    if (::stat(native.c_str(), &info) != 0)
        return true;
    return S_ISREG(info.st_mode) && ::access(native.c_str(), W_OK) == 0;
}

std::wstring WideFromNative(const std::string& native)
{
    return WidePath(QFile::decodeName(QByteArray::fromStdString(native)));
}

// What saves of this document killed before they finished left beside it:
// the temporaries of writers that no longer run, and the staging file of
// earlier builds, which joined the parts under the name + ".saving" first.
void RemoveStaleSaveLeftovers(const std::string& target)
{
    (void)RemoveStaleWriteTemporaries(target);
    const std::string staging = target + ".saving";
    (void)RemoveStaleWriteTemporaries(staging);
    struct stat info {};
    if (::lstat(staging.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        (void)::unlink(staging.c_str());
}

// Puts a file opened by OpenWrite in place of its target, as Close does,
// holding the file it replaces open across the rename: the blocks of a
// page of some hundred megabytes take a tenth of a second to free, which
// then happens when the last descriptor closes, on a thread of its own.
bool CloseReplacing(CFile& out, const std::wstring& path)
{
    // Without memory for the target's name the old file is freed at the
    // close instead: the checked file still takes its place.
    int replaced = -1;
    try {
        replaced = ::open(ResolveWriteTarget(NativePath(path)).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } catch (const std::bad_alloc&) {
        replaced = -1;
    }
    const bool ok = out.Close();
    if (replaced >= 0)
        RunFileChore([replaced] { ::close(replaced); });
    return ok;
}

// Writes the container into the file wrapper's temporary beside the
// target with write (which must leave it flushed to the disk), reads that
// back and only then lets the wrapper rename it over the target (keeping
// the old file's permissions, and a link a link); whatever fails, the
// target keeps its previous content and no temporary stays. The caller has
// checked CanReplace. uncached sends the bytes past the page cache: for
// bytes that our own code writes, not for a copy the kernel makes between
// files.
template <class TWrite>
bool PublishBesideTarget(const std::wstring& path, bool uncached, TWrite&& write)
{
    RemoveStaleSaveLeftovers(ResolveWriteTarget(NativePath(path)));
    CFile out;
    if (!(uncached ? out.OpenWriteUncached(path) : out.OpenWrite(path)))
        return false;
    // CanReplace admitted only a regular file or none, so the bytes wait in
    // a temporary that can be checked before it takes the target's place.
    const bool ok = FalseWhenOutOfMemory(
        [&] { return !out.PendingPath().empty() && write(out) && VerifyKvxFile(WideFromNative(out.PendingPath())); });
    if (!ok) {
        out.Discard();
        return false;
    }
    return CloseReplacing(out, path);
}

// Publishes the container joined from the two part files.
bool PublishJoined(const std::wstring& xmlPart, const std::wstring& binaryPart, const std::wstring& path)
{
    return CanReplace(path) &&
           PublishBesideTarget(path, false, [&](CFile& out) { return WriteJoinedInto(out, xmlPart, binaryPart); });
}

// The entries other than the tile-record layer images, gathered in memory
// while the XML part is built: the thumbnail, the profiles, the vector,
// text and material payloads, small beside the images.
class CKvxMemoryPack {
public:
    CKvxMemoryPack() = default;
    CKvxMemoryPack(const CKvxMemoryPack&) = delete;
    CKvxMemoryPack& operator=(const CKvxMemoryPack&) = delete;
    ~CKvxMemoryPack()
    {
        if (file.file)
            std::fclose(file.file);
        file.file = nullptr;
        std::free(bytes_);
    }

    bool Open()
    {
        file.file = ::open_memstream(&bytes_, &size_);
        file.position = 0;
        file.writeFailed = file.file == nullptr;
        return file.file != nullptr;
    }
    // The bytes written so far; null when a write failed.
    const char* Bytes(std::int64_t& outSize)
    {
        outSize = 0;
        if (!file.file || file.writeFailed || std::fflush(file.file) != 0)
            return nullptr;
        outSize = static_cast<std::int64_t>(size_);
        return bytes_;
    }

    CFile file;

private:
    char* bytes_ = nullptr;
    std::size_t size_ = 0;
};

// Asks the kernel to start writing the bytes written since the last call,
// so the disk works while the next entries are made and the final flush
// finds little left to do. A stream past the page cache (no descriptor of
// its own) has its bytes on their way already.
void StartWriteback(CFile& out, std::int64_t& started)
{
    const int fd = ::fileno(out.file);
    if (fd < 0 || out.position - started < kWritebackPiece || std::fflush(out.file) != 0)
        return;
    (void)::sync_file_range(fd, started, out.position - started, SYNC_FILE_RANGE_WRITE);
    started = out.position;
}

// Writes the container into out in one pass: the header, the XML part and
// the pack, the queued tile entries streamed from their stores between the
// other entries' bytes, then the binary part's length into the header. The
// file is flushed to the disk; false, with out's writeFailed set when a
// write failed, when anything cannot be written or the file would pass
// the 32-bit sizes.
bool WriteStreamedInto(CFile& out, const std::string& xml, const char* packBytes, std::int64_t packSize,
                       const CKvxTileEntryQueue& queue)
{
    const auto xmlLength = static_cast<std::int64_t>(xml.size());
    if (kKvxHeaderSize + xmlLength + packSize > kMaxContainerSize || !WriteHeader(out, xmlLength, 0))
        return false;
    if (xmlLength > 0 && !out.Write(xml.data(), static_cast<int>(xmlLength)))
        return false;
    const std::int64_t binaryStart = out.position;
    std::int64_t written = 0;
    std::int64_t started = 0;
    for (int i = 0; i <= queue.Count(); ++i) {
        const std::int64_t to = i < queue.Count() ? queue.PackPosition(i) : packSize;
        if (to > written && !out.Write(packBytes + written, static_cast<int>(to - written)))
            return false;
        written = std::max(written, to);
        if (i < queue.Count() && !queue.Write(i, out))
            return false;
        if (out.writeFailed || out.position > kMaxContainerSize)
            return false;
        StartWriteback(out, started);
    }
    // The binary part's length is known only now; the header waits for it.
    const std::int64_t end = out.position;
    const auto binaryLength = static_cast<std::uint32_t>(end - binaryStart);
    if (!out.Skip(static_cast<int>(16 - end)) || !out.WriteU32(binaryLength) ||
        !out.Skip(static_cast<int>(end - 20)))
        return false;
    return out.Flush() && !out.writeFailed;
}

// Builds the XML part with the small entries in memory and the layer
// images queued, then publishes the container written from them in one
// pass.
bool PublishStreamed(CMangaDocument& document, const std::wstring& path, const TKvxSaveOptions& options)
{
    if (!CanReplace(path))
        return false;
    CKvxMemoryPack small;
    CKvxTileEntryQueue queue;
    TKvxSaveOptions streamed = options;
    streamed.packWriter = &small.file;
    streamed.tileEntries = &queue;
    std::string xml;
    if (!small.Open() || !WriteKvxXmlText(document, xml, streamed))
        return false;
    std::int64_t packSize = 0;
    const char* packBytes = small.Bytes(packSize);
    if (!packBytes)
        return false;
    return PublishBesideTarget(
        path, true, [&](CFile& out) { return WriteStreamedInto(out, xml, packBytes, packSize, queue); });
}

} // namespace

int RemoveStaleKvxTempFolders(const QString& parent)
{
    int removed = 0;
    const QStringList names = QDir(parent).entryList({QStringLiteral("kvx-*-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const std::string native = name.toStdString();
        // The name is "kvx-" + pid + "-" + six characters; another folder of
        // that shape but not a number stays.
        const long pid = WriteTemporaryOwner(native, "kvx-");
        if (pid <= 0 || !IsStaleWriteTemporary(native, "kvx-"))
            continue;
        QDir folder(parent + QLatin1Char('/') + name);
        if (QFileInfo(folder.path()).isSymLink())
            continue;
        if (folder.removeRecursively())
            ++removed;
    }
    return removed;
}

std::wstring KvxTempFolder()
{
    static QTemporaryDir folder = [] {
        // Folders of processes that were killed are never removed by their
        // owner; the first use in a process clears them.
        (void)RemoveStaleKvxTempFolders(QDir::tempPath());
        return QTemporaryDir(QDir::tempPath() + QStringLiteral("/kvx-%1-XXXXXX").arg(QCoreApplication::applicationPid()));
    }();
    if (!folder.isValid())
        return TempDir();
    return folder.path().toStdWString() + L"/";
}

std::wstring KvxXmlPartPath(const std::wstring& temporaryFolder)
{
    return temporaryFolder + L"_kvwapp_kvw_tmp_.kvw";
}

std::wstring KvxBinaryPartPath(const std::wstring& temporaryFolder)
{
    return temporaryFolder + L"_kvwapp_kvw_tmp_.kvwbin";
}

std::int64_t GetKvxDeclaredSize(const std::wstring& path)
{
    CFile in;
    TKvxHeader header;
    if (!FileExists(path) || !in.OpenRead(path) || !ReadHeader(in, header))
        return 0;
    return std::int64_t{kKvxHeaderSize} + header.xmlLength + header.binaryLength;
}

bool IsCompleteKvxFile(const std::wstring& path)
{
    const std::int64_t declared = GetKvxDeclaredSize(path);
    return declared != 0 && declared == FileSize(path);
}

bool VerifyKvxFile(const std::wstring& path)
{
    if (!IsCompleteKvxFile(path))
        return false;
    std::vector<char> text;
    std::int64_t binaryStart = 0;
    std::int64_t binaryEnd = 0;
    if (!ReadXmlPart(path, text, binaryStart, binaryEnd))
        return false;
    TiXmlDocument xml;
    if (!ParseXmlText(xml, text.data(), text.size(), TIXML_DEFAULT_ENCODING))
        return false;
    CPacReader pack;
    if (!pack.Open(path))
        return false;
    pack.SetBaseOffset(binaryStart);
    TiXmlElement* root = xml.FirstChildElement("Kvwapp");
    TiXmlElement* layers = root ? root->FirstChildElement("Layers") : nullptr;
    if (!layers)
        return true;
    for (TiXmlElement* e = layers->FirstChildElement("Layer"); e; e = e->NextSiblingElement("Layer")) {
        TPacEntryHeader header;
        if (NeedsImageEntry(XmlAttributeString(e, "type")) && !pack.FindEntry(XmlAttributeString(e, "bin"), header))
            return false;
    }
    return true;
}

bool WriteKvxPartFiles(CMangaDocument& document, const std::wstring& xmlPath, const TKvxSaveOptions& options)
{
    return WriteKvxParts(document, xmlPath, ReplaceExtension(xmlPath, L".kvwbin"), options);
}

bool SaveKvxDocument(CMangaDocument& document, const std::wstring& path, const TKvxSaveOptions& options)
{
    if (options.packWriter)
        return false;
    // A whole save in zlib records reuses the records of the file last saved
    // or opened and, once the new file is in place, leaves the document the
    // records this file holds; a save that fails leaves the old ones.
    const bool wholeZlibSave = options.zlibTiles && options.writePixels && !options.modifiedLayersOnly &&
                               !options.tileRecords.known && !options.tileRecords.written;
    CTileRecordSet written;
    TKvxSaveOptions withRecords = options;
    if (wholeZlibSave)
        withRecords.tileRecords = TTileRecordReuse{&document.tileRecords, &written};
    // Out of memory the save fails like any other and the file stays as it
    // was; thrown, the exception would end the program with the document.
    const bool ok = FalseWhenOutOfMemory([&] { return PublishStreamed(document, path, withRecords); });
    if (ok && wholeZlibSave)
        document.tileRecords.TakeFrom(written);
    return ok;
}

bool JoinKvxContainer(const std::wstring& xmlPartPath, const std::wstring& binaryPartPath, const std::wstring& path)
{
    return WriteJoined(xmlPartPath, binaryPartPath, path);
}

bool SplitKvxContainer(const std::wstring& path, const std::wstring& temporaryFolder, std::wstring& outXmlPath,
                       std::int64_t& outBinaryStart, std::int64_t& outBinaryEnd)
{
    outXmlPath = KvxXmlPartPath(temporaryFolder);
    std::vector<char> text;
    if (!ReadXmlPart(path, text, outBinaryStart, outBinaryEnd))
        return false;
    CFile out;
    if (!out.OpenScratch(outXmlPath))
        return false;
    if (text.size() > 1)
        out.Write(text.data(), static_cast<int>(text.size() - 1));
    if (out.writeFailed && text.size() > 1) {
        out.Discard();
        return false;
    }
    return out.Close();
}

bool ReadKvxXmlToMemory(const std::wstring& path, std::vector<char>& outXmlText, std::int64_t& outBinaryStart,
                        std::int64_t& outBinaryEnd)
{
    return ReadXmlPart(path, outXmlText, outBinaryStart, outBinaryEnd);
}

bool LoadKvxDocument(CMangaDocument& document, const std::wstring& path, const CFontList* fontList,
                     TKvxReadInfo& readInfo, TProgressCallback progress)
{
    return FalseWhenOutOfMemory(
        [&] { return LoadKvxDocumentVia(document, path, KvxTempFolder(), fontList, readInfo, progress); },
        readInfo.error, EKvxReadError::kOutOfMemory);
}

bool LoadKvxDocumentVia(CMangaDocument& document, const std::wstring& path, const std::wstring& temporaryFolder,
                        const CFontList* fontList, TKvxReadInfo& readInfo, TProgressCallback progress)
{
    std::wstring xmlPath;
    std::int64_t binaryStart = 0;
    std::int64_t binaryEnd = 0;
    readInfo.error = EKvxReadError::kNone;
    // The split part's name as the system takes it, made before the part
    // exists: removing it then needs no memory, also when memory ran out.
    std::string xmlNative;
    // Out of memory the open fails like any other; thrown, the exception
    // would end the program with every open document.
    const bool ok = FalseWhenOutOfMemory(
        [&] {
            xmlNative = NativePath(KvxXmlPartPath(temporaryFolder));
            if (!SplitKvxContainer(path, temporaryFolder, xmlPath, binaryStart, binaryEnd)) {
                readInfo.error = EKvxReadError::kCannotRead;
                return false;
            }
            return ReadKvxParts(document, xmlPath, path, binaryStart, binaryEnd, fontList, readInfo, progress);
        },
        readInfo.error, EKvxReadError::kOutOfMemory);
    if (!xmlPath.empty() && !xmlNative.empty())
        (void)::unlink(xmlNative.c_str());
    return ok;
}

namespace {

bool LoadKvxFromBytes(CMangaDocument& document, const std::uint8_t* data, std::size_t size,
                      const CFontList* fontList, TKvxReadInfo& readInfo, TProgressCallback progress)
{
    // The checks of the file route: magic, a reserved word of 0, an XML part
    // inside the bytes, and a binary part that ends exactly at their end.
    readInfo.error = EKvxReadError::kDamaged;
    if (!data || size < static_cast<std::size_t>(kKvxHeaderSize) || std::memcmp(data, kKvxMagic, sizeof kKvxMagic) != 0)
        return false;
    if (LoadLe32(data + 8) != 0)
        return false;
    const std::int64_t xmlLength = LoadLe32(data + 12);
    const std::int64_t binaryStart = std::int64_t{kKvxHeaderSize} + xmlLength;
    const std::int64_t binaryEnd = binaryStart + LoadLe32(data + 16);
    if (binaryStart > static_cast<std::int64_t>(size) || binaryEnd != static_cast<std::int64_t>(size))
        return false;
    // Line ends as reading a file in text form gives them.
    std::string text;
    try {
        text.reserve(static_cast<std::size_t>(xmlLength));
        const char* p = reinterpret_cast<const char*>(data) + kKvxHeaderSize;
        const char* end = p + xmlLength;
        for (; p < end; ++p) {
            if (*p != '\r')
                text.push_back(*p);
            else if (p + 1 == end || p[1] != '\n')
                text.push_back('\n');
        }
    } catch (const std::bad_alloc&) {
        readInfo.error = EKvxReadError::kOutOfMemory;
        return false;
    }
    TiXmlDocument xml;
    // Parse reads up to the first zero byte, as reading the part file does.
    if (!ParseXmlText(xml, text.data(), text.size(), TIXML_DEFAULT_ENCODING))
        return false;
    CPacReader pack;
    if (!pack.OpenMemory(data, size))
        return false;
    pack.SetBaseOffset(binaryStart);
    readInfo.error = EKvxReadError::kNone;
    return ReadKvxXmlDocument(document, xml, pack, fontList, readInfo, progress);
}

} // namespace

bool LoadKvxDocumentFromMemory(CMangaDocument& document, const std::uint8_t* data, std::size_t size,
                               const CFontList* fontList, TKvxReadInfo& readInfo, TProgressCallback progress)
{
    return FalseWhenOutOfMemory([&] { return LoadKvxFromBytes(document, data, size, fontList, readInfo, progress); },
                                readInfo.error, EKvxReadError::kOutOfMemory);
}

namespace {

int MsSince(std::int64_t start)
{
    return static_cast<int>(ElapsedMs() - start);
}

// Appends the stored image of every unmodified raster or text layer, taken
// from the layer of the same id in the previous file, to the binary part.
bool CopyUnchangedImages(const CMangaDocument& document, const CMangaDocument& previous, CPacReader& source,
                         const std::wstring& binaryPartPath, std::vector<int>& copyTimes)
{
    CFile part;
    if (!part.OpenAppend(binaryPartPath))
        return false;
    for (int i = 0; i < document.LayerCount(); ++i) {
        const CMangaLayer* layer = document.GetLayer(i);
        if (layer->IsVector() || layer->IsModified())
            continue;
        const int oldIndex = previous.FindLayerIndexById(layer->id);
        if (oldIndex < 0)
            continue;
        const std::int64_t start = ElapsedMs();
        // Folders have no image; a raster layer whose image is missing
        // leaves the file incomplete, which the read-back check refuses.
        TPacEntryHeader header;
        if (!source.FindEntry(KvxLayerImageEntry(oldIndex), header))
            continue;
        if (!source.CopyEntry(KvxLayerImageEntry(oldIndex), KvxLayerImageEntry(i), part))
            return false;
        copyTimes.push_back(MsSince(start));
    }
    return !part.writeFailed && part.Close();
}

// The part files of an incremental save, removed whatever ends it. Their
// names are taken as the system takes them before either file exists, so
// that removing them needs no memory: a save that memory stopped part way
// would otherwise leave them behind.
class CSavePartFiles {
public:
    CSavePartFiles(const std::wstring& xmlPart, const std::wstring& binaryPart)
        : xml_(NativePath(xmlPart)), binary_(NativePath(binaryPart))
    {
    }
    ~CSavePartFiles()
    {
        if (!xml_.empty())
            ::unlink(xml_.c_str());
        if (!binary_.empty())
            ::unlink(binary_.c_str());
    }
    CSavePartFiles(const CSavePartFiles&) = delete;
    CSavePartFiles& operator=(const CSavePartFiles&) = delete;

private:
    const std::string xml_;
    const std::string binary_;
};

bool SaveIncrementally(CMangaDocument& document, TKvxIncrementalStats& stats, const std::wstring& previousPath,
                       const std::wstring& xmlPartPath, const std::wstring& binaryPartPath, const std::wstring& path)
{
    if (!FileExists(previousPath))
        return SaveKvxDocument(document, path, TKvxSaveOptions(stats.progress));
    const CSavePartFiles parts(xmlPartPath, binaryPartPath);
    std::int64_t start = ElapsedMs();
    TKvxSaveOptions options(stats.progress);
    options.modifiedLayersOnly = true;
    if (!WriteKvxParts(document, xmlPartPath, binaryPartPath, options))
        return false;
    stats.phaseTimes.push_back(MsSince(start));

    std::vector<char> xmlText;
    std::int64_t binaryStart = 0;
    std::int64_t binaryEnd = 0;
    CPacReader source;
    if (!ReadKvxXmlToMemory(previousPath, xmlText, binaryStart, binaryEnd) || !source.Open(previousPath))
        return false;
    source.SetBaseOffset(binaryStart);
    start = ElapsedMs();
    CMangaDocument previous(document.snapSettings, document.engineSettings);
    stats.readInfo.readPixels = false;
    const bool loaded = LoadKvxDocument(previous, previousPath, nullptr, stats.readInfo, nullptr);
    stats.phaseTimes.push_back(MsSince(start));
    if (!loaded || !CopyUnchangedImages(document, previous, source, binaryPartPath, stats.copyTimes))
        return false;

    // Once the new file is in place nothing may fail the save: the room for
    // the last phase's time is made before.
    stats.phaseTimes.reserve(stats.phaseTimes.size() + 1);
    start = ElapsedMs();
    const bool ok = PublishJoined(xmlPartPath, binaryPartPath, path);
    stats.phaseTimes.push_back(MsSince(start));
    // A change that never reached the file must be written by the next save.
    if (ok)
        document.ClearLayerModifiedFlags();
    return ok;
}

} // namespace

bool SaveKvxIncremental(CMangaDocument& document, TKvxIncrementalStats& stats, const std::wstring& previousPath,
                        const std::wstring& xmlPartPath, const std::wstring& binaryPartPath, const std::wstring& path)
{
    if (previousPath == path)
        return false;
    // Out of memory the save fails like any other and the file stays as it
    // was; thrown, the exception would end the program with the document.
    return FalseWhenOutOfMemory(
        [&] { return SaveIncrementally(document, stats, previousPath, xmlPartPath, binaryPartPath, path); });
}

} // namespace vorn
