/*
 * Both conversions go through a QString, so text passes from wchar_t elements to UTF-16 and on to
 * UTF-8 bytes, or back.
 */
#include "engine/support/utf8.h"

#include <QByteArray>
#include <QString>

#include <cstring>

namespace vorn {

std::string WideToUtf8(const std::wstring& s)
{
    const QByteArray bytes = QString::fromStdWString(s).toUtf8();
    return std::string(bytes.constData(), std::strlen(bytes.constData()));
}

std::wstring Utf8ToWide(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<int>(s.size())).toStdWString();
}

} // namespace vorn
