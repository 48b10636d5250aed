// Files whose names are not UTF-8, through the real window: File > Save As
// writes under the name's own bytes, the recent-file list keeps them across
// a restart and opens the file again, and File > Open and a drop from a file
// manager (a URL with the bytes percent-encoded) open such files; what
// opens is checked in the document's pixels.
#include "canvas_window_fixture.h"

#include "ui/canvas/widget_central.h"
#include "ui_main_window.h"

#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

#include <cstdio>

namespace file_name_bytes_test {

using canvas_window_fixture::CanvasWindowTest;
using canvas_window_fixture::PathProvider;

// How many message boxes come up while `run` runs, each answered with OK;
// the last one's text in *last.
template <class Run>
int messagesWhile(Run run, QString* last = nullptr)
{
    int count = 0;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
            if (last)
                *last = box->text();
            ++count;
            box->done(QMessageBox::Ok);
        }
    });
    timer.start();
    run();
    return count;
}

bool existsByBytes(const QByteArray& bytes)
{
    struct stat info {};
    return ::stat(bytes.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool copyToBytes(const QString& from, const QByteArray& to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = in.readAll();
    std::FILE* out = std::fopen(to.constData(), "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(data.constData(), 1, static_cast<std::size_t>(data.size()), out) ==
                         static_cast<std::size_t>(data.size());
    return std::fclose(out) == 0 && written;
}

class FileNameBytesTest : public CanvasWindowTest {
protected:
    // A path in the test's folder whose file name is these bytes.
    QByteArray bytesPath(const char* name) const { return QFile::encodeName(folder.path()) + '/' + name; }

    QTemporaryDir folder;
    PathProvider provider;
};

TEST_F(FileNameBytesTest, SavedUnderItsBytesAndOpenedAgainFromTheRecentList)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    child->document()->ActiveLayer()->store32.SetPixel(11, 7, 0xff336699u);
    const QByteArray raw = bytesPath("Seite \xff\xfe 1.kvx");
    const QString path = QFile::decodeName(raw);
    provider.path = path;
    {
        const ScopedFileDialogProvider scoped(&provider);
        QString shown;
        EXPECT_EQ(messagesWhile([&] { window->ui->action_FileSaveAs->trigger(); }, &shown), 0) << shown.toStdString();
    }
    EXPECT_TRUE(existsByBytes(raw)) << "written under the name's own bytes";
    EXPECT_EQ(child->documentName(), path);
    EXPECT_EQ(window->recentFiles.value(0), path);
    // File > Save writes over it again, without a question.
    QString shown;
    EXPECT_EQ(messagesWhile([&] { window->ui->action_FileSave->trigger(); }, &shown), 0) << shown.toStdString();

    // After a restart the list holds the same bytes, shows the entry, and
    // the entry opens the file.
    window.reset();
    startWindow();
    ASSERT_EQ(window->recentFiles.size(), 1);
    EXPECT_EQ(window->recentFiles.value(0), path);
    window->onFileMenu();
    EXPECT_TRUE(window->ui->action_File0->isVisible());
    EXPECT_FALSE(window->ui->action_File1->isVisible());
    EXPECT_EQ(messagesWhile([&] { window->ui->action_File0->trigger(); }, &shown), 0) << shown.toStdString();
    auto* reopened = dynamic_cast<WidgetChild*>(window->currentChild());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->documentName(), path);
    EXPECT_EQ(reopened->document()->ActiveLayer()->store32.GetPixel(11, 7), 0xff336699u);
    EXPECT_EQ(window->recentFiles, QStringList{path});
}

TEST_F(FileNameBytesTest, FileOpenAndADropOpenNamesThatAreNotUtf8)
{
    const QString corpus = QStringLiteral(VORN_TEST_DATA_DIR "/psd/gimp-hidden-half.psd");
    const QByteArray opened = bytesPath("r\xe4t \xc0\xaf.psd");
    const QByteArray dropped = bytesPath("\xed\xa0\x80 dropped \xf8.psd");
    ASSERT_TRUE(copyToBytes(corpus, opened));
    ASSERT_TRUE(copyToBytes(corpus, dropped));

    provider.path = QFile::decodeName(opened);
    {
        const ScopedFileDialogProvider scoped(&provider);
        QString shown;
        EXPECT_EQ(messagesWhile([&] { window->ui->action_FileOpen->trigger(); }, &shown), 0) << shown.toStdString();
    }
    auto* child = dynamic_cast<WidgetChild*>(window->currentChild());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->documentName(), QFile::decodeName(opened));
    EXPECT_EQ(child->document()->GetLayer(0)->store32.GetPixel(10, 10), 0xffff0000u);

    // A file manager's drop: the bytes percent-encoded in a file URL.
    QMimeData data;
    data.setUrls({QUrl(QStringLiteral("file://") + QString::fromLatin1(dropped.toPercentEncoding("/")))});
    // Qt hands a drop only to the widget that took the drag when it entered.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window->central, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QString shown;
    EXPECT_EQ(messagesWhile([&] { QCoreApplication::sendEvent(window->central, &drop); }, &shown), 0)
        << shown.toStdString();
    ASSERT_EQ(window->documentWindows().size(), 2u);
    auto* fromDrop = dynamic_cast<WidgetChild*>(window->currentChild());
    ASSERT_NE(fromDrop, nullptr);
    EXPECT_EQ(fromDrop->documentName(), QFile::decodeName(dropped));
    EXPECT_EQ(fromDrop->document()->GetLayer(0)->store32.GetPixel(3, 3), 0xffff0000u);
    EXPECT_EQ(window->recentFiles.value(0), QFile::decodeName(dropped));
    EXPECT_EQ(window->recentFiles.value(1), QFile::decodeName(opened));
}

} // namespace file_name_bytes_test
