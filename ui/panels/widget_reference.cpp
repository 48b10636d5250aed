/*
 * Shows one picture that can be panned, zoomed, turned and mirrored, with a tool bar above it. The
 * view holds the state and the tool bar holds the actions; each has a pointer to the other, so a
 * button calls the view and the view's canEnable decides which buttons are enabled. Files, drops
 * and downloads meet in openFile, which loads, fits and then refreshes buttons and cursor. A
 * download is first written to the settings folder and then opened like any other file. The
 * remembered path is restored on the first show, so the settings folder must be set before that.
 */
#include "ui/panels/widget_reference.h"

#include "ui/kit/widget_dnd_info_overlay.h"

#include "ui/kit/file_dialogs.h"
#include "ui/kit/file_replace.h"
#include "ui/dialogs/picture_refusal.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "app/web_services.h"
#include "ui/kit/window_services.h"
#include "app/settings_folder.h"
#include "ui/panels/panel_registry.h"
#include "l10n/uitext.h"

#include "engine/brush/tool_settings.h"
#include "engine/document/compositor.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/edit/engine_context.h"
#include "engine/file/kvx_container.h"
#include "engine/image/picture_file.h"
#include "engine/support/clock.h"
#include "engine/support/file_system.h"
#include "engine/support/ini_rewrite.h"
#include "engine/support/numeric.h"
#include "platform/wait_cursor.h"
#include "ui/kit/rounded_position.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPointer>
#include <QSettings>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdint>

namespace {

// Zooming out uses the reciprocal, so one step in and one step out cancel: 1.2 * (1 / 1.2) = 1.
constexpr double kZoomStep = 1.2;
// Fifteen degrees, so 24 steps make a full turn.
constexpr double kRotateStep = vorn::kPi / 12.0;

QString referenceText(int id)
{
    return UiText::reference(AppContext::instance(), id);
}

// The comparison is case-sensitive and the list is lower case, so the caller must lower the suffix
// first: "PNG" would not match.
bool isPictureSuffix(const QString& suffix)
{
    static const QStringList images = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                       QStringLiteral("bmp"), QStringLiteral("gif")};
    return images.contains(suffix);
}

// A native document flattened on white; false when it cannot be read, or
// when memory ran out for a part of the composite: a picture with that part
// left transparent must not be shown as the document.
bool readFlattenedDocument(const QString& path, vorn::CImage32& out)
{
    std::unique_ptr<vorn::CMangaDocument> document = vorn::GetEngineContext()->NewDocument();
    vorn::TKvxReadInfo info;
    if (!document || !vorn::LoadKvxDocument(*document, path.toStdWString(), nullptr, info, nullptr))
        return false;
    if (!out.Resize(document->width, document->height))
        return false;
    // Declared after the document, so it is destroyed first and its raw pointer never outlives
    // what it points to.
    vorn::CMangaCompositor compositor;
    compositor.SetDocument(document.get());
    vorn::TCompositeOptions options;
    options.background = 0xffffffffu;
    // The compositor counts composites that fell short. An unchanged count after CompositeAll
    // means the picture is complete; a higher one makes this function fail.
    const std::uint32_t shortBefore = compositor.ShortComposites();
    (void)compositor.CompositeAll(out, options, nullptr);
    return compositor.ShortComposites() == shortBefore;
}

} // namespace

// --- The view -------------------------------------------------------------------------------

WidgetReferenceMain::WidgetReferenceMain(QWidget* parent) : WidgetFileDroppableBase(parent)
{
    // One manager serves every request of this view, so each reply, finished or aborted, arrives
    // in replyFinished.
    network = new QNetworkAccessManager(this);
    connect(network, &QNetworkAccessManager::finished, this, &WidgetReferenceMain::replyFinished);
    eyedropperCursor = QCursor(QPixmap(QStringLiteral(":/images/cursor_spoit.png")), 4, 26);
    // Moves are reported even with no button held. lastX and lastY thus follow the pointer, and
    // wheelEvent, which does not read a position itself, zooms around the right point.
    setAttribute(Qt::WA_MouseTracking);
    setAcceptDrops(true);
}

