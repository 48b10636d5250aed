/*
 * Shows the active document in miniature and lets the user move, zoom, rotate and mirror its
 * canvas view from there. Control runs outward in three ways: buttons and wheel go through
 * viewStep to a DocumentWindow method, drags go to the navigator view together with the window's
 * tools, and the slider writes the angle straight into the view's transform. In the other
 * direction, document changes arrive in followChanges, which redraws the miniature, refreshes the
 * controls or starts a timer that waits for the layer to settle. The dock is looked up in the
 * panel registry, so attachTo has to run before viewStep and the slider can reach it.
 */
#include "ui/panels/widget_navi.h"

#include "ui/kit/document_changes.h"
#include "ui/kit/panel_context.h"
#include "ui/kit/panel_resources.h"

#include "app/app_context.h"
#include "app/debug_log.h"
#include "app/interface_utils.h"
#include "ui/kit/document_window.h"
#include "ui/kit/window_services.h"
#include "app/config_file.h"
#include "l10n/uitext.h"
#include "ui/panels/panel_registry.h"
#include "ui/canvas/widget_central.h"

#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/engine_context.h"
#include "engine/history/manga_history.h"
#include "engine/support/clock.h"
#include "engine/support/numeric.h"
#include "engine/view/canvas_view.h"
#include "engine/view/shape_tool.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_transform.h"
#include "platform/wait_cursor.h"
#include "ui/kit/rounded_position.h"

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

using vorn::kPi;

// How long the active layer stays untouched before the miniature is drawn
// again (a vector layer re-renders its preview meanwhile), and the least wait
// before trying again while the document is busy.
constexpr int kNaviStillMs = 1000;
constexpr int kNaviStillVectorMs = 3000;
constexpr int kNaviRetryMs = 100;

QString naviText(int id)
{
    return UiText::navigator(AppContext::instance(), id);
}

// Shared by the padded text of angleText and the plain "0" shown when there is no view.
QString degreeSuffix()
{
    return QStringLiteral(" ") + UiText::rotateDegree(AppContext::instance(), 2);
}

// The dock that attachTo registered. Callers check it for null before use.
WidgetNavi* naviDock()
{
    return panelRegistry().naviPanel;
}

// A view step of the active canvas window, which refreshes the panels;
// the buttons and the angle bar then show the view's new state.
void viewStep(void (DocumentWindow::*step)())
{
    // Without a window or a view the step is dropped, and the controls stay as they are.
    DocumentWindow* window = activeDocumentWindow();
    if (!window || !viewOf(window))
        return;
    (window->*step)();
    if (WidgetNavi* navi = naviDock())
        navi->updatePanel();
}

} // namespace

// --- Miniature --------------------------------------------------------------------------------

WidgetNaviMain::WidgetNaviMain(QWidget* parent) : QWidget(parent)
{
    // Without tracking, moves with no button held would not arrive, and both the open hand cursor
    // and the status bar update in mouseMoveEvent depend on them.
    setMouseTracking(true);
}

void WidgetNaviMain::updateThumbnail(bool force)
{
    DocumentWindow* window = activeDocumentWindow();
    vorn::CMangaHistory* history = historyOf(window);
    // The history serial goes along as the stamp, or 0 when the window has no history.
    view.Render(viewOf(window), width(), height(), true, history ? history->serial : 0, force);
    repaint();
}

void WidgetNaviMain::checkDirty()
{
    vorn::CMangaView* current = viewOf(activeDocumentWindow());
    // The clock starts before RefreshDirtyPreview and is read after repaint, which paints at once,
    // so the logged time covers both. When nothing was refreshed, there is neither a repaint nor a
    // log entry.
    const std::int64_t start = vorn::ElapsedMs();
    if (!current || !vorn::RefreshDirtyPreview(*current))
        return;
    repaint();
    appendDebugLog(QStringLiteral("CheckDirty: ") + QString::number(vorn::ElapsedMs() - start)
                   + QStringLiteral(" [ms]"));
}

void WidgetNaviMain::repaintView()
{
    repaint();
}

