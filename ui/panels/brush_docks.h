#pragma once
// The main window's hand-over of the four brush panels: each factory makes
// its panel, registers it in the application context, fills the main
// window's links to it and returns it for a dock. The brush dock also gets
// the folders and settings files of the main window and a drop-hint overlay.
class MainWindow;
class QWidget;

QWidget* createBrushDockPanel(MainWindow& main);
QWidget* createBrushControlDockPanel(MainWindow& main);
QWidget* createBrushPreviewDockPanel(MainWindow& main);
QWidget* createBrushSizeDockPanel(MainWindow& main);
