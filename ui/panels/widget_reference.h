#pragma once
// The reference dock: one picture to look at while drawing (a file, a
// native document flattened on white, or a picture dragged in from a web
// browser and downloaded), panned, zoomed, rotated and mirrored, with an
// eyedropper that sets the fore colour. The shown file is remembered in
// Reference.ini in the settings folder and shown again at the next start.
// GUI thread only.
#include "ui/kit/widget_file_droppable_base.h"

#include "engine/image/image_view.h"
#include "engine/view/reference_view_model.h"

#include <QCursor>
#include <QWidget>

class WindowServices;
class QAction;
class QNetworkAccessManager;
class QNetworkReply;
class QToolBar;
class QUrl;
class WidgetReferencePanel;

namespace vorn {
struct TPicture;
}

class WidgetReferenceMain : public WidgetFileDroppableBase {
    Q_OBJECT
public:
    explicit WidgetReferenceMain(QWidget* parent = nullptr);

    // The folder of Reference.ini and the downloads, ending in "/".
    QString settingsFolder;
    // The tool bar whose eyedropper and buttons this view follows; may be null.
    WidgetReferencePanel* panel = nullptr;
    // Downloads larger than this are dropped.
    qint64 maxDownloadBytes = 64 * 1024 * 1024;

    void zoomBy(double factor);
    void zoomIn();
    void zoomOut();
    void rotateBy(double radians);
    void rotateLeft();
    void rotateRight();
    void clearRotation();
    void fitToView();
    void flipHorizontally();
    // Whether tool-bar button `kind` is enabled.
    bool canEnable(int kind) const;
    void updateCursor();

    void openFile(const QString& path);
    // Reads the file into the view without fitting; "Open failed" and an
    // empty view when it cannot be read.
    void loadFile(const QString& path);
    void clearImage();
    void showImage(const vorn::CImage32& picture);
    void showOpenDialog();
    QString referenceIniPath() const;
    void saveReferenceIni();
    void restoreReferenceIni();
    void requestUrl(const QUrl& url);
    // False, with a note to the user, while the build has no web service.
    bool requestRandomImage();
    QString downloadPath(int type) const;

    bool acceptsDropData(const QMimeData* data) override;
    QString dropHintText() override;

    bool hasImage = false;
    QString imagePath;
    vorn::CReferenceViewModel model;
    vorn::CImageView display;
    int lastX = 0;
    int lastY = 0;
    bool pressed = false;
    int wheelAccum = 0;

signals:
    // A network reply was dealt with; `opened` when it was shown.
    void replyHandled(bool opened);
    // The eyedropper made a colour of the picture the fore colour.
    void foreColourChanged();

public slots:
    void replyFinished(QNetworkReply* reply);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool eyedropperOn() const;
    void updatePanelButtons();
    bool readPicture(const QString& path, vorn::TPicture& picture);
    // Saves the downloaded bytes and shows them; false when nothing was shown.
    bool takeDownload(QNetworkReply* reply);

    QNetworkAccessManager* network = nullptr;
    QCursor eyedropperCursor;
    bool firstShowPending = true;
    qint64 firstShowMs = 0;
};

class WidgetReferencePanel : public QWidget {
    Q_OBJECT
public:
    explicit WidgetReferencePanel(QWidget* parent = nullptr);

    void updateButtons();
    bool isEyedropperOn() const;

    WidgetReferenceMain* view = nullptr;
    QToolBar* toolBar = nullptr;
    QAction* actionOpen = nullptr;
    QAction* actionAddRandom = nullptr;
    QAction* actionClose = nullptr;
    QAction* actionZoomIn = nullptr;
    QAction* actionZoomOut = nullptr;
    QAction* actionZoomInit = nullptr;
    QAction* actionLeft = nullptr;
    QAction* actionNorot = nullptr;
    QAction* actionRight = nullptr;
    QAction* actionFlip = nullptr;
    QAction* actionEyedropper = nullptr;

public slots:
    void onAdd();
    void onAddRandom();
    void onRemove();
    void onZoomIn();
    void onZoomOut();
    void onZoomInit();
    void onLeft();
    void onNorot();
    void onRight();
    void onFlip();
    void onUiPixelRatioChanged();
};

class WidgetReference : public QWidget {
    Q_OBJECT
public:
    explicit WidgetReference(QWidget* parent = nullptr);
    // Leaves the application's reference panel empty when it is this one.
    ~WidgetReference() override;

    // Registers the dock and takes the settings folder of the main window.
    void attachTo(WindowServices& main);

    WidgetReferencePanel* panel = nullptr;
    WidgetReferenceMain* view = nullptr;
    bool panelHidden = false;
    bool ignoreShowHide = true;

public slots:
    void onUiPixelRatioChanged();

protected:
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

// The dock's content for the main window's dock factory.
QWidget* createReferenceDockPanel(WindowServices& main);
