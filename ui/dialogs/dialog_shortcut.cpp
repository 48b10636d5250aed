/*
 * Lets the user pick a menu on the left and edit the key combinations of its commands in the table
 * beside it. The table holds no data of its own: a row number is looked up again in the catalogue
 * rows of the current menu, so each handler that changes the catalogue calls fillTable afterwards.
 * Filling drops the current row, refits the column widths and greys Edit and Clear until a row is
 * chosen again. The catalogue in the context is the shared state, also used by the capture dialog
 * that Edit opens.
 */
#include "ui/dialogs/dialog_shortcut.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "engine/support/interface_style.h"
#include "l10n/uitext.h"
#include "ui/dialogs/dialog_shortcut_input.h"
#include "ui/dialogs/dialog_shortcut_texts.h"
#include "ui/dialogs/item_view_fit.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QStringListModel>
#include <QTableWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

DialogShortcut::DialogShortcut(QWidget* parent, AppContext* appContext)
    : QDialog(parent), context(appContext ? appContext : AppContext::instance())
{
    removeContextHelpButton(this);
    // buildUi reads both the menu texts and the catalogue through context, so context has to be
    // set by then.
    buildUi();
    setWindowTitle(UiText::shortcut(context, 0));
}

void DialogShortcut::buildUi()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    auto* row = new QHBoxLayout;
    outer->addLayout(row);
    auto* buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    outer->addWidget(buttonBox);

    QStringList titles;
    for (int i = 0; i < kShortcutCategoryCount; ++i) {
        const ShortcutCategory& category = shortcutCategory(i);
        // Row i of the list is category i; currentCategoryEntries relies on this order to find the
        // prefix of the chosen menu.
        titles.append(stripAccelerator(shortcutMenuText(context, category.table, category.index)));
    }
    categoryList = new QListView(this);
    categoryList->setObjectName(QStringLiteral("categoryList"));
    // Setting a model gives the view a new selection model, so this must come before the
    // connection to selectionModel() below.
    categoryList->setModel(new QStringListModel(titles, categoryList));
    categoryList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    categoryList->setCurrentIndex(categoryList->model()->index(0, 0));
    // The menu titles whole, in any language.
    categoryList->setMinimumWidth(itemViewFullSize(*categoryList).width());

    actionTable = new QTableWidget(0, 2, this);
    actionTable->setObjectName(QStringLiteral("actionTable"));
    actionTable->setHorizontalHeaderLabels({UiText::shortcut(context, 7), UiText::shortcut(context, 8)});
    actionTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    actionTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The action column takes what the combinations leave; both are sized
    // to the whole catalogue by fitTableToCatalogue.
    actionTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Fixed only stops the user from dragging the border; fitTableToCatalogue can still set the
    // width with resizeSection.
    actionTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    actionTable->verticalHeader()->hide();

    editButton = new QPushButton(UiText::shortcut(context, 4), this);
    editButton->setObjectName(QStringLiteral("editButton"));
    clearButton = new QPushButton(UiText::shortcut(context, 5), this);
    clearButton->setObjectName(QStringLiteral("clearButton"));
    initButton = new QPushButton(UiText::shortcut(context, 6), this);
    initButton->setObjectName(QStringLiteral("initButton"));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(editButton);
    buttons->addWidget(clearButton);
    buttons->addWidget(initButton);
    buttons->addStretch();

    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(categoryList);
    auto* tableColumn = new QVBoxLayout;
    tableColumn->addWidget(actionTable);
    row->addLayout(listColumn, 1);
    row->addLayout(tableColumn, 2);
    row->addLayout(buttons, 1);

    // The first fill is called by hand because the first menu became current before its signal was
    // connected. It also has to wait for the three buttons, since fillTable ends in updateButtons,
    // which dereferences them.
    fillTable();
    updateButtons();

    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(editButton, &QPushButton::clicked, this, &DialogShortcut::onEdit);
    connect(clearButton, &QPushButton::clicked, this, &DialogShortcut::onClear);
    connect(initButton, &QPushButton::clicked, this, &DialogShortcut::onInit);
    connect(categoryList, &QListView::clicked, this, &DialogShortcut::onCategory);
    // The table follows the current menu however it changes, also by the
    // keyboard, so Edit and Clear always address the row the table shows.
    connect(categoryList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex&, const QModelIndex&) { fillTable(); });
    connect(actionTable, &QTableWidget::clicked, this, &DialogShortcut::onTable);
    connect(actionTable, &QTableWidget::currentCellChanged, this, &DialogShortcut::onCellChanged);
}

QSize DialogShortcut::sizeHint() const
{
    // The base size of 600 by 300 follows the interface scale: at 1.5 it becomes 900 by 450.
    const double scale = vorn::UiScale();
    return QSize(static_cast<int>(600 * scale), static_cast<int>(300 * scale));
}

void DialogShortcut::currentCategoryEntries(QList<ShortcutEntry>& outEntries) const
{
    const int row = categoryList->currentIndex().row();
    // With no current index row is -1, and the range check then leaves the prefix empty instead of
    // asking for a category that does not exist.
    const QString prefix =
        row >= 0 && row < kShortcutCategoryCount ? QLatin1String(shortcutCategory(row).prefix) : QString();
    context->shortcuts.entriesWithPrefix(prefix, outEntries);
}

