#pragma once
// The commands by which the main window reaches parts of the program that are
// built apart from it: the tool and option bars, the file commands, the
// start-up dialogs and two steps of the panels. The panels learn of changes
// through DocumentChanges, never through this table. Each part fills in its
// entries when it is created; an empty entry means the part is not there, and
// the main window then skips that step. Application thread only.
#include <QString>

#include <functional>

class DocumentWindow;

struct WindowLinks {
    using Action = std::function<void()>;

    // --- Colour and brush panels ---------------------------------------------------------
    Action colorRebuildPicker;       // rebuilds the picker images (start-up)
    Action brushControlCheckTimeout; // applies an option change after a pause
    Action applySelectedBrush;       // the brush list's selection becomes the engine's brush

    // --- Tool and option bars ------------------------------------------------------------
    Action applyToolOptionBars;  // option-bar values into the engine's tool settings
    Action enableToolOptionBars; // enabling of the option-bar controls
    Action applySnapButton;      // snap buttons follow the engine's snap state
    Action updateSnapButton;     // the snap-settings action follows the document
    // The fill and select option bars' shape combo boxes (0 rectangle,
    // 1 ellipse, 2 polygon).
    std::function<int()> fillShapeIndex;
    std::function<int()> selectShapeIndex;

    // --- Documents and start-up -------------------------------------------------------------
    // Opens a document; `remember` records its folder and the recent list.
    std::function<DocumentWindow*(const QString& path, bool remember)> openDocument;
    Action fileOpenDialog;    // File > Open
    Action cancelMaterialPaste; // drops a pending material paste
    Action showAdvert;        // the advert dialog of the start-up step
    Action recoverAutoSave;   // offers a document left by the auto-save
};
