#pragma once
// Config.ini, the main window's remembered state, and its two small siblings
// Language.ini and Initialize.ini. ConfigFile is the one owner of Config.ini
// for the whole run: every key the main window keeps is read and written
// here, from one table of keys, defaults and limits, and every write is
// synchronised to disk at once, so that a crash loses no setting. A write
// replaces the file whole and only once the new one is complete, so that a
// full disk leaves the previous settings rather than a short file. Other parts
// of the program keep keys of their own in the same file through value() and
// setValue(), never through a settings object of their own.
//
// Reading follows one rule: a missing key leaves the target as it was, a
// value that does not convert reads as 0, false or empty and then passes the
// key's limits. A file too large to read (vorn::kMaxIniFileBytes) reads as
// an empty one, every setting keeping its default; the first write then keeps
// it aside (vorn::IniSetAsidePath) rather than replacing it. Application
// thread only.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QSettings;

namespace vorn {
class CEngineSettings;
class CToolSettings;
} // namespace vorn

// The main window's options mirrored from Config.ini, with their defaults.
struct MainOptions {
    int jpegQuality = 95;              // env/jpeg
    bool initAA = true;                // env/initAA: anti-aliasing on at every start
    bool showNaviRot = false;          // env/showNaviRot
    bool fullPath = false;             // env/fullPath: canvas titles show the whole path
    bool huion = false;                // env/huion: the pen's eraser end switches no tool
    int onionFpsIndex = 4;             // view/onionFpsIndex
    int transformFilter = 2;           // etc/transformFilter (0 reads back as 2)
    int meshFilter = 2;                // etc/meshFilter (0 reads back as 2)
    int transformAnchor = 0;           // etc/transformAnchor
    bool useMonitorProfile = true;     // env/useMonitorProfile
    int brushCoord = 0;                // env/brushCoord: 0 tablet, 1 mouse coordinates
    bool enableNativePressure = true;  // env/enableNativePressure
    bool triggerMouseOnTablet = false; // env/triggerMouseOnTablet
    bool IgnoreTabletEvent = false;    // env/IgnoreTabletEvent
    bool proMode = false;              // env/pro
    int frameWidth = 10;               // tool/frameWidth
    bool autoSave = true;              // env/autoSave
};

// The nine dock panels in the order of their visibility keys.
enum class DockPanel : int {
    Color = 0,
    Palette,
    BrushPreview,
    BrushControl,
    Brush,
    Navi,
    Layer,
    Reference,
    BrushSize,
};
constexpr int kDockPanelCount = 9;

// "color", "palette", "brushPreview", "brushControl", "brush", "navi",
// "layer", "reference", "brushSize".
QString dockPanelKeyGroup(DockPanel panel);

// At most this many recent files are kept.
constexpr int kRecentFileCount = 8;

class ConfigFile {
public:
    // Opens (or will create) the file: INI format, UTF-8.
    explicit ConfigFile(const QString& path);
    ~ConfigFile();
    ConfigFile(const ConfigFile&) = delete;
    ConfigFile& operator=(const ConfigFile&) = delete;

    QString path() const;

    // --- Keys of other components -------------------------------------------
    QVariant value(const QString& key, const QVariant& fallback = QVariant()) const;
    bool contains(const QString& key) const;
    // Writes and synchronises; false when the file could not be written,
    // the file then being as it was. Every writer below answers alike: once
    // the new file is in place the answer is true, and what is read next is
    // what the new file holds. Memory running out before anything was
    // written may throw std::bad_alloc.
    bool setValue(const QString& key, const QVariant& value);
    // A file or folder path: stored as text, or as the name's bytes when it
    // holds bytes that are not UTF-8, which the UTF-8 file would lose.
    QString pathValue(const QString& key) const;
    bool setPathValue(const QString& key, const QString& path);

    // --- Main-window options -------------------------------------------------
    void readOptions(MainOptions& options) const;
    bool writeOptions(const MainOptions& options);

    // --- Window layout -----------------------------------------------------------
    bool hasWindowState() const;
    QByteArray windowState() const;
    QByteArray geometry() const;
    bool writeLayout(const QByteArray& state, const QByteArray& geometry);
    // A panel's hidden flag from "<group>/visible" (stored negated); a missing
    // key leaves `hidden` as it is, except Palette and Reference, which start
    // hidden.
    bool readPanelHidden(DockPanel panel, bool hidden) const;
    bool writePanelHidden(DockPanel panel, bool hidden);
    // "statusBar/visible"; missing: `visible` unchanged.
    bool readStatusBarVisible(bool visible) const;
    bool writeStatusBarVisible(bool visible);

    // --- Colour dock --------------------------------------------------------------
    // "color/type": the picker, 0 colour bar, 1 colour wheel; missing or no
    // number leaves `type` as it is. The picker clamps what it is given.
    int readColorPickerType(int type) const;
    bool writeColorPickerType(int type);
    // "color/lockPalette": the palette panel's lock; missing leaves `locked`
    // as it is.
    bool readPaletteLocked(bool locked) const;
    bool writePaletteLocked(bool locked);

    // --- Engine and tool settings ----------------------------------------------
    void readEngineSettings(vorn::CEngineSettings& settings) const;
    bool writeEngineSettings(const vorn::CEngineSettings& settings);
    void readToolSettings(vorn::CToolSettings& settings) const;
    bool writeToolSettings(const vorn::CToolSettings& settings);

    // --- Recent files and the installation identifier ------------------------
    // "mru/file0" .. "mru/file7" in order; a missing key is skipped.
    QStringList readRecentFiles() const;
    // Removes every recent-file key first, so that entries dropped from the
    // list do not come back at the next start; then writes the (at most
    // eight) entries from "mru/file0" on.
    bool writeRecentFiles(const QStringList& files);
    // "uuid"; when missing, a new braced identifier is made and stored at once.
    QString installationUuid();

private:
    // Writes the file anew with `change` applied to every key it holds.
    template <class TChange>
    bool rewrite(TChange&& change);
    // What the file holds; taken in again when a rewrite could not take in
    // its new file, std::bad_alloc when memory runs out for that.
    const QSettings& reader() const;

    QString filePath;
    // Read from only: a settings object with changes of its own would write
    // them back in place over the rewritten file. Null after a rewrite whose
    // new file is still to be taken in.
    mutable std::unique_ptr<QSettings> settings;
};

// The folder an open dialog starts in: the one stored under `key`, else the
// desktop (empty when there is none); the desktop too without a file.
QString storedOpenFolder(const ConfigFile* config, const QString& key);
// Stores the folder of `filePath` under `key`; nothing without a file.
void rememberFolderOf(ConfigFile* config, const QString& key, const QString& filePath);

// Language.ini: "language/index" (0 automatic, 1 English, 2..16 a language).
bool writeLanguageChoice(const QString& languageIniPath, int choice);

// Initialize.ini: the layout the constructor built, recorded at every start
// for Window > Initialize and removed at a normal close.
bool writeInitialLayout(const QString& initializeIniPath, const QByteArray& geometry, const QByteArray& state);
void readInitialLayout(const QString& initializeIniPath, QByteArray& geometry, QByteArray& state);
