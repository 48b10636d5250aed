// libFuzzer entry for the INI readers of the engine and tool settings: the
// input is written as an INI file (QSettings reads files only) under a new
// name each time, so no cached copy of an earlier input is read. Both sets of
// settings are made once and each input is loaded over the last: making the
// engine settings builds the dither screens, which took most of each input's
// time, and the readers clamp every value they read whatever came before.
#include "engine/document/engine_settings.h"
#include "engine/brush/tool_settings.h"
#include "engine/brush/tool_settings_config.h"
#include "engine/document/engine_settings_config.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    static QTemporaryDir folder;
    static unsigned counter = 0;
    if (!folder.isValid())
        return 0;
    const QString path = folder.filePath(QStringLiteral("input%1.ini").arg(++counter));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) ||
            f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
            return 0;
    }
    {
        const QSettings config(path, QSettings::IniFormat);
        static const auto engine = std::make_unique<vorn::CEngineSettings>();
        vorn::LoadEngineSettingsConfig(config, *engine);
        static const auto tools = std::make_unique<vorn::CToolSettings>();
        vorn::LoadToolSettingsConfig(config, *tools);
    }
    QFile::remove(path);
    return 0;
}
