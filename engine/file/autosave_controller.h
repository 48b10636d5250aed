#pragma once
// Auto-save of canvas windows and recovery at the next start.
//
// The main window owns one CAutoSaveController (the on/off switch and the
// two folders: "autosave/" with one folder per window, "autosave_backup/"
// with at most five backup copies). Each canvas window owns one
// CAutoSaveSession, which holds the window's step-wise writer and the name
// of its own folder, unique among the windows of this and earlier runs. The
// main window's 100 ms timer calls Tick with the active window's session;
// the canvas window tells its session of pointer releases (TouchActivity),
// of a successful save by the user (DocumentSaved) and of a close whose
// changes the user answered (Discard). Changes are seen through the undo
// history's change stamp (CMangaHistory::serial), so nothing else needs to
// be reported.
//
// A completed run leaves, in the window's folder: the XML part
// "auto_save.kvw", the binary part "auto_save.kvwbin", the container
// "auto_save.kvx" (joined through a temporary and a rename, so a crash
// leaves the previous complete one) and, only after it, the information file
// "auto_save_path.xml" with the document's own path, then the backup copy.
// Joining, the information file and the backup touch only files and take
// hundreds of milliseconds on a large page (the container is flushed to the
// disk), so they run on the controller's own worker thread while the window
// goes on; the window's next run waits until they are done. Everything else
// runs on the application thread. The controller never shows anything: Tick
// reports what happened and the caller shows the status text or the warning.
#include "engine/file/autosave_writer.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <vector>

namespace vorn {

class CAutoSaveController;
class CMangaDocument;
class CMangaHistory;

struct TAutoSavePaths {
    std::wstring xmlPart;
    std::wstring binaryPart;
    std::wstring info;
    std::wstring container;
};

// States of the window in which auto-save must wait; the controller itself
// checks the switch, the document lock and the writer.
struct TAutoSaveGates {
    // A press of a non-brush tool, or a brush stroke, is in progress.
    bool toolPressActive = false;
    // Space, Ctrl, Shift or Alt is held (AutoSaveKeysHeld gives it).
    bool keysHeld = false;
    // The view holds floating pixels of a free transform.
    bool transformFloating = false;
    // The view shows a live filter preview.
    bool filterPreview = false;
};

// What one tick did.
struct TAutoSaveTick {
    // The writer was asked (the gates let the tick through).
    bool ran = false;
    // The last step's result (EAutoSaveStep).
    int lastStep = kAutoSaveNotDue;
    // Layer images written in this tick.
    int layersWritten = 0;
    // The writer's totals for the run, for the status line.
    std::int64_t layerWriteMs = 0;
    std::int64_t runMs = 0;
    // A pass returned 1, or a run's files were published: the status line
    // shows this tick's outcome.
    bool showStatus = false;
    // The completed run's files are being written on the worker thread.
    bool publishing = false;
    // The run's files were published now: the container stands in the
    // folder ("Auto Save Done").
    bool completed = false;
    // The run completed but its container, information file or backup
    // could not be written; the window's previous files stay.
    bool publishFailed = false;
    // The writer turned off now (lastStep 4): the caller warns once.
    TAutoSaveFailure failure;
};

// One recoverable window folder found at start.
struct TAutoSaveRecoverable {
    QString folder;
    // The document's own path as recorded, or "Untitled".
    std::wstring documentPath;
    // The complete container to open.
    std::wstring container;
};

// Whether Space, Ctrl, Shift or Alt is held (IsKeyHeld of 0x20, 0x11, 0x10,
// 0x12).
bool AutoSaveKeysHeld();

class CAutoSaveSession {
public:
    // Reserves a folder name; the controller must outlive the session.
    explicit CAutoSaveSession(CAutoSaveController& controller, TAutoSaveClock clock = {},
                              TAutoSaveMemoryProbe memoryProbe = {});
    // Releases the name; the folder's files stay for recovery.
    ~CAutoSaveSession();
    CAutoSaveSession(const CAutoSaveSession&) = delete;
    CAutoSaveSession& operator=(const CAutoSaveSession&) = delete;

    const QString& Folder() const { return folder_; }
    // A recovered window goes on in the folder it was recovered from, under
    // the same backup name.
    void AdoptFolder(const QString& name);
    // Blocks until the files of a completed run are published.
    void WaitForPublish();
    bool IsPublishing() const
    {
        return publish_.valid() && publish_.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    }
    CAutoSaveWriter& Writer() { return writer_; }
    const CAutoSaveWriter& Writer() const { return writer_; }

