#pragma once
// The two dialogs behind a dialog's preset buttons: one saves the dialog's
// current settings as a new named preset with a note, the other lists the
// presets of the dialog's folder (name, note, date saved), deletes them and
// restores the chosen one. Both are run modally for one use.
#include <QDialog>
#include <QJsonArray>

class IDialogSettingRestorable;
class QDialogButtonBox;
class QItemSelectionModel;
class QLineEdit;
class QPlainTextEdit;
class QStandardItemModel;
class QTableView;
class QToolButton;

class DialogSaveDialogSettings : public QDialog {
    Q_OBJECT
public:
    explicit DialogSaveDialogSettings(IDialogSettingRestorable* target, QWidget* parent = nullptr);

    QLineEdit* lineEditTitle = nullptr;
    QPlainTextEdit* plainTextEditNote = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

public slots:
    void accept() override;

private:
    IDialogSettingRestorable* target;
};

class DialogRestoreDialogSettings : public QDialog {
    Q_OBJECT
public:
    explicit DialogRestoreDialogSettings(IDialogSettingRestorable* target, QWidget* parent = nullptr);

    // The data role of the name cell that holds the preset's file name.
    static constexpr int kFileNameRole = Qt::UserRole + 2;

    // Reads the folder's index into the table (what showing the dialog does,
    // without its messages): Missing without an index, Unreadable when it is
    // no JSON, else Listed with one row per entry.
    enum class IndexState { Missing, Unreadable, Listed };
    IndexState loadIndex();

    Q_INVOKABLE void createTableView();
    Q_INVOKABLE void onItemRemoveClicked();

    QTableView* tableView = nullptr;
    QToolButton* buttonRemove = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
    QStandardItemModel* model = nullptr;
    QItemSelectionModel* selection = nullptr;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString folder() const;
    void selectFirstRow();
    // OK restores the selected row: without one there is nothing to restore.
    void updateOkButton();
    void showError();

    IDialogSettingRestorable* target;
    QJsonArray entries;
};

// Lets the preset buttons of every dialog open these two dialogs.
void registerPresetFileDialogs();
