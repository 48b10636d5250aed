#pragma once
// The places where the main window reaches parts of the program that are
// built apart from it: the dock panels, the tool and option bars, the file
// commands and the start-up dialogs. Each part fills in its entries when it
// is created; an empty entry means the part is not there, and the main window
// then skips that refresh or step, exactly as it skips a panel it has no
// pointer to. Application thread only.
#include <QString>

#include <functional>

class DocumentWindow;

struct WindowLinks {
    using Action = std::function<void()>;

    // --- Layer panel -------------------------------------------------------------
    Action layerListRepaint;      // the list repaints its rows
    Action layerListRebuild;      // the rows are rebuilt from the document
    Action layerListUpdateActive; // the rows follow a new active layer
    Action layerPanelSync;        // the property bar follows the current layer
    Action layerBottomUpdate;     // the bottom bar's buttons follow the document
    Action layerDockUpdate;       // the whole layer dock (a new document)
    // The list's scroll position: read, and set to a document's stored one.
    std::function<int()> layerListScroll;
    std::function<void(int)> setLayerListScroll;

    // --- Navigator -----------------------------------------------------------------
    Action naviRepaint;       // repaints the miniature
    Action naviThumbnail;     // re-renders the active document's thumbnail
    Action naviPanelRefresh;  // the rest of the navigator panel
    Action naviCheckDirty;    // re-renders the thumbnail when it is stale

    // --- Colour panel -----------------------------------------------------------------
    Action colorRepaintPickers;
    Action colorSync;          // follows the current fore colour
    Action colorRebuildPicker; // rebuilds the picker images
    Action connectPaletteToColor;
    Action paletteSync;        // the palette selects the fore colour's swatch

    // --- Brush panels -------------------------------------------------------------------
    Action brushPreviewUpdate;    // re-renders the preview stroke
    Action brushPreviewRenderTip; // renders the current brush's tip
    Action brushControlUpdate;    // size and opacity controls
    Action brushListRepaint;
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
