// The canvas window's life: construction, the document set-up operations,
// the close question and the window title.
#include "ui/canvas/widget_child.h"

#include "ui/canvas/view_slider_adapter.h"

#include "app/app_context.h"
#include "ui/kit/window_services.h"
#include "app/config_file.h"
#include "engine/compose/colour_manager.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/engine_context.h"
#include "engine/file/autosave_controller.h"
#include "engine/file/kvx_container.h"
#include "engine/file/psd_reader.h"
#include "engine/history/manga_history.h"
#include "engine/image/image1.h"
#include "engine/image/image8.h"
#include "engine/image/picture_file.h"
#include "engine/file/icc_profile_list.h"
#include "engine/image/qt_image_exchange.h"
#include "engine/support/file_bytes.h"
#include "engine/support/file_system.h"
#include "engine/view/canvas_view.h"
#include "engine/view/filter_preview.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_commands.h"
#include "platform/wait_cursor.h"
#include "l10n/uitext.h"
#include "ui/canvas/open_messages.h"
#include "ui/canvas/open_progress.h"
#include "ui/canvas/widget_central.h"
#include "ui/dialogs/picture_refusal.h"
#include "ui/kit/widget_processing.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QScrollBar>

#include <cmath>
#include <new>
#include <utility>

vorn::TTabletState& lastTabletSample()
{
    static vorn::TTabletState sample;
    return sample;
}

namespace {

// Windows made without a main window (tools, tests) still get folder names
// unique in the process.
vorn::CAutoSaveController& detachedAutoSaveController()
{
    static vorn::CAutoSaveController controller;
    return controller;
}

} // namespace

WidgetChild::WidgetChild(WindowServices* owner, QWidget* parent)
    : QWidget(parent ? parent : owner ? owner->windowWidget() : nullptr), mainWindow(owner)
{
    setAttribute(Qt::WA_MouseTracking);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setFocusPolicy(Qt::ClickFocus);
    vorn::CAutoSaveController* controller = owner ? owner->autoSaveController() : nullptr;
    autoSave = std::make_unique<vorn::CAutoSaveSession>(controller ? *controller : detachedAutoSaveController());
    uuid = QUuid::createUuid();
    // A logo that does not load leaves the 1 x 1 image.
    const QImage logo = QImage(QStringLiteral(":/images/tobrelunix32.png")).convertToFormat(QImage::Format_ARGB32);
    if (!logo.isNull())
        (void)vorn::QImageToImage(logo, logoImage);

    hScrollBar = new QScrollBar(Qt::Horizontal, this);
    hScrollBar->setFocusPolicy(Qt::NoFocus);
    // The value, not the action: an action arrives before the bar has moved.
    connect(hScrollBar, &QScrollBar::valueChanged, this, &WidgetChild::onScrollBarX);
    vScrollBar = new QScrollBar(Qt::Vertical, this);
    vScrollBar->setFocusPolicy(Qt::NoFocus);
    connect(vScrollBar, &QScrollBar::valueChanged, this, &WidgetChild::onScrollBarY);
    hScrollBar->installEventFilter(this);
    vScrollBar->installEventFilter(this);
    hSlider = std::make_unique<ViewSliderAdapter>(hScrollBar);
    vSlider = std::make_unique<ViewSliderAdapter>(vScrollBar);
    // The program leaving the foreground interrupts a gesture as the
    // window's deactivation does; a window drawn on while another of the
    // program's windows was the active one has no deactivation of its own.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            endInterruptedGesture();
    });
}

WidgetChild::~WidgetChild()
{
    canvasEditor.View()->SetScrollBars(nullptr, nullptr);
}

// --- Document set-up -------------------------------------------------------------------

bool WidgetChild::newDocument(int width, int height, int dpi, int layerKind)
{
    // Sizes of 0 or less cannot make a document: the smallest one is 1 x 1.
    const int kind = layerKind == 0 || layerKind == 1 ? layerKind : 2;
    const bool made = canvasEditor.NewDocument(std::max(width, 1), std::max(height, 1), kind, dpi) != 0;
    finishSetup();
    return made;
}

namespace {

// A new document made by `make`, at the resolution; null when it cannot be
// made.
template <class Make>
std::unique_ptr<vorn::CMangaDocument> freshDocument(int dpi, Make make)
{
    auto fresh = vorn::GetEngineContext()->NewDocument();
    if (!fresh || !make(*fresh))
        return nullptr;
    (void)fresh->SetResolution(dpi);
    return fresh;
}

// A new document of one layer holding a copy of the image, by the
// document's maker for the image's kind.
template <class Image>
std::unique_ptr<vorn::CMangaDocument> documentFrom(const Image& image, int dpi,
                                                   bool (vorn::CMangaDocument::*make)(const Image&))
{
    return freshDocument(dpi, [&](vorn::CMangaDocument& d) { return (d.*make)(image); });
}

} // namespace

bool WidgetChild::adoptDocument(std::unique_ptr<vorn::CMangaDocument> fresh)
{
    if (!fresh)
        return false;
    canvasEditor.ReplaceDocument(std::move(fresh));
    finishSetup();
    return true;
}