void WidgetNaviMain::paintEvent(QPaintEvent*)
{
    QColor ground;
    // When no background colour is supplied, the view keeps the one it already has.
    if (documentAreaBackground(ground))
        view.SetBackground(ground.rgba());
    QPainter painter(this);
    view.Draw(&painter, viewOf(activeDocumentWindow()));
}

void WidgetNaviMain::resizeEvent(QResizeEvent*)
{
    // Only the panel's size has changed, so a new composite is not forced.
    updateThumbnail(false);
}

void WidgetNaviMain::mousePressEvent(QMouseEvent* event)
{
    DocumentWindow* window = activeDocumentWindow();
    if (!window)
        return;
    // The mode stays set for the whole drag and is passed on with each move. A button other than
    // right or middle counts as left.
    dragMode = event->button() == Qt::RightButton ? 2 : event->button() == Qt::MiddleButton ? 4 : 1;
    const QPoint p = roundedPosition(event);
    view.OnPointerPress(nullptr, toolsOf(window), p.x(), p.y(), dragMode);
    repaint();
    window->requestFullRepaint();
    setCursor(Qt::ClosedHandCursor);
}

void WidgetNaviMain::mouseMoveEvent(QMouseEvent* event)
{
    DocumentWindow* window = activeDocumentWindow();
    if (!window) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    if (dragMode == 0)
        setCursor(Qt::OpenHandCursor);
    const QPoint p = roundedPosition(event);
    // Moves are passed on even with mode 0, when no button is held, but the miniature and the
    // canvas are repainted only during a drag.
    view.OnPointerMove(nullptr, toolsOf(window), p.x(), p.y(), dragMode);
    if (dragMode != 0) {
        repaint();
        window->requestFullRepaint();
    }
    if (WindowServices* mainWindow = panelMainWindow())
        mainWindow->updateStatusBar();
}

void WidgetNaviMain::mouseReleaseEvent(QMouseEvent*)
{
    DocumentWindow* window = activeDocumentWindow();
    if (!window)
        return;
    view.OnPointerRelease(toolsOf(window));
    dragMode = 0;
    repaint();
    window->invalidateView();
    setCursor(Qt::OpenHandCursor);
}

void WidgetNaviMain::wheelEvent(QWheelEvent* event)
{
    if (event->angleDelta().isNull() && event->pixelDelta().isNull())
        return;
    DocumentWindow* window = activeDocumentWindow();
    if (!window)
        return;
    // The vertical angle delta comes first; the pixel delta stands in when that is 0, as on
    // devices that report only pixels.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->pixelDelta().y();
    const bool invert = vorn::GetEngineContext()->settings->invertWheel;
    // Only the sign counts, so each event is one zoom step whatever its size. With invertWheel
    // off, a delta of -120 zooms in and 120 zooms out; with it on, the two swap.
    viewStep((delta < 0) != invert ? &DocumentWindow::zoomIn : &DocumentWindow::zoomOut);
}

// --- Button row --------------------------------------------------------------------------------

namespace {

// Ties a button to the panel member that holds its action, so one loop can create the actions and
// another can rescale their icons.
struct NaviButton {
    QAction* WidgetNaviPanel::*member;
    const char* icon;
    int text;
};

// The order here is the order on the tool bar, and the constructor places its separators by
// position, so adding or moving a row means adjusting the counts there.
const NaviButton kNaviButtons[] = {
    {&WidgetNaviPanel::actionZoomIn, ":/images/navi_zoom_in.png", 0},
    {&WidgetNaviPanel::actionZoomOut, ":/images/navi_zoom_out.png", 1},
    {&WidgetNaviPanel::actionZoomInit, ":/images/navi_zoom_init.png", 2},
    {&WidgetNaviPanel::actionLeft, ":/images/navi_left.png", 3},
    {&WidgetNaviPanel::actionNorot, ":/images/navi_norot.png", 4},
    {&WidgetNaviPanel::actionRight, ":/images/navi_right.png", 5},
    {&WidgetNaviPanel::actionFlip, ":/images/navi_flip.png", 6},
};

} // namespace

