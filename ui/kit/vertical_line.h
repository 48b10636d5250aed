#pragma once
// The thin vertical separator between controls on a bar.
#include <QWidget>

class WidgetVLine : public QWidget {
    Q_OBJECT
public:
    explicit WidgetVLine(QWidget* parent = nullptr);
};
