#pragma once
// The program's diagnostic log: numbered lines that the debug-log window
// shows, and the window's three status labels. This is the log's state; the
// window (a dialog of its own) shows it and switches logging on and off with
// its check box. Until that window exists logging is off and nothing is kept.
// Application thread only.
#include <QString>
#include <QStringList>

#include <functional>

class DebugLog {
public:
    static constexpr int kLabelCount = 3;

    // The process-wide log, made on first use and never freed.
    static DebugLog& instance();

    // The window exists and its logging box is checked.
    bool isLogging() const { return logging; }
    void setLogging(bool on) { logging = on; }
    // The window exists: only then do the status labels take text.
    bool hasWindow() const { return window; }
    void setHasWindow(bool exists) { window = exists; }

    // "[" n "] " text, then an empty line, n counting from 0 and advancing only
    // while logging is on, so the shown numbers are consecutive.
    void append(const QString& text);
    const QStringList& lines() const { return shown; }
    void clear() { shown.clear(); }
    int counter() const { return next; }

    void setLabel(int index, const QString& text);
    QString label(int index) const;

    // Called with each appended line; the window uses it to show the line.
    std::function<void(const QString&)> onAppend;
    // Called with each label set while the window exists.
    std::function<void(int, const QString&)> onLabel;

private:
    bool logging = false;
    bool window = false;
    int next = 0;
    QStringList shown;
    QString labels[kLabelCount];
};

// Shorthands of the two services the rest of the program calls.
void appendDebugLog(const QString& text);
void setDebugStatusLabel(int index, const QString& text);
