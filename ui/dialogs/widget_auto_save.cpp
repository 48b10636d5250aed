/*
 * Saves the current window's document to a folder at intervals, shows a fading notice while doing
 * so, and offers files left in the folder for recovery. Each timer step first purges the files of
 * closed windows, then tick() saves the window that dueWindow() picks. entries maps a window's
 * UUID to the history serial, time and file of its last save, and decides whether a new one is
 * due. setFolder() must come before recover(), which starts the timer once it is through.
 * shutDown() stops the timer and deletes the files of the entries.
 */
#include "ui/dialogs/widget_auto_save.h"

#include "app/app_context.h"
#include "engine/document/manga_document.h"
#include "engine/support/ini_rewrite.h"
#include "engine/file/kvx_container.h"
#include "engine/file/native_save_options.h"
#include "engine/edit/document_commands.h"
#include "engine/history/manga_history.h"
#include "engine/support/clock.h"
#include "l10n/uitext.h"

#include <QEventLoop>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSettings>
#include <QTimer>
#include <QTimerEvent>

#include <new>

namespace {

// Blocks the caller while events go on being handled, so windows may close and other slots may run
// before it returns. Pointers held across the call must be checked again.
void RunEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

WidgetAutoSave::WidgetAutoSave(QWidget* parent, AutoSaveNoticeHost* host, std::function<std::int64_t()> clock)
    : QWidget(parent), host_(host), clock_(clock ? std::move(clock) : std::function<std::int64_t()>(&vorn::ElapsedMs))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    label = new QLabel(this);
    label->setMargin(0);
    label->setAutoFillBackground(false);
    layout->addWidget(label);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setNoticeText(UiText::autoSave(AppContext::instance(), 2));

    opacity = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(opacity);
    fade = new QPropertyAnimation(opacity, "opacity", this);
    // A fade that ends, or is stopped early, hides the notice through this signal.
    connect(fade, &QPropertyAnimation::stateChanged, this, &WidgetAutoSave::onAnimationStateChanged);
    hide();
}

WidgetAutoSave::~WidgetAutoSave()
{
    // The animation stops when the children go, after this object has
    // stopped being a WidgetAutoSave: its signal must not reach us then.
    disconnect(fade, nullptr, this, nullptr);
    // Memory running out here must not end the program as it closes: the
    // entries not purged are offered again at the next start.
    if (!stopped) {
        try {
            shutDown();
        } catch (const std::bad_alloc&) {
        }
    }
}

void WidgetAutoSave::setNoticeText(const QString& text)
{
    label->setText(text);
    // Wrapping and the width limit left by an earlier text are lifted first, so that adjustSize()
    // measures the new text on one line. Only a text wider than kNoticeMaxWidth is wrapped.
    label->setWordWrap(false);
    label->setMaximumWidth(QWIDGETSIZE_MAX);
    label->adjustSize();
    if (label->width() > kNoticeMaxWidth) {
        label->setMaximumWidth(kNoticeMaxWidth);
        label->setWordWrap(true);
        label->resize(kNoticeMaxWidth, label->heightForWidth(kNoticeMaxWidth));
    }
    // The 8 is the layout's margin of 4 on both sides.
    resize(label->width() + 8, label->height() + 8);
}

void WidgetAutoSave::setFolder(const QString& base, int minutes)
{
    // The base is joined as it is and must end with a separator: "data/" gives "data/auto_save/".
    folder.setPath(base + QStringLiteral("auto_save/"));
    if (!folder.exists())
        QDir().mkpath(folder.path());
    enabled = true;
    intervalMs = minutes * 60000;
}

void WidgetAutoSave::startSaveTimer()
{
    timerId = startTimer(kTimerMs, Qt::CoarseTimer);
}

void WidgetAutoSave::ensureTimer()
{
    if (timerId == -1)
        startSaveTimer();
}

