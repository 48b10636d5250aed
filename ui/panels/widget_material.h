#pragma once
// The material panel: tabs for the three kinds (tile, tone, item), the list
// of the open kind's folders and materials, a preview of the selected one
// and a tool bar that adds materials from PNG files or from the canvas,
// adds folders, pastes the selected material into the active document and
// removes entries. The library is read when the panel is first shown.
// Application thread only.
#include <QWidget>

class DocumentWindow;
class MaterialItem;
class MaterialItemDelegate;
class MaterialItemModel;
class MaterialItemPreview;
class MaterialItemView;
class QAction;
class QItemSelectionModel;
class QTabBar;
class QToolBar;

class WidgetMaterial : public QWidget {
    Q_OBJECT
public:
    // settingsFolder: where the library lives, ending in "/".
    explicit WidgetMaterial(const QString& settingsFolder, QWidget* parent = nullptr);

    QTabBar* tabBar() const { return mTabBar; }
    MaterialItemView* view() const { return mView; }
    MaterialItemModel* model() const { return mModel; }
    MaterialItemPreview* preview() const { return mPreview; }
    QToolBar* toolBar() const { return mToolBar; }

    // The largest side of a material taken from the canvas for a kind
    // before the panel asks: tile 512, tone 8000, item 2048.
    static int canvasSizeLimit(int kind);

    QAction* mActAddFromLocal = nullptr;
    QAction* mActAddFromCanvas = nullptr;
    QAction* mActAddFromCloud = nullptr;
    QAction* mActAddFolder = nullptr;
    QAction* mActPaste = nullptr;
    QAction* mActPreview = nullptr;
    QAction* mActRemove = nullptr;

signals:
    // The library has been read, at the first show.
    void dataLoaded();

public slots:
    // The image file as a material of the open kind, at the end of the
    // current folder (or of the kind); the new entry becomes current with
    // its label open for editing. An empty name gives the file's base name.
    void addMaterial(const QString& path, const QString& name = QString());
    // The material into the active document: an item is placed at once, a
    // tile or tone starts the paste bar; at the centre of the selection's
    // box, or of the canvas when nothing is selected.
    void pasteMaterial(MaterialItem* item);
    void on_mTabBar_currentChanged(int index);

private slots:
    void activateActions();
    void on_mActAddFromLocal_triggered();
    void on_mActAddFromCanvas_triggered();
    void on_mActAddFromCloud_triggered();
    void on_mActAddFolder_triggered();
    void on_mActPaste_triggered();
    void on_mActRemove_triggered();

protected:
    void showEvent(QShowEvent* event) override;

private:
    DocumentWindow* activeWindow() const;

    QString mSettingsFolder;
    QTabBar* mTabBar = nullptr;
    MaterialItemView* mView = nullptr;
    MaterialItemPreview* mPreview = nullptr;
    QToolBar* mToolBar = nullptr;
    MaterialItemModel* mModel = nullptr;
    QItemSelectionModel* mSelection = nullptr;
    MaterialItemDelegate* mDelegate = nullptr;
    bool mFirstShow = true;
};
