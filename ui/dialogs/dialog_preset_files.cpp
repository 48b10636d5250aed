/*
 * Saves and restores presets for whichever dialog implements IDialogSettingRestorable. Saving
 * passes the title and note to the preset store along with the target. Restoring reads files.json
 * from the target's folder on showing, and from then on a row number means the same preset in the
 * table, in the entries array and in the index on disk; removal has to keep all three in step.
 * Accepting hands the target a file name and leaves the reading to it. Both dialogs hold the
 * target by plain pointer, so it must outlive them.
 */
#include "ui/dialogs/dialog_preset_files.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "l10n/uitext.h"
#include "ui/dialogs/dialog_settings_presets.h"

#include "engine/support/file_bytes.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

namespace {

// Name, note and date of a preset, in pixels.
constexpr int kPresetColumnWidths[3] = {200, 400, 180};
// Matches the place of the date cell in the rows createTableView appends.
constexpr int kPresetDateColumn = 2;

QString text(int id)
{
    return UiText::textDialog(AppContext::instance(), id);
}

// Keeps the keyboard in the fields or the table; the buttons still take clicks. It reaches only
// buttons already in the box, so it is called after the box is filled.
void noFocusOnButtons(QDialogButtonBox* box)
{
    for (QAbstractButton* button : box->buttons())
        button->setFocusPolicy(Qt::NoFocus);
}

void errorBox(QWidget* parent)
{
    QMessageBox::critical(parent, QString(), QString::fromStdWString(UiText::engine(AppContext::instance(), 34)),
                          QMessageBox::Ok);
}

} // namespace

// --- Save ------------------------------------------------------------------------------

DialogSaveDialogSettings::DialogSaveDialogSettings(IDialogSettingRestorable* target, QWidget* parent)
    : QDialog(parent), target(target)
{
    setObjectName(QStringLiteral("DialogSaveDialogSettings"));
    resize(320, 240);
    removeContextHelpButton(this);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* fields = new QWidget(this);
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 3, 0, 3);
    lineEditTitle = new QLineEdit(fields);
    plainTextEditNote = new QPlainTextEdit(fields);
    // Tab leaves the note instead of typing a tab character, so the title can be reached again
    // from the keyboard.
    plainTextEditNote->setTabChangesFocus(true);
    grid->addWidget(new QLabel(text(24), fields), 0, 0);
    grid->addWidget(lineEditTitle, 0, 2);
    grid->addWidget(new QLabel(text(25), fields), 1, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(plainTextEditNote, 1, 2);
    auto* bottom = new QWidget(this);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, bottom);
    row->addWidget(buttonBox);
    layout->addWidget(fields);
    layout->addWidget(bottom);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &DialogSaveDialogSettings::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &DialogSaveDialogSettings::reject);
    setWindowTitle(text(26));
    noFocusOnButtons(buttonBox);
    // The target proposes both texts, and the user may accept them as they stand.
    lineEditTitle->setText(target->defaultPresetTitle());
    plainTextEditNote->setPlainText(target->defaultPresetNote());
    lineEditTitle->setFocus();
}

// Closes with Accepted even after a failed save, once the error has been shown, so the result code
// does not tell whether a preset was written.
void DialogSaveDialogSettings::accept()
{
    // The store writes the preset before it lists it and keeps an index it
    // cannot read beside the new one, so no earlier preset is lost.
    if (!dialog_presets::savePreset(*target, lineEditTitle->text(), plainTextEditNote->toPlainText()))
        errorBox(this);
    QDialog::accept();
}

// --- Restore ---------------------------------------------------------------------------

