/*
 * Saves a changed document in small steps, so that the caller can spread one run over many calls.
 * The first due call of Step opens the binary part, later calls append one layer image each, and
 * the last writes the XML part. IsDue decides before each step whether to go on, from the history
 * stamp, two timers and the modified flag. Errors pass through Fail, which drops the run and sets
 * a flag that stops later runs. Joining the parts and the small file recording the document's path
 * stand apart from this state.
 */
#include "engine/file/autosave_writer.h"

#include "engine/document/manga_document.h"
#include "engine/file/kvx_container.h"
#include "engine/file/layer_image_entry.h"
#include "engine/file/layer_xml.h"
#include "engine/file/native_save_options.h"
#include "engine/history/manga_history.h"
#include "engine/support/clock.h"
#include "engine/support/file_bytes.h"
#include "engine/support/memory.h"
#include "engine/support/xml.h"
#include "engine/file/xml_text.h"

#include <tinyxml.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace vorn {

bool AutoSaveMemoryAvailable(std::int64_t bytes)
{
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        if (line.rfind("MemAvailable:", 0) != 0)
            continue;
        // The prefix is 13 characters long and the figure after it counts KiB: 2048 gives 2097152
        // bytes, enough for a request of 2000000.
        std::istringstream fields(line.substr(13));
        long long kib = -1;
        if (fields >> kib && kib >= 0)
            return kib * 1024 >= bytes;
        // A line without a usable number ends the search, and the trial allocation below decides
        // instead.
        break;
    }
    void* probe = std::malloc(static_cast<std::size_t>(bytes));
    std::free(probe);
    return probe != nullptr;
}

namespace {

// Starts writing the part's new bytes to the disk without waiting for them:
// the next flush to the disk on this file system (the XML part's, on the
// application thread) would otherwise wait for all of them at once.
void StartWriteback(CFile& part)
{
    // The stdio buffer must reach the kernel first, since sync_file_range only sees pages already
    // there. Offset 0 with length 0 covers the file to its end; the result is ignored because this
    // merely starts the writing early.
    if (!part.file || std::fflush(part.file) != 0)
        return;
    (void)::sync_file_range(::fileno(part.file), 0, 0, SYNC_FILE_RANGE_WRITE);
}

} // namespace

CAutoSaveWriter::CAutoSaveWriter(TAutoSaveClock clock, TAutoSaveMemoryProbe memoryProbe)
    : clock_(clock ? std::move(clock) : TAutoSaveClock(&ElapsedMs)),
      memoryProbe_(memoryProbe ? std::move(memoryProbe)
                               : TAutoSaveMemoryProbe([] { return AutoSaveMemoryAvailable(kMemoryProbeBytes); }))
{
    firstChangeMs = lastActivityMs = runStartMs = Now();
}

CAutoSaveWriter::~CAutoSaveWriter()
{
    // A run that never completed must not replace the last complete part.
    if (binaryPart)
        binaryPart->Discard();
    // Still set only when a run completed and nobody took its part.
    if (completedPart_)
        completedPart_->Discard();
}

std::int64_t CAutoSaveWriter::Now() const
{
    return clock_();
}

int CAutoSaveWriter::Fail(EAutoSaveFailure kind, const std::wstring& path, int layer)
{
    // Taken before anything else, as the string copies and the discard below may change errno.
    // Callers clear errno before the operation they report, so zero here means no system reason is
    // known.
    const int error = errno;
    failure.kind = kind;
    failure.path = path;
    failure.layer = layer;
    failure.reason = error != 0 && kind != EAutoSaveFailure::Memory ? std::strerror(error) : std::string();
    failed = true;
    DropRun();
    return kAutoSaveFailed;
}

// Leaves the failed flag, the saved stamp and a completed part alone. Without an open part, the
// next due Step starts again from layer 0.
void CAutoSaveWriter::DropRun()
{
    if (binaryPart)
        binaryPart->Discard();
    binaryPart.reset();
    runStamp = -1;
    nextLayer = -1;
}

// Not a pure query: it starts the first-change timer and can drop a run.
bool CAutoSaveWriter::IsDue(const CMangaDocument& document, const CMangaHistory& history)
{
    if (failed)
        return false;
    if (history.serial == savedStamp)
        return false;
    const std::int64_t now = Now();
    // The delay counts from the first call that sees an unsaved stamp, not from the edit itself.
    if (!armed) {
        armed = true;
        firstChangeMs = now;
    }
    if (now - firstChangeMs < kFirstChangeDelayMs)
        return false;
    if (now - lastActivityMs < kQuietMs)
        return false;
    if (document.modified)
        return true;
    // The stamp moved but the document counts as unmodified, as after a save by the user.
    // ResetAfterSave keeps a half-written run, so it is discarded here.
    DropRun();
    return false;
}

bool CAutoSaveWriter::HasMemory()
{
    if (memoryProbe_())
        return true;
    RanOutOfMemory();
    return false;
}

// Also called by the controller when an allocation throws in the middle of a step.
int CAutoSaveWriter::RanOutOfMemory()
{
    errno = 0;
    return Fail(EAutoSaveFailure::Memory, std::wstring(), -1);
}

bool CAutoSaveWriter::OpenEntry(const std::wstring& path)
{
    DropRun();
    // Kept for the failure reports of later steps, which may concern this file long after it was
    // opened.
    binaryPartPath_ = path;
    auto file = std::make_unique<CFile>();
    errno = 0;
    if (!file->OpenWrite(path)) {
        Fail(EAutoSaveFailure::BinaryPart, path, -1);
        return false;
    }
    binaryPart = std::move(file);
    return true;
}