    // A pointer release on the canvas.
    void TouchActivity() { writer_.TouchActivity(); }
    // The user saved the document: the window's files go, the clock stops.
    void DocumentSaved();
    // The window closes with its changes answered: its files go.
    void Discard();

private:
    friend class CAutoSaveController;

    CAutoSaveController& controller_;
    CAutoSaveWriter writer_;
    QString folder_;
    // The join, information file and backup of the last completed run;
    // its result is whether all three were written.
    std::shared_future<int> publish_;
    bool publishCollected_ = true;
};

class CAutoSaveController {
public:
    static constexpr std::int64_t kTickBudgetMs = 99;
    static constexpr int kMaxBackups = 5;

    bool enabled = true;

    CAutoSaveController();
    // Waits for publishing that is still under way.
    ~CAutoSaveController();
    CAutoSaveController(const CAutoSaveController&) = delete;
    CAutoSaveController& operator=(const CAutoSaveController&) = delete;

    // base is the settings folder, ending with "/". Creates both folders and
    // clears the backup folder of copies a killed process left half-written.
    void SetFolders(const QString& base);
    const QString& AutoSaveDir() const { return autoSaveDir_; }
    const QString& BackupDir() const { return backupDir_; }

    // The four files of a window folder, creating the folder when missing.
    TAutoSavePaths FilePaths(const QString& name) const;
    // Removes the part files; with all, also the container, the information
    // file, leftovers of interrupted writes and the folder itself.
    void RemoveFiles(const QString& name, bool all) const;
    // Copies the folder's container to the backup folder as name + ".kvx"
    // (through a temporary and a rename) and, past five backups, removes
    // the one of the oldest window (the smallest number) other than this one.
    // Copies that a killed process left half-written go first.
    bool MakeBackup(const QString& name) const;

    // Closes the completed run's binary part (when given), joins the parts
    // into the container, then writes the information file and the backup;
    // true when all of it was written. Any thread.
    bool Publish(const QString& name, const std::wstring& documentPath, CFile* completedPart) const;

    // The writer's steps for one tick of the active window (gates aside):
    // first the outcome of a publish under way; while it runs, no step.
    // Layer images are written until their time passes 99 ms (at least
    // one); the XML part follows in the same tick only while the layers
    // used at most half of that. Throws nothing: memory that runs out part
    // way ends the run as a failure of kind Memory.
    TAutoSaveTick RunSteps(CAutoSaveSession& session, CMangaDocument& document, const CMangaHistory& history);
    // The 100 ms tick: nothing when auto-save is off, the gates hold or the
    // document is locked; otherwise RunSteps.
    TAutoSaveTick Tick(CAutoSaveSession& session, CMangaDocument& document, const CMangaHistory& history,
                       const TAutoSaveGates& gates);

    // The window folders an earlier run left, oldest first. Folders without
    // an information file or without a complete container hold nothing to
    // recover and are removed; folders of this process's windows are never
    // looked at. A folder whose information file cannot be read is passed
    // over and left as it is (its container may be the only copy of the
    // work); the container's path goes to outUnreadable when given.
    std::vector<TAutoSaveRecoverable> FindRecoverable(QStringList* outUnreadable = nullptr);
    // The user declined: the folder goes. A failed open must not call this,
    // so the files are offered again at the next start.
    void DeclineRecovery(const TAutoSaveRecoverable& item) { RemoveFiles(item.folder, true); }

    // A folder name free in this process and on disk (no window folder and
    // no backup of that name): the current time in seconds since 1970, or
    // the next free number after it.
    QString ReserveFolderName();
    bool ReserveExisting(const QString& name);
    void ReleaseFolderName(const QString& name) { reserved_.remove(name); }
    bool IsReserved(const QString& name) const { return reserved_.contains(name); }

private:
    // Reports a finished publish of the session into tick; true while one
    // still runs.
    bool CollectPublish(CAutoSaveSession& session, TAutoSaveTick& tick);
    // RunSteps, which may throw bad_alloc.
    TAutoSaveTick WriteSteps(CAutoSaveSession& session, CMangaDocument& document, const CMangaHistory& history);
    // Temporaries of backup copies whose writer no longer runs.
    void RemoveStaleBackupCopies() const;

    QString autoSaveDir_;
    QString backupDir_;
    QSet<QString> reserved_;
    // The last publish handed to the publishing thread, which runs them in
    // order: once it has ended, so has every one before it.
    std::shared_future<int> lastPublish_;
};

} // namespace vorn
