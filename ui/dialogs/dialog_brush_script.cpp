#include "ui/dialogs/dialog_brush_script.h"

#include "ui/dialogs/brush_script_editor.h"
#include "ui/dialogs/dialog_brush_script_widgets.h"
#include "ui/kit/context_text.h"
#include "ui/kit/file_dialogs.h"
#include "ui/kit/file_replace.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "l10n/uitext.h"

#include "engine/brush/brush_preview.h"
#include "engine/brush/brush_types.h"
#include "engine/brush/script_environment.h"
#include "engine/brush/script_host.h"
#include "engine/support/clock.h"
#include "engine/support/file_bytes.h"
#include "engine/brush/current_tool.h"
#include "engine/edit/engine_context.h"
#include "engine/support/file_system.h"
#include "engine/support/lua_sandbox.h"
#include "engine/brush/tool_settings.h"
#include "platform/wait_cursor.h"

#include <QAction>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

// Q_INIT_RESOURCE must stand outside any namespace.
static void initSampleResources()
{
    Q_INIT_RESOURCE(bs_samples);
}

namespace {

const QString kWorkFileName = QStringLiteral("_bs_editor.tmp");
// A whole test run (loading, parameters, every dab) stays within this.
constexpr int kRunBudgetMs = 1000;
constexpr double kTestSize = 50.0;

// Asks before the editor text is replaced; true on OK.
bool confirmImport(QWidget* parent, const QString& what)
{
    return QMessageBox::question(parent, QString(), generalText(2020) + QStringLiteral("\n\n") + what,
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton)
        == QMessageBox::Ok;
}

// A script file's bytes, or none when it cannot be read. Script files are
// small: one byte past the host's limit is enough for the host to refuse a
// longer one with its own message. A pipe or a device under the name reads
// as an unreadable file instead of holding the window until some program
// writes to it, or for ever, and so does a file cut short as it is read.
QByteArray readScriptFile(const QString& path)
{
    vorn::CPlainFile file;
    if (!vorn::OpenPlainFile(file, path))
        return QByteArray();
    return file.read(vorn::kMaxScriptFileBytes + 1);
}

} // namespace

DialogBS* DialogBS::instance = nullptr;
std::function<const vorn::CBrushInfo*()> DialogBS::currentBrush = []() -> const vorn::CBrushInfo* {
    vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
    return vorn::GetCurrentTool()->IsEraser() ? &tools.brushEraser : tools.CurrentBrush();
};

DialogBS::DialogBS(QWidget* parent) : QDialog(parent)
{
    initSampleResources();
    removeContextHelpButton(this);

    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);

    auto* left = new QVBoxLayout;
    canvas = new WidgetBS(this);
    left->addWidget(canvas, 1);
    editor = new CodeEditor(this);
    editor->setTabStopDistance(20);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Dropped files go to the dialog, which loads them.
    editor->setAcceptDrops(false);
    highlighter = new HighlighterBS(editor->document());
    left->addWidget(editor, 99);
    status = new QLabel(QStringLiteral("---"), this);
    left->addWidget(status, 0);

    saveAsButton = new QPushButton(generalText(2003), this);
    saveAsButton->setEnabled(false);
    executeButton = new QPushButton(generalText(2004), this);
    auto* runRow = new QHBoxLayout;
    runRow->addWidget(saveAsButton);
    runRow->addStretch();
    runRow->addWidget(executeButton);
    left->addLayout(runRow, 1);

    sampleButton = new QPushButton(generalText(2001), this);
    importButton = new QPushButton(generalText(2002), this);
    importFileButton = new QPushButton(generalText(2005), this);
    auto* importRow = new QHBoxLayout;
    importRow->addWidget(sampleButton);
    importRow->addWidget(importButton);
    importRow->addWidget(importFileButton);
    importRow->addStretch();
    left->addLayout(importRow, 1);
    for (QPushButton* button : {saveAsButton, sampleButton, importButton, importFileButton})
        button->setStyleSheet(QStringLiteral("padding: 5px;"));
    main->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    params = new WidgetBSParam(this);
    params->paramsChanged = [this] { applyScriptParams(); };
    right->addWidget(params, 0);
    main->addLayout(right, 2);

    connect(editor, &QPlainTextEdit::textChanged, this, &DialogBS::onEditChanged);
    connect(sampleButton, &QPushButton::clicked, this, &DialogBS::onSample);
    connect(importButton, &QPushButton::clicked, this, &DialogBS::onImport);
    connect(importFileButton, &QPushButton::clicked, this, &DialogBS::onImport2);
    connect(saveAsButton, &QPushButton::clicked, this, &DialogBS::onSaveAs);
    connect(executeButton, &QPushButton::clicked, this, &DialogBS::onExec);

    syncWithCurrentBrush();
    firstShow = true;
    setWindowTitle(generalText(2000));
    void (DialogBS::*const handlers[kSampleCount])() = {&DialogBS::onSample1, &DialogBS::onSample2,
                                                      &DialogBS::onSample3, &DialogBS::onSample4};
    for (int i = 0; i < kSampleCount; ++i) {
        sampleActions[i] = new QAction(generalText(2010 + i), this);
        connect(sampleActions[i], &QAction::triggered, this, handlers[i]);
    }
    setAcceptDrops(true);
}