bool WidgetChild::newFromImage32(const vorn::CImage32& image, int dpi)
{
    return adoptDocument(documentFrom(image, dpi, &vorn::CMangaDocument::NewFromImage32));
}

bool WidgetChild::newFromPicture(QImage picture, int dpi)
{
    const int w = picture.width();
    const int h = picture.height();
    vorn::CPictureRows rows(picture);
    auto fresh = freshDocument(dpi, [&](vorn::CMangaDocument& d) {
        return d.NewFromRows32(w, h, [&](int y, vorn::TBpp32* row) {
            if (!rows.Read(y, row))
                return false;
            // The decoded pixels go with their last row, before the layer's
            // display levels and its untouched copy are made: those would
            // otherwise sit beside a whole second picture.
            if (y + 1 == h)
                picture = QImage();
            return true;
        });
    });
    picture = QImage();
    return adoptDocument(std::move(fresh));
}

bool WidgetChild::newFromImage8(const vorn::CImage8& image, int dpi)
{
    return adoptDocument(documentFrom(image, dpi, &vorn::CMangaDocument::NewFromImage8));
}

bool WidgetChild::newFromImage1(const vorn::CImage1& image, int dpi)
{
    return adoptDocument(documentFrom(image, dpi, &vorn::CMangaDocument::NewFromImage1));
}

bool WidgetChild::newFromTiled32(vorn::TiledImage32&& image, int dpi)
{
    return adoptDocument(
        freshDocument(dpi, [&image](vorn::CMangaDocument& d) { return d.NewFromTiled32(std::move(image)); }));
}

bool WidgetChild::newFromTiled8(vorn::TiledImage8&& image, int dpi)
{
    return adoptDocument(
        freshDocument(dpi, [&image](vorn::CMangaDocument& d) { return d.NewFromTiled8(std::move(image)); }));
}

bool WidgetChild::newFromTiled1(vorn::TiledImage1&& image, int dpi)
{
    return adoptDocument(
        freshDocument(dpi, [&image](vorn::CMangaDocument& d) { return d.NewFromTiled1(std::move(image)); }));
}

bool WidgetChild::openKvx(const std::wstring& path, QString* reason)
{
    auto fresh = vorn::GetEngineContext()->NewDocument();
    if (!fresh) {
        if (reason)
            *reason = openOutOfMemoryText();
        return false;
    }
    vorn::TKvxReadInfo info;
    bool read = false;
    {
        const vorn::CWaitCursorScope wait;
        const OpenProgressScope progress(parentWidget(), QFileInfo(QString::fromStdWString(path)).fileName());
        read = vorn::LoadKvxDocument(*fresh, path, nullptr, info, openProgress);
    }
    openWasCancelled = !read && info.error == vorn::EKvxReadError::kCancelled;
    // A document that could not be read whole is never shown as if it were.
    if (!read) {
        if (reason)
            *reason = nativeOpenFailureText(info.error);
        return false;
    }
    openNotice = nativeLossesText(info);
    lossyPath = openNotice.isEmpty() ? QString() : QString::fromStdWString(path);
    lossyPathIsPsd = false;
    fresh->name = path;
    fresh->modified = 0;
    return adoptDocument(std::move(fresh));
}

bool WidgetChild::openPsd(const std::wstring& path, QString* reason)
{
    auto fresh = vorn::GetEngineContext()->NewDocument();
    if (!fresh) {
        if (reason)
            *reason = openOutOfMemoryText();
        return false;
    }
    vorn::TPsdOpenOptions options;
    bool read = false;
    {
        const vorn::CWaitCursorScope wait;
        const ProcessingScope busy;
        read = vorn::ReadPsd(path, *fresh, options, processingProgress);
        if (read)
            fresh->ConvertAllTo32bpp();
    }
    if (!read) {
        if (reason)
            *reason = psdOpenFailureText(options.error);
        return false;
    }
    openNotice = psdLossesText(options.losses);
    lossyPath = options.losses.Any() ? QString::fromStdWString(path) : QString();
    lossyPathIsPsd = true;
    fresh->name = path;
    fresh->modified = 0;
    return adoptDocument(std::move(fresh));
}

bool WidgetChild::openPicture(const QString& path, QString* reason)
{
    vorn::TPicture picture;
    {
        const vorn::CWaitCursorScope wait;
        picture = vorn::ReadPicture(path);
    }
    if (!picture.HasImage()) {
        if (reason) {
            const QString refusal = pictureRefusalText(picture);
            *reason = refusal.isEmpty() ? pictureOpenFailureText(picture.readError) : refusal;
        }
        return false;
    }
    constexpr double kDotsPerMetrePerDpi = 39.37007874015748;
    const int dpi = static_cast<int>(std::lround(picture.image.dotsPerMeterX() / kDotsPerMetrePerDpi));
    const QString notice = pictureRefusalText(picture);
    if (!newFromPicture(std::move(picture.image), dpi)) {
        if (reason)
            *reason = openOutOfMemoryText();
        return false;
    }
    vorn::CColorManager& colours = *document()->colorManager;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        (void)colours.LoadPngIccProfile(path);
    else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        (void)colours.LoadJpegIccProfile(path);
    openNotice = notice;
    return true;
}

