#include "app/config_file.h"

#include "engine/brush/tool_settings_config.h"
#include "engine/document/engine_settings_config.h"
#include "engine/support/config_values.h"
#include "engine/support/file_system.h"
#include "engine/support/ini_rewrite.h"
#include "engine/text/text_engine.h"
#include "platform/file_name_codec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUuid>

#include <new>
#include <utility>

namespace {

// One row per option: its key and where it lives. The defaults are the
// member initialisers of MainOptions.
struct BoolOption {
    const char* key;
    bool MainOptions::*field;
};
struct IntOption {
    const char* key;
    int MainOptions::*field;
};

constexpr BoolOption kBoolOptions[] = {
    {"env/enableNativePressure", &MainOptions::enableNativePressure},
    {"env/triggerMouseOnTablet", &MainOptions::triggerMouseOnTablet},
    {"env/IgnoreTabletEvent", &MainOptions::IgnoreTabletEvent},
    {"env/pro", &MainOptions::proMode},
    {"env/initAA", &MainOptions::initAA},
    {"env/showNaviRot", &MainOptions::showNaviRot},
    {"env/fullPath", &MainOptions::fullPath},
    {"env/huion", &MainOptions::huion},
    {"env/useMonitorProfile", &MainOptions::useMonitorProfile},
    {"env/autoSave", &MainOptions::autoSave},
};

constexpr IntOption kIntOptions[] = {
    {"env/jpeg", &MainOptions::jpegQuality},
    {"env/brushCoord", &MainOptions::brushCoord},
    {"view/onionFpsIndex", &MainOptions::onionFpsIndex},
    {"tool/frameWidth", &MainOptions::frameWidth},
    {"etc/transformFilter", &MainOptions::transformFilter},
    {"etc/meshFilter", &MainOptions::meshFilter},
    {"etc/transformAnchor", &MainOptions::transformAnchor},
};

// The interpolation combo boxes of the transform bars have no first entry to
// come back to: 0, also a 0 that was never stored, reads as 2 (bicubic).
constexpr int kDefaultTransformFilter = 2;

QString recentFileKey(int n)
{
    return QStringLiteral("mru/file") + QString::number(n);
}

// A path as a settings value: text, unless the name holds bytes that are not
// UTF-8, which the UTF-8 file would lose; such a path is kept as its bytes.
QVariant settingsValueOfPath(const QString& path)
{
    return vorn::IsWholeUnicode(path) ? QVariant(path) : QVariant(QFile::encodeName(path));
}

QString pathOfSettingsValue(const QVariant& value)
{
    return value.type() == QVariant::ByteArray ? QFile::decodeName(value.toByteArray()) : value.toString();
}

// A write in place, by the settings class, could leave a short file at a full
// disk and say it was written. The file is rewritten whole instead: every key
// it holds now, those that others stored since the last write included, and
// then the change.
// A file too large to read carries nothing over; the rewrite keeps it aside.
template <class TChange>
bool rewriteIni(const QString& path, TChange&& change)
{
    return vorn::RewriteIni(path, [&](QSettings& next) {
        if (const auto current = vorn::OpenIniForReading(path)) {
            for (const QString& key : current->allKeys())
                next.setValue(key, current->value(key));
        }
        change(next);
    });
}

// Config.ini as the reader takes it: a file it refuses reads as one without
// keys (a settings object on no file), so every option keeps its default.
std::unique_ptr<QSettings> openForReading(const QString& path)
{
    auto settings = vorn::OpenIniForReading(path);
    return settings ? std::move(settings) : std::make_unique<QSettings>(QString(), QSettings::IniFormat);
}

} // namespace

QString dockPanelKeyGroup(DockPanel panel)
{
    static const char* const kGroups[kDockPanelCount] = {"color", "palette", "brushPreview", "brushControl", "brush",
                                                         "navi",  "layer",   "reference",    "brushSize"};
    const int i = static_cast<int>(panel);
    return i >= 0 && i < kDockPanelCount ? QLatin1String(kGroups[i]) : QString();
}

ConfigFile::ConfigFile(const QString& path) : filePath(path), settings(openForReading(path)) {}

