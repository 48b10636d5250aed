/*
 * Shows the process-wide DebugLog in a window. The constructor installs callbacks in the log so
 * that new lines and status values arrive in the widgets, and the check box switches logging on
 * and off. The destructor takes the callbacks out again, because they capture the window.
 * openDebugLogWindow keeps the single instance in theWindow.
 */
#include "ui/dialogs/dialog_debug.h"

#include "app/debug_log.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

DialogDebug* theWindow = nullptr;

} // namespace

DialogDebug::DialogDebug(QWidget* parent) : QDialog(parent)
{
    setContentsMargins(4, 4, 4, 4);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    for (QLabel*& label : statusLabels) {
        label = new QLabel(QStringLiteral("---"), this);
        layout->addWidget(label, 0);
    }
    text = new QTextEdit(this);
    layout->addWidget(text, 99);
    clearButton = new QPushButton(QStringLiteral("Clear"), this);
    layout->addWidget(clearButton, 1);
    addLog = new QCheckBox(QStringLiteral("Add Log"), this);
    addLog->setChecked(true);
    layout->addWidget(addLog, 1);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);

    connect(clearButton, &QPushButton::clicked, this, &DialogDebug::onClear);
    DebugLog& log = DebugLog::instance();
    connect(addLog, &QCheckBox::toggled, this, [&log](bool on) { log.setLogging(on); });
    log.setHasWindow(true);
    // The box was ticked before its signal was connected, so the starting state is passed on by
    // hand.
    log.setLogging(addLog->isChecked());
    log.onAppend = [this](const QString& line) {
        text->append(line);
        text->append(QString());
    };
    // There are three status labels, so the index must be 0 to 2.
    log.onLabel = [this](int index, const QString& value) { statusLabels[index]->setText(value); };
}

DialogDebug::~DialogDebug()
{
    // Only a test tears the window down; the log must not call into it after.
    DebugLog& log = DebugLog::instance();
    log.onAppend = nullptr;
    log.onLabel = nullptr;
    log.setHasWindow(false);
    log.setLogging(false);
    if (theWindow == this)
        theWindow = nullptr;
}

void DialogDebug::onClear(bool)
{
    text->clear();
    DebugLog::instance().clear();
}

DialogDebug* openDebugLogWindow()
{
    if (!theWindow) {
        theWindow = new DialogDebug;
        // Set before show(), because changing the flags of a visible widget hides it.
        theWindow->setWindowFlags(Qt::WindowStaysOnTopHint);
        theWindow->setWindowTitle(QStringLiteral("Debug Log"));
    }
    theWindow->show();
    return theWindow;
}

DialogDebug* debugLogWindow()
{
    return theWindow;
}
