// Filter > Script through the real menu: a program chosen from disk filters
// the active layer as one undo step; one that does not compile changes
// nothing and records nothing.
#include "canvas_window_fixture.h"

#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"

#include <QFile>
#include <QTemporaryDir>

namespace filter_script_test {

using canvas_window_fixture::CanvasWindowTest;
using canvas_window_fixture::PathProvider;

QString writeScript(const QTemporaryDir& folder, const char* name, const char* text)
{
    const QString path = folder.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

TEST_F(CanvasWindowTest, FilterScriptFiltersTheLayerAsOneUndoStep)
{
    QTemporaryDir folder;
    PathProvider provider;
    const ScopedFileDialogProvider scoped(&provider);
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    vorn::CMangaLayer& layer = *child->document()->ActiveLayer();
    layer.store32.FillRect(10, 10, 30, 20, 0xff204080u);
    const auto before = layerPixels(*child);
    const vorn::CMangaHistory& history = *child->editor().History();
    const int steps = history.count;

    provider.path = writeScript(folder, "broken.lua", "function main( fs_inverse() end");
    // The entry is retired from the menu; the command stays a slot.
    QMetaObject::invokeMethod(window.get(), "onFilterScript");
    EXPECT_EQ(layerPixels(*child), before);
    EXPECT_EQ(history.count, steps) << "a program that does not load records nothing";

    provider.path = writeScript(folder, "invert.fs", "function main() fs_inverse() end");
    QMetaObject::invokeMethod(window.get(), "onFilterScript");
    EXPECT_EQ(history.count, steps + 1);
    EXPECT_EQ(layer.store32.GetPixel(20, 20) & 0x00ffffffu, 0x00dfbf7fu);

    window->ui->action_EditUndo->trigger();
    EXPECT_EQ(layerPixels(*child), before);
}

} // namespace filter_script_test
