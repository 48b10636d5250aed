#pragma once
// The small dialog that captures a new key combination for one catalogue
// row: it names and shows what is pressed, drops reserved combinations,
// reports a combination another row holds and offers to take it over.
// OK hands the capture back through capturedEntry(); Overwrite moves the
// combination to this row in the catalogue at once and accepts.
#include "app/shortcut_table.h"

#include <QDialog>

class AppContext;
class QDialogButtonBox;
class QKeyEvent;
class QLabel;
class QPushButton;

class DialogShortcutInput : public QDialog {
    Q_OBJECT
public:
    // `context` gives the catalogue and the language; null: the application's.
    explicit DialogShortcutInput(QWidget* parent = nullptr, AppContext* context = nullptr);

    // The row being edited; its combination is replaced by what is captured.
    void setEntry(const ShortcutEntry& row) { entry = row; }
    const ShortcutEntry& capturedEntry() const { return entry; }

    QSize sizeHint() const override;

public slots:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void onOverwirte();

private:
    void buildUi();
    void startCombination();

    AppContext* context;
    QLabel* imageView = nullptr;
    QLabel* promptLabel = nullptr;
    QLabel* comboLabel = nullptr;
    QLabel* statusLabel = nullptr;
    QLabel* conflictLabel = nullptr;
    QPushButton* overwriteButton = nullptr;
    ShortcutEntry entry;
    // Keys pressed and not yet released since the combination began; never
    // below 0, so a release of a key pressed before the dialog opened cannot
    // keep the next press from starting a new combination.
    int heldKeys = 0;
    QDialogButtonBox* buttonBox = nullptr;
};
