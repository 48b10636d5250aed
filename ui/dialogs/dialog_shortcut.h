#pragma once
// File > Shortcuts: the catalogue one menu at a time, a list of menu titles
// beside a table of the chosen menu's commands and their combinations, with
// Edit (through the key capture dialog), Clear and Initialize. Every change
// goes into the live catalogue at once; the caller keeps a backup to put
// back on Cancel, and on OK installs the keys and saves the shortcut file.
#include "app/shortcut_table.h"

#include <QDialog>

class AppContext;
class QListView;
class QModelIndex;
class QPushButton;
class QTableWidget;

class DialogShortcut : public QDialog {
    Q_OBJECT
public:
    // `context` gives the catalogue and the language; null: the application's.
    explicit DialogShortcut(QWidget* parent = nullptr, AppContext* context = nullptr);

    QSize sizeHint() const override;

    // The catalogue rows of the current menu; every row without a current menu.
    void currentCategoryEntries(QList<ShortcutEntry>& outEntries) const;
    void fillTable();
    void updateButtons();

public slots:
    void onCategory(const QModelIndex& index);
    void onTable(const QModelIndex& index);
    void onCellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn);
    void onEdit();
    void onClear();
    void onInit();

private:
    void buildUi();
    // Both columns and the table wide enough for every row of the catalogue.
    void fitTableToCatalogue();
    static QString combinationText(const ShortcutEntry& entry);
    // The catalogue row the table's current row shows, or false.
    bool currentEntry(ShortcutEntry& outEntry) const;

    AppContext* context;
    QListView* categoryList = nullptr;
    QTableWidget* actionTable = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* clearButton = nullptr;
    QPushButton* initButton = nullptr;
};
