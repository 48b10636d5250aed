#pragma once
// How restored items join the current ones: replace everything (full sync)
// or add to what is there (append). Ready for a command that restores a
// named set of items; the choice is reported as a mode number.
#include <QDialog>

class QButtonGroup;
class QRadioButton;

class DialogRestoreOption : public QDialog {
    Q_OBJECT
public:
    static constexpr int kFullSync = 100;
    static constexpr int kAppend = 101;

    // `name` is shown between the quotation marks of the first line.
    explicit DialogRestoreOption(const QString& name, QWidget* parent = nullptr);

    // kFullSync or kAppend checks its button; any other value changes nothing.
    void setMode(int mode);
    // kFullSync while its button is checked, otherwise kAppend.
    int mode() const;

    QRadioButton* fullSyncButton = nullptr;
    QRadioButton* appendButton = nullptr;

private:
    QButtonGroup* group = nullptr;
};