ConfigFile::~ConfigFile() = default;

QString ConfigFile::path() const
{
    return filePath;
}

template <class TChange>
bool ConfigFile::rewrite(TChange&& change)
{
    if (!rewriteIni(filePath, std::forward<TChange>(change)))
        return false;
    // The new file is in place whatever follows: memory running out while
    // it is taken in must not pass for a failed write, nor leave the old
    // keys to be read. The object is only ever read from, so nothing is
    // written back over the new file when it goes.
    settings.reset();
    try {
        settings = openForReading(filePath);
    } catch (const std::bad_alloc&) {
        // Taken in at the next read.
    }
    return true;
}

const QSettings& ConfigFile::reader() const
{
    if (!settings)
        settings = openForReading(filePath);
    return *settings;
}

QVariant ConfigFile::value(const QString& key, const QVariant& fallback) const
{
    return reader().value(key, fallback);
}

QString ConfigFile::pathValue(const QString& key) const
{
    return pathOfSettingsValue(reader().value(key));
}

bool ConfigFile::setPathValue(const QString& key, const QString& path)
{
    return setValue(key, settingsValueOfPath(path));
}

bool ConfigFile::contains(const QString& key) const
{
    return reader().contains(key);
}

bool ConfigFile::setValue(const QString& key, const QVariant& value)
{
    return rewrite([&](QSettings& next) { next.setValue(key, value); });
}

void ConfigFile::readOptions(MainOptions& options) const
{
    // The pressure setting is on unless the file says otherwise, whatever
    // the member held before.
    options.enableNativePressure = true;
    for (const BoolOption& row : kBoolOptions)
        options.*row.field = vorn::ReadConfigBool(reader(), QLatin1String(row.key), options.*row.field);
    for (const IntOption& row : kIntOptions)
        options.*row.field = vorn::ReadConfigInt(reader(), QLatin1String(row.key), options.*row.field);
    if (options.transformFilter == 0)
        options.transformFilter = kDefaultTransformFilter;
    if (options.meshFilter == 0)
        options.meshFilter = kDefaultTransformFilter;
    // "env/nativeText" names a text engine, but every text is drawn by the
    // native one whatever it says: text layouts saved in documents depend on
    // its metrics.
    vorn::UseGdiTextEngine();
}

bool ConfigFile::writeOptions(const MainOptions& options)
{
    return rewrite([&](QSettings& next) {
        for (const BoolOption& row : kBoolOptions)
            next.setValue(QLatin1String(row.key), options.*row.field);
        for (const IntOption& row : kIntOptions)
            next.setValue(QLatin1String(row.key), options.*row.field);
        // The text is always drawn by the native text engine; the key stays
        // for the preferences dialog.
        next.setValue(QStringLiteral("env/nativeText"), true);
    });
}

bool ConfigFile::hasWindowState() const
{
    return reader().contains(QStringLiteral("main/windowState"));
}

QByteArray ConfigFile::windowState() const
{
    return reader().value(QStringLiteral("main/windowState")).toByteArray();
}

QByteArray ConfigFile::geometry() const
{
    return reader().value(QStringLiteral("main/geometry")).toByteArray();
}

bool ConfigFile::writeLayout(const QByteArray& state, const QByteArray& geometry)
{
    return rewrite([&](QSettings& next) {
        next.setValue(QStringLiteral("main/windowState"), state);
        next.setValue(QStringLiteral("main/geometry"), geometry);
    });
}

bool ConfigFile::readPanelHidden(DockPanel panel, bool hidden) const
{
    const QString key = dockPanelKeyGroup(panel) + QStringLiteral("/visible");
    if (!reader().contains(key))
        return panel == DockPanel::Palette || panel == DockPanel::Reference ? true : hidden;
    return !vorn::ReadConfigBool(reader(), key, !hidden);
}

bool ConfigFile::writePanelHidden(DockPanel panel, bool hidden)
{
    const QString key = dockPanelKeyGroup(panel) + QStringLiteral("/visible");
    return rewrite([&](QSettings& next) { next.setValue(key, !hidden); });
}