void DialogShortcut::fillTable()
{
    // Going through zero rows discards the old items and the current row, so a row number chosen
    // in one menu is not carried over to another command in the next.
    actionTable->setRowCount(0);
    QList<ShortcutEntry> rows;
    currentCategoryEntries(rows);
    actionTable->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const ShortcutEntry& row = rows.at(r);
        for (int column = 0; column < 2; ++column) {
            auto* item = new QTableWidgetItem(column == 0 ? row.caption : combinationText(row));
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            actionTable->setItem(r, column, item);
        }
    }
    // Repeated on each fill because an edit may have made a combination longer than the widest one
    // so far.
    fitTableToCatalogue();
    updateButtons();
}

// Modifiers come in a fixed order whatever order they were pressed in: ctrl and alt with the key K
// give "Ctrl+Alt+K". An entry with no modifier and no key gives an empty text.
QString DialogShortcut::combinationText(const ShortcutEntry& entry)
{
    QString combination;
    if (entry.ctrl)
        combination += QStringLiteral("Ctrl+");
    if (entry.shift)
        combination += QStringLiteral("Shift+");
    if (entry.alt)
        combination += QStringLiteral("Alt+");
    return combination + entry.key;
}

void DialogShortcut::fitTableToCatalogue()
{
    // Each column is as wide as its longest text in any menu, its header's
    // included, so no caption is cut whichever menu is shown (captions in
    // some languages are long); the table, and with it the dialog, grows to
    // hold both columns beside the scroll bar.
    QList<ShortcutEntry> all;
    context->shortcuts.entriesWithPrefix(QString(), all);
    const QStyle* style = actionTable->style();
    const QFontMetrics cells(actionTable->font());
    // A cell's text has a margin on each side, and the grid takes a pixel.
    const int cellMargin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, actionTable) + 1) +
                           (actionTable->showGrid() ? 1 : 0);
    QHeaderView* header = actionTable->horizontalHeader();
    const QFontMetrics headers(header->font());
    const int headerMargin = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int widths[2] = {0, 0};
    for (int column = 0; column < 2; ++column)
        if (const QTableWidgetItem* item = actionTable->horizontalHeaderItem(column))
            widths[column] = headers.horizontalAdvance(item->text()) + headerMargin;
    for (const ShortcutEntry& entry : all) {
        // With a focus margin of 2 and the grid shown, cellMargin is 2 * (2 + 1) + 1 = 7, so a
        // caption 180 pixels wide asks for 187. The header widths computed above are the starting
        // values, so an empty catalogue still leaves room for the titles.
        widths[0] = std::max(widths[0], cells.horizontalAdvance(entry.caption) + cellMargin);
        widths[1] = std::max(widths[1], cells.horizontalAdvance(combinationText(entry)) + cellMargin);
    }
    header->resizeSection(1, widths[1]);
    const int scrollBar = style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, actionTable);
    // Column 0 stretches over what is left, so this minimum is what guarantees it widths[0].
    // Columns of 187 and 90 with a scroll bar of 16 and a frame of 1 give 187 + 90 + 16 + 2 = 295.
    actionTable->setMinimumWidth(widths[0] + widths[1] + scrollBar + 2 * actionTable->frameWidth());
}

void DialogShortcut::updateButtons()
{
    // currentRow() is -1 when no cell is current. Initialize is left out because it does not
    // depend on a row.
    const bool hasRow = actionTable->currentRow() >= 0;
    editButton->setEnabled(hasRow);
    clearButton->setEnabled(hasRow);
}

void DialogShortcut::onCategory(const QModelIndex&)
{
    // Clicking the menu that is already current does not emit currentChanged, so this is the path
    // that refills the table then.
    fillTable();
}

void DialogShortcut::onTable(const QModelIndex&) {}

void DialogShortcut::onCellChanged(int, int, int, int)
{
    updateButtons();
}

bool DialogShortcut::currentEntry(ShortcutEntry& outEntry) const
{
    // The row number is only meaningful while the catalogue yields the same rows in the same order
    // as at the last fill. The range check covers both no current row and a list that has become
    // shorter.
    const int r = actionTable->currentRow();
    QList<ShortcutEntry> rows;
    currentCategoryEntries(rows);
    if (r < 0 || r >= rows.size())
        return false;
    outEntry = rows.at(r);
    return true;
}

void DialogShortcut::onEdit()
{
    ShortcutEntry row;
    if (!currentEntry(row))
        return;
    DialogShortcutInput capture(nullptr, context);
    capture.setEntry(row);
    // Cancel, or an accepted capture that has no key, leaves the catalogue as it is.
    if (capture.exec() != QDialog::Accepted || !capture.capturedEntry().hasKey())
        return;
    // After OK this is where the combination reaches the catalogue. After Overwrite the capture
    // dialog has already stored it, and the same combination is assigned once more.
    row.takeCombination(capture.capturedEntry());
    context->shortcuts.assignKey(row);
    // The whole table is refilled, not just one cell, because Overwrite may have cleared another
    // row of the same menu.
    fillTable();
}

void DialogShortcut::onClear()
{
    ShortcutEntry row;
    if (!currentEntry(row))
        return;
    // Works on a copy of the row, so nothing changes in the catalogue until assignKey stores the
    // emptied combination.
    row.clearCombination();
    context->shortcuts.assignKey(row);
    fillTable();
}

void DialogShortcut::onInit()
{
    QMessageBox question(QMessageBox::Question, QString(), UiText::shortcut(context, 10),
                         QMessageBox::Ok | QMessageBox::Cancel, this);
    question.setDefaultButton(QMessageBox::NoButton);
    // Cancel and Escape both end here, so the defaults replace the user's keys only after an
    // explicit OK.
    if (question.exec() != QMessageBox::Ok)
        return;
    context->shortcuts.setDefaults();
    fillTable();
}
