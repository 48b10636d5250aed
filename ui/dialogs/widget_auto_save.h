#pragma once
// A second, simpler auto-save as a small notice widget: every few minutes it
// saves the active canvas window's document as one complete native file
// named after the window's uuid in "auto_save/", shows a fading notice while
// it saves, keeps an INI information file beside each saved file, removes a
// window's files once the window has closed, and once at start offers to
// reopen the complete files an earlier run left behind.
//
// The program's own auto-save is the step-wise one (autosave_controller.h);
// this widget works through two small interfaces, so whoever constructs it
// says which window is active and how a file is opened.
//
// Changes are seen through the undo history's change stamp, so undo, redo
// and undo-then-new-step all count; intervals are measured on a monotonic
// clock, so midnight does not stop the saves. Application thread only.
#include <QAbstractAnimation>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QUuid>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QSettings;

namespace vorn {
class CMangaDocument;
class CMangaHistory;
}

// What the widget needs of a canvas window.
class AutoSaveNoticeWindow {
public:
    virtual ~AutoSaveNoticeWindow() = default;
    // Made once per window; never null for a real window.
    virtual QUuid uuid() const = 0;
    virtual vorn::CMangaDocument& document() = 0;
    virtual vorn::CMangaHistory& history() = 0;
    // The hand or zoom cursor of view navigation is shown.
    virtual bool isViewNavigating() const = 0;
    virtual bool hasPendingPaste() const = 0;
    virtual bool isStrokeInProgress() const = 0;
    // The history shows changes and the document is modified.
    virtual bool hasUnsavedChanges() const = 0;
    virtual void updateLayout() = 0;
    virtual void updateWindowTitle(const QString& path) = 0;
};

// What the widget needs of the program.
class AutoSaveNoticeHost {
public:
    virtual ~AutoSaveNoticeHost() = default;
    // The active canvas window, or null.
    virtual AutoSaveNoticeWindow* currentWindow() = 0;
    // The saving switch: off, windows are registered but never saved.
    virtual bool savingSwitch() const = 0;
    virtual int intervalMinutes() const = 0;
    // Opens a native file into a new canvas window without remembering it
    // as a recent file; null when it could not be opened.
    virtual AutoSaveNoticeWindow* openDocument(const QString& path) = 0;
};

struct AutoSaveEntry {
    // The history's change stamp when the state was recorded.
    std::int32_t changeStamp = 0;
    // When the state was recorded (the widget's clock); -1: never.
    std::int64_t savedAtMs = -1;
    // The saved file; empty until the first save.
    QFileInfo file;
};

class WidgetAutoSave : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTimerMs = 5000;
    static constexpr int kNoticeMaxWidth = 640;

    // clock: milliseconds on a monotonic scale; empty means the engine's.
    explicit WidgetAutoSave(QWidget* parent, AutoSaveNoticeHost* host = nullptr,
                            std::function<std::int64_t()> clock = {});
    ~WidgetAutoSave() override;

    void setFolder(const QString& base, int minutes);
    void recover();
    void startSaveTimer();
    void ensureTimer();
    void pause() { paused = true; }
    void resume() { paused = false; }
    void shutDown();
    bool isUpToDate(AutoSaveNoticeWindow* window) const;
    QString filePathFor(AutoSaveNoticeWindow* window) const;
    // The notice's text; wider than 640 pixels, it wraps at 640.
    void setNoticeText(const QString& text);
    QLabel* noticeLabel() const { return label; }

    // What the timer does every 5 s: removes the files of closed windows,
    // then may save the active window.
    void timerStep();

    static QString compactUuid(const QUuid& uuid);
    // The information file beside a saved file, or null when it is absent
    // or too large to read.
    static std::unique_ptr<QSettings> openInfoSettings(const QFileInfo& saved);
    static bool removeEntryFiles(const QFileInfo& saved);

    const QMap<QUuid, AutoSaveEntry>& entryMap() const { return entries; }
    QString folderPath() const { return folder.path(); }

    // Replaces the recovery question (true for Yes); for tests.
    std::function<bool()> askRecovery;
    // How long the notice shows before the save; 100 ms.
    int noticeDelayMs = 100;

public slots:
    void appendClosedWidgetChild(AutoSaveNoticeWindow* window);
    void onAnimationStateChanged(QAbstractAnimation::State newState, QAbstractAnimation::State oldState);

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    AutoSaveNoticeWindow* dueWindow() const;
    void tick();
    bool saveWindow(AutoSaveNoticeWindow* window, const QString& compact);
    bool writeInfo(const QString& savedPath, const vorn::CMangaDocument& document) const;
    bool dropFiles(AutoSaveNoticeWindow* window);
    void purge(bool all);
    void fadeOut();
    void waitWhileBusy();
    std::int64_t now() const { return clock_(); }

    AutoSaveNoticeHost* host_ = nullptr;
    std::function<std::int64_t()> clock_;

    int timerId = -1;
    QDir folder;
    QMap<QUuid, AutoSaveEntry> entries;
    QList<QUuid> closedWindows;
    bool enabled = false;
    bool busy = false;
    bool stopped = false;
    bool recoveryDone = false;
    bool paused = false;
    int intervalMs = 300000;
    QGraphicsOpacityEffect* opacity = nullptr;
    QPropertyAnimation* fade = nullptr;
    QLabel* label = nullptr;
};