WidgetNaviPanel::WidgetNaviPanel(QWidget* parent) : QWidget(parent)
{
    initPanelResources();
    setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    toolBar = new QToolBar;
    toolBar->setIconSize(QSize(20, 20));
    layout->addWidget(toolBar);
    int n = 0;
    for (const NaviButton& button : kNaviButtons) {
        auto* action = new QAction(QIcon(QString::fromLatin1(button.icon)), tr(""), toolBar);
        action->setStatusTip(naviText(button.text));
        this->*button.member = action;
        toolBar->addAction(action);
        // The increment happens in the first test, so the second sees the new count. Separators
        // follow the third and sixth buttons, leaving zoom, rotation and mirroring as groups.
        if (++n == 3 || n == 6)
            toolBar->addSeparator();
    }
    actionFlip->setCheckable(true);
    connect(actionZoomIn, &QAction::triggered, this, &WidgetNaviPanel::onZoomIn);
    connect(actionZoomOut, &QAction::triggered, this, &WidgetNaviPanel::onZoomOut);
    connect(actionZoomInit, &QAction::triggered, this, &WidgetNaviPanel::onZoomInit);
    connect(actionLeft, &QAction::triggered, this, &WidgetNaviPanel::onLeft);
    connect(actionNorot, &QAction::triggered, this, &WidgetNaviPanel::onNorot);
    connect(actionRight, &QAction::triggered, this, &WidgetNaviPanel::onRight);
    // A click toggles the check mark before onFlip runs; the updatePanel call after the step then
    // sets it again from the view's real state.
    connect(actionFlip, &QAction::triggered, this, &WidgetNaviPanel::onFlip);
}

void WidgetNaviPanel::onZoomIn()
{
    viewStep(&DocumentWindow::zoomIn);
}

void WidgetNaviPanel::onZoomOut()
{
    viewStep(&DocumentWindow::zoomOut);
}

void WidgetNaviPanel::onZoomInit()
{
    viewStep(&DocumentWindow::zoomToFit);
}

void WidgetNaviPanel::onLeft()
{
    viewStep(&DocumentWindow::rotateViewLeft);
}

void WidgetNaviPanel::onRight()
{
    viewStep(&DocumentWindow::rotateViewRight);
}

void WidgetNaviPanel::onNorot()
{
    viewStep(&DocumentWindow::resetViewRotation);
}

void WidgetNaviPanel::onFlip()
{
    viewStep(&DocumentWindow::flipView);
}

void WidgetNaviPanel::updatePanel()
{
    const vorn::CMangaView* current = viewOf(activeDocumentWindow());
    for (QAction* action : {actionZoomIn, actionZoomOut, actionZoomInit, actionLeft, actionRight, actionFlip})
        action->setEnabled(current != nullptr);
    // Resetting needs more than a view: the transform must also report that it is changed.
    actionNorot->setEnabled(current && current->transform->IsTransformed());
    // The check mark follows the view here, so the action's signals are held back to keep this
    // from looking like a user's change.
    const QSignalBlocker blocker(actionFlip);
    actionFlip->setChecked(current && current->transform->IsMirrored());
}

void WidgetNaviPanel::onUiPixelRatioChanged()
{
    for (const NaviButton& button : kNaviButtons) {
        const QString text = naviText(button.text);
        setScaledIcon(this->*button.member, toolBar, QString::fromLatin1(button.icon), text, QString(), 18);
    }
}

// --- Angle bar ---------------------------------------------------------------------------------

WidgetNaviRot::WidgetNaviRot(QWidget* parent) : QWidget(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    toolBar = new QToolBar;
    toolBar->setIconSize(QSize(20, 20));
    layout->addWidget(toolBar);
    slider = new QSlider(Qt::Horizontal);
    // Whole degrees, half a turn either way. The longest number, "-180", fills exactly the four
    // characters that angleText pads to.
    slider->setRange(-180, 180);
    label = new QLabel(angleText(0));
    toolBar->addWidget(slider);
    toolBar->addWidget(label);
    connect(slider, &QSlider::valueChanged, this, &WidgetNaviRot::onSliderChange);
}

