/*
 * Passes a URL to the installed opener, or to QDesktopServices while the stored function is empty,
 * as it is at first.
 */
#include "app/desktop_opener.h"

#include <QDesktopServices>

namespace {

DesktopOpener& installedOpener()
{
    static auto* const opener = new DesktopOpener;
    return *opener;
}

} // namespace

bool openWithDesktop(const QUrl& url)
{
    const DesktopOpener& opener = installedOpener();
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

void setDesktopOpener(DesktopOpener opener)
{
    installedOpener() = std::move(opener);
}
