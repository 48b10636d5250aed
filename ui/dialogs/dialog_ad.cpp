/*
 * Posts the advert request while the window is being built and shows the answer in a web view
 * above a caption and an Ok button. Clicks on links in the page arrive at onLink as a signal,
 * presses on the caption arrive at eventFilter, and both end in the system's browser, so a
 * followed link does not replace the page in the view.
 */
#include "ui/dialogs/dialog_ad.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "app/web_services.h"
#include "ui/dialogs/web_service_requests.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkRequest>
#include <QUuid>
#include <QVBoxLayout>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

DialogAd::DialogAd(const QString& installationId, QWidget* parent) : PlacedDialog(nullptr, parent)
{
    removeContextHelpButton(this);
    setContentsMargins(0, 0, 0, 0);
    setWindowTitle(QStringLiteral("Tobrelunix"));
    layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);

    const QLocale locale = AppContext::instance()->locale();
    const QString randomId = QUuid::createUuid().toString();
    view = new QWebView;
    const QUrl endpoint = webServiceUrl(QStringLiteral("/a2/?"));
    if (endpoint.isValid())
        view->load(QNetworkRequest(endpoint), QNetworkAccessManager::PostOperation,
                   advertRequestBody(locale, installationId, randomId));
    view->page()->mainFrame()->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAlwaysOff);
    view->page()->mainFrame()->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
    layout->addWidget(view, 0);

    caption = new QLabel(QStringLiteral("Ads by ") + webServiceAddress(), this);
    caption->setMargin(3);
    caption->setCursor(Qt::PointingHandCursor);
    // A QLabel has no plain click signal, so the dialog watches the label's events itself.
    caption->installEventFilter(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(caption);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
    setLayout(layout);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Without delegation the page would follow links inside the view and linkClicked would not be
    // emitted.
    view->page()->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    connect(view, &QWebView::linkClicked, this, &DialogAd::onLink);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
}

// Deleting the view also takes it off its parent's child list, so the base destructor does not
// free it a second time.
DialogAd::~DialogAd()
{
    // The page goes before the window that holds it.
    delete view;
}

void DialogAd::onLink(const QUrl& url)
{
    openInBrowser(url);
}

bool DialogAd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == caption && event->type() == QEvent::MouseButtonPress) {
        const QString site = webServiceAddress();
        if (!site.isEmpty())
            openInBrowser(QUrl(site));
    }
    // Opening the browser does not swallow the press: the base's answer decides whether the label
    // still gets it.
    return QDialog::eventFilter(watched, event);
}