DialogRestoreDialogSettings::DialogRestoreDialogSettings(IDialogSettingRestorable* target, QWidget* parent)
    : QDialog(parent), target(target)
{
    setObjectName(QStringLiteral("DialogRestoreDialogSettings"));
    resize(840, 480);
    model = new QStandardItemModel(this);
    selection = new QItemSelectionModel(model, this);
    removeContextHelpButton(this);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    auto* top = new QWidget(this);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    tableView = new QTableView(top);
    tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    topLayout->addWidget(tableView);
    auto* bottom = new QWidget(this);
    auto* row = new QHBoxLayout(bottom);
    row->setSpacing(2);
    row->setContentsMargins(0, 0, 0, 0);
    buttonRemove = new QToolButton(bottom);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, bottom);
    row->addWidget(buttonRemove);
    row->addWidget(buttonBox);
    layout->addWidget(top);
    layout->addWidget(bottom);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &DialogRestoreDialogSettings::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &DialogRestoreDialogSettings::reject);
    setWindowTitle(text(29));
    tableView->setModel(model);
    // setModel gives the view a selection model of its own, so the shared one has to be installed
    // after it. In the other order the user's choice would not reach `selection`, which
    // updateOkButton and accept read.
    tableView->setSelectionModel(selection);
    buttonRemove->setText(text(28));
    model->setHorizontalHeaderLabels({text(24), text(25), text(27)});
    // The header labels create the columns, and a width set for a column that does not exist yet
    // is ignored.
    for (int column = 0; column < 3; ++column)
        tableView->setColumnWidth(column, kPresetColumnWidths[column]);
    noFocusOnButtons(buttonBox);
    connect(buttonRemove, &QToolButton::clicked, this, &DialogRestoreDialogSettings::onItemRemoveClicked);
    connect(selection, &QItemSelectionModel::selectionChanged, this, &DialogRestoreDialogSettings::updateOkButton);
    // The table is empty until the dialog is shown, so OK starts disabled.
    updateOkButton();
}

QString DialogRestoreDialogSettings::folder() const
{
    // The parts are joined without a separator, and loadIndex appends its file name the same way:
    // for the index to lie inside the folder, the key must end in a slash.
    return dialog_presets::settingsFolder() + target->settingsKey();
}

void DialogRestoreDialogSettings::showError()
{
    errorBox(this);
}

void DialogRestoreDialogSettings::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // After a missing or unreadable index the dialog stays open with an empty table, and the user
    // leaves it with Cancel.
    switch (loadIndex()) {
    case IndexState::Missing:
        QMessageBox::information(this, QString(), text(30), QMessageBox::Ok);
        break;
    case IndexState::Unreadable:
        showError();
        break;
    case IndexState::Listed:
        break;
    }
}

DialogRestoreDialogSettings::IndexState DialogRestoreDialogSettings::loadIndex()
{
    // Array and table are emptied together before anything can fail, so an early return never
    // leaves rows without entries. Removing rows, unlike clearing the model, keeps the header
    // labels.
    entries = QJsonArray();
    model->removeRows(0, model->rowCount());
    const QString indexPath = folder() + QStringLiteral("files.json");
    if (!QFile::exists(indexPath))
        return IndexState::Missing;
    vorn::CPlainFile file;
    if (!vorn::OpenPlainFile(file, indexPath, QIODevice::ReadOnly | QIODevice::Text))
        return IndexState::Unreadable;
    bool tooLong = false;
    const QByteArray bytes = dialog_presets::readPresetFile(file, &tooLong);
    QJsonParseError error{};
    const QJsonDocument document = dialog_presets::parsePresetBytes(bytes, &error);
    // A file the reader reports as too long is refused even if the bytes it returned happen to
    // parse.
    if (tooLong || error.error != QJsonParseError::NoError)
        return IndexState::Unreadable;
    // array() is empty when the top level is an object, so such an index counts as Listed, with no
    // rows and no message.
    entries = document.array();
    createTableView();
    return IndexState::Listed;
}

