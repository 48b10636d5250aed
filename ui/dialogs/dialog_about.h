#pragma once
// Help > About: the version, the program's picture and the libraries it is
// built on. Seven presses on the box open the hidden debug-log window; the
// count belongs to one opening of the box.
#include <QDialog>

class QListWidget;

class DialogAbout : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPressesForDebugLog = 7;

    explicit DialogAbout(QWidget* parent = nullptr);

    int pressCount() const { return presses; }
    QListWidget* libraryList() const { return libraries; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int presses = 0;
    QListWidget* libraries = nullptr;
};
