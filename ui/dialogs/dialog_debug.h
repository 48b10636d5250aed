#pragma once
// The debug-log window: the program's numbered diagnostic lines under three
// status lines. One window per process, made on first opening and never
// freed; closing it only hides it, so its text and its "Add Log" choice stay.
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTextEdit;

class DialogDebug : public QDialog {
    Q_OBJECT
public:
    explicit DialogDebug(QWidget* parent = nullptr);
    ~DialogDebug() override;
    QSize sizeHint() const override { return {300, 500}; }

    QLabel* statusLabels[3] = {};
    QTextEdit* text = nullptr;
    QPushButton* clearButton = nullptr;
    QCheckBox* addLog = nullptr;

public slots:
    void onClear(bool checked);
};

// Creates the window the first time (parentless, stay-on-top, "Debug Log"),
// then shows it. Returns the one window.
DialogDebug* openDebugLogWindow();
// The window, or null before the first opening.
DialogDebug* debugLogWindow();
