/*
 * Hosts the brush list above its bottom bar and takes brush files dropped on the panel. A drop
 * becomes a list of local paths, which addDroppedFiles sorts by suffix: bitmaps are copied and
 * appended, scripts are first run under a time limit, and brush files are imported together at the
 * end. The brush list supplies the target folders and receives the new brushes.
 */
#include "ui/panels/widget_brush.h"

#include "ui/kit/script_error_box.h"
#include "ui/panels/widget_brush_bottom.h"
#include "ui/panels/widget_brush_list.h"

#include "app/app_context.h"
#include "app/brush_folder_files.h"
#include "ui/panels/panel_registry.h"
#include "l10n/uitext.h"

#include "engine/brush/brush_preview.h"
#include "engine/brush/brush_renderer.h"
#include "engine/brush/script_environment.h"
#include "engine/brush/script_host.h"
#include "engine/brush/stroke_path.h"
#include "engine/image/image32.h"
#include "engine/support/clock.h"
#include "engine/support/lua_sandbox.h"
#include "platform/wait_cursor.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kScriptTestBudgetMs = 1000;
constexpr int kHighLoadTextId = 6;   // brushBottom
constexpr int kDropHintTextId = 1705; // general

QString lowerSuffix(const QString& path)
{
    return QFileInfo(path).suffix().toLower();
}

// Restores the script folder however the test leaves.
struct ScriptFolderScope {
    // The member initialiser runs before the constructor body, so the folder is saved before it is
    // cleared.
    std::wstring saved = vorn::g_brushScriptFolder;
    ScriptFolderScope() { vorn::g_brushScriptFolder.clear(); }
    ~ScriptFolderScope() { vorn::g_brushScriptFolder = saved; }
};

} // namespace

WidgetBrush::WidgetBrush(QWidget* parent) : WidgetFileDroppableBase(parent)
{
    brushList = new WidgetBrushList(nullptr);
    bottomBar = new WidgetBrushBottom(nullptr);
    // The list and the bar get plain pointers to their partners here, before either can be shown.
    brushList->dock = this;
    bottomBar->list = brushList;
    auto* layout = new QVBoxLayout;
    layout->addWidget(brushList, 100);
    layout->addWidget(bottomBar, 1);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    // Both children were made without a parent; setting the layout makes this widget their parent,
    // and Qt then deletes them with it.
    setLayout(layout);
    setMinimumHeight(100);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    setAcceptDrops(true);
}

QSize WidgetBrush::sizeHint() const
{
    return QSize(200, 80);
}

// One matching file is enough, so a mixed drop is accepted and addDroppedFiles passes over the
// rest. A URL that is not local gives an empty path, which matches no suffix.
bool WidgetBrush::acceptsDropData(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return false;
    for (const QUrl& url : data->urls()) {
        const QString suffix = lowerSuffix(url.toLocalFile());
        if (suffix == QLatin1String("kvx") || suffix == QLatin1String("png") || suffix == QLatin1String("kvz")
            || suffix == QLatin1String("bs"))
            return true;
    }
    return false;
}

QString WidgetBrush::dropHintText()
{
    return UiText::general(AppContext::instance(), kDropHintTextId);
}

void WidgetBrush::onUiPixelRatioChanged()
{
    brushList->drawGearIcon();
    bottomBar->onUiPixelRatioChanged();
}

void WidgetBrush::hideEvent(QHideEvent* event)
{
    WidgetFileDroppableBase::hideEvent(event);
    // While ignoreVisibilityEvents is set, hiding and showing leave hiddenByUser alone, so it
    // keeps the last change made outside such a period.
    if (!ignoreVisibilityEvents)
        hiddenByUser = true;
}

void WidgetBrush::showEvent(QShowEvent* event)
{
    WidgetFileDroppableBase::showEvent(event);
    if (!ignoreVisibilityEvents)
        hiddenByUser = false;
}

void WidgetBrush::dragEnterEvent(QDragEnterEvent* event)
{
    WidgetFileDroppableBase::dragEnterEvent(event);
    event->accept();
}

void WidgetBrush::dropEvent(QDropEvent* event)
{
    WidgetFileDroppableBase::dropEvent(event);
    QStringList paths;
    if (const QMimeData* data = event->mimeData())
        for (const QUrl& url : data->urls())
            paths.append(url.toLocalFile());
    addDroppedFiles(paths);
    event->acceptProposedAction();
}

// Works in two passes, so that a failed check leaves nothing copied or appended. Suffixes are
// compared in lower case, and other files are skipped silently.
void WidgetBrush::addDroppedFiles(const QStringList& paths)
{
    // A native document that fails its check cancels the whole drop.
    for (const QString& path : paths)
        if (lowerSuffix(path) == QLatin1String("kvx") && !brushList->checkBitmapBrushFile(path, true))
            return;

    // Both lists are handled after the loop: one import call and one warning cover the whole drop.
    // Bitmap and script brushes therefore enter the list before the imported ones.
    QStringList brushFiles;
    QStringList uncopied;
    for (const QString& path : paths) {
        const QString suffix = lowerSuffix(path);
        if (suffix == QLatin1String("png") || suffix == QLatin1String("kvx")) {
            QString baseName;
            const QString copied = copyBitmapBrushFile(path, &baseName);
            if (copied.isEmpty()) {
                uncopied.append(path);
                continue;
            }
            vorn::CBrushInfo brush;
            setupBitmapBrush(brush, copied, baseName);
            brushList->appendBrush(brush);
        } else if (suffix == QLatin1String("kvz")) {
            brushFiles.append(path);
        } else if (suffix == QLatin1String("bs")) {
            (void)addScriptBrushFile(path);
        }
    }
    if (!brushFiles.isEmpty())
        brushList->importBrushFiles(brushFiles);
    if (!uncopied.isEmpty())
        QMessageBox::warning(this, QString(), unreadableBrushFilesText(uncopied), QMessageBox::Ok);
    brushList->updateLayout();
    bottomBar->updatePanel();
}