bool WidgetReferenceMain::eyedropperOn() const
{
    return panel && panel->isEyedropperOn();
}

void WidgetReferenceMain::updatePanelButtons()
{
    if (panel)
        panel->updateButtons();
}

// The point lastX, lastY is handed to the model as the centre of the zoom; the caller sets it
// beforehand or leaves it at the last pointer position.
void WidgetReferenceMain::zoomBy(double factor)
{
    model.ZoomBy(factor, lastX, lastY);
    repaint();
}

void WidgetReferenceMain::zoomIn()
{
    // A button has no pointer position over the picture, so the middle of the view is used: 300,
    // 200 in a view of 600 by 400.
    lastX = width() / 2;
    lastY = height() / 2;
    zoomBy(kZoomStep);
    // A partly turned wheel notch is forgotten, so it does not add to the next wheel movement.
    wheelAccum = 0;
}

void WidgetReferenceMain::zoomOut()
{
    lastX = width() / 2;
    lastY = height() / 2;
    zoomBy(1.0 / kZoomStep);
    wheelAccum = 0;
}

// The buttons are refreshed because button kind 7 depends on the angle, which this changes.
void WidgetReferenceMain::rotateBy(double radians)
{
    model.RotateBy(radians, width(), height());
    repaint();
    updatePanelButtons();
}

void WidgetReferenceMain::rotateLeft()
{
    rotateBy(-kRotateStep);
}

void WidgetReferenceMain::rotateRight()
{
    rotateBy(kRotateStep);
}

// Turns back by the current angle instead of setting it, so the repaint and the button update in
// rotateBy happen here too.
void WidgetReferenceMain::clearRotation()
{
    rotateBy(-model.angle);
}

void WidgetReferenceMain::fitToView()
{
    model.FitToView(width(), height());
    repaint();
}

void WidgetReferenceMain::flipHorizontally()
{
    model.FlipHorizontally(width());
    repaint();
}

// The kinds are the numbers in kReferenceButtonKinds, and the two must be changed together. Kind 0
// works without a picture, kind 7 needs an angle other than zero, the rest need a picture, and an
// unknown number is disabled.
bool WidgetReferenceMain::canEnable(int kind) const
{
    switch (kind) {
    case 0:
        return true;
    case 7:
        return model.angle != 0.0;
    case 1: case 2: case 3: case 4: case 5: case 6: case 8: case 9:
        return hasImage;
    default:
        return false;
    }
}

// The order decides: a missing picture outranks the eyedropper, and the eyedropper outranks the
// open and closed hands used for panning.
void WidgetReferenceMain::updateCursor()
{
    if (!hasImage)
        setCursor(Qt::ForbiddenCursor);
    else if (eyedropperOn())
        setCursor(eyedropperCursor);
    else
        setCursor(pressed ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
}

void WidgetReferenceMain::paintEvent(QPaintEvent*)
{
    // The last argument is false while a mouse button is held. The repaint at the end of a pan
    // draws the picture once more with it true.
    model.Draw(display, hasImage, !pressed);
    QPainter painter(this);
    display.DrawAt(&painter, 0, 0);
}

void WidgetReferenceMain::resizeEvent(QResizeEvent*)
{
    (void)display.Resize(width(), height());
    // While the main window settles its docks at start-up the picture is
    // fitted after every resize; later resizes keep the user's view.
    if (!firstShowPending && vorn::ElapsedMs() - firstShowMs <= 4999)
        fitToView();
}

void WidgetReferenceMain::showEvent(QShowEvent* event)
{
    WidgetFileDroppableBase::showEvent(event);
    // Only the first show restores the remembered picture; later shows leave the view as the user
    // had it.
    if (!firstShowPending)
        return;
    firstShowPending = false;
    // Restoring comes before fitting, as the fit has to be made for the restored picture.
    restoreReferenceIni();
    fitToView();
    updatePanelButtons();
}

void WidgetReferenceMain::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = roundedPosition(event);
    lastX = p.x();
    lastY = p.y();
    pressed = true;
    updateCursor();
}

