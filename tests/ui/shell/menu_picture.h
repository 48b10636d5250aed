#pragma once
// A picture of the maximised main window with one of its menus open below
// its title in the menu bar, for the screenshot tests.
#include "ui/shell/main_window.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTest>

namespace menu_picture {

inline QImage windowWithMenu(MainWindow& window, QMenu* menu)
{
    window.showMaximized();
    QApplication::setActiveWindow(&window);
    (void)QTest::qWaitForWindowExposed(&window);
    QImage picture = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRect title = window.menuBar()->actionGeometry(menu->menuAction());
    const QPoint below = window.menuBar()->mapTo(&window, title.bottomLeft());
    menu->popup(window.mapToGlobal(below));
    (void)QTest::qWaitForWindowExposed(menu);
    const QImage opened = menu->grab().toImage();
    menu->hide();
    QPainter painter(&picture);
    painter.drawImage(below, opened);
    return picture;
}

}  // namespace menu_picture
