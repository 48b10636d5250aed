#include "ui/dialogs/dialog_shortcut_input.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "app/key_text.h"
#include "l10n/uitext.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kImageWidth = 240;
constexpr int kImageHeight = 120;

} // namespace

DialogShortcutInput::DialogShortcutInput(QWidget* parent, AppContext* appContext)
    : QDialog(parent), context(appContext ? appContext : AppContext::instance())
{
    removeContextHelpButton(this);
    buildUi();
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(overwriteButton, &QPushButton::clicked, this, &DialogShortcutInput::onOverwirte);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(UiText::shortcut(context, 0));
}

void DialogShortcutInput::buildUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    promptLabel = new QLabel(UiText::shortcut(context, 1), this);
    promptLabel->setObjectName(QStringLiteral("promptLabel"));
    imageView = new QLabel(this);
    imageView->setObjectName(QStringLiteral("imageView"));
    imageView->setFixedSize(kImageWidth, kImageHeight);
    imageView->setPixmap(QPixmap(QStringLiteral(":/images/shortcut_image.png")));
    comboLabel = new QLabel(this);
    comboLabel->setObjectName(QStringLiteral("comboLabel"));
    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    conflictLabel = new QLabel(this);
    conflictLabel->setObjectName(QStringLiteral("conflictLabel"));
    overwriteButton = new QPushButton(UiText::shortcut(context, 9), this);
    overwriteButton->setObjectName(QStringLiteral("overwriteButton"));
    overwriteButton->hide();
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);

    QFont font = promptLabel->font();
    font.setWeight(QFont::Bold);
    font.setPointSize(14);
    for (QLabel* label : {promptLabel, comboLabel, statusLabel, conflictLabel}) {
        label->setAlignment(Qt::AlignCenter);
        label->setFont(font);
    }
    // Every key belongs to the combination being captured, Space and Return
    // included, so no button may take the keyboard focus and act on a key.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    layout->addWidget(promptLabel);
    layout->addWidget(imageView, 0, Qt::AlignHCenter);
    layout->addWidget(comboLabel);
    layout->addWidget(statusLabel);
    layout->addWidget(conflictLabel);
    layout->addWidget(overwriteButton, 0, Qt::AlignHCenter);
    layout->addWidget(buttonBox);
}

QSize DialogShortcutInput::sizeHint() const
{
    return QSize(400, 200);
}

void DialogShortcutInput::startCombination()
{
    entry.clearCombination();
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    overwriteButton->hide();
    statusLabel->clear();
    conflictLabel->clear();
}

// Replaces the dialog's own key handling: Escape and Return are keys of a
// combination here, not Cancel and OK.
void DialogShortcutInput::keyPressEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return;
    imageView->hide();
    if (heldKeys == 0)
        startCombination();
    ++heldKeys;

    const int qtKey = event->key();
    const QString name = keyNameForQtKey(qtKey);
    entry.key = name;
    // Modifiers accumulate while keys are held; only a new combination
    // clears them. The press of a modifier key carries its own modifier on
    // some systems and not on others (X11 reports the state before the
    // press); it counts either way, so Ctrl alone shows "Ctrl + ".
    Qt::KeyboardModifiers held = event->modifiers();
    if (qtKey == Qt::Key_Control)
        held |= Qt::ControlModifier;
    else if (qtKey == Qt::Key_Shift)
        held |= Qt::ShiftModifier;
    else if (qtKey == Qt::Key_Alt)
        held |= Qt::AltModifier;
    QString modifiers;
    if (held & Qt::ControlModifier) {
        modifiers += QStringLiteral("Ctrl + ");
        entry.ctrl = true;
    }
    if ((held & Qt::ShiftModifier) && keyTakesShift(qtKey)) {
        modifiers += QStringLiteral("Shift + ");
        entry.shift = true;
    }
    if (held & Qt::AltModifier) {
        modifiers += QStringLiteral("Alt + ");
        entry.alt = true;
    }

    const ShortcutTable& table = context->shortcuts;
    ShortcutEntry other;
    if (!name.isEmpty() && table.findReservedConflict(entry, other)) {
        entry.key.clear();
        comboLabel->setText(modifiers);
        return;
    }
    comboLabel->setText(modifiers + name);
    if (name.isEmpty())
        return;
    if (table.findConflict(entry, other)) {
        statusLabel->setText(UiText::shortcut(context, 2));
        conflictLabel->setText(other.category + QStringLiteral(" -> ") + other.caption);
        buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
        overwriteButton->show();
        overwriteButton->adjustSize();
    } else {
        statusLabel->setText(QStringLiteral("OK"));
        conflictLabel->clear();
        buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
    }
}

// Auto-repeated releases are not counted: the system sends them in pairs
// with repeated presses while a key is held, and they do not end the hold.
void DialogShortcutInput::keyReleaseEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return;
    if (heldKeys > 0)
        --heldKeys;
}

void DialogShortcutInput::onOverwirte()
{
    ShortcutTable& table = context->shortcuts;
    ShortcutEntry holder;
    if (table.findConflict(entry, holder))
        table.clearKey(holder.id);
    table.assignKey(entry);
    accept();
}
