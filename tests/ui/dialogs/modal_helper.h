#pragma once
// Drives modal dialogs from a test: the action runs once a modal widget of
// the wanted type is active, from inside its event loop.
#include <QApplication>
#include <QTimer>

#include <functional>

template <class Dialog>
void whenModalShows(std::function<void(Dialog*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(dialog);
    });
    timer->start();
}
