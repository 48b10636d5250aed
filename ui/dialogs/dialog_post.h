#pragma once
// Posting the flattened picture to the maker's image service: DialogPostParam
// asks how long it stays published and whether its background is
// transparent; DialogPost, when shown, writes the picture as a PNG file,
// posts it in base64 with a few identifying values (web_service_requests.h)
// and shows the page the service answers with. runImageSharing is the whole
// share command. Application thread only.
#include "ui/dialogs/placed_dialog.h"

class QCheckBox;
class QComboBox;
class QUrl;
class QWebView;

namespace vorn {
class CMangaDocument;
}

class DialogPostParam : public PlacedDialog {
    Q_OBJECT
public:
    explicit DialogPostParam(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {1, 1}; }

    // 180, 10800, 259200 or 2851200 by the chosen item; 180 for any other.
    int durationSeconds() const;
    bool transparentBackground() const;

    QComboBox* durationCombo = nullptr;
    QCheckBox* transparentCheck = nullptr;
};

class DialogPost : public PlacedDialog {
    Q_OBJECT
public:
    // `document` (may be null) is the picture to post; `installationId` the
    // brace-enclosed id kept in Config.ini.
    DialogPost(vorn::CMangaDocument* document, const QString& installationId, QWidget* parent = nullptr);
    ~DialogPost() override;
    QSize sizeHint() const override { return {490, 510}; }

    // Whether the document can be flattened: a block of 16 bytes per pixel
    // can be had. Warns when it cannot; false without a document.
    bool checkMemory();
    // Flattens, writes, encodes and posts the picture; true when the request
    // was issued. Every failure is shown, and nothing is posted then.
    bool postImage(int durationSeconds);

    int duration = 180;
    bool transparent = false;
    // Where the PNG file is written and removed again: the desktop folder,
    // or the temporary folder when there is no desktop folder.
    QString temporaryFolder;
    QWebView* view = nullptr;

public slots:
    void onLink(const QUrl& url);
    void onPostDone(bool ok);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void warn(const QString& text);

    vorn::CMangaDocument* document = nullptr;
    QString installationId;
};

// The share command: the service's settings, then the posting window when
// the document can be flattened. Without a service address only a note
// that the service is not available.
void runImageSharing(vorn::CMangaDocument* document, const QString& installationId);
