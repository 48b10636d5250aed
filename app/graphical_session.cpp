/*
 * Works out the platform and display from the command line first and the environment second, then
 * tries to open the display only when the platform is empty or xcb.
 */
#include "app/graphical_session.h"

#include "platform/display_session.h"

namespace {

// The value that follows `option` on the command line ("-platform xcb"),
// or a null string when the option is absent.
QString optionValue(const QStringList& arguments, const QString& option)
{
    const int at = arguments.indexOf(option);
    // An absent option gives -1 and the program name sits at 0, so both fail the first test; an
    // option that ends the command line has no value to return.
    return at > 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

} // namespace

QString missingGraphicalSessionMessage(const QStringList& arguments)
{
    QString platform = optionValue(arguments, QStringLiteral("-platform"));
    if (platform.isNull())
        platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    // Plug-in options follow a colon ("xcb:option").
    platform = platform.section(QLatin1Char(':'), 0, 0);
    // "xcb:option" has become "xcb" here and goes on to the display check.
    if (!platform.isEmpty() && platform != QLatin1String("xcb"))
        return QString();

    QString display = optionValue(arguments, QStringLiteral("-display"));
    if (display.isNull())
        display = qEnvironmentVariable("DISPLAY");
    if (!display.isEmpty() && vorn::CanOpenXDisplay(display.toStdString()))
        return QString();
    const QString reason = display.isEmpty() ? QStringLiteral("DISPLAY is not set")
                                             : QStringLiteral("the X display \"%1\" cannot be opened").arg(display);
    return QStringLiteral("Tobrelunix needs a graphical session (%1): start it from a desktop session, "
                          "or set QT_QPA_PLATFORM=offscreen, or run it under xvfb-run.")
        .arg(reason);
}