// Drops the two braces and four hyphens of the 38-character form, which leaves 32 hex digits for
// use as a file name.
QString WidgetAutoSave::compactUuid(const QUuid& uuid)
{
    QString text = uuid.toString();
    text.remove(QLatin1Char('-')).remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    return text;
}

// The file test is needed besides the stamp: tick() first enters a window with its current serial
// before any file is written.
bool WidgetAutoSave::isUpToDate(AutoSaveNoticeWindow* window) const
{
    if (!window || busy || window->uuid().isNull())
        return false;
    const QUuid id = window->uuid();
    const auto it = entries.constFind(id);
    return QFileInfo::exists(filePathFor(window)) && it != entries.constEnd() &&
           it->changeStamp == window->history().serial;
}

QString WidgetAutoSave::filePathFor(AutoSaveNoticeWindow* window) const
{
    if (!window || window->uuid().isNull())
        return QString();
    return folder.absoluteFilePath(compactUuid(window->uuid()) + QStringLiteral(".kvx"));
}

// Only queues the UUID; the files go at the next purge. It must be called while the window still
// exists.
void WidgetAutoSave::appendClosedWidgetChild(AutoSaveNoticeWindow* window)
{
    if (window && !window->uuid().isNull())
        closedWindows.append(window->uuid());
}

void WidgetAutoSave::onAnimationStateChanged(QAbstractAnimation::State newState, QAbstractAnimation::State)
{
    if (newState == QAbstractAnimation::Stopped)
        hide();
}

// Returns null when the entry has no ini file beside it; recover() then falls back to a default
// title.
std::unique_ptr<QSettings> WidgetAutoSave::openInfoSettings(const QFileInfo& saved)
{
    const QString path = saved.absoluteFilePath() + QStringLiteral(".ini");
    if (!QFileInfo::exists(path))
        return nullptr;
    return vorn::OpenIniForReading(path);
}

// An entry without a file counts as removed. The document goes first: if it cannot be deleted, its
// ini file stays with it and false tells the caller to keep the entry. The outcome for the ini
// file itself is not reported.
bool WidgetAutoSave::removeEntryFiles(const QFileInfo& saved)
{
    const QString path = saved.filePath().isEmpty() ? QString() : saved.absoluteFilePath();
    if (path.isEmpty())
        return true;
    if (QFileInfo::exists(path) && !QFile::remove(path))
        return false;
    QFile::remove(path + QStringLiteral(".ini"));
    return true;
}

void WidgetAutoSave::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == timerId && timerId != -1)
        timerStep();
}

void WidgetAutoSave::timerStep()
{
    // Read at each step, even while paused, so a changed setting applies without restarting the
    // timer. 5 minutes give 300000 ms.
    if (host_)
        intervalMs = host_->intervalMinutes() * 60000;
    if (paused || vorn::GetEngineBusy() || !host_)
        return;
    purge(false);
    // Marks the whole of tick(), including its local event loop, for isUpToDate() and
    // waitWhileBusy().
    busy = true;
    tick();
    busy = false;
}

AutoSaveNoticeWindow* WidgetAutoSave::dueWindow() const
{
    AutoSaveNoticeWindow* window = host_ ? host_->currentWindow() : nullptr;
    if (!window || !host_->savingSwitch())
        return nullptr;
    // A stamp of 0: the history never changed.
    const std::int32_t stamp = window->history().serial;
    if (stamp == 0)
        return nullptr;
    // A window without an entry is returned at once, for tick() to enter it. After that it is due
    // only when its serial has changed and the interval has passed: with 300000 ms and a save at
    // 1000000, it is due from 1300000 on.
    const auto it = entries.constFind(window->uuid());
    if (it == entries.constEnd())
        return window;
    if (it->changeStamp == stamp)
        return nullptr;
    return now() - it->savedAtMs < intervalMs ? nullptr : window;
}

