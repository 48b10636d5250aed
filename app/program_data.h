#pragma once
// Process-wide data of the user interface: remembered dialog positions, the
// preset texts of the custom-noise dialog, the comic page templates of the
// new-canvas dialog, the shared-memory segment of the settings start-up and
// the names of the material library. Built on first use, never freed;
// application thread only. (The engine keeps its own tables: noise, bit
// masks, gamma, clock, held keys, current tool.)
#include <QMap>
#include <QPoint>
#include <QString>

class QSharedMemory;

// Last screen position of each filter dialog that remembers one, by its key.
QMap<QString, QPoint>& filterDialogPositions();

// The layer-merge dialog's last position; (0, 0) until it was first placed,
// which tells the dialog to centre itself on the main window.
QPoint& layerMergeDialogPosition();

// The custom-noise presets by id 100..111: compact JSON objects with the keys
// in alphabetical order. Empty for any other id.
QString perlinPresetText(int id);
constexpr int kPerlinPresetFirst = 100;
constexpr int kPerlinPresetCount = 12;

// One comic page template; sizes in centimetres, -1 for "none".
struct ComicPageTemplate {
    int dpi;
    double width;
    double height;
    double innerWidth;
    double innerHeight;
    double bleed;
    int group; // 0 and 1: the dialog's two template lists
};
constexpr int kComicPageTemplateCount = 21;
const ComicPageTemplate* comicPageTemplates();

// The one-byte segment "Tobrelunix" that the settings start-up creates (and
// nothing reads); kept for the life of the process.
QSharedMemory& singleInstanceMemory();

// Names of the material library.
inline QString materialFolderName() { return QStringLiteral("material2"); }
inline QString materialIniName() { return QStringLiteral("material.ini"); }
inline QString materialInitializeMarkerName() { return QStringLiteral("doInitialize.txt"); }
inline QString materialFolderMimeType() { return QStringLiteral("application/vnd.tobrelunix.materialitemmodel.folder"); }
inline QString materialItemMimeType() { return QStringLiteral("application/vnd.tobrelunix.materialitemmodel.material"); }

// The file in which dialogs that remember their last settings keep them.
inline QString defaultSettingsFileName() { return QStringLiteral("default.json"); }
