#pragma once
// The plain warning the program shows when it could not do what the painter
// asked: no title, the text, one OK button, modal over the given window.
// GUI thread only.
class QString;
class QWidget;

void showWarningBox(QWidget* parent, const QString& text);