void WidgetReferenceMain::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = roundedPosition(event);
    // With the eyedropper on, a drag does not pan. Otherwise the picture moves by the distance
    // since the previous event: from 100 to 107 adds 7 to centerX. lastX and lastY must therefore
    // be updated after this block.
    if (pressed && !eyedropperOn()) {
        model.centerX += p.x() - lastX;
        model.centerY += p.y() - lastY;
        repaint();
    }
    lastX = p.x();
    lastY = p.y();
    updateCursor();
}

void WidgetReferenceMain::mouseReleaseEvent(QMouseEvent*)
{
    pressed = false;
    updateCursor();
    // The colour is taken on release, at the last position seen by a press or move, so the user
    // can drag to the exact spot. Without a picture or a colour at that point the fore colour
    // stays unchanged.
    if (eyedropperOn()) {
        vorn::TBpp32 colour = 0;
        if (!hasImage || !model.PickColour(lastX, lastY, colour))
            return;
        // Set before the signal, so a receiver that reads the fore colour gets the new one.
        vorn::GetEngineContext()->tools->SetForeColor(colour);
        emit foreColourChanged();
    }
    repaint();
}

void WidgetReferenceMain::wheelEvent(QWheelEvent* event)
{
    if (event->angleDelta().isNull() && event->pixelDelta().isNull())
        return;
    // Small deltas are collected until they reach 120 in either direction, so two events of 60
    // give one zoom step. A larger sum still gives one step, and the remainder is discarded: 200
    // zooms once and leaves 0.
    wheelAccum += event->angleDelta().y();
    if (wheelAccum > -120 && wheelAccum < 120)
        return;
    // A positive sum shrinks the picture by 1 / 1.2 and a negative one enlarges it by 1.2;
    // invertWheel swaps the two by taking the reciprocal.
    double factor = wheelAccum > 0 ? 1.0 / kZoomStep : kZoomStep;
    if (vorn::GetEngineContext()->settings->invertWheel)
        factor = 1.0 / factor;
    zoomBy(factor);
    wheelAccum = 0;
}

// The suffix picks the reader, not the contents. For ordinary pictures the caller's picture
// receives the read result, which loadFile uses for its messages; for a kvx document it stays as
// passed in. Any other suffix returns false.
bool WidgetReferenceMain::readPicture(const QString& path, vorn::TPicture& picture)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (isPictureSuffix(suffix)) {
        picture = vorn::ReadPicture(path);
        return picture.HasImage() && model.SetDecodedPicture(picture.image);
    }
    vorn::CImage32 flattened;
    return suffix == QLatin1String("kvx") && readFlattenedDocument(path, flattened) && model.SetPicture(flattened);
}

void WidgetReferenceMain::loadFile(const QString& path)
{
    // A path that does not exist changes nothing: the current picture, imagePath and Reference.ini
    // are kept.
    if (!QFileInfo::exists(path)) {
        repaint();
        return;
    }
    vorn::TPicture picture;
    bool ok = false;
    {
        // The scope ends before the message boxes, so the wait cursor is not shown while the user
        // has to answer one.
        const vorn::CWaitCursorScope wait;
        ok = readPicture(path, picture);
        // The model has been given the picture by now, so this reference to the decoded image is
        // released; the result in picture is kept for the messages below.
        picture.image = QImage();
    }
    // Set before the outcome is examined. On failure clearImage takes both back, empties the model
    // and removes Reference.ini, and the save at the end then finds an empty path and writes
    // nothing.
    imagePath = path;
    hasImage = true;
    if (!ok) {
        QMessageBox::warning(this, QString(), withPictureRefusal(QStringLiteral("Open failed"), picture),
                             QMessageBox::Ok);
        clearImage();
    } else if (picture.result == vorn::EPictureRead::Damaged) {
        // Shown, with what could be read, but not as if it were whole.
        QMessageBox::warning(this, QString(), pictureRefusalText(picture) + QStringLiteral("\n\n") + path,
                             QMessageBox::Ok);
    }
    saveReferenceIni();
}