QString WidgetNaviRot::angleText(int degrees)
{
    return QString::number(degrees).rightJustified(4, QLatin1Char(' ')) + degreeSuffix();
}

void WidgetNaviRot::updateControl()
{
    const vorn::CMangaView* current = viewOf(activeDocumentWindow());
    // Setting the slider would otherwise call onSliderChange, which would write the rounded value
    // back: a view at 30.4 degrees would be turned to 30 just by being displayed.
    const QSignalBlocker blocker(slider);
    if (!current) {
        if (slider->value() != 0)
            slider->setValue(0);
        slider->setEnabled(false);
        label->setText(QStringLiteral("0") + degreeSuffix());
        label->setEnabled(false);
        return;
    }
    // Rounds to whole degrees, then adds or removes one full turn to land in the slider's range:
    // 350 becomes -10, which an unmirrored view shows as 10.
    double e = std::round(vorn::RadToDeg(current->transform->angle));
    if (e > 180.0)
        e -= 360.0;
    else if (e < -180.0)
        e += 360.0;
    // The slider runs opposite to the transform's angle unless the view is mirrored.
    // onSliderChange applies the same rule in reverse, and the two must stay matched.
    const int g = static_cast<int>(current->transform->IsMirrored() ? e : -e);
    slider->setEnabled(true);
    if (slider->value() != g)
        slider->setValue(g);
    label->setEnabled(true);
    // Set by hand because the blocked slider does not reach onSliderChange, which otherwise
    // updates the label.
    label->setText(angleText(g));
}

void WidgetNaviRot::onSliderChange(int value)
{
    DocumentWindow* window = activeDocumentWindow();
    vorn::CMangaView* current = viewOf(window);
    if (!current)
        return;
    double x = vorn::DegToRad(value);
    if (x > kPi)
        x -= 2.0 * kPi;
    else if (x < -kPi)
        x += 2.0 * kPi;
    // A slider value of 45 sets -45 degrees in a plain view and 45 in a mirrored one, so
    // updateControl reads the same 45 back.
    current->transform->SetAngle(current->transform->IsMirrored() ? x : -x);
    window->requestFullRepaint();
    if (WidgetNavi* navi = naviDock())
        navi->repaint();
    label->setText(angleText(value));
    // Only the button row is refreshed, as the reset button may change state with the angle;
    // slider and label already show the new value.
    if (WidgetNavi* navi = naviDock())
        navi->panel->updatePanel();
    current->UpdateScrollBars();
}

void WidgetNaviRot::onUiPixelRatioChanged()
{
    // The side is cut to whole pixels: a ratio of 1.5 gives 27.
    const int side = static_cast<int>(uiPixelRatio(this, 0) * 18);
    toolBar->setIconSize(QSize(side, side));
}

// --- Dock --------------------------------------------------------------------------------------

WidgetNavi::WidgetNavi(QWidget* parent) : QWidget(parent)
{
    initPanelResources();
    // The three parts are created without a parent; adding them to this widget's layout makes the
    // dock their owner.
    panel = new WidgetNaviPanel;
    rotation = new WidgetNaviRot;
    main = new WidgetNaviMain;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel, 1);
    layout->addWidget(rotation, 1);
    // The large stretch gives nearly all spare height to the miniature rather than to the two
    // control rows.
    layout->addWidget(main, 100);
    rotation->hide();
    miniatureTimer = new QTimer(this);
    // The timer fires once per start, so refreshStaleMiniature has to start it again whenever it
    // puts the work off.
    miniatureTimer->setSingleShot(true);
    connect(miniatureTimer, &QTimer::timeout, this, &WidgetNavi::refreshStaleMiniature);
}

void WidgetNavi::updatePanel()
{
    panel->updatePanel();
    rotation->updateControl();
}

