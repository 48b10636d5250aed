// The reader behind File > Open, the recent-file list, drops, the command
// line and another start's message, given a name that is no plain file (it
// may have become one after the open command looked at it): a pipe nobody
// writes to, a pipe fed without end, a link to an endless device, a folder.
// Nothing opens, the window is not held, and the reason is the one an
// unreadable file of that kind gives.
#include "canvas_window_fixture.h"

#include "engine/file/psd_format.h"
#include "support/no_plain_file.h"
#include "ui/canvas/open_messages.h"
#include "ui/shell/file_menu_commands.h"

#include <QImageReader>
#include <QTemporaryDir>

namespace document_read_pipes_test {

using canvas_window_fixture::CanvasWindowTest;

class DocumentReadPipesTest : public CanvasWindowTest {
protected:
    QTemporaryDir folder;
};

TEST_F(DocumentReadPipesTest, NamesThatAreNoPlainFileOpenNothingWithTheUsualReason)
{
    ASSERT_TRUE(folder.isValid());
    const struct {
        const char* suffix;
        // Empty: the file is refused as no complete native file.
        QString reason;
    } kFormats[] = {
        {"kvx", QString()},
        {"psd", psdOpenFailureText(vorn::EPsdError::kCannotOpen)},
        {"png", pictureOpenFailureText(QImageReader::DeviceError)},
        {"jpg", pictureOpenFailureText(QImageReader::DeviceError)},
    };
    const int windowsBefore = static_cast<int>(window->documentWindows().size());
    int n = 0;
    for (const test::ENoPlainFile kind : test::kNoPlainFiles)
        for (const auto& format : kFormats) {
            SCOPED_TRACE(testing::Message() << format.suffix << ", given " << test::NoPlainFileName(kind));
            const QString path = folder.filePath(QStringLiteral("case%1.%2").arg(++n).arg(QLatin1String(format.suffix)));
            const test::TNoPlainFile thing(kind, path, QByteArray("8BPS\x89PNG KVX "));
            ASSERT_TRUE(thing.made());
            const DocumentFileRead read = readDocumentFile(path, *window);
            ASSERT_EQ(thing.waitedOn(), 0) << "the open waited for a writer";
            EXPECT_EQ(read.window, nullptr);
            EXPECT_FALSE(read.cancelled);
            EXPECT_EQ(read.invalidContainer, format.reason.isEmpty());
            EXPECT_EQ(read.reason, format.reason);
        }
    EXPECT_EQ(static_cast<int>(window->documentWindows().size()), windowsBefore);
}

} // namespace document_read_pipes_test