void DialogRestoreDialogSettings::createTableView()
{
    // A fifth more than the default height, with the fraction dropped: 24 pixels become 28.
    const int rowHeight = static_cast<int>(tableView->verticalHeader()->defaultSectionSize() * 1.2);
    for (const QJsonValue& value : entries) {
        // A value that is no object becomes an empty one, and absent members become empty strings.
        // The row is still added, because skipping it would shift the later rows against the index
        // on disk.
        const QJsonObject entry = value.toObject();
        auto member = [&entry](const char* key) { return entry.value(QLatin1String(key)).toString(); };
        auto* name = new QStandardItem(member("title"));
        name->setToolTip(member("title"));
        // The file name travels with the name cell under its own role, so accept finds it in
        // column 0 whichever cell of the row was clicked.
        name->setData(member("fileName"), kFileNameRole);
        name->setData(member("createdAt"), Qt::UserRole + 3);
        name->setData(member("note"), Qt::UserRole + 4);
        name->setData(member("preview"), Qt::UserRole + 5);
        auto* note = new QStandardItem(member("note"));
        note->setToolTip(member("note"));
        auto* date = new QStandardItem(member("createdAt"));
        const QList<QStandardItem*> cells = {name, note, date};
        for (QStandardItem* cell : cells)
            cell->setData(QVariant(Qt::AlignLeft | Qt::AlignTop), Qt::TextAlignmentRole);
        model->appendRow(cells);
        // Called after appendRow, when the item already belongs to the model and has its place in
        // the table.
        target->showPresetPreview(name, entry);
        tableView->setRowHeight(model->rowCount() - 1, rowHeight);
    }
    // A date is one line: its column widens where the font needs more room
    // than the column's usual width.
    tableView->resizeColumnToContents(kPresetDateColumn);
    // Contents needing 150 pixels leave the column at 180; contents needing 210 widen it to 210.
    tableView->setColumnWidth(kPresetDateColumn,
                              std::max(kPresetColumnWidths[kPresetDateColumn], tableView->columnWidth(kPresetDateColumn)));
    selectFirstRow();
}

void DialogRestoreDialogSettings::selectFirstRow()
{
    // The Rows flag matters: selectedRows lists only rows selected in every column, so selecting
    // the first cell alone would leave OK disabled.
    if (model->rowCount() > 0)
        selection->setCurrentIndex(model->index(0, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // An empty table causes no selection change here, so the button is updated directly as well.
    updateOkButton();
}

void DialogRestoreDialogSettings::updateOkButton()
{
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!selection->selectedRows().isEmpty());
}

void DialogRestoreDialogSettings::onItemRemoveClicked()
{
    // The last preset cannot be removed; an empty table gets the same warning.
    if (model->rowCount() <= 1) {
        QMessageBox::warning(this, QString(), text(31), QMessageBox::Ok);
        return;
    }
    // The current row serves as the index into entries and into the file. It is -1 when there is
    // no current cell.
    const int row = selection->currentIndex().row();
    if (row < 0 || row >= entries.size())
        return;
    // The index is rewritten before any file goes, and only plain names in
    // the folder are deleted: a failed write leaves everything as it was.
    if (!dialog_presets::removePreset(folder(), row)) {
        showError();
        return;
    }
    // Reached only once the disk has changed. With three presets, removing row 1 makes the old row
    // 2 the new row 1 in the array, the table and the index alike.
    entries.removeAt(row);
    model->removeRow(row);
    selectFirstRow();
}

void DialogRestoreDialogSettings::accept()
{
    // accept is a public slot and can be called without the OK button, so the selection is checked
    // again.
    const QModelIndexList rows = selection->selectedRows();
    if (rows.isEmpty())
        return;
    target->restoreSettings(model->item(rows.first().row(), 0)->data(kFileNameRole).toString());
    QDialog::accept();
}

void registerPresetFileDialogs()
{
    // Each runner builds its dialog on the stack and blocks in exec, so the target reference is
    // needed only for the length of the call.
    dialog_presets::setPresetDialogRunners(
        [](IDialogSettingRestorable& target) {
            DialogSaveDialogSettings dialog(&target);
            dialog.exec();
        },
        [](IDialogSettingRestorable& target) {
            DialogRestoreDialogSettings dialog(&target);
            dialog.exec();
        });
}
