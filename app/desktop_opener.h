#pragma once
// Opens a folder or a web page with the desktop's own program. A seam, so
// that tests (and the start-up after a killed test run) never start a file
// browser: they install an opener of their own.
#include <QUrl>

#include <functional>

using DesktopOpener = std::function<bool(const QUrl&)>;

// The opener in use; QDesktopServices::openUrl until one is installed.
bool openWithDesktop(const QUrl& url);
// Installs an opener; an empty one restores the desktop's.
void setDesktopOpener(DesktopOpener opener);
