#pragma once
// The palette entry dialog: a colour's name and value, as three decimal
// channels or six hexadecimal digits, with swatches of the colour at
// opening and of the one being edited. The hexadecimal field decides at OK.
#include "ui/dialogs/placed_dialog.h"
#include "ui/dialogs/palette_name_fields.h"

#include <QValidator>

class QLabel;
class QLineEdit;

// Accepts the empty text and hexadecimal numbers from `lowest` to `highest`.
class HexValidator : public QValidator {
    Q_OBJECT
public:
    HexValidator(int lowest, int highest, QObject* parent = nullptr);
    State validate(QString& text, int& position) const override;

private:
    int lowest_;
    int highest_;
};

class DialogPaletteName : public PlacedDialog {
    Q_OBJECT
public:
    explicit DialogPaletteName(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // Six upper-case digits of the channel edits (each 0 when not a number).
    QString hexText() const;
    void syncRgbFromHex();
    void syncHexFromRgb();

    QLineEdit* nameEdit = nullptr;
    QLineEdit* redEdit = nullptr;
    QLineEdit* greenEdit = nullptr;
    QLineEdit* blueEdit = nullptr;
    QLineEdit* hexEdit = nullptr;
    QLabel* previousText = nullptr;
    QWidget* previousSwatch = nullptr;
    QLabel* currentText = nullptr;
    QWidget* currentSwatch = nullptr;

public slots:
    void accept() override;
    void onTextEdited(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateCurrentSwatch();
};

// The palette dock's hook: fills the dialog from the fields, hands back the
// name and the channels in decimal on OK.
bool runPaletteNameDialog(QWidget* parent, const QString& title, PaletteNameFields& fields);
