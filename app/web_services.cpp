/*
 * Builds service URLs on one base address and shows pages or a notice to the user. A non-empty
 * test address, kept in a function-local static, takes precedence, and webServiceUrl asks for the
 * address on each call, so a change acts at once.
 */
#include "app/web_services.h"

#include "app/desktop_opener.h"
#include "platform/wait_cursor.h"

#include <QMessageBox>
#include <QUrl>

namespace {

QString& testAddress()
{
    static QString address;
    return address;
}

} // namespace

QString webServiceAddress()
{
    const QString& overridden = testAddress();
    return overridden.isEmpty() ? QString::fromLatin1(kWebServiceAddress) : overridden;
}

void setWebServiceAddressForTests(const QString& address)
{
    testAddress() = address;
}

QUrl webServiceUrl(const QString& pathAndQuery)
{
    const QString address = webServiceAddress();
    if (address.isEmpty())
        return QUrl();
    return QUrl(address + pathAndQuery, QUrl::TolerantMode);
}

void showWebServiceUnavailable(QWidget* parent)
{
    // Allocated on the heap because show() returns immediately; WA_DeleteOnClose frees it later.
    auto* note = new QMessageBox(QMessageBox::Information, QString(), QStringLiteral("The web service is not available."),
                                 QMessageBox::Ok, parent);
    note->setAttribute(Qt::WA_DeleteOnClose);
    note->setModal(false);
    note->show();
}

void openInBrowser(const QUrl& url)
{
    const vorn::CWaitCursorScope wait;
    (void)openWithDesktop(url);
}
