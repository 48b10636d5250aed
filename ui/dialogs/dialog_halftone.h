#pragma once
// The halftone screen settings (screen kind, line count, optional fixed tone
// depth) and the dialog that asks for them before a halftone layer is added.
// The values start from the defaults at every opening.
#include <QDialog>
#include <QWidget>

class QCheckBox;
class QComboBox;

class WidgetHalftone : public QWidget {
    Q_OBJECT
public:
    // withoutNone: the screen list has no "Don't halftone" entry.
    explicit WidgetHalftone(bool withoutNone, QWidget* parent = nullptr);

    // The chosen screen kind: 1 net dots, 2 horizontal lines, 3 vertical
    // lines, 0 none.
    int screenType() const;
    // The typed line count; 60 when the text is no number.
    int lines() const;
    bool densityFixed() const;
    // The typed tone depth in percent; 10 when the text is no number.
    int densityValue() const;

    QComboBox* typeCombo = nullptr;
    QComboBox* linesCombo = nullptr;
    QCheckBox* densityCheck = nullptr;
    QComboBox* densityCombo = nullptr;

signals:
    void ValueChanged();

public slots:
    void OnValueChanged();
};

class DialogHalftone : public QDialog {
    Q_OBJECT
public:
    explicit DialogHalftone(QWidget* parent = nullptr);

    WidgetHalftone* halftone = nullptr;
};
