/*
 * Two command-line switches replace the window's startup recovery step. With --autosave-drill a
 * timer edits one document at random, in short bursts parted by pauses in which the auto-save
 * writer's waiting times are already spent. The drill has no end of its own: once the document is
 * open, bursts and pauses alternate for as long as the program runs. With --autosave-recover the
 * window recovers what auto-save left, writes the current document to the given path and reports
 * the outcome as the exit code.
 */
#include "tests/autosave_drill/autosave_drill.h"

#include "ui/kit/document_edit_context.h"
#include "ui/shell/main_window.h"
#include "ui/canvas/widget_child.h"

#include "engine/document/manga_document.h"
#include "engine/document/selection.h"
#include "engine/edit/fill_clear_commands.h"
#include "engine/edit/layer_structure_commands.h"
#include "engine/file/autosave_controller.h"
#include "engine/history/manga_history.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// A pause of 5 to 40 ticks therefore lasts about 200 to 1600 ms.
constexpr int kTickMs = 40;

class AutoSaveDrill : public QObject {
public:
    AutoSaveDrill(MainWindow& window, QString document, unsigned seed)
        : QObject(&window), window(window), document(std::move(document)), random(seed)
    {
    }

    void start()
    {
        child = window.openDocument(document, false);
        if (!child) {
            std::fprintf(stderr, "autosave drill: cannot open the document\n");
            // Posted through a timer because QCoreApplication::exit does nothing before the event
            // loop runs.
            QTimer::singleShot(0, qApp, [] { qApp->exit(5); });
            return;
        }
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] { tick(); });
        timer->start(kTickMs);
    }

private:
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    // Each tick does one change or one step of the pause, never both. The starting values give
    // three changes first; if the third then draws 5 quiet ticks, the fifth of them draws the next
    // burst of 1 to 6.
    void tick()
    {
        if (changesLeft > 0) {
            change();
            if (!announced) {
                // Printed after the first change is done, and flushed at once because a piped
                // stdout is otherwise buffered.
                std::printf("painting\n");
                std::fflush(stdout);
                announced = true;
            }
            if (--changesLeft == 0)
                quietTicks = between(5, 40);
            return;
        }
        // The pause: auto-save may start at once instead of after its minute
        // and its quiet time.
        if (vorn::CAutoSaveSession* session = child->autoSaveSession()) {
            vorn::CAutoSaveWriter& writer = session->Writer();
            const std::int64_t now = writer.Now();
            // Both times are only ever moved back, so min keeps one that is old enough already.
            // The first-change time is touched only while the writer is armed.
            if (writer.armed)
                writer.firstChangeMs = std::min(writer.firstChangeMs, now - vorn::CAutoSaveWriter::kFirstChangeDelayMs);
            writer.lastActivityMs = std::min(writer.lastActivityMs, now - vorn::CAutoSaveWriter::kQuietMs);
        }
        if (--quietTicks <= 0)
            changesLeft = between(1, 6);
    }

    void change()
    {
        vorn::CMangaDocument& doc = *child->document();
        vorn::CMangaHistory& history = *child->editor().History();
        const vorn::TEditContext context = editContextOf(*child);
        // Cases 0 to 3 come up once in ten draws each, the fill in the other six. A draw whose
        // condition fails still uses up a change.
        switch (between(0, 9)) {
        case 0:
            if (doc.LayerCount() < 5)
                vorn::AddLayerByKind(context, vorn::kAdd32bpp);
            break;
        case 1:
            if (history.CanUndo())
                child->undo();
            break;
        case 2:
            if (history.CanRedo())
                child->redo();
            break;
        case 3:
            selectRandomRect(doc);
            vorn::ClearLayers(context);
            break;
        default: {
            selectRandomRect(doc);
            const auto colour = static_cast<vorn::TBpp32>(std::uniform_int_distribution<std::uint32_t>()(random));
            // The fill is forced to full alpha, whatever the top byte drawn.
            vorn::FillSelection(context, colour | 0xff000000u);
            break;
        }
        }
        child->requestFullRepaint();
    }

    void selectRandomRect(vorn::CMangaDocument& doc)
    {
        vorn::CMangaSelection* selection = doc.CurrentSelectionMask();
        if (!selection)
            return;
        selection->mask.Clear();
        // The far edges are exclusive and at least one past the near ones, so the rectangle is
        // never empty and stays on the page: at width 300, x0 = 299 leaves only x1 = 300.
        const int x0 = between(0, doc.width - 1);
        const int y0 = between(0, doc.height - 1);
        const int x1 = between(x0 + 1, doc.width);
        const int y1 = between(y0 + 1, doc.height);
        (void)selection->mask.FillRect(x0, y0, x1 - x0, y1 - y0, 255);
        selection->MarkModified();
    }

    MainWindow& window;
    QString document;
    std::mt19937 random;
    WidgetChild* child = nullptr;
    int changesLeft = 3;
    int quietTicks = 0;
    bool announced = false;
};

QString switchValue(const QStringList& arguments, const QString& name)
{
    // An absent switch and one with nothing after the equals sign both give an empty string, which
    // the caller treats as not given.
    const QString prefix = name + QLatin1Char('=');
    for (const QString& argument : arguments)
        if (argument.startsWith(prefix))
            return argument.mid(prefix.size());
    return QString();
}

} // namespace

bool installAutoSaveDrill(MainWindow& window, const QStringList& arguments)
{
    const QString drill = switchValue(arguments, QStringLiteral("--autosave-drill"));
    if (!drill.isEmpty()) {
        // The last colon parts path from seed, so "a:b:7" gives path "a:b" and seed 7. Without a
        // colon the seed is 1.
        const int colon = drill.lastIndexOf(QLatin1Char(':'));
        const QString path = colon > 0 ? drill.left(colon) : drill;
        const unsigned seed = colon > 0 ? drill.mid(colon + 1).toUInt() : 1u;
        // The window owns the drill as its QObject parent, so the raw pointer in the callback
        // needs no delete.
        auto* run = new AutoSaveDrill(window, path, seed);
        window.startupRecovery = [run] { run->start(); };
        return true;
    }
    const QString output = switchValue(arguments, QStringLiteral("--autosave-recover"));
    if (!output.isEmpty()) {
        window.startupRecovery = [&window, output] {
            const int recovered = window.recoverAutoSavedDocuments([](const QString&) { return true; });
            auto* child = dynamic_cast<WidgetChild*>(window.currentChild());
            const bool saved = recovered > 0 && child && child->saveToPath(output);
            // 3 means nothing was recovered, 0 recovered and saved, 4 recovered but without a
            // document to save or with a failed save.
            const int code = recovered == 0 ? 3 : saved ? 0 : 4;
            QTimer::singleShot(0, qApp, [code] { qApp->exit(code); });
        };
        return true;
    }
    return false;
}
