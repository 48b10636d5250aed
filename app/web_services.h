#pragma once
// The address of the maker's web services (advert, image posting, print
// advert, random reference image), written as "http://host[:port]" without
// a trailing slash. This build has none: with the address empty the advert
// step of start-up is skipped, the print advert stays blank and the other
// services say they are not available. Application thread only.
#include <QString>

class QUrl;
class QWidget;

inline constexpr char kWebServiceAddress[] = "";

// The address in use: kWebServiceAddress, unless a test has put a local
// server of its own in its place.
QString webServiceAddress();
// Tests only: the address of a local server; an empty text goes back to the
// program's constant.
void setWebServiceAddressForTests(const QString& address);

// The service's page at `pathAndQuery` ("/a2/?"), kept as written (an empty
// query stays); an invalid URL while there is no address.
QUrl webServiceUrl(const QString& pathAndQuery);

// What a command of the services shows while there is no address: a note
// that does not block, so the user's work goes on.
void showWebServiceUnavailable(QWidget* parent);

// A page (a link of the service's pages, or the service's own site) in the
// desktop's browser, under the wait cursor while the browser starts.
void openInBrowser(const QUrl& url);
