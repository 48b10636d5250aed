#pragma once
// Answers modal dialogs that a test runs with exec(): the answer runs on the
// first modal widget of the wanted type once it is shown. Should the wanted
// dialog not appear in time, whatever modal widget is up is rejected and the
// test fails, so a wrong expectation never hangs the suite.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace test {

namespace modal_driver_detail {

// The answers armed and not yet given or timed out.
inline std::vector<QTimer*>& pendingAnswers()
{
    static std::vector<QTimer*> timers;
    return timers;
}

inline void forget(QTimer* timer)
{
    auto& timers = pendingAnswers();
    timers.erase(std::remove(timers.begin(), timers.end(), timer), timers.end());
}

// An answer still waiting when its test ends is dropped there: its answer
// may refer to the ended test's objects, and its time-out would otherwise
// fail whichever later test is running five seconds on. A test that passed
// fails instead, since the dialog it expected never came while it ran.
class PendingAnswersAtTestEnd : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        auto& timers = pendingAnswers();
        if (timers.empty())
            return;
        for (QTimer* timer : timers)
            delete timer;
        timers.clear();
        if (!info.result()->Failed() && !info.result()->Skipped())
            ADD_FAILURE() << "the expected modal dialog did not appear";
    }
};

inline void watchPendingAnswers()
{
    static const bool installed = [] {
        ::testing::UnitTest::GetInstance()->listeners().Append(new PendingAnswersAtTestEnd);
        return true;
    }();
    (void)installed;
}

} // namespace modal_driver_detail

template <class T>
void answerNextModal(std::function<void(T*)> answer, int timeoutMs = 5000)
{
    modal_driver_detail::watchPendingAnswers();
    auto* timer = new QTimer;
    modal_driver_detail::pendingAnswers().push_back(timer);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, answer, timeoutMs]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (T* wanted = qobject_cast<T*>(modal); wanted && wanted->isVisible()) {
            timer->stop();
            modal_driver_detail::forget(timer);
            timer->deleteLater();
            answer(wanted);
            return;
        }
        if (clock->elapsed() > timeoutMs) {
            timer->stop();
            modal_driver_detail::forget(timer);
            timer->deleteLater();
            ADD_FAILURE() << "the expected modal dialog did not appear";
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        }
    });
    timer->start();
}

// Drops the answers armed and not given, for a command that may end before
// its dialog shows (memory running out first): such an answer would
// otherwise fall to a later dialog, or fail the test when it ends.
inline void dropPendingAnswers()
{
    auto& timers = modal_driver_detail::pendingAnswers();
    for (QTimer* timer : timers)
        delete timer;
    timers.clear();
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

// Answers every modal dialog that comes up while it lives as a user taking
// the offered answer: a message box's default button (else its accepting
// one), a button box's OK, the dialog's default push button, else accept().
// Progress dialogs are left to finish. A dialog still up a second after its
// answer, or one past the limit, is rejected, so nothing hangs the test.
class ModalAccept {
public:
    explicit ModalAccept(int limit = 8)
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this, limit] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || qobject_cast<QProgressDialog*>(dialog))
                return;
            if (dialog == answered) {
                if (++ticksSinceAnswer > 200)
                    dialog->reject();
                return;
            }
            answered = dialog;
            ticksSinceAnswer = 0;
            seen << QString::fromLatin1(dialog->metaObject()->className());
            if (seen.size() > limit)
                dialog->reject();
            else
                answer(dialog);
        });
        timer.start();
    }

    static void answer(QDialog* dialog)
    {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            QAbstractButton* button = box->defaultButton();
            for (QAbstractButton* each : box->buttons()) {
                const QMessageBox::ButtonRole role = box->buttonRole(each);
                if (!button && (role == QMessageBox::AcceptRole || role == QMessageBox::YesRole))
                    button = each;
            }
            if (button)
                button->click();
            else
                box->accept();
            return;
        }
        for (auto* buttons : dialog->findChildren<QDialogButtonBox*>()) {
            QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
            if (ok && ok->isVisible() && ok->isEnabled()) {
                ok->click();
                return;
            }
        }
        for (auto* button : dialog->findChildren<QPushButton*>()) {
            if (button->isDefault() && button->isVisible() && button->isEnabled()) {
                button->click();
                return;
            }
        }
        dialog->accept();
    }

    QTimer timer;
    QStringList seen;
    QPointer<QDialog> answered;
    int ticksSinceAnswer = 0;
};

} // namespace test
