/*
 * Numbers each text, keeps it and passes it to a callback. Two separate flags decide what is
 * taken: the logging flag for lines, the window flag for labels.
 */
#include "app/debug_log.h"

DebugLog& DebugLog::instance()
{
    static DebugLog* const log = new DebugLog;
    return *log;
}

void DebugLog::append(const QString& text)
{
    if (!logging)
        return;
    const QString line = QLatin1Char('[') + QString::number(next++) + QStringLiteral("] ") + text;
    shown.append(line);
    shown.append(QString());
    // Called after the line is stored, so a callback that reads lines() finds it there.
    if (onAppend)
        onAppend(line);
}

void DebugLog::setLabel(int index, const QString& text)
{
    if (!window || index < 0 || index >= kLabelCount)
        return;
    labels[index] = text;
    if (onLabel)
        onLabel(index, text);
}

QString DebugLog::label(int index) const
{
    return index >= 0 && index < kLabelCount ? labels[index] : QString();
}

void appendDebugLog(const QString& text)
{
    DebugLog::instance().append(text);
}

void setDebugStatusLabel(int index, const QString& text)
{
    DebugLog::instance().setLabel(index, text);
}