void WidgetReferenceMain::openFile(const QString& path)
{
    loadFile(path);
    fitToView();
    updatePanelButtons();
    updateCursor();
}

void WidgetReferenceMain::clearImage()
{
    // The path must be empty before saveReferenceIni runs, since that is what makes it delete the
    // file instead of writing it.
    imagePath.clear();
    hasImage = false;
    model.ClearPicture();
    repaint();
    saveReferenceIni();
    updatePanelButtons();
}

void WidgetReferenceMain::showImage(const vorn::CImage32& picture)
{
    {
        const vorn::CWaitCursorScope wait;
        hasImage = model.SetPicture(picture);
    }
    // This picture comes from memory and has no file to reopen, so the save below removes the
    // remembered path.
    imagePath.clear();
    fitToView();
    updatePanelButtons();
    updateCursor();
    saveReferenceIni();
}

void WidgetReferenceMain::showOpenDialog()
{
    const QString filter = QStringLiteral("All (*.png *.jpg *.jpeg *.bmp *.gif *.kvx);;PNG (*.png);;JPEG (*.jpg *.jpeg)"
                                          ";;BMP (*.bmp);;GIF (*.gif);;KVX (*.kvx)");
    const QString path = openFileDialog(this, QString(), vorn::DefaultFileFolder(), filter);
    // The path is empty when the dialog was cancelled; the current picture then stays.
    if (!path.isEmpty())
        openFile(path);
}

QString WidgetReferenceMain::referenceIniPath() const
{
    return settingsFolder + QStringLiteral("Reference.ini");
}

// Keeps the file in step with imagePath: a path is written, an empty one deletes the file. Without
// a settings folder nothing is touched.
void WidgetReferenceMain::saveReferenceIni()
{
    if (settingsFolder.isEmpty())
        return;
    if (imagePath.isEmpty()) {
        QFile::remove(referenceIniPath());
        return;
    }
    // Rewritten whole rather than updated in place, which would read the
    // old file first whatever its size; in the settings class's own
    // encoding (no codec: other than ASCII escaped), as the file always was.
    (void)vorn::RewriteIni(referenceIniPath(), [this](QSettings& ini) {
        // The cast selects the overload that takes a codec; a bare nullptr would fit the one that
        // takes a codec name just as well and would not compile.
        ini.setIniCodec(static_cast<QTextCodec*>(nullptr));
        ini.setValue(QStringLiteral("path"), imagePath);
    });
}

void WidgetReferenceMain::restoreReferenceIni()
{
    // Taken before the early return, because resizeEvent measures its settling time from here even
    // when there is no picture to restore.
    firstShowMs = vorn::ElapsedMs();
    if (settingsFolder.isEmpty() || !QFileInfo::exists(referenceIniPath()))
        return;
    // A file too large to read names no picture; it is the program's own
    // note from the last close, removed like any other.
    if (const auto ini = vorn::OpenIniForReading(referenceIniPath())) {
        const QVariant path = ini->value(QStringLiteral("path"));
        if (path.isValid())
            imagePath = path.toString();
    }
    // Removed before the load; loadFile writes it again once the picture has opened. If the named
    // picture is gone, loadFile returns early and the note stays removed.
    QFile::remove(referenceIniPath());
    loadFile(imagePath);
}

void WidgetReferenceMain::requestUrl(const QUrl& url)
{
    QNetworkReply* reply = network->get(QNetworkRequest(url));
    // A reply that grows past the limit is cut off; its error then keeps it
    // from being shown.
    const qint64 limit = maxDownloadBytes;
    // The reply is also the context object, so the connection ends with it. The lambda holds a
    // copy of the limit and does not use this view; changing maxDownloadBytes affects only later
    // requests here.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, limit](qint64 received, qint64) {
        if (received > limit)
            reply->abort();
    });
}

