#pragma once
// The main window's hand-over of the four brush panels: each factory makes
// its panel, registers it in the application context, fills the main
// window's links to it and returns it for a dock. The brush dock also gets
// the folders and settings files of the main window and a drop-hint overlay.
class WindowServices;
class QWidget;

QWidget* createBrushDockPanel(WindowServices& main);
QWidget* createBrushControlDockPanel(WindowServices& main);
QWidget* createBrushPreviewDockPanel(WindowServices& main);
QWidget* createBrushSizeDockPanel(WindowServices& main);