int CAutoSaveWriter::Step(CMangaDocument& document, const CMangaHistory& history, const std::wstring& xmlPartPath,
                          const std::wstring& binaryPartPath, bool zlibTiles)
{
    if (!IsDue(document, history))
        return kAutoSaveNotDue;
    const std::int64_t stamp = history.serial;
    // An edit during a run changes the stamp, so layers already written may be out of date and the
    // run restarts. With three layers and no edits a run takes five calls: one opens, three write
    // layers 0 to 2, one finishes.
    if (stamp != runStamp || !binaryPart) {
        if (!OpenEntry(binaryPartPath))
            return kAutoSaveFailed;
        runStamp = stamp;
        nextLayer = 0;
        layerWriteMs = 0;
        runStartMs = Now();
        return kAutoSaveRunStarted;
    }
    // A document without layers comes here straight after the opening step.
    if (nextLayer >= document.LayerCount()) {
        if (!HasMemory())
            return kAutoSaveFailed;
        // The layer pixels are already in the binary part, so they are not written again; the
        // still open part is handed over instead.
        TKvxSaveOptions options;
        options.writePixels = false;
        options.packWriter = binaryPart.get();
        errno = 0;
        if (!WriteKvxPartFiles(document, xmlPartPath, options))
            return Fail(EAutoSaveFailure::XmlPart, xmlPartPath, -1);
        // The binary part takes its place only now, after the XML part that
        // names its entries; both stand complete before the join.
        if (closePartOnCompletion) {
            errno = 0;
            const bool closed = binaryPart->Close() && !binaryPart->writeFailed;
            binaryPart.reset();
            if (!closed)
                return Fail(EAutoSaveFailure::BinaryPart, binaryPartPath_, -1);
        } else {
            completedPart_ = std::move(binaryPart);
        }
        // With the saved stamp equal to the history's, IsDue refuses until the next change, which
        // then waits out the full delay again.
        runStamp = savedStamp = stamp;
        armed = false;
        nextLayer = -1;
        firstChangeMs = lastActivityMs = Now();
        return kAutoSaveRunComplete;
    }
    const CMangaLayer* layer = nextLayer >= 0 ? document.GetLayer(nextLayer) : nullptr;
    if (!layer)
        return kAutoSaveLayerWritten;
    if (!HasMemory())
        return kAutoSaveFailed;
    const std::int64_t t0 = Now();
    TKvxSaveOptions options;
    options.zlibTiles = zlibTiles;
    errno = 0;
    // The part's own error flag is checked too, so that an earlier failed write also ends the run.
    if (!WriteKvxLayerImage(*binaryPart, kKvxTileRecords, KvxLayerImageEntry(nextLayer), *layer, options) ||
        binaryPart->writeFailed)
        return Fail(EAutoSaveFailure::LayerImage, binaryPartPath_, nextLayer);
    StartWriteback(*binaryPart);
    ++nextLayer;
    layerWriteMs += Now() - t0;
    return kAutoSaveLayerWritten;
}

// Uses no writer state, so the publishing thread can call it; both parts must be closed by then.
bool CAutoSaveWriter::JoinFiles(const std::wstring& xmlPartPath, const std::wstring& binaryPartPath,
                                const std::wstring& containerPath)
{
    return JoinKvxContainer(xmlPartPath, binaryPartPath, containerPath);
}

void CAutoSaveWriter::TouchActivity()
{
    lastActivityMs = Now();
}

void CAutoSaveWriter::ResetAfterSave()
{
    armed = false;
}

bool WriteKvwappPath(const std::wstring& infoPath, const std::wstring& documentPath)
{
    TiXmlDocument xml;
    // LinkEndChild hands each node to the document, which deletes it.
    xml.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto* root = new TiXmlElement("Kvwapp");
    XmlSetAttributeWideRef(root, "path", documentPath);
    xml.LinkEndChild(root);
    TiXmlPrinter printer;
    xml.Accept(&printer);
    CFile out;
    if (!out.OpenWrite(infoPath))
        return false;
    const std::string& text = printer.Str();
    out.Write(text.data(), static_cast<int>(text.size()));
    if (out.writeFailed) {
        out.Discard();
        return false;
    }
    return out.Close();
}

bool ReadKvwappPath(const std::wstring& infoPath, std::wstring& outPath)
{
    outPath.clear();
    // Start-up's recovery asks with nothing to catch what it throws: memory
    // running out reads as a file that cannot be read, which keeps the
    // auto-save for the next start.
    return FalseWhenOutOfMemory([&] {
        outPath = L"Untitled";
        // Read whole first: a pipe under the name would hold the open, and a
        // file that grows while it is read is stopped at the limit.
        std::vector<std::uint8_t> bytes;
        // An empty file counts as unreadable, not as an untitled document.
        if (!ReadWholeFile(infoPath, static_cast<long long>(kMaxKvwappFileBytes), bytes) || bytes.empty())
            return false;
        TiXmlDocument xml;
        // The stream reads directly from the vector, which is declared first and so outlives it.
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(::fmemopen(bytes.data(), bytes.size(), "r"),
                                                                &std::fclose);
        if (!in || !LoadXmlFile(xml, in.get(), TIXML_DEFAULT_ENCODING, kMaxKvwappFileBytes))
            return false;
        // Well-formed XML without this root still succeeds and leaves "Untitled".
        if (const TiXmlElement* root = xml.FirstChildElement("Kvwapp"))
            outPath = XmlAttributeWide(root, "path");
        return true;
    });
}

// Drops the success flag, so an unreadable file normally gives "Untitled" as well.
std::wstring ReadKvwappPath(const std::wstring& infoPath)
{
    std::wstring path;
    (void)ReadKvwappPath(infoPath, path);
    return path;
}

} // namespace vorn