bool WidgetReferenceMain::requestRandomImage()
{
    if (webServiceAddress().isEmpty()) {
        showWebServiceUnavailable(this);
        return false;
    }
    requestUrl(webServiceUrl(QStringLiteral("/tl_function/reference_image")));
    return true;
}

// One fixed name per type, so a new download replaces the previous one of the same type: type 1
// gives reference_img.png, 2 gives .gif and anything else .jpg.
QString WidgetReferenceMain::downloadPath(int type) const
{
    const char* suffix = type == 1 ? ".png" : type == 2 ? ".gif" : ".jpg";
    return settingsFolder + QStringLiteral("reference_img") + QLatin1String(suffix);
}

bool WidgetReferenceMain::takeDownload(QNetworkReply* reply)
{
    // The size is tested again before reading, as the limit may have been passed without a
    // progress signal in between. An aborted reply is caught by its error.
    if (reply->error() != QNetworkReply::NoError || reply->bytesAvailable() > maxDownloadBytes)
        return false;
    const QByteArray data = reply->readAll();
    // Thirty-one bytes or fewer are refused, which also keeps the indexed reads below within the
    // data.
    if (data.size() <= 31)
        return false;
    const auto byte = [&data](int i) { return static_cast<unsigned char>(data[i]); };
    // The type comes from the first bytes of the data, not from the address or the server's
    // headers. It chooses the suffix of the saved file, and that suffix in turn chooses the reader
    // in readPicture.
    int type = -1;
    if (byte(0) == 0x89 && byte(1) == 0x50)
        type = 1;
    else if (data.startsWith("GIF"))
        type = 2;
    else if (byte(0) == 0xff && byte(1) == 0xd8)
        type = 0;
    if (type < 0 || settingsFolder.isEmpty())
        return false;
    // Written whole or not at all, and a failure opens nothing: an older
    // download of that name must not be shown in its place.
    if (!replaceFileContents(downloadPath(type), data))
        return false;
    openFile(downloadPath(type));
    // openFile returns nothing; hasImage is false here if the saved file could not be decoded,
    // because loadFile then cleared the view.
    return hasImage;
}

void WidgetReferenceMain::replyFinished(QNetworkReply* reply)
{
    const bool opened = takeDownload(reply);
    // The manager leaves replies to the receiver to delete. It is deferred because this slot runs
    // inside a signal about that reply, which must not be destroyed under the sender.
    reply->deleteLater();
    emit replyHandled(opened);
}

// One matching local file is enough. A web address has no local path, hence an empty suffix, and
// does not match here.
bool WidgetReferenceMain::acceptsDropData(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return false;
    static const QStringList accepted = {QStringLiteral("kvx"), QStringLiteral("png"), QStringLiteral("jpg"),
                                         QStringLiteral("jpeg"), QStringLiteral("gif")};
    for (const QUrl& url : data->urls())
        if (accepted.contains(QFileInfo(url.toLocalFile()).suffix().toLower()))
            return true;
    return false;
}

QString WidgetReferenceMain::dropHintText()
{
    return UiText::general(AppContext::instance(), 1704);
}

void WidgetReferenceMain::dragEnterEvent(QDragEnterEvent* event)
{
    WidgetFileDroppableBase::dragEnterEvent(event);
    // Accepted whatever the base class decided, so that pictures dragged from a browser, which
    // acceptsDropData does not recognise, can be dropped too.
    event->accept();
}

void WidgetReferenceMain::dropEvent(QDropEvent* event)
{
    WidgetFileDroppableBase::dropEvent(event);
    const QMimeData* data = event->mimeData();
    if (!data || !data->hasUrls())
        return;
    // Local files open at once, one after the other, each replacing the one before. Other
    // addresses are only requested here and are shown when their replies arrive.
    for (const QUrl& url : data->urls()) {
        const QString local = url.toLocalFile();
        if (!local.isEmpty())
            openFile(local);
        else
            requestUrl(url);
    }
}

// --- The tool bar ---------------------------------------------------------------------------

