#pragma once
// The maker's advert page, shown once at start in a small modal window. The
// page is asked for with a POST that identifies the installation, the
// program's version and the system, signed over a fresh random id
// (web_service_requests.h); links open in the system's browser, and the
// caption line under the page opens the maker's web site. With no service
// address the window sends nothing and stays blank.
#include "ui/dialogs/placed_dialog.h"

class QLabel;
class QUrl;
class QVBoxLayout;
class QWebView;

class DialogAd : public PlacedDialog {
    Q_OBJECT
public:
    // `installationId`: the brace-enclosed id kept in Config.ini.
    explicit DialogAd(const QString& installationId, QWidget* parent = nullptr);
    ~DialogAd() override;
    QSize sizeHint() const override { return {490, 510}; }

    QLabel* caption = nullptr;
    QVBoxLayout* layout = nullptr;
    QWebView* view = nullptr;

public slots:
    void onLink(const QUrl& url);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
