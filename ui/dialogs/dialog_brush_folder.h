#pragma once
// Two small dialogs of the brush panels: the name of a brush group, and the
// list of preset brush sizes edited as text, one size per line.
#include "ui/dialogs/placed_dialog.h"

#include <vector>

class QLineEdit;
class QTextEdit;

class DialogBrushFolder : public PlacedDialog {
    Q_OBJECT
public:
    explicit DialogBrushFolder(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // Taken as typed: not trimmed, may be empty.
    QString name() const;
    void setName(const QString& name);

    QLineEdit* nameEdit = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

class DialogBrushSize : public PlacedDialog {
    Q_OBJECT
public:
    // `sizes` fills the text each time the dialog is shown.
    explicit DialogBrushSize(std::vector<double> sizes, QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // The sizes of the text in its order: lines that are numbers in (0, 1000].
    std::vector<double> parseSizeList() const;
    static std::vector<double> defaultSizes();

    QTextEdit* text = nullptr;

public slots:
    void onButtonInit(bool checked);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill(const std::vector<double>& sizes);
    std::vector<double> sizes_;
};

// The hooks of the brush list and the brush-size panel.
bool runBrushGroupNameDialog(QWidget* parent, QString& name);
bool runBrushSizeListDialog(QWidget* parent, std::vector<double>& sizes);
