#include "engine/file/autosave_controller.h"

#include "engine/document/manga_document.h"
#include "engine/file/kvx_container.h"
#include "engine/history/manga_history.h"
#include "engine/support/file.h"
#include "engine/support/file_system.h"
#include "engine/support/held_keys.h"
#include "engine/support/memory.h"
#include "engine/support/worker_threads.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <new>

namespace vorn {
namespace {

// One thread publishes for every window, so that the publishes of two
// never compete for the disk; null when it could not be had.
CWorkerThreads* PublishingThread()
{
    static CWorkerThreads* const thread = CWorkerThreads::Make(1);
    return thread;
}

const QString kXmlPartName = QStringLiteral("auto_save.kvw");
const QString kBinaryPartName = QStringLiteral("auto_save.kvwbin");
const QString kInfoName = QStringLiteral("auto_save_path.xml");
const QString kContainerName = QStringLiteral("auto_save.kvx");

std::wstring Wide(const QString& s)
{
    return s.toStdWString();
}

// A folder or backup name: a decimal number (the window's creation second).
bool ReadsAsNumber(const QString& text, qlonglong& outValue)
{
    bool ok = false;
    outValue = text.toLongLong(&ok, 10);
    return ok;
}

} // namespace

bool AutoSaveKeysHeld()
{
    return IsKeyHeld(0x20) || IsKeyHeld(0x11) || IsKeyHeld(0x10) || IsKeyHeld(0x12);
}

// --- Session ----------------------------------------------------------------

CAutoSaveSession::CAutoSaveSession(CAutoSaveController& controller, TAutoSaveClock clock,
                                   TAutoSaveMemoryProbe memoryProbe)
    : controller_(controller), writer_(std::move(clock), std::move(memoryProbe)),
      folder_(controller.ReserveFolderName())
{
    writer_.closePartOnCompletion = false;
}

CAutoSaveSession::~CAutoSaveSession()
{
    WaitForPublish();
    controller_.ReleaseFolderName(folder_);
}

void CAutoSaveSession::WaitForPublish()
{
    if (publish_.valid())
        publish_.wait();
}

void CAutoSaveSession::AdoptFolder(const QString& name)
{
    if (name == folder_)
        return;
    WaitForPublish();
    // A run under way writes into the old folder; the next one starts anew.
    writer_.DropRun();
    // This window's own folder may already hold a run of the new window.
    controller_.RemoveFiles(folder_, true);
    controller_.ReleaseFolderName(folder_);
    controller_.ReserveExisting(name);
    folder_ = name;
}

void CAutoSaveSession::DocumentSaved()
{
    WaitForPublish();
    controller_.RemoveFiles(folder_, true);
    writer_.ResetAfterSave();
}

void CAutoSaveSession::Discard()
{
    WaitForPublish();
    controller_.RemoveFiles(folder_, true);
}

// --- Folders and files --------------------------------------------------------

CAutoSaveController::CAutoSaveController() = default;

CAutoSaveController::~CAutoSaveController()
{
    if (lastPublish_.valid())
        lastPublish_.wait();
}

void CAutoSaveController::SetFolders(const QString& base)
{
    autoSaveDir_ = base + QStringLiteral("autosave");
    backupDir_ = base + QStringLiteral("autosave_backup");
    QDir().mkpath(autoSaveDir_);
    QDir().mkpath(backupDir_);
    autoSaveDir_ += QLatin1Char('/');
    backupDir_ += QLatin1Char('/');
    RemoveStaleBackupCopies();
}

void CAutoSaveController::RemoveStaleBackupCopies() const
{
    if (!backupDir_.isEmpty())
        (void)RemoveStaleWriteTemporariesIn(NativePath(Wide(backupDir_.chopped(1))), ".kvx");
}

TAutoSavePaths CAutoSaveController::FilePaths(const QString& name) const
{
    const QString folder = autoSaveDir_ + name + QLatin1Char('/');
    if (!DirExists(Wide(folder)))
        MakePath(Wide(folder));
    return {Wide(folder + kXmlPartName), Wide(folder + kBinaryPartName), Wide(folder + kInfoName),
            Wide(folder + kContainerName)};
}

void CAutoSaveController::RemoveFiles(const QString& name, bool all) const
{
    const QString folder = autoSaveDir_ + name + QLatin1Char('/');
    // An empty name would name the auto-save folder itself.
    if (name.isEmpty() || autoSaveDir_.isEmpty() || !DirExists(Wide(folder)))
        return;
    QStringList files = {kXmlPartName, kBinaryPartName};
    if (all)
        files << kInfoName << kContainerName;
    for (const QString& file : files) {
        const std::wstring path = Wide(folder + file);
        RemoveFile(path);
        // Writes that a crash interrupted leave their temporaries beside
        // the file; they would keep the folder from being removed.
        if (all)
            (void)RemoveStaleWriteTemporaries(ResolveWriteTarget(NativePath(path)));
    }
    if (all)
        RemoveDir(Wide(folder));
}

bool CAutoSaveController::MakeBackup(const QString& name) const
{
    const std::wstring source = Wide(autoSaveDir_ + name + QLatin1Char('/') + kContainerName);
    const std::wstring target = Wide(backupDir_ + name + QStringLiteral(".kvx"));
    if (!IsCompleteKvxFile(source))
        return false;
    // A process killed in the middle of a copy leaves its temporary, which
    // the rotation below, counting backups only, would never reach.
    RemoveStaleBackupCopies();
    // The copy waits in a temporary until it is whole, so the previous
    // backup of this window survives a failed copy.
    bool copied = false;
    {
        CFile in;
        CFile out;
        if (in.OpenRead(source) && out.OpenWrite(target)) {
            // A container stays below 2 GiB (its header's sizes are 32-bit).
            std::vector<std::uint8_t> buffer(1 << 20);
            CopyFileBytes(out, in, buffer.data(), static_cast<int>(buffer.size()),
                          static_cast<int>(FileSize(source)));
            if (in.readFailed || out.writeFailed)
                out.Discard();
            else
                copied = out.Close();
        }
    }
    if (!copied)
        return false;

    const QStringList backups =
        QDir(backupDir_).entryList({QStringLiteral("*.kvx")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    if (backups.size() <= kMaxBackups)
        return true;
    const QString own = name + QStringLiteral(".kvx");
    QString victim;
    qlonglong smallest = std::numeric_limits<qlonglong>::max();
    for (const QString& file : backups) {
        qlonglong number = 0;
        if (file != own && ReadsAsNumber(file.section(QLatin1Char('.'), 0, 0), number) && number < smallest) {
            smallest = number;
            victim = file;
        }
    }
    if (victim.isEmpty())
        victim = backups.first() != own ? backups.first() : backups.value(1);
    RemoveFile(Wide(backupDir_ + victim));
    return true;
}

// --- Ticks ------------------------------------------------------------------------

bool CAutoSaveController::Publish(const QString& name, const std::wstring& documentPath, CFile* completedPart) const
{
    if (completedPart && !(completedPart->Close() && !completedPart->writeFailed))
        return false;
    // The container first, the information file after it: a folder with an
    // information file always holds a complete container. Out of memory the
    // publish fails like any other: thrown on the publisher's thread, the
    // exception would reach the window that collects the result.
    return FalseWhenOutOfMemory([&] {
        const QString folder = autoSaveDir_ + name + QLatin1Char('/');
        return CAutoSaveWriter::JoinFiles(Wide(folder + kXmlPartName), Wide(folder + kBinaryPartName),
                                          Wide(folder + kContainerName)) &&
               WriteKvwappPath(Wide(folder + kInfoName), documentPath) && MakeBackup(name);
    });
}

bool CAutoSaveController::CollectPublish(CAutoSaveSession& session, TAutoSaveTick& tick)
{
    if (session.publishCollected_)
        return false;
    if (session.IsPublishing()) {
        tick.publishing = true;
        return true;
    }
    session.publishCollected_ = true;
    tick.completed = session.publish_.get() != 0;
    tick.publishFailed = !tick.completed;
    tick.showStatus = true;
    return false;
}

TAutoSaveTick CAutoSaveController::RunSteps(CAutoSaveSession& session, CMangaDocument& document,
                                            const CMangaHistory& history)
{
    try {
        return WriteSteps(session, document, history);
    } catch (const std::bad_alloc&) {
        // Memory ran out part way: the run ends as one the memory check
        // refused, and the last complete container stays.
        TAutoSaveTick tick;
        tick.ran = true;
        tick.lastStep = session.Writer().RanOutOfMemory();
        tick.failure = session.Writer().Failure();
        try {
            RemoveFiles(session.Folder(), false);
        } catch (const std::bad_alloc&) {
            // The parts stay until the window's folder goes.
        }
        return tick;
    }
}

TAutoSaveTick CAutoSaveController::WriteSteps(CAutoSaveSession& session, CMangaDocument& document,
                                              const CMangaHistory& history)
{
    TAutoSaveTick tick;
    if (CollectPublish(session, tick))
        return tick;
    CAutoSaveWriter& writer = session.Writer();
    if (!writer.IsDue(document, history))
        return tick;
    tick.ran = true;
    const TAutoSavePaths paths = FilePaths(session.Folder());
    std::int64_t budget = 0;
    for (;;) {
        const std::int64_t t0 = writer.Now();
        tick.lastStep = writer.Step(document, history, paths.xmlPart, paths.binaryPart, false);
        const std::int64_t t1 = writer.Now();
        if (tick.lastStep == kAutoSaveLayerWritten) {
            tick.showStatus = true;
            ++tick.layersWritten;
            budget += t1 - t0;
            // The XML part renders the thumbnail and flushes to the disk: it
            // follows the layers in the same tick only when they left half
            // the budget, else it opens the next tick.
            const bool xmlNext = writer.nextLayer >= document.LayerCount();
            if (budget <= (xmlNext ? kTickBudgetMs / 2 : kTickBudgetMs))
                continue;
        }
        break;
    }
    tick.layerWriteMs = writer.layerWriteMs;
    tick.runMs = writer.Now() - writer.runStartMs;

    if (tick.lastStep == kAutoSaveRunComplete) {
        const QString name = session.Folder();
        const std::wstring documentPath = document.name;
        const std::shared_ptr<CFile> part(writer.TakeCompletedPart());
        try {
            auto publish = std::make_shared<std::packaged_task<int()>>([this, name, documentPath, part] {
                try {
                    return Publish(name, documentPath, part.get()) ? 1 : 0;
                } catch (const std::bad_alloc&) {
                    return 0;
                }
            });
            std::shared_future<int> published = publish->get_future().share();
            std::function<void()> job = [publish] { (*publish)(); };
            if (!PublishingThread() || !PublishingThread()->Post(job))
                throw std::bad_alloc();
            session.publish_ = published;
            lastPublish_ = std::move(published);
            session.publishCollected_ = false;
            tick.publishing = true;
        } catch (const std::bad_alloc&) {
            // No thread could be handed the publish: it runs here, and the
            // tick reports it as a collected publish would.
            tick.completed = Publish(name, documentPath, part.get());
            tick.publishFailed = !tick.completed;
            tick.showStatus = true;
        }
    } else if (tick.lastStep == kAutoSaveFailed) {
        tick.failure = writer.Failure();
        RemoveFiles(session.Folder(), false);
    }
    return tick;
}

TAutoSaveTick CAutoSaveController::Tick(CAutoSaveSession& session, CMangaDocument& document,
                                        const CMangaHistory& history, const TAutoSaveGates& gates)
{
    TAutoSaveTick tick;
    // A publish that ended is reported whatever the gates say.
    if (CollectPublish(session, tick) || tick.completed || tick.publishFailed)
        return tick;
    if (!enabled || gates.toolPressActive || gates.keysHeld || gates.transformFloating || gates.filterPreview ||
        document.documentLock)
        return {};
    return RunSteps(session, document, history);
}

// --- Recovery and names ---------------------------------------------------------

std::vector<TAutoSaveRecoverable> CAutoSaveController::FindRecoverable(QStringList* outUnreadable)
{
    std::vector<TAutoSaveRecoverable> found;
    if (autoSaveDir_.isEmpty())
        return found;
    const QStringList names = QDir(autoSaveDir_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        qlonglong number = 0;
        if (!ReadsAsNumber(name, number) || reserved_.contains(name))
            continue;
        const QString folder = autoSaveDir_ + name + QLatin1Char('/');
        const std::wstring info = Wide(folder + kInfoName);
        const std::wstring container = Wide(folder + kContainerName);
        if (!FileExists(info) || !IsCompleteKvxFile(container)) {
            RemoveFiles(name, true);
            continue;
        }
        std::wstring documentPath;
        if (!ReadKvwappPath(info, documentPath)) {
            if (outUnreadable)
                outUnreadable->append(QString::fromStdWString(container));
            continue;
        }
        found.push_back({name, documentPath, container});
    }
    return found;
}

bool CAutoSaveController::ReserveExisting(const QString& name)
{
    if (reserved_.contains(name))
        return false;
    reserved_.insert(name);
    return true;
}

QString CAutoSaveController::ReserveFolderName()
{
    qlonglong number = QDateTime::currentSecsSinceEpoch();
    for (;; ++number) {
        const QString name = QString::number(number);
        if (reserved_.contains(name) || QFileInfo::exists(autoSaveDir_ + name) ||
            QFileInfo::exists(backupDir_ + name + QStringLiteral(".kvx")))
            continue;
        reserved_.insert(name);
        return name;
    }
}

} // namespace vorn
