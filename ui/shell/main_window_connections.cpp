// The connections of the form's actions (the rows of the command table) and
// menus to the main window, made once at construction, and the list of
// commands whose work is not part of this build yet: those stay disabled
// (and unconnected) rather than doing nothing when chosen.
#include "ui/shell/main_window.h"
#include "ui/shell/main_window_commands.h"

#include "ui/canvas/widget_child.h"
#include "ui/panels/panel_registry.h"
#include "ui/panels/widget_layer.h"
#include "ui_main_window.h"

#include <QApplication>
#include <QMenu>
#include <QToolButton>

void MainWindow::connectActions()
{
    for (const MenuCommand& row : menuCommands()) {
        QAction* action = ui->*row.action;
        if (row.run)
            connect(action, &QAction::triggered, this, [this, run = row.run] { run(*this); });
        else
            connect(action, &QAction::triggered, this, [this, action] { filterCommand(action); });
    }
    // The layer dock's buttons trigger the Layer menu's actions, under the
    // menu's guard like a shortcut.
    if (WidgetLayer* layers = panelRegistry().layerPanel; layers && layers->bottom) {
        const struct {
            QAction* WidgetLayerBottom::*button;
            QAction* command;
        } kLayerButtons[] = {
            {&WidgetLayerBottom::actionAdd, ui->action_LayerAdd32},
            {&WidgetLayerBottom::actionAdd8, ui->action_LayerAdd8},
            {&WidgetLayerBottom::actionAdd1, ui->action_LayerAdd1},
            {&WidgetLayerBottom::actionAddFolder, ui->action_LayerAddFolder},
            {&WidgetLayerBottom::actionAddMask, ui->action_LayerAddMask},
            {&WidgetLayerBottom::actionAddStencil, ui->action_LayerAddStencil},
            {&WidgetLayerBottom::actionDuplicate, ui->action_LayerDuplicate},
            {&WidgetLayerBottom::actionMerge, ui->action_LayerMerge},
            {&WidgetLayerBottom::actionRemove, ui->action_LayerRemove},
        };
        for (const auto& row : kLayerButtons)
            layers->bottom->setCommandAction(row.button, row.command);
    }
    // The bars' own buttons: the undo bar and the snap buttons, one action
    // each whatever bars show it.
    connect(undoButton, &QToolButton::clicked, this, &MainWindow::onEditUndo);
    connect(redoButton, &QToolButton::clicked, this, &MainWindow::onEditRedo);
    void (MainWindow::*const kSnapSlots[kSnapButtonCount])() = {
        &MainWindow::onSnapOff,    &MainWindow::onSnapParaButton, &MainWindow::onSnapXY,
        &MainWindow::onSnapFour,   &MainWindow::onSnapRadial,     &MainWindow::onSnapCircle,
        &MainWindow::onSnapCurve,  &MainWindow::onSnap3D,         &MainWindow::onSnapSettingButton};
    for (int i = 0; i < kSnapButtonCount; ++i)
        connect(snapActions[static_cast<std::size_t>(i)], &QAction::triggered, this, kSnapSlots[i]);
    QAction* const savedSnaps[] = {ui->action_Snap0, ui->action_Snap1, ui->action_Snap2, ui->action_Snap3,
                                   ui->action_Snap4, ui->action_Snap5, ui->action_Snap6, ui->action_Snap7,
                                   ui->action_Snap8, ui->action_Snap9};
    for (int i = 0; i < static_cast<int>(std::size(savedSnaps)); ++i)
        connect(savedSnaps[i], &QAction::triggered, this,
                [this, i, action = savedSnaps[i]] { loadSnapCommand(i, action); });
    QAction* const languages[] = {ui->action_HelpAuto,       ui->action_HelpEnglish,    ui->action_HelpJapanese,
                                  ui->action_HelpChineseSimp, ui->action_HelpChineseTrad, ui->action_HelpKorean,
                                  ui->action_HelpPortugues,   ui->action_HelpSpanish,    ui->action_HelpGerman,
                                  ui->action_HelpFrench,      ui->action_HelpRussian,    ui->action_HelpItalian,
                                  ui->action_HelpThai,        ui->action_HelpVietnamese, ui->action_HelpPolish,
                                  ui->action_HelpIndonesian,  ui->action_HelpMalay};
    for (int value = 0; value < static_cast<int>(std::size(languages)); ++value)
        connect(languages[value], &QAction::triggered, this,
                [this, value, action = languages[value]] { languageCommand(value, action); });
    connectOptionBars();

    QAction* const recent[kRecentFileCount] = {ui->action_File0, ui->action_File1, ui->action_File2,
                                               ui->action_File3, ui->action_File4, ui->action_File5,
                                               ui->action_File6, ui->action_File7};
    for (int i = 0; i < kRecentFileCount; ++i)
        connect(recent[i], &QAction::triggered, this, [this, i] { (void)onFileMRU(i); });

    ui->action_HelpQt->setStatusTip(tr("Show the Qt library's About box"));
    connect(ui->action_HelpQt, &QAction::triggered, qApp, &QApplication::aboutQt);

    const struct {
        QMenu* menu;
        void (MainWindow::*handler)();
    } kMenus[] = {
        {ui->menu_File, &MainWindow::onFileMenu},     {ui->menu_Edit, &MainWindow::onEditMenu},
        {ui->menu_Layer, &MainWindow::onLayerMenu},   {ui->menu_Filter, &MainWindow::onFilterMenu},
        {ui->menu_Select, &MainWindow::onSelectMenu}, {ui->menu_Snap, &MainWindow::onSnapMenu},
        {ui->menu_Color, &MainWindow::onColorMenu},   {ui->menu_Tool, &MainWindow::onToolMenu},
        {ui->menu_View, &MainWindow::onViewMenu},     {ui->menu_Window, &MainWindow::onWindowMenu},
        {ui->menu_Help, &MainWindow::onHelpMenu},
    };
    for (const auto& row : kMenus) {
        connect(row.menu, &QMenu::aboutToShow, this, row.handler);
        connect(row.menu, &QMenu::aboutToHide, this, &MainWindow::onMenuHide);
    }
}

void MainWindow::keepUnbuiltCommandsDisabled()
{
    // Their dialogs, panels or engine operations come with later parts of
    // the program; each leaves this list when its slot is connected.
    static constexpr QAction* Ui_MainWindow::*kUnbuilt[] = {
        &Ui_MainWindow::action_FileExportToAnimationFile,

        &Ui_MainWindow::action_WindowKeyboardSupport,

        // Hidden, and what it should do is not settled.
        &Ui_MainWindow::action_HelpRestoreBrush,
    };
    for (QAction* Ui_MainWindow::*member : kUnbuilt)
        (ui->*member)->setEnabled(false);
    keepAbsentDocksDisabled();

    // A filter is available once its dialog has registered.
    for (const MenuCommand& row : menuCommands())
        if (!row.run && !filterRunners.contains(ui->*row.action))
            (ui->*row.action)->setEnabled(false);
}