void WidgetAutoSave::tick()
{
    AutoSaveNoticeWindow* window = stopped ? nullptr : dueWindow();
    if (!window)
        return;
    const QUuid id = window->uuid();
    if (!entries.contains(id)) {
        // The first sight of a changed window only starts its interval; nothing is saved yet, and
        // the empty QFileInfo marks that.
        entries.insert(id, AutoSaveEntry{window->history().serial, now(), QFileInfo()});
        return;
    }
    // A page an undo or redo stopped part way left is not kept.
    if (window->document().documentLock || window->isViewNavigating() || window->hasPendingPaste() ||
        window->isStrokeInProgress() || window->history().PendingStepDirection() >= 0)
        return;
    // Stopping a running fade hides the notice through stateChanged, so this has to come before
    // show().
    fade->stop();
    opacity->setOpacity(0.9);
    show();
    window->updateLayout();
    if (noticeDelayMs > 0)
        RunEventLoopFor(noticeDelayMs);
    // The local loop may have let the window close.
    if (host_->currentWindow() == window)
        (void)saveWindow(window, compactUuid(id));
    fadeOut();
}

// The ini file sits beside the document as "<name>.kvx.ini". Info/FilePath is the value recover()
// reads back as the document's name.
bool WidgetAutoSave::writeInfo(const QString& savedPath, const vorn::CMangaDocument& document) const
{
    return vorn::RewriteIni(savedPath + QStringLiteral(".ini"), [&document](QSettings& info) {
        info.setValue(QStringLiteral("Info/FilePath"), QString::fromStdWString(document.name));
        info.setValue(QStringLiteral("Info/ArtworkId"), QStringLiteral("-1"));
        info.setValue(QStringLiteral("Info/ArtworkType"), QStringLiteral("0"));
        info.setValue(QStringLiteral("Info/CloudTitle"), QString());
    });
}

bool WidgetAutoSave::saveWindow(AutoSaveNoticeWindow* window, const QString& compact)
{
    const QString path = folder.absoluteFilePath(compact + QStringLiteral(".kvx"));
    const std::wstring wide = path.toStdWString();
    vorn::TKvxSaveOptions options;
    options.zlibTiles = false;
    if (!vorn::SaveKvxDocument(window->document(), wide, options))
        return false;
    // The entry is renewed only after the file has proved complete and its ini file is written. A
    // return here leaves the old stamp and time, so the window stays due and is tried again.
    if (!vorn::IsCompleteKvxFile(wide))
        return false;
    if (!writeInfo(path, window->document())) {
        dropFiles(window);
        return false;
    }
    entries.insert(window->uuid(), AutoSaveEntry{window->history().serial, now(), QFileInfo(path)});
    return true;
}

bool WidgetAutoSave::dropFiles(AutoSaveNoticeWindow* window)
{
    const QUuid id = window->uuid();
    auto it = entries.find(id);
    if (it == entries.end())
        return true;
    const bool removed = removeEntryFiles(it->file);
    // With no unsaved changes the entry stays, stamped with the current serial, so the window is
    // not due again until its history changes. It keeps the file, so a failed removal can be
    // repeated by purge().
    if (!window->hasUnsavedChanges()) {
        *it = AutoSaveEntry{window->history().serial, now(), it->file};
        return removed;
    }
    if (!removed)
        return false;
    entries.erase(it);
    closedWindows.removeAll(id);
    return true;
}

// Deletes the files of closed windows, or of all entries. An entry whose document cannot be
// removed stays, with its UUID still queued, and is tried again at the next purge.
void WidgetAutoSave::purge(bool all)
{
    for (auto it = entries.begin(); it != entries.end();) {
        // A copy, because it is still used after erase() has destroyed the entry's key.
        const QUuid id = it.key();
        if ((all || closedWindows.contains(id)) && removeEntryFiles(it->file)) {
            it = entries.erase(it);
            closedWindows.removeAll(id);
        } else {
            ++it;
        }
    }
}