namespace {

// One row per button. The member pointers let the constructor create the action, store it in its
// field and connect it in a single loop, and let onUiPixelRatioChanged reach the same actions
// again.
struct ReferenceAction {
    QAction* WidgetReferencePanel::*field;
    const char* icon;
    int tip; // -1: none
    // Null for the eyedropper, which triggers nothing: the view asks for its checked state when it
    // needs it.
    void (WidgetReferencePanel::*slot)();
    bool separatorAfter;
};

// In tool-bar order.
const ReferenceAction kReferenceActions[] = {
    {&WidgetReferencePanel::actionOpen, ":/images/palette_add.png", 0, &WidgetReferencePanel::onAdd, false},
    {&WidgetReferencePanel::actionAddRandom, ":/images/ref_random.png", -1, &WidgetReferencePanel::onAddRandom, false},
    {&WidgetReferencePanel::actionClose, ":/images/palette_remove.png", 1, &WidgetReferencePanel::onRemove, true},
    {&WidgetReferencePanel::actionZoomIn, ":/images/navi_zoom_in.png", 2, &WidgetReferencePanel::onZoomIn, false},
    {&WidgetReferencePanel::actionZoomOut, ":/images/navi_zoom_out.png", 3, &WidgetReferencePanel::onZoomOut, false},
    {&WidgetReferencePanel::actionZoomInit, ":/images/navi_zoom_init.png", 4, &WidgetReferencePanel::onZoomInit, true},
    {&WidgetReferencePanel::actionEyedropper, ":/images/tool_spoit.png", 5, nullptr, true},
    {&WidgetReferencePanel::actionLeft, ":/images/navi_left.png", 6, &WidgetReferencePanel::onLeft, false},
    {&WidgetReferencePanel::actionNorot, ":/images/navi_norot.png", 7, &WidgetReferencePanel::onNorot, false},
    {&WidgetReferencePanel::actionRight, ":/images/navi_right.png", 8, &WidgetReferencePanel::onRight, true},
    {&WidgetReferencePanel::actionFlip, ":/images/navi_flip.png", 9, &WidgetReferencePanel::onFlip, false},
};

// The actions the view enables, with the view's button kind.
const struct {
    // Actions missing from this table, such as actionAddRandom, are left alone by updateButtons.
    QAction* WidgetReferencePanel::*field;
    int kind;
} kReferenceButtonKinds[] = {
    {&WidgetReferencePanel::actionOpen, 0},     {&WidgetReferencePanel::actionClose, 1},
    {&WidgetReferencePanel::actionZoomIn, 2},   {&WidgetReferencePanel::actionZoomOut, 3},
    {&WidgetReferencePanel::actionZoomInit, 4}, {&WidgetReferencePanel::actionEyedropper, 5},
    {&WidgetReferencePanel::actionLeft, 6},     {&WidgetReferencePanel::actionNorot, 7},
    {&WidgetReferencePanel::actionRight, 8},    {&WidgetReferencePanel::actionFlip, 9},
};

} // namespace

