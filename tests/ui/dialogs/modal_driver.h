#pragma once
// Answers modal dialogs that a test runs with exec(): the answer runs on the
// first modal widget of the wanted type once it is shown. Should the wanted
// dialog not appear in time, whatever modal widget is up is rejected and the
// test fails, so a wrong expectation never hangs the suite.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace test {

template <class T>
void answerNextModal(std::function<void(T*)> answer, int timeoutMs = 5000)
{
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, answer, timeoutMs]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (T* wanted = qobject_cast<T*>(modal); wanted && wanted->isVisible()) {
            timer->stop();
            timer->deleteLater();
            answer(wanted);
            return;
        }
        if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the expected modal dialog did not appear";
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        }
    });
    timer->start();
}

// Rejects every modal dialog that comes up while it lives and names them:
// a command that should not ask shows here instead of hanging the test.
class ModalWatch {
public:
    ModalWatch()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                seen << QString::fromLatin1(dialog->metaObject()->className());
                dialog->reject();
            }
        });
        timer.start();
    }
    QTimer timer;
    QStringList seen;
};

} // namespace test
