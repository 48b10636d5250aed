#pragma once
// The dock panels of the run, for the main window's refreshes and its
// settings: each panel enters itself when it is built and leaves when it
// goes. Not owned: the panels belong to their docks through Qt parentage.
// All null until the main window has built its docks. Application thread
// only.
class WidgetBrush;
class WidgetBrushControl;
class WidgetBrushPreview;
class WidgetBrushSize;
class WidgetColor;
class WidgetLayer;
class WidgetNavi;
class WidgetPalette;
class WidgetReference;

struct PanelRegistry {
    WidgetNavi* naviPanel = nullptr;
    WidgetLayer* layerPanel = nullptr;
    WidgetBrush* brushPanel = nullptr;
    WidgetBrushControl* brushControlPanel = nullptr;
    WidgetBrushPreview* brushPreviewPanel = nullptr;
    WidgetBrushSize* brushSizePanel = nullptr;
    WidgetColor* colorPanel = nullptr;
    WidgetPalette* palettePanel = nullptr;
    WidgetReference* referencePanel = nullptr;
};

// The one registry of the run.
PanelRegistry& panelRegistry();
