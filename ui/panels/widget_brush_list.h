#pragma once
// The brush list of the brush dock: it owns the user's brushes and the tip
// images of the bitmap-family brush in use, shows them through its view,
// makes the selected one the engine's brush, and carries the list commands
// (select, edit, reorder and regroup by drag, groups, add, duplicate,
// remove, brush files, the built-in set).
//
// The engine's current brush and the stroke path point into `brushes`: every
// append goes through appendBrush, which keeps them pointing at the same
// brush in the new storage, and every change that moves entries re-applies
// the selection. Every change of the list is written to the brush list file
// at once (and of the groups to the groups file); what changes without a
// command (the selection, a brush's size, opacity or options set in the
// controls) reaches it within a second, so a crash loses next to nothing.
// GUI thread only.
#include "ui/panels/brush_list_view.h"
#include "ui/panels/widget_brush_preview.h"

#include "app/brush_list_file.h"
#include "engine/brush/brush_info.h"
#include "engine/image/image32.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <string>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QScrollBar;
class WidgetBrush;

namespace vorn {
struct TBrushTipSet;
}

class WidgetBrushList : public QWidget {
    Q_OBJECT
public:
    explicit WidgetBrushList(QWidget* parent = nullptr);
    ~WidgetBrushList() override;

    // Dialogs of other parts of the program: each is empty until that part
    // installs it, and the commands that need it do nothing meanwhile. The
    // brush editor edits its argument and answers true on OK; the group
    // dialog edits the name likewise.
    static std::function<bool(QWidget* parent, vorn::CBrushInfo& brush)> brushEditDialog;
    static std::function<bool(QWidget* parent, QString& name)> groupNameDialog;

    // --- Where the list lives (set by the owner; empty paths write nothing) --
    QString bitmapFolder;     // ends in "/"
    QString scriptFolder;     // ends in "/"
    QString brushListPath;    // Brush.ini
    QString brushGroupsPath;  // BrushGroup.ini

    // --- What other panels and the main window use ------------------------------
    // The brush strokes use: the eraser record while the eraser tool is on,
    // the engine's brush with an empty list, null with nothing selected,
    // else the selected brush.
    vorn::CBrushInfo* currentBrush();
    // The same for the brush panel of the application context; without one,
    // the engine's current brush (the eraser record while the eraser is on).
    static vorn::CBrushInfo* appCurrentBrush();
    static void repaintAppList();
    // Hands the chosen brush to the engine and the other panels. For a
    // script brush its script is read once (its settings); when that works
    // the preview runs it once more, else the preview leaves it out. What
    // stopped it waits in scriptFailure for the click that chose it.
    void applySelectedBrush();
    void selectBrush(int n);
    void repaintList();
    void updateLayout();
    int selectedIndex() const { return view.selected; }
    bool hasValidSelection() const;

    // --- Commands (bottom bar, menus, drops) --------------------------------------
    void addBrush();
    void addBitmapBrush();
    void addScriptBrush();
    void addGroup();
    void duplicateBrush();
    void removeSelectedBrush();
    void editSelectedBrush();
    // A native document that may become a multi-tip brush: readable, at most
    // 2048 pixels a side and 32 layers. The size and layer refusals show a
    // message when asked to.
    bool checkBitmapBrushFile(const QString& path, bool showMessages);
    // Appends without selecting, keeping the engine's brush pointers valid,
    // and writes the list file.
    void appendBrush(const vorn::CBrushInfo& brush);
    // Reads brush files into new brushes at the end of the list; files that
    // cannot be read add nothing and are named in a warning.
    void importBrushFiles(const QStringList& paths);
    void selectAppendedBrush();
    void loadBrushTips(vorn::CBrushInfo& brush);
    // Rebuilds the gear icon at the current UI scale.
    void drawGearIcon();

    // --- The built-in set ----------------------------------------------------------
    void buildDefaultBrushes();
    void restoreDefaultBrushes();

    // --- Files ------------------------------------------------------------------------
    // Writes the brush list file (selection included): true when the file
    // holds the list, false when it was left as it was, memory running out
    // included. Throws nothing.
    bool saveList();
    // saveList when the list, its selection or a brush's values differ from
    // what the file was last given; false when the file does not hold the
    // list, memory running out for the comparison included. Throws nothing.
    bool followList();
    // The list file holds these brushes and this selection (as read at
    // start-up): followList writes nothing while the list is the same.
    void setSavedList(const std::vector<vorn::CBrushInfo>& saved, int activeIndex);
    bool saveGroups();

    // --- Group commands ------------------------------------------------------------
    bool isContextGroupEmpty() const;
    void swapGroups(int g, int t);

    std::vector<vorn::CBrushInfo> brushes;
    vorn::CBrushListView view;
    // The tips of the bitmap-family brush in use, shared by its copies.
    // Held apart: its header cannot follow Qt's, whose `slots` keyword
    // would rename one of its members.
    std::unique_ptr<vorn::TBrushTipSet> tipSet;
    QAction* groupRenameAction = nullptr;
    QAction* groupDeleteAction = nullptr;
    QAction* groupUpAction = nullptr;
    QAction* groupDownAction = nullptr;
    QAction* exportAction = nullptr;
    QAction* importAction = nullptr;
    int contextGroup = -1;
    int scrollTimerId = 0;
    int followTimerId = 0;
    vorn::CImage32 gearImage;
    QScrollBar* scrollBar = nullptr;
    int lastButton = 1;
    // The dock holding the list (the script-brush routine lives there).
    WidgetBrush* dock = nullptr;

signals:
    // A brush became the engine's brush: the controls follow, then the
    // preview draws it and hands back the error its script met.
    void brushChosen(BrushTipRequest& request);
    // The current brush's settings were edited: the controls follow and the
    // preview draws its stroke again.
    void brushEdited();

public slots:
    void onScroll(int value);
    void onRemove();
    void onMenuGroupName();
    void onMenuGroupDelete();
    void onMenuGroupUpper();
    void onMenuGroupLower();
    void onMenuExport();
    void onMenuImport();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // While the built-in set is built the list file is written once, at the end.
    bool deferSave = false;
    // The error of the script brush the last applySelectedBrush chose; shown
    // once when the click that chose it ends.
    std::string scriptFailure;
    // What the list file was last given.
    BrushListRecord savedRecord;
    void showContextMenu(const QPoint& globalPos);
    void removeBrush(int index);
    void addBitmapBrushFromFile(const QString& fileName, const QString& baseName);
    // Built-in set builders.
    vorn::CBrushInfo* addResourceBitmapBrush(const QString& resource, const QString& name, int type);
    vorn::CBrushInfo* addResourceScriptBrush(const QString& resource, const QString& name);
    void addLogoBitmapBrush();
    void addLogoPatternBrush();
    void addDefaultStampBrushes();
    void addDefaultRollerBrushes();
    void addDefaultScriptBrushes();
    void addMoreDefaultScriptBrushes();
};
