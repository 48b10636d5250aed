// File > Save of a document larger than the file-size limit (ulimit -f), in
// this very process with the program's start-up signal dispositions: the
// save says it failed, and the window, its document with its unsaved
// changes and its modified mark, the old file and the folder stay as they
// were. Without the limit the next save goes through.
#include "canvas_window_fixture.h"

#include "engine/file/kvx_container.h"
#include "engine/file/psd_writer.h"
#include "engine/history/manga_history.h"
#include "platform/process_signals.h"
#include "ui/dialogs/save_option_dialogs.h"
#include "support/file_size_limit.h"

#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

#include <csignal>
#include <random>
#include <sys/resource.h>

namespace save_size_limit_test {

using canvas_window_fixture::CanvasWindowTest;
using canvas_window_fixture::PathProvider;

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

TEST_F(CanvasWindowTest, ASaveOverTheFileSizeLimitFailsAndKeepsTheDocument)
{
    // A flat BMP holds as many bytes whatever its pixels: its limit falls in
    // the last bytes, which a buffered file would only write at its commit.
    for (const char* name : {"page.kvx", "page.psd", "page.bmp"}) {
        SCOPED_TRACE(name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        WidgetChild* child = addCanvas(400, 300, 72, L"page");
        ASSERT_NE(child, nullptr);
        const QString target = folder.filePath(QString::fromLatin1(name));
        // A PSD save of a flat document asks its options first.
        const bool psd = target.endsWith(QLatin1String(".psd"));
        const auto answerOptions = [psd, child] {
            if (psd && !vorn::PsdNeedsLayers(*child->document()))
                test::answerNextModal<DialogPsd>([](DialogPsd* dialog) { dialog->accept(); });
        };
        answerOptions();
        ASSERT_TRUE(child->saveToPath(target));
        const QByteArray old = bytesOf(target);
        ASSERT_FALSE(old.isEmpty());
        const QStringList files = filesIn(folder.path());
        const QString parts = QString::fromStdWString(vorn::KvxTempFolder());
        const QStringList partFiles = filesIn(parts);

        // A stroke makes the document modified; noise makes it far larger
        // than the limit.
        drag(child, QPointF(40, 40), QPointF(200, 120));
        vorn::CMangaDocument& doc = *child->document();
        std::mt19937 random(5);
        for (int y = 0; y < doc.height; ++y)
            for (int x = 0; x < doc.width; ++x)
                doc.ActiveLayer()->store32.SetPixel(x, y, 0xff000000u | (random() & 0xffffffu));
        doc.modified = 1;
        const std::vector<vorn::TBpp32> pixels = layerPixels(*child);
        const int steps = child->editor().History()->count;

        vorn::SetProgramSignalDispositions();
        QString message;
        {
            const bool bmp = target.endsWith(QLatin1String(".bmp"));
            const test::TFileSizeLimit limit(static_cast<rlim_t>(bmp ? old.size() - 16 : old.size() + 4096));
            ASSERT_TRUE(limit.active());
            answerOptions();
            test::answerNextModal<QMessageBox>([&message](QMessageBox* box) {
                message = box->text();
                box->accept();
            });
            window->ui->action_FileSave->trigger();
        }
        std::signal(SIGXFSZ, SIG_DFL);

        EXPECT_TRUE(message.startsWith(QStringLiteral("Failed to save"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(target))) << message.toStdString();
        ASSERT_EQ(dynamic_cast<WidgetChild*>(window->currentChild()), child) << "the window stays";
        EXPECT_EQ(doc.modified, 1);
        EXPECT_EQ(QString::fromStdWString(doc.name), target);
        EXPECT_EQ(layerPixels(*child), pixels);
        EXPECT_EQ(child->editor().History()->count, steps);
        EXPECT_EQ(bytesOf(target), old);
        EXPECT_EQ(filesIn(folder.path()), files) << "no temporary beside the file";
        EXPECT_EQ(filesIn(parts), partFiles) << "no part left in the writer's folder";

        answerOptions();
        window->ui->action_FileSave->trigger();
        EXPECT_EQ(doc.modified, 0);
        EXPECT_NE(bytesOf(target), old);
    }
}

} // namespace save_size_limit_test