bool ConfigFile::readStatusBarVisible(bool visible) const
{
    return vorn::ReadConfigBool(reader(), QStringLiteral("statusBar/visible"), visible);
}

bool ConfigFile::writeStatusBarVisible(bool visible)
{
    return rewrite([&](QSettings& next) { next.setValue(QStringLiteral("statusBar/visible"), visible); });
}

int ConfigFile::readColorPickerType(int type) const
{
    return vorn::ReadConfigInt(reader(), QStringLiteral("color/type"), type);
}

bool ConfigFile::writeColorPickerType(int type)
{
    return rewrite([&](QSettings& next) { next.setValue(QStringLiteral("color/type"), type); });
}

bool ConfigFile::readPaletteLocked(bool locked) const
{
    return vorn::ReadConfigBool(reader(), QStringLiteral("color/lockPalette"), locked);
}

bool ConfigFile::writePaletteLocked(bool locked)
{
    return rewrite([&](QSettings& next) { next.setValue(QStringLiteral("color/lockPalette"), locked); });
}

void ConfigFile::readEngineSettings(vorn::CEngineSettings& engineSettings) const
{
    vorn::LoadEngineSettingsConfig(reader(), engineSettings);
}

bool ConfigFile::writeEngineSettings(const vorn::CEngineSettings& engineSettings)
{
    return rewrite([&](QSettings& next) { vorn::SaveEngineSettingsConfig(engineSettings, next); });
}

void ConfigFile::readToolSettings(vorn::CToolSettings& toolSettings) const
{
    vorn::LoadToolSettingsConfig(reader(), toolSettings);
}

bool ConfigFile::writeToolSettings(const vorn::CToolSettings& toolSettings)
{
    return rewrite([&](QSettings& next) { vorn::SaveToolSettingsConfig(toolSettings, next); });
}

QStringList ConfigFile::readRecentFiles() const
{
    QStringList files;
    for (int n = 0; n < kRecentFileCount; ++n) {
        const QString key = recentFileKey(n);
        if (reader().contains(key))
            files.append(pathOfSettingsValue(reader().value(key)));
    }
    return files;
}

bool ConfigFile::writeRecentFiles(const QStringList& files)
{
    return rewrite([&](QSettings& next) {
        for (int n = 0; n < kRecentFileCount; ++n)
            next.remove(recentFileKey(n));
        for (int n = 0; n < files.size() && n < kRecentFileCount; ++n)
            next.setValue(recentFileKey(n), settingsValueOfPath(files.at(n)));
    });
}

QString ConfigFile::installationUuid()
{
    const QString key = QStringLiteral("uuid");
    if (reader().contains(key))
        return reader().value(key).toString();
    const QString made = QUuid::createUuid().toString();
    (void)rewrite([&](QSettings& next) { next.setValue(key, made); });
    return made;
}

bool writeLanguageChoice(const QString& languageIniPath, int choice)
{
    return rewriteIni(languageIniPath,
                      [&](QSettings& next) { next.setValue(QStringLiteral("language/index"), choice); });
}

bool writeInitialLayout(const QString& initializeIniPath, const QByteArray& geometry, const QByteArray& state)
{
    return rewriteIni(initializeIniPath, [&](QSettings& next) {
        next.setValue(QStringLiteral("main/geometry"), geometry);
        next.setValue(QStringLiteral("main/windowState"), state);
    });
}

void readInitialLayout(const QString& initializeIniPath, QByteArray& geometry, QByteArray& state)
{
    const auto initial = vorn::OpenIniForReading(initializeIniPath);
    geometry = initial ? initial->value(QStringLiteral("main/geometry")).toByteArray() : QByteArray();
    state = initial ? initial->value(QStringLiteral("main/windowState")).toByteArray() : QByteArray();
}

QString storedOpenFolder(const ConfigFile* config, const QString& key)
{
    const QString stored = config ? config->pathValue(key) : QString();
    return vorn::ExistingFolderOrDefault(stored);
}

void rememberFolderOf(ConfigFile* config, const QString& key, const QString& filePath)
{
    if (config)
        (void)config->setPathValue(key, QFileInfo(filePath).dir().path());
}
