#pragma once
// The step-wise auto-save writer of one canvas window. Writing a large
// document in one go would freeze the window, so each call of Step does one
// piece: one layer's pixel store appended to the binary part file, or, when
// every layer is written, the XML part (and the document's other entries).
// Joining the parts into a container, the information file and backups are
// the controller's (autosave_controller.h).
//
// A save run belongs to one state of the document, named by the undo
// history's change stamp (CMangaHistory::serial: +1 on every commit, undo
// and redo, never reset). Any change of the stamp restarts the run from the
// first layer, so the layers of one run never mix states, and undo, redo
// and undo-then-new-step all count as changes.
//
// Time comes from an injected millisecond clock and the memory check from an
// injected probe, so tests can drive the 60-second and 5-second rules
// without waiting. Application thread only.
#include "engine/support/file.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vorn {

class CMangaDocument;
class CMangaHistory;

using TAutoSaveClock = std::function<std::int64_t()>;
using TAutoSaveMemoryProbe = std::function<bool()>;

// Results of CAutoSaveWriter::Step.
enum EAutoSaveStep : int {
    kAutoSaveRunStarted = 0,  // a new run started, nothing written yet
    kAutoSaveLayerWritten = 1, // one layer image written, or the slot was empty
    kAutoSaveRunComplete = 2, // XML part written, binary part closed
    kAutoSaveNotDue = 3,
    kAutoSaveFailed = 4, // the writer is now off for good
};

// What made the writer give up, so the user is told the real cause (a full
// disk is not a lack of memory).
enum class EAutoSaveFailure {
    None,
    Memory,      // the memory check before a piece failed
    BinaryPart,  // the binary part file could not be created or closed
    LayerImage,  // a layer image could not be written into it
    XmlPart,     // the XML part or the document's other entries failed
};

struct TAutoSaveFailure {
    EAutoSaveFailure kind = EAutoSaveFailure::None;
    // The file that could not be written; empty for Memory.
    std::wstring path;
    // The layer whose image failed (LayerImage), else -1.
    int layer = -1;
    // The system's description of the error, when it gave one.
    std::string reason;
};

// True when the system reports at least bytes of memory available to a new
// allocation (MemAvailable of /proc/meminfo; a trial allocation where that
// cannot be read). Overcommit makes a bare allocation meaningless here.
bool AutoSaveMemoryAvailable(std::int64_t bytes);

class CAutoSaveWriter {
public:
    static constexpr std::int64_t kFirstChangeDelayMs = 60000;
    static constexpr std::int64_t kQuietMs = 5000;
    static constexpr std::int64_t kMemoryProbeBytes = 0x2000000;

    // An empty clock means ElapsedMs; an empty probe means
    // AutoSaveMemoryAvailable(kMemoryProbeBytes).
    explicit CAutoSaveWriter(TAutoSaveClock clock = {}, TAutoSaveMemoryProbe memoryProbe = {});
    ~CAutoSaveWriter();
    CAutoSaveWriter(const CAutoSaveWriter&) = delete;
    CAutoSaveWriter& operator=(const CAutoSaveWriter&) = delete;

    // Due when not off, the change stamp differs from the last completed
    // save's, 60 s have passed since the first call that saw the change, 5 s
    // since the last activity, and the document is modified. An unmodified
    // document (the user saved it) drops a run under way.
    bool IsDue(const CMangaDocument& document, const CMangaHistory& history);
    // The memory check; a failure turns the writer off (EAutoSaveFailure::Memory).
    bool HasMemory();
    // A step that ran out of memory part way: the writer turns off as when
    // the memory check fails, and its run is dropped; kAutoSaveFailed.
    int RanOutOfMemory();
    // One piece of work (EAutoSaveStep). zlibTiles as TKvxSaveOptions; the
    // controller passes false (Snappy) for speed.
    int Step(CMangaDocument& document, const CMangaHistory& history, const std::wstring& xmlPartPath,
             const std::wstring& binaryPartPath, bool zlibTiles);
    // Starts a new binary part at path. The file replaces path only when the
    // run completes; a run dropped or restarted leaves the previous part.
    // False (and the failure recorded) when it cannot be created.
    bool OpenEntry(const std::wstring& path);
    // The container from the two parts; the target is replaced only when the
    // whole container was written.
    [[nodiscard]] static bool JoinFiles(const std::wstring& xmlPartPath, const std::wstring& binaryPartPath,
                                        const std::wstring& containerPath);
    // Abandons a run under way: its part is discarded and the last complete
    // one stays.
    void DropRun();
    // The window saw pointer activity on its canvas (a release ends a stroke).
    void TouchActivity();
    // The user saved the document: the first-change clock stops.
    void ResetAfterSave();

    // The binary part of the run that just completed, still open, when
    // closePartOnCompletion is clear; the caller closes it (flushing it to
    // the disk and putting it in place) before the join. Null otherwise.
    std::unique_ptr<CFile> TakeCompletedPart() { return std::move(completedPart_); }

    bool IsOff() const { return failed; }
    bool RunInProgress() const { return binaryPart != nullptr; }
    const TAutoSaveFailure& Failure() const { return failure; }
    std::int64_t Now() const;

    // The change stamp the current run belongs to; -1: no run.
    std::int64_t runStamp = -1;
    // The change stamp of the last completed auto-save; -1: none yet.
    std::int64_t savedStamp = -1;
    bool armed = false;
    std::int64_t firstChangeMs = 0;
    std::int64_t lastActivityMs = 0;
    // Milliseconds spent writing layer images in the current run.
    std::int64_t layerWriteMs = 0;
    std::int64_t runStartMs = 0;
    // The open binary part of the run under way; null between runs.
    std::unique_ptr<CFile> binaryPart;
    bool failed = false;
    // The next layer the run writes; -1 between runs.
    int nextLayer = -1;
    // Set: the completing step closes the binary part itself. Clear: it is
    // left open for TakeCompletedPart, so the flush to the disk can happen
    // away from the application thread.
    bool closePartOnCompletion = true;

private:
    // Records the failure, turns the writer off; kAutoSaveFailed.
    int Fail(EAutoSaveFailure kind, const std::wstring& path, int layer);

    TAutoSaveClock clock_;
    TAutoSaveMemoryProbe memoryProbe_;
    TAutoSaveFailure failure;
    std::wstring binaryPartPath_;
    std::unique_ptr<CFile> completedPart_;
};

// The information file: an XML declaration (1.0, UTF-8) and an empty root
// `Kvwapp` whose attribute `path` is the document's own path. Written
// through a temporary and a rename; false when it could not be written.
[[nodiscard]] bool WriteKvwappPath(const std::wstring& infoPath, const std::wstring& documentPath);
// The recorded path; "Untitled" for a file that cannot be opened or parsed
// or has no root `Kvwapp`; empty when the root has no `path`.
std::wstring ReadKvwappPath(const std::wstring& infoPath);
// The same, telling a file that cannot be read (missing, longer than
// kMaxKvwappFileBytes, not XML, nested too deep, or memory running out) by
// false; outPath is then "Untitled" (empty when memory ran out before).
// Never throws.
[[nodiscard]] bool ReadKvwappPath(const std::wstring& infoPath, std::wstring& outPath);
// An information file holds one path; nothing longer is read.
constexpr std::size_t kMaxKvwappFileBytes = 1u << 20;

} // namespace vorn
