#pragma once
// File > New around the new-canvas dialog, for the command that owns the
// canvas windows. The road:
//
//   DialogNew dialog(mainWindow, 0, environment);
//   loadNewCanvasDialog(dialog, config, newHistoryIniPath);
//   if (dialog.exec() == QDialog::Accepted) {
//       const NewCanvasRequest request = newCanvasRequest(dialog);
//       // a new canvas window: newDocument(request.width, request.height,
//       //                                  request.dpi, request.layerKind)
//       finishNewCanvasDocument(request, document);   // profiles, background, guide
//       storeNewCanvasChoices(dialog, request, config, newHistoryIniPath);
//       // name the document "Untitled" and show the window
//   }
//
// Cancel creates nothing and stores nothing. `config` is the main window's
// Config.ini (MainWindow::configSettings); the keys are those of its group
// "newDialog".
#include "engine/support/pixel_types.h"
#include "ui/dialogs/comic_page.h"

#include <QString>

class ConfigFile;
class DialogNew;

namespace vorn {
class CMangaDocument;
}

// What to create after OK, read from the page that was current.
struct NewCanvasRequest {
    // 0 standard page, 1 comic page.
    int tab = 0;
    // Each side 1..20000; dpi 1..2400.
    int width = 1600;
    int height = 1200;
    int dpi = 350;
    // The first layer: 1 an 8-bit layer, 2 a 32-bit colour layer (the
    // comic page always makes a colour layer).
    int layerKind = 2;
    // Standard page: the checkerboard stays on for "Transparent"; otherwise
    // the swatch's colour becomes the document's background colour.
    bool transparentBackground = true;
    vorn::TBpp32 backgroundColor = 0xFFFFFFFFu;
    // The chosen profile files (either page); empty for none.
    QString rgbProfilePath;
    QString cmykProfilePath;
    // Comic page: its measures, template, frame width and background.
    ComicPageChoice comic;
};

// Fills both pages from the "newDialog/*" keys that exist (in the order the
// pages expect), reads the size history at historyPath into the standard
// page and gives the swatch the stored background.
void loadNewCanvasDialog(DialogNew& dialog, const ConfigFile& config, const QString& historyPath);

// The request of the current page of an accepted dialog.
NewCanvasRequest newCanvasRequest(const DialogNew& dialog);

// After the caller made the document (size, resolution, first layer): loads
// the chosen colour profiles, sets the background and, from the comic page,
// writes the comic guide and lays out the four-panel frames. False when a
// chosen profile could not be loaded or the panels' new layer could not be
// made; everything else is applied either way.
[[nodiscard]] bool finishNewCanvasDocument(const NewCanvasRequest& request, vorn::CMangaDocument& document);

// Stores the choices of the page used under "newDialog/*" and, for the
// standard page, puts the size in front of the history and writes it to
// historyPath. False when Config.ini or the history could not be written.
[[nodiscard]] bool storeNewCanvasChoices(DialogNew& dialog, const NewCanvasRequest& request, ConfigFile& config,
                                         const QString& historyPath);