WidgetReferencePanel::WidgetReferencePanel(QWidget* parent) : QWidget(parent)
{
    setContentsMargins(0, 0, 0, 0);
    toolBar = new QToolBar(this);
    toolBar->setIconSize(QSize(20, 20));
    for (const ReferenceAction& row : kReferenceActions) {
        auto* action = new QAction(QIcon(QLatin1String(row.icon)), QString(), this);
        this->*row.field = action;
        if (row.tip >= 0)
            action->setStatusTip(referenceText(row.tip));
        toolBar->addAction(action);
        if (row.separatorAfter)
            toolBar->addSeparator();
        if (row.slot)
            connect(action, &QAction::triggered, this, row.slot);
    }
    actionAddRandom->setVisible(false);
    actionEyedropper->setCheckable(true);
    actionFlip->setCheckable(true);
    // No view is attached yet, so canEnable cannot be asked; only kind 0 starts enabled, which
    // matches a view without a picture.
    for (const auto& button : kReferenceButtonKinds)
        (this->*button.field)->setEnabled(button.kind == 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void WidgetReferencePanel::updateButtons()
{
    // The view pointer is set after construction and may be null; the buttons then keep their
    // state.
    if (!view)
        return;
    for (const auto& button : kReferenceButtonKinds)
        (this->*button.field)->setEnabled(view->canEnable(button.kind));
}

bool WidgetReferencePanel::isEyedropperOn() const
{
    return actionEyedropper->isChecked();
}

// Each slot forwards to one view method and then refreshes the buttons, since several of those
// methods, such as zoomIn, do not do it themselves. With no view the call is skipped.
#define REFERENCE_PANEL_SLOT(name, call)                                                                              \
    void WidgetReferencePanel::name()                                                                                 \
    {                                                                                                                 \
        if (view)                                                                                                     \
            view->call();                                                                                             \
        updateButtons();                                                                                              \
    }
REFERENCE_PANEL_SLOT(onAdd, showOpenDialog)
REFERENCE_PANEL_SLOT(onAddRandom, requestRandomImage)
REFERENCE_PANEL_SLOT(onRemove, clearImage)
REFERENCE_PANEL_SLOT(onZoomIn, zoomIn)
REFERENCE_PANEL_SLOT(onZoomOut, zoomOut)
REFERENCE_PANEL_SLOT(onZoomInit, fitToView)
REFERENCE_PANEL_SLOT(onLeft, rotateLeft)
REFERENCE_PANEL_SLOT(onNorot, clearRotation)
REFERENCE_PANEL_SLOT(onRight, rotateRight)
REFERENCE_PANEL_SLOT(onFlip, flipHorizontally)
#undef REFERENCE_PANEL_SLOT

void WidgetReferencePanel::onUiPixelRatioChanged()
{
    // Icons and texts are set again from the same table that built the tool bar. A tip of -1 gives
    // an empty text.
    for (const ReferenceAction& row : kReferenceActions) {
        const QString text = row.tip >= 0 ? referenceText(row.tip) : QString();
        setScaledIcon(this->*row.field, toolBar, QLatin1String(row.icon), text, text, 18);
    }
}

// --- The dock -------------------------------------------------------------------------------

WidgetReference::WidgetReference(QWidget* parent) : QWidget(parent)
{
    setContentsMargins(0, 0, 0, 0);
    panel = new WidgetReferencePanel;
    view = new WidgetReferenceMain;
    // Linked in both directions before either is shown. Each side tests its pointer for null, but
    // without these links the buttons would do nothing and the eyedropper would count as off.
    panel->view = view;
    view->panel = panel;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch factors of 1 and 100 give nearly all spare height to the view. Adding the two
    // widgets also makes them children of this dock.
    layout->addWidget(panel, 1);
    layout->addWidget(view, 100);
}

WidgetReference::~WidgetReference()
{
    // Cleared only if this dock is still the registered one, so that a dock registered later is
    // not removed by the end of an earlier one.
    if (panelRegistry().referencePanel == this)
        panelRegistry().referencePanel = nullptr;
}

void WidgetReference::attachTo(WindowServices& main)
{
    panelRegistry().referencePanel = this;
    // Must happen before the view is first shown: that show is the single chance to restore the
    // picture, and with an empty folder it restores nothing.
    view->settingsFolder = main.settingsPaths().settingsFolder;
    main.addDropOverlay(view);
}

void WidgetReference::onUiPixelRatioChanged()
{
    panel->onUiPixelRatioChanged();
}

// panelHidden records hide and show events only after ignoreShowHide has been cleared; it starts
// out true, so changes before that are not recorded.
void WidgetReference::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!ignoreShowHide)
        panelHidden = true;
}

void WidgetReference::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!ignoreShowHide)
        panelHidden = false;
}

QWidget* createReferenceDockPanel(WindowServices& main)
{
    // Has no parent yet; the caller takes it over. It is attached before being returned, so the
    // settings folder is known by its first show.
    auto* dock = new WidgetReference;
    dock->attachTo(main);
    return dock;
}
