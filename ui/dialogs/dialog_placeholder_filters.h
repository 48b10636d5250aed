#pragma once
// Two filter dialogs with nothing to set and no filter behind them: a title,
// OK and Cancel, and a window position kept for the program's run. Neither
// button changes anything. The titles read the same in every language.
#include "ui/dialogs/filter_dialog_support.h"

#include <QDialog>

class DialogPlaceholderFilter : public QDialog {
    Q_OBJECT
protected:
    DialogPlaceholderFilter(const QString& title, RememberedDialogPosition& position, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    RememberedDialogPosition& position;
};

class DialogGradMap : public DialogPlaceholderFilter {
    Q_OBJECT
public:
    explicit DialogGradMap(QWidget* parent = nullptr);

    static RememberedDialogPosition lastPosition;
};

class DialogRadialBlur : public DialogPlaceholderFilter {
    Q_OBJECT
public:
    explicit DialogRadialBlur(QWidget* parent = nullptr);

    static RememberedDialogPosition lastPosition;
};
