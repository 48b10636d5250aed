/*
 * Finds the last "(&" and the last ")" separately, then cuts only when they frame one character.
 */
#include "app/accelerator_text.h"

QString stripAccelerator(const QString& text)
{
    const int open = text.lastIndexOf(QStringLiteral("(&"));
    const int close = text.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < 0 || close != open + 3)
        return text;
    QString result = text;
    result.remove(open, 4);
    return result;
}