void WidgetNavi::updateRotationControl()
{
    WindowServices* mainWindow = panelMainWindow();
    // With no main window the setting counts as off and the bar is hidden.
    const bool show = mainWindow && mainWindow->mainOptions().showNaviRot;
    rotation->setEnabled(show);
    rotation->setVisible(show);
}

void WidgetNavi::onUiPixelRatioChanged()
{
    panel->onUiPixelRatioChanged();
    rotation->onUiPixelRatioChanged();
}

// Together with showEvent this keeps hiddenByUser in step with the dock's visibility. While
// ignoreVisibilityEvents is set, as it is from construction, neither touches the flag.
void WidgetNavi::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!ignoreVisibilityEvents)
        hiddenByUser = true;
}

void WidgetNavi::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!ignoreVisibilityEvents)
        hiddenByUser = false;
}

// Shows the angle bar during hovering whatever the setting says; leaveEvent hides it again unless
// the setting keeps it.
void WidgetNavi::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    rotation->setEnabled(true);
    rotation->show();
}

void WidgetNavi::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    WindowServices* mainWindow = panelMainWindow();
    if (!(mainWindow && mainWindow->mainOptions().showNaviRot)) {
        rotation->setEnabled(false);
        rotation->hide();
    }
}

// Registering comes first so that controls can find the dock. updateRotationControl gets the main
// window from panelMainWindow, not from this argument, so that lookup must already work here or
// the bar stays hidden.
void WidgetNavi::attachTo(WindowServices& mainWindow)
{
    panelRegistry().naviPanel = this;
    connect(&mainWindow.documentChanges(), &DocumentChanges::changed, this, &WidgetNavi::followChanges);
    onUiPixelRatioChanged();
    updatePanel();
    updateRotationControl();
}

// A forced render already ends in a repaint, so the plain repaint is the alternative, not an
// addition. A running timer is not restarted by further pixel changes; refreshStaleMiniature
// measures the quiet time itself when it fires.
void WidgetNavi::followChanges(DocumentChanges::Changes changes)
{
    using Change = DocumentChanges::Change;
    if (changes & (Change::NavigatorImage | Change::Document))
        main->updateThumbnail(true);
    else if (changes & Change::Navigator)
        main->repaintView();
    if (changes & (Change::NavigatorControls | Change::Document))
        updatePanel();
    // Rendering the miniature after every dab of a stroke would slow the
    // stroke down: it waits until the layer has been still.
    if ((changes & Change::LayerPixels) && !miniatureTimer->isActive())
        miniatureTimer->start(kNaviStillMs);
}

void WidgetNavi::refreshStaleMiniature()
{
    DocumentWindow* window = activeDocumentWindow();
    const vorn::CMangaDocument* document = documentOf(window);
    const vorn::CMangaLayer* layer = document ? document->ActiveLayer() : nullptr;
    // Without an active layer the wait ends here; the next LayerPixels change starts the timer
    // again.
    if (!layer)
        return;
    const vorn::CMangaToolController* tools = toolsOf(window);
    const bool pointerDown = tools && tools->shapeTools && tools->shapeTools->pointerDown;
    const int wait = layer->IsVector() ? kNaviStillVectorMs : kNaviStillMs;
    // Milliseconds since the layer was last modified. A non-vector layer touched 400 ms ago has
    // 600 ms left to wait, and a vector layer touched 1000 ms ago has 2000.
    const int still = static_cast<int>(vorn::ElapsedMs()) - layer->GetModifiedTime();
    // A lock, a busy engine or a held pointer postpones the work even when the layer has been
    // still long enough. The remainder is then zero or negative, and the lower bound of 100 ms
    // keeps the timer from firing in a tight loop.
    if (document->documentLock || vorn::GetEngineBusy() || pointerDown || still < wait) {
        miniatureTimer->start(std::max(kNaviRetryMs, wait - still));
        return;
    }
    main->checkDirty();
}

// The dock is already attached and registered when it is returned, but it has no parent yet, so
// the caller must give it one or own it.
QWidget* createNavigatorDockPanel(WindowServices& mainWindow)
{
    auto* dock = new WidgetNavi;
    dock->attachTo(mainWindow);
    return dock;
}