QString WidgetBrush::copyBitmapBrushFile(const QString& source, QString* baseName) const
{
    return copyIntoBrushFolder(source, brushList->bitmapFolder, baseName);
}

QString WidgetBrush::copyScriptBrushFile(const QString& source, QString* baseName) const
{
    return copyIntoBrushFolder(source, brushList->scriptFolder, baseName);
}

// The brush refers to the copy by the name that copyBitmapBrushFile returned, not to the dropped
// file. size and R start with the same value.
void WidgetBrush::setupBitmapBrush(vorn::CBrushInfo& brush, const QString& fileName, const QString& name)
{
    brush.SetTypeBitmap();
    brush.bitmapFile = fileName.toStdWString();
    brush.name = name.toStdWString();
    brush.SetMinSizeRatio(0.8);
    brush.size = 70.0;
    brush.R = 70.0;
}

void WidgetBrush::setupScriptBrush(vorn::CBrushInfo& brush, const QString& fileName, const QString& name)
{
    brush.SetTypeProgram();
    brush.script = fileName.toStdWString();
    brush.name = name.toStdWString();
    brush.SetMinSizeRatio(0.8);
    brush.size = 70.0;
    brush.R = 70.0;
}

// Adds a script brush only after two trials: loading the script, then drawing a sample with it.
// Nothing is copied or appended until both have passed, and each refusal shows its own message, so
// addDroppedFiles can ignore the result.
bool WidgetBrush::addScriptBrushFile(const QString& path)
{
    vorn::CBrushInfo test;
    test.SetTypeProgram();
    test.script = path.toStdWString();

    // The script runs on this thread: every call of both tests ends by the
    // same deadline, so an endless or very slow script is stopped by the
    // script host instead of holding the program.
    const std::int64_t t0 = vorn::ElapsedMs();
    vorn::TLuaLimits limits;
    limits.timeBudgetMs = kScriptTestBudgetMs;
    // One millisecond beyond the budget, so that a script stopped by the deadline also fails the
    // elapsed time test below. With t0 at 5000 the deadline is 6001, and stopping there gives
    // 1001, which is at least 1000.
    limits.deadlineMs = t0 + kScriptTestBudgetMs + 1;
    bool loaded = false;
    std::string loadError;
    {
        // test.script holds a full path, so the script folder stays blank during the trial. The
        // block also ends the wait cursor before a message box can open.
        const ScriptFolderScope fullPath;
        vorn::TStrokePath stroke;
        stroke.ResetAll();
        stroke.SetBrush(&test);
        const vorn::CWaitCursorScope wait;
        vorn::CBrushRenderer renderer;
        renderer.scriptLimits = limits;
        loaded = renderer.TestScriptMain(stroke);
        // Copied out because the renderer is gone at the end of the block.
        loadError = renderer.scriptError;
    }
    const auto refuseHighLoad = [this] {
        QMessageBox::warning(this, QString(), UiText::brushBottom(AppContext::instance(), kHighLoadTextId),
                             QMessageBox::Ok);
        return false;
    };
    // Tested before loaded, so a script that ran out of time is reported as too heavy, not as a
    // script error.
    if (vorn::ElapsedMs() - t0 >= kScriptTestBudgetMs)
        return refuseHighLoad();
    if (!loaded) {
        showScriptError(this, loadError);
        return false;
    }

    {
        const ScriptFolderScope fullPath;
        // A script that cannot be tried at the full sample size is refused
        // like one that could not show it is light enough.
        vorn::CImage32 sample;
        if (!sample.Resize(512, 256))
            return refuseHighLoad();
        test.size = 50.0;
        // The drawing trial is timed from its own start and gets a full budget, whatever the
        // loading used.
        const std::int64_t s0 = vorn::ElapsedMs();
        limits.deadlineMs = s0 + kScriptTestBudgetMs + 1;
        {
            // The drawing's result is discarded; only the time it took counts.
            const vorn::CWaitCursorScope wait;
            (void)vorn::RenderBrushPreview(test, sample, 0, true, 0, &limits);
        }
        if (vorn::ElapsedMs() - s0 >= kScriptTestBudgetMs)
            return refuseHighLoad();
    }

    QString baseName;
    const QString copied = copyScriptBrushFile(path, &baseName);
    if (copied.isEmpty()) {
        QMessageBox::warning(this, QString(), unreadableBrushFilesText({path}), QMessageBox::Ok);
        return false;
    }
    // A fresh brush is used, so the full path and size of the trial do not carry over. Type and
    // script are set before LoadScriptBrushParams receives the brush, and by then the script
    // folder is restored.
    vorn::CBrushInfo brush;
    setupScriptBrush(brush, copied, baseName);
    (void)vorn::LoadScriptBrushParams(brush, true);
    brushList->appendBrush(brush);
    brushList->repaintList();
    return true;
}

WidgetBrush::~WidgetBrush()
{
    // Clears the entry only if it still points here, so a panel registered later keeps its place.
    if (panelRegistry().brushPanel == this)
        panelRegistry().brushPanel = nullptr;
}
