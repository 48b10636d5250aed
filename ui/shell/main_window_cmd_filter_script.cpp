// Filter > Script: runs a filter program chosen from disk over the active
// layer. A program that fails to load or run leaves the layer as it was,
// with no undo step, and the painter reads why: the program's own error, or
// the out-of-memory message when memory ran out. The program's log lines go
// to the debug output. A program that runs long shows a progress window
// whose Cancel stops it and leaves the layer as it was, with no undo step
// and no message.
#include "app/update_flags.h"
#include "engine/brush/tool_settings.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/engine_context.h"
#include "engine/edit/filter_program_run.h"
#include "engine/filter/filter_program.h"
#include "engine/support/file_bytes.h"
#include "engine/support/lua_sandbox.h"
#include "platform/wait_cursor.h"
#include "ui/kit/document_edit_context.h"
#include "ui/kit/file_dialogs.h"
#include "ui/canvas/open_messages.h"
#include "ui/kit/widget_processing.h"
#include "ui/shell/main_window.h"
#include "ui_main_window.h"

#include <QDebug>
#include <QFileInfo>
#include <QMessageBox>

#include <cstdint>
#include <string>
#include <vector>

namespace {

void logLine(const std::string& line, int)
{
    qDebug().noquote() << QString::fromUtf8(line.c_str());
}

} // namespace

QString MainWindow::chooseFilterScript()
{
    const QString folder = storedOpenFolder(config.get(), QStringLiteral("main/openFolder"));
    return openFileDialog(this, tr("Open Filter Script"), folder,
                          tr("Filter Script") + QStringLiteral(" (*.fs *.lua)"));
}

void MainWindow::registerFilterScript()
{
    registerFilterCommand(ui->action_FilterScript, [this](DocumentWindow& window) {
        const QString path = chooseFilterScript();
        if (path.isEmpty())
            return;
        rememberFolderOf(config.get(), QStringLiteral("main/openFolder"), path);
        // At most what the Lua host takes as one chunk; a larger file is
        // refused before it is read, as an unreadable one is.
        std::vector<std::uint8_t> bytes;
        if (!vorn::ReadWholeFile(path.toStdWString(), vorn::kMaxLuaChunkBytes, bytes)) {
            if (QFileInfo(path).size() > static_cast<qint64>(vorn::kMaxLuaChunkBytes))
                logLine("the filter script is larger than 8 MiB", 0);
            return;
        }
        if (bytes.empty())
            return;
        const std::string text(bytes.begin(), bytes.end());
        vorn::CMangaFilterProgram program(&logLine, 0);
        // Told once the progress window is gone.
        QString failure;
        {
            // The program's hook keeps the window painting and offers
            // Cancel; the busy engine keeps timers, auto-save and commands
            // away from the layer while it is being filtered.
            const CancellableProcessingScope processing(tr("Filter Script"));
            program.SetProgress(processingProgress);
            const vorn::CEngineBusyScope busy;
            if (program.Load(text.c_str())) {
                vorn::CWaitCursorScope wait;
                const vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
                const vorn::TBpp32 fore = tools.ForeColor() | 0xff000000u;
                const vorn::TBpp32 back = tools.BackColor() | 0xff000000u;
                const vorn::TEditContext context = editContextOf(window);
                bool outOfMemory = false;
                if (!vorn::RunFilterProgramOnCurrentLayer(program, context.document, &context, &fore, &back,
                                                          &outOfMemory))
                    failure = outOfMemory ? openOutOfMemoryText() : QString::fromStdString(program.GetErrorText());
            } else {
                failure = QString::fromStdString(program.GetErrorText());
            }
        }
        updatePanels(UpdateFlags::CHILD_R | UpdateFlags::NAVI_R | UpdateFlags::LAYER_R);
        // The painter stopped it: nothing to tell.
        if (!failure.isEmpty() && !program.WasCancelled())
            QMessageBox::warning(this, tr("Filter Script"), failure);
    });
}
