// libFuzzer entry for the application's own settings files, which a user
// may edit or copy from another machine. The first byte chooses the file the
// rest is read as: 0 the palette, 1 the brush groups, 2 the brush sizes, 3
// the brush list, 4 the shortcuts, 5 Config.ini (the main window's options,
// panels, recent files and the engine and tool settings), anything else the
// language choice and the initial layout. Each input is written under a new
// name, so no cached copy of an earlier input is read.
#include "app/brush_groups_file.h"
#include "app/brush_list_file.h"
#include "app/config_file.h"
#include "app/interface_language.h"
#include "app/palette_file.h"
#include "app/shortcut_table.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/engine_settings.h"
#include "fuzz_support.h"

#include <QFile>

#include <cstdint>
#include <memory>

namespace {

void ReadConfig(const QString& path)
{
    const ConfigFile config(path);
    MainOptions options;
    config.readOptions(options);
    for (int panel = 0; panel < kDockPanelCount; ++panel)
        (void)config.readPanelHidden(static_cast<DockPanel>(panel), false);
    (void)config.readStatusBarVisible(true);
    (void)config.readColorPickerType(0);
    (void)config.readPaletteLocked(false);
    (void)config.readRecentFiles();
    (void)config.windowState();
    (void)config.geometry();
    (void)storedOpenFolder(&config, QStringLiteral("openFolder"));
    // Made once: the engine settings build their dither screens, and every
    // reader holds what it reads to its limits whatever came before.
    static const auto engine = std::make_unique<vorn::CEngineSettings>();
    config.readEngineSettings(*engine);
    static const auto tools = std::make_unique<vorn::CToolSettings>();
    config.readToolSettings(*tools);
}

void ReadFile(int road, const QString& path)
{
    switch (road) {
    case 0:
        (void)PaletteFile(path).read();
        break;
    case 1:
        (void)BrushGroupsFile(path).read();
        break;
    case 2:
        (void)BrushSizesFile(path).read();
        break;
    case 3: {
        const BrushListFile file(path);
        (void)file.read();
        QFile::remove(file.backupPath());
        break;
    }
    case 4: {
        ShortcutTable table;
        table.load(path);
        break;
    }
    case 5:
        ReadConfig(path);
        break;
    default: {
        (void)readLanguageChoice(path);
        QByteArray geometry;
        QByteArray state;
        readInitialLayout(path, geometry, state);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::StartGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint8_t road = 0;
    if (!vorn::fuzz::TakeRoad(data, size, road) || size > (1u << 20))
        return 0;
    static unsigned counter = 0;
    const QString path = vorn::fuzz::WriteInput(QStringLiteral("settings%1.ini").arg(++counter), data, size);
    if (path.isEmpty())
        return 0;
    ReadFile(road % 7, path);
    QFile::remove(path);
    return 0;
}
