// libFuzzer entry for the INI readers of the engine and tool settings: the
// input is written as an INI file (QSettings reads files only) under a new
// name each time, so no cached copy of an earlier input is read, and loaded
// over default settings.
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
        vorn::CEngineSettings engine;
        vorn::LoadEngineSettingsConfig(config, engine);
        auto tools = std::make_unique<vorn::CToolSettings>();
        vorn::LoadToolSettingsConfig(config, *tools);
    }
    QFile::remove(path);
    return 0;
}