QSize DialogBS::sizeHint() const
{
    return QSize(600, 600);
}

QString DialogBS::workFilePath() const
{
    return QString::fromStdWString(vorn::g_brushScriptFolder) + kWorkFileName;
}

QString DialogBS::sampleText(int index)
{
    initSampleResources();
    const QString name = index >= 0 && index < kSampleCount ? QStringLiteral("sample%1").arg(index + 1)
                                                             : QStringLiteral("default");
    QFile file(QStringLiteral(":/bs_samples/") + name + QStringLiteral(".bs"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void DialogBS::syncWithCurrentBrush()
{
    sampleButton->setEnabled(true);
    const vorn::CBrushInfo* brush = currentBrush();
    importButton->setEnabled(brush && brush->type == vorn::kBrushProgram);
}

void DialogBS::applyScriptParams()
{
    params->writeToBrush(testBrush);
    runScriptTest(false);
}

void DialogBS::runScriptTest(bool reload)
{
    const vorn::CWaitCursorScope wait;
    if (reload) {
        testBrush.SetTypeProgram();
        testBrush.script = kWorkFileName.toStdWString();
        testBrush.size = kTestSize;
    }
    QPalette palette = status->palette();
    palette.setBrush(QPalette::All, QPalette::WindowText, QBrush(Qt::red));
    if (reload) {
        (void)vorn::LoadScriptBrushParams(testBrush, true);
        params->setFromBrush(testBrush);
    }

    // The run holds the event loop; the host stops a script that would hold
    // it longer than the budget, however many dabs it is called for.
    const std::int64_t t0 = vorn::ElapsedMs();
    vorn::TLuaLimits limits;
    limits.timeBudgetMs = kRunBudgetMs;
    limits.deadlineMs = t0 + kRunBudgetMs;
    std::string runError;
    bool drawn = true;
    std::string error =
        vorn::RenderBrushPreview(testBrush, canvas->image, 0, true, 0, &limits, &runError, nullptr, &drawn);
    const std::int64_t t1 = vorn::ElapsedMs();
    // A "main" that fails at every dab still lets the stroke finish; the
    // editor reports it rather than calling the script fine.
    if (error.empty())
        error = runError;

    QString text = QString::fromUtf8(error.c_str());
    if (error.empty()) {
        text = QStringLiteral("OK [") + QString::number(static_cast<qulonglong>(std::max<std::int64_t>(t1 - t0, 0)))
            + QStringLiteral(" ms]");
        palette.setBrush(QPalette::All, QPalette::WindowText, QBrush(Qt::black));
        params->setControlsEnabled(true);
    }
    status->setText(text);
    status->setPalette(palette);
    canvas->repaint();
    // Memory ran out for the sample stroke, which shows as not drawn: the
    // script runs again on it, as a parameter change runs it.
    sampleRedraw.follow(drawn, this, [this] { runScriptTest(false); });
}

void DialogBS::onExec()
{
    (void)saveWorkFile();
    runScriptTest(true);
}

bool DialogBS::saveWorkFile()
{
    removeWorkFile();
    const QByteArray bytes = editor->toPlainText().toUtf8();
    if (bytes.isEmpty())
        return false;
    // Whole or not at all: a half-written script would run as if it were the text.
    if (!replaceFileContents(workFilePath(), bytes))
        return false;
    saveAsButton->setEnabled(true);
    return true;
}

void DialogBS::removeWorkFile()
{
    const QString path = workFilePath();
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOther | QFile::WriteOther | QFile::ReadOwner
                                    | QFile::WriteOwner);
    QFile::remove(path);
}

void DialogBS::loadFileIntoEditor(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > vorn::kMaxScriptFileBytes)
        return;
    const int end = bytes.indexOf('\0');
    editor->setPlainText(QString::fromUtf8(end < 0 ? bytes : bytes.left(end)));
}

void DialogBS::takeScriptFile(const QString& source, const QString& workFile)
{
    const QByteArray bytes = readScriptFile(source);
    loadFileIntoEditor(bytes);
    removeWorkFile();
    if (!bytes.isEmpty())
        (void)replaceFileContents(workFile, bytes);
}

void DialogBS::installScriptFile(const QString& source, const QString& workFile)
{
    takeScriptFile(source, workFile);
    QFile::setPermissions(workFile, QFile::permissions(workFile) | QFile::ReadOwner | QFile::WriteOwner
                                        | QFile::ReadOther | QFile::WriteOther);
    runScriptTest(true);
    syncWithCurrentBrush();
}

void DialogBS::onEditChanged()
{
    saveAsButton->setEnabled(false);
    params->setControlsEnabled(false);
}

void DialogBS::onImport()
{
    const vorn::CBrushInfo* brush = currentBrush();
    if (!brush || brush->type != vorn::kBrushProgram)
        return;
    const QString script = QString::fromStdWString(brush->script);
    if (!confirmImport(this, script))
        return;
    // A script name with a folder in it is already a path.
    const bool bare = !script.contains(QLatin1Char('/')) && !script.contains(QLatin1Char('\\'));
    installScriptFile(bare ? QString::fromStdWString(vorn::g_brushScriptFolder) + script : script, workFilePath());
}

void DialogBS::onImport2()
{
    const QString path = openFileDialog(this, generalText(2006), vorn::DefaultFileFolder(), generalText(2023));
    if (!path.isEmpty())
        installScriptFile(path, workFilePath());
}

void DialogBS::onSaveAs()
{
    const QString path = saveFileDialog(this, generalText(2024), vorn::DefaultFileFolder(), generalText(2023));
    if (path.isEmpty())
        return;
    // The run text whole, however long: this copies, it runs nothing. What
    // the work file held when it was opened is copied, or nothing when it
    // is cut short meanwhile or does not fit in memory.
    vorn::CPlainFile work;
    QByteArray bytes;
    if (!vorn::OpenPlainFile(work, workFilePath()) || !vorn::ReadRestOfPlainFile(work, bytes))
        return;
    work.close();
    (void)replaceFileContents(path, bytes);
}

void DialogBS::onSample()
{
    QMenu menu(this);
    for (QAction* action : sampleActions)
        menu.addAction(action);
    menu.exec(QCursor::pos());
}

void DialogBS::onSample1()
{
    buildSampleScripts(0);
}

void DialogBS::onSample2()
{
    buildSampleScripts(1);
}

void DialogBS::onSample3()
{
    buildSampleScripts(2);
}

void DialogBS::onSample4()
{
    buildSampleScripts(3);
}

void DialogBS::buildSampleScripts(int index)
{
    if (index != kDefaultScript) {
        if (index < 0 || index >= kSampleCount)
            return;
        if (!confirmImport(this, generalText(2010 + index)))
            return;
    }
    editor->setPlainText(sampleText(index));
    (void)saveWorkFile();
    runScriptTest(true);
    syncWithCurrentBrush();
}

void DialogBS::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (firstShow) {
        (void)canvas->image.FillChecker(0xffffffffu, 0xffe8e8e8u, 8);
        canvas->repaint();
        if (QFileInfo::exists(workFilePath())) {
            loadFileIntoEditor(readScriptFile(workFilePath()));
            testBrush.options.count = 0;
            params->setFromBrush(testBrush);
        } else {
            buildSampleScripts(kDefaultScript);
        }
    }
    firstShow = false;
}

void DialogBS::hideEvent(QHideEvent* event)
{
    (void)saveWorkFile();
    QDialog::hideEvent(event);
}

void DialogBS::dragEnterEvent(QDragEnterEvent* event)
{
    event->accept();
}

void DialogBS::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!data)
        return;
    for (const QUrl& url : data->urls()) {
        const QString path = url.toLocalFile();
        if (QFileInfo(path).suffix().toLower() != QLatin1String("bs"))
            continue;
        takeScriptFile(path, workFilePath());
        runScriptTest(true);
        saveAsButton->setEnabled(true);
    }
}

void syncBrushScriptEditor()
{
    if (DialogBS::instance)
        DialogBS::instance->syncWithCurrentBrush();
}