void WidgetAutoSave::fadeOut()
{
    fade->stop();
    fade->setDuration(1000);
    // The same opacity tick() shows the notice with, so the fade starts without a jump.
    fade->setStartValue(0.9);
    fade->setEndValue(0.0);
    fade->start();
}

// Waits at most 100 slices of 100 ms, about 10 seconds. Without the limit, a call from inside
// tick()'s own event loop would not return, since busy is cleared only after tick() does.
void WidgetAutoSave::waitWhileBusy()
{
    for (int slice = 0; slice < 100 && busy; ++slice)
        RunEventLoopFor(100);
}

void WidgetAutoSave::shutDown()
{
    // Set first, so that a tick() entered during the wait below finds nothing to do; it also keeps
    // the destructor from shutting down twice.
    stopped = true;
    if (timerId >= 0) {
        killTimer(timerId);
        timerId = -1;
    }
    waitWhileBusy();
    purge(true);
}

// Runs once, and only after setFolder(). Incomplete files are deleted unasked. Past the first
// check every path ends in ensureTimer(), so a timer not yet started begins only after the user
// has answered and the files are dealt with.
void WidgetAutoSave::recover()
{
    if (!enabled || recoveryDone)
        return;
    recoveryDone = true;
    QList<QFileInfo> complete;
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("*.kvx")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        if (vorn::IsCompleteKvxFile(file.absoluteFilePath().toStdWString()))
            complete.append(file);
        else
            removeEntryFiles(file);
    }
    if (complete.isEmpty()) {
        ensureTimer();
        return;
    }
    bool yes = false;
    // When set, askRecovery answers in place of the message box.
    if (askRecovery) {
        yes = askRecovery();
    } else {
        QMessageBox box(QMessageBox::Information, QString(), UiText::autoSave(AppContext::instance(), 0),
                        QMessageBox::Yes | QMessageBox::No);
        box.setInformativeText(UiText::autoSave(AppContext::instance(), 1));
        box.setDefaultButton(QMessageBox::Yes);
        yes = box.exec() == QMessageBox::Yes;
    }
    // Any result other than Yes deletes all the files found.
    if (!yes) {
        for (const QFileInfo& file : complete)
            removeEntryFiles(file);
        ensureTimer();
        return;
    }
    for (const QFileInfo& file : complete) {
        // A file that cannot be opened stays and is offered again next time.
        AutoSaveNoticeWindow* window = host_ ? host_->openDocument(file.absoluteFilePath()) : nullptr;
        if (!window)
            continue;
        QString title = QStringLiteral("Untitled");
        if (const std::unique_ptr<QSettings> info = openInfoSettings(file))
            title = info->value(QStringLiteral("Info/FilePath")).toString();
        vorn::CMangaDocument& document = window->document();
        document.name = title.toStdWString();
        window->updateWindowTitle(QString());
        vorn::MarkDocumentRecovered(document, window->history());
        // Renamed after the window's UUID, the name filePathFor() and later saves use, so the next
        // save replaces this file instead of leaving a second one.
        const QString moved = folder.absoluteFilePath(compactUuid(window->uuid()) + QStringLiteral(".kvx"));
        QFile::rename(file.absoluteFilePath(), moved);
        QFile::rename(file.absoluteFilePath() + QStringLiteral(".ini"), moved + QStringLiteral(".ini"));
        // The serial is read after MarkDocumentRecovered(), which is given the history, so the
        // entry matches the state after recovery and no save is due until a further change.
        entries.insert(window->uuid(), AutoSaveEntry{window->history().serial, now(), QFileInfo(moved)});
    }
    ensureTimer();
}

void WidgetAutoSave::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The translucent background attribute leaves the backdrop to this fill. Its alpha of 230 out
    // of 255 is about 0.9, and the effect's 0.9 on top brings the shown notice to about 0.81.
    painter.fillRect(rect(), QColor(240, 240, 240, 230));
}