QString WidgetChild::takeOpenNotice()
{
    QString notice;
    notice.swap(openNotice);
    return notice;
}

void WidgetChild::finishSetup()
{
    vorn::CMangaView& view = *canvasEditor.View();
    view.SetScrollBars(hSlider.get(), vSlider.get());
    canvasEditor.Tools()->SetTabletState(&lastTabletSample());
    // The logo button; updateLayout places it.
    view.buttons.emplace_back();
    vorn::TViewButton& button = view.buttons.back();
    // A logo that could not be copied shows blank, not as its stray pixel
    // stretched over the button.
    if (!button.image.Assign(logoImage))
        button.image.Fill(0);
    button.visible = 1;
    connectLogoAndMaterialHooks(button);
    onUiPixelRatioChanged();
    applyDisplayProfile();
    adoptDocument();
}

void WidgetChild::applyDisplayProfile()
{
    vorn::CColorManager* colours = canvasEditor.Document()->colorManager.get();
    if (!colours)
        return;
    const QString path = QString::fromStdWString(vorn::MonitorProfilePath());
    std::vector<std::uint8_t> bytes;
    // A profile that cannot be read, or is larger than any profile, leaves
    // the output profile as it was.
    if (!path.isEmpty() && vorn::ReadWholeFile(path.toStdWString(), vorn::kMaxIccFileSize, bytes))
        (void)colours->SetOutputProfileData(bytes.data(), static_cast<int>(bytes.size()));
    colours->SetUseOutputProfile(mainWindow ? mainWindow->mainOptions().useMonitorProfile : true);
}

void WidgetChild::adoptDocument()
{
    const int w = std::max(width() - 20, 1);
    const int h = std::max(height() - 20, 1);
    canvasEditor.View()->commands->Resize(w, h);
    canvasEditor.View()->CenterDocument();
    canvasEditor.View()->UpdateScrollBars();
    canvasEditor.View()->Redraw();
    cacheSerial = canvasEditor.History()->serial;
}

// --- State ----------------------------------------------------------------------------------

bool WidgetChild::hasUnsavedChanges() const
{
    const vorn::CMangaDocument* doc = canvasEditor.Document();
    return canvasEditor.History()->changeCounter != 0 && doc && doc->modified != 0;
}

QString WidgetChild::documentName() const
{
    const vorn::CMangaDocument* doc = canvasEditor.Document();
    return doc ? QString::fromStdWString(doc->name) : QStringLiteral("Untitled");
}

void WidgetChild::updateWindowTitle(const QString&)
{
    const QString name = documentName();
    QString title = QFileInfo(name).fileName();
    if (title.isEmpty())
        title = name;
    const bool fullPath = mainWindow && mainWindow->mainOptions().fullPath;
    if (fullPath && name != QLatin1String("Untitled"))
        title += QStringLiteral(" - ") + name;
    if (const vorn::CMangaDocument* doc = canvasEditor.Document()) {
        const vorn::CColorManager* cms = doc->colorManager.get();
        if (cms && cms->IsEnabled() && cms->HasRgbProfile()) {
            std::string profile = cms->GetRgbProfileName();
            if (cms->IsCmykView() && cms->HasCmykProfile())
                profile = cms->GetCmykProfileName();
            title += QStringLiteral(" < ") + QString::fromStdString(profile) + QStringLiteral(" >");
        }
    }
    if (windowTitle() != title)
        setWindowTitle(title);
}

// --- Close ------------------------------------------------------------------------------------

void WidgetChild::closeEvent(QCloseEvent* event)
{
    if (mainWindow)
        mainWindow->cancelMaterialPaste();
    const vorn::CMangaView* view = canvasEditor.View();
    const vorn::CMangaDocument* doc = canvasEditor.Document();
    if ((view && view->filterPreview && view->filterPreview->IsActive()) || (doc && doc->documentLock)) {
        event->ignore();
        return;
    }
    // A moved or distorted selection still floating is a change like any
    // other: applied, it counts for the question and goes into the save.
    bool prepared = false;
    try {
        prepared = prepareForOutput();
    } catch (const std::bad_alloc&) {
        // Refused, the window stays: memory running out is reported.
        event->ignore();
        throw;
    }
    if (!prepared) {
        event->ignore();
        return;
    }
    if (hasUnsavedChanges() || unsavedExtraChange) {
        QMessageBox box(QMessageBox::Question, QString(),
                        UiText::documentWindow(AppContext::instance(), 0) + QStringLiteral("\n\n") + documentName(),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        box.setDefaultButton(QMessageBox::NoButton);
        const int answer = box.exec();
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !save())) {
            event->ignore();
            return;
        }
    }
    // The user answered for the changes: nothing is left to recover.
    autoSave->Discard();
    event->accept();
    emit closed(this);
}
