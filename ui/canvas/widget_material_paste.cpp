/*
 * Carries one pending paste from beginPaste() to applyPaste() or cancelPaste(), with targetWindow
 * as the state that marks it: non-null means a paste is pending. Pointer and slider handlers first
 * pass guard(), then hand the change to the paste object, which works on the target's view, and
 * ask that window to repaint. Applying or cancelling clears targetWindow, refreshes the window's
 * cursor and hides the bar. The paste object itself outlives both, so the material it has read can
 * serve the next paste.
 */
#include "ui/canvas/widget_material_paste.h"

#include "app/app_context.h"
#include "app/update_flags.h"
#include "ui/kit/window_services.h"
#include "engine/support/numeric.h"
#include "engine/view/material_paste.h"
#include "engine/edit/engine_context.h"
#include "engine/support/dialog_wait.h"
#include "engine/view/tool_controller.h"
#include "l10n/uitext.h"
#include "ui/canvas/widget_child.h"
#include "ui/kit/vertical_line.h"
#include "ui/kit/spin_sliders.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace {

using vorn::kPi;

// Null when there is no main window, no current document window, or when that window holds
// something other than a canvas.
WidgetChild *mainWindowActiveChild() {
  WindowServices *main = windowServices();
  DocumentWindow *active = main ? main->currentChild() : nullptr;
  return active ? qobject_cast<WidgetChild *>(active->widget()) : nullptr;
}

WidgetMaterialPaste *theProgramBar = nullptr;

QString materialText(int id) {
  return UiText::material(AppContext::instance(), id);
}

} // namespace

WidgetMaterialPaste::WidgetMaterialPaste(QWidget *parent)
    : QWidget(parent), activeWindow(mainWindowActiveChild) {
  mRot = new WidgetComboSlider(0, -180, 180, materialText(1501), this);
  mRot->setObjectName(QStringLiteral("mRot"));
  mZoom = new WidgetComboSlider(100, 10, 200, materialText(1502), this);
  mZoom->setObjectName(QStringLiteral("mZoom"));
  buttons = new QDialogButtonBox(
      QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  // Both calls use the two sliders and the button box, so all three must exist by now.
  setupLayout();
  connectSignals();
  if (!theProgramBar)
    theProgramBar = this;
}

WidgetMaterialPaste::~WidgetMaterialPaste() {
  // A bar that was not registered leaves the pointer to the registered one alone.
  if (theProgramBar == this)
    theProgramBar = nullptr;
}

WidgetMaterialPaste *WidgetMaterialPaste::programBar() { return theProgramBar; }

QString &WidgetMaterialPaste::librarySettingsFolder() {
  // One string shared by the whole program, empty until a caller assigns through the returned
  // reference.
  static QString folder;
  return folder;
}

void WidgetMaterialPaste::setupLayout() {
  auto *row = new QHBoxLayout;
  row->setMargin(0);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new QLabel(materialText(1503), this), 0);
  row->addWidget(mRot, 0);
  row->addWidget(new WidgetVLine(this), 0);
  row->addWidget(new QLabel(materialText(1504), this), 0);
  row->addWidget(mZoom, 0);
  row->addSpacing(10);
  row->addStretch(0);
  row->addWidget(buttons, 0);
  setLayout(row);
}

// Each slider reports twice over: valueChanging leads to a paste call with true as its last
// argument, valueChanged to the same call with false.
void WidgetMaterialPaste::connectSignals() {
  connect(buttons, &QDialogButtonBox::accepted, this,
          &WidgetMaterialPaste::applyPaste);
  connect(buttons, &QDialogButtonBox::rejected, this,
          &WidgetMaterialPaste::cancelPaste);
  connect(mRot, &WidgetComboSlider::valueChanged, this,
          &WidgetMaterialPaste::on_mRot_valueChanged);
  connect(mRot, &WidgetComboSlider::valueChanging, this,
          &WidgetMaterialPaste::on_mRot_valueChanging);
  connect(mZoom, &WidgetComboSlider::valueChanged, this,
          &WidgetMaterialPaste::on_mZoom_valueChanged);
  connect(mZoom, &WidgetComboSlider::valueChanging, this,
          &WidgetMaterialPaste::on_mZoom_valueChanging);
}

// Asks activeWindow afresh on every call. With nothing pending it fails too, and cancelPaste()
// then just hides the bar. After false targetWindow is null, so a caller must return without
// touching view().
bool WidgetMaterialPaste::guard() {
  if (!targetWindow || !activeWindow || activeWindow() != targetWindow) {
    cancelPaste();
    return false;
  }
  return true;
}

// Needs a target whose editor has a view. beginPaste() checks for the view before it sets the
// target, and the handlers call guard() first.
vorn::CMangaView &WidgetMaterialPaste::view() const {
  return *targetWindow->editor().View();
}

void WidgetMaterialPaste::beginPaste(double x, double y, const QString &path,
                                     bool isTile) {
  if (targetWindow)
    cancelPaste();
  if (!paste)
    paste = std::make_unique<vorn::CMangaMaterialPaste>(
        vorn::GetEngineContext()->settings.get());
  // The target is still null here, so a change signal from these resets would stop at guard() and
  // not reach the paste.
  mRot->resetValue();
  mZoom->resetValue();
  dragging = false;
  lastX = 0.0;
  lastY = 0.0;
  WidgetChild *window = activeWindow ? activeWindow() : nullptr;
  if (!window || !window->editor().View())
    return;
  const std::wstring file = path.toStdWString();
  // The paste keeps the last material read, so a second paste of the same
  // file does not read it again.
  if (!paste->HasPath(file, isTile) && !paste->Load(file, isTile))
    return;
  // The paste must now hold this very file in this tile mode before it may start; the same file in
  // the other mode does not count as a match.
  if (!paste->HasPath(file, isTile))
    return;
  // The target is only set once the paste really runs: a target without a
  // visible bar would take the window's pointer input with nothing to show.
  targetWindow = window;
  // view() goes through targetWindow, so the target has to be set before Begin() and may be
  // cleared only after ClearPreview().
  if (!paste->Begin(view(), x, y)) {
    paste->ClearPreview(view());
    targetWindow = nullptr;
    return;
  }
  window->updateToolCursor();
  show();
  window->requestFullRepaint();
}

void WidgetMaterialPaste::onPointerPress(QPointF p) {
  if (!guard())
    return;
  lastX = p.x();
  lastY = p.y();
  dragging = true;
}

// Sends the step since the last event, not the distance from the press. A press at (100, 50) and a
// move to (110, 45) give (10, -5), and the next step is measured from (110, 45).
void WidgetMaterialPaste::onPointerMove(QPointF p) {
  if (!guard() || !dragging)
    return;
  if (paste->MoveBy(view(), p.x() - lastX, p.y() - lastY, true))
    targetWindow->requestFullRepaint();
  lastX = p.x();
  lastY = p.y();
}

// Sends the remaining step with false, which ends the run of moves sent with true. A release
// without a press before it is ignored.
void WidgetMaterialPaste::onPointerRelease(QPointF p) {
  if (!guard() || !dragging)
    return;
  if (paste->MoveBy(view(), p.x() - lastX, p.y() - lastY, false))
    targetWindow->requestFullRepaint();
  dragging = false;
  lastX = 0.0;
  lastY = 0.0;
}

// A refused rotation or zoom drops the whole paste, not just the one change.
void WidgetMaterialPaste::afterSliderCall(bool ok) {
  if (ok)
    targetWindow->requestFullRepaint();
  else
    cancelPaste();
}

// Degrees become radians: 90 gives half of pi.
void WidgetMaterialPaste::on_mRot_valueChanging(int v) {
  if (guard())
    afterSliderCall(paste->SetRotation(view(), v / 180.0 * kPi, true));
}

void WidgetMaterialPaste::on_mRot_valueChanged(int v) {
  if (guard())
    afterSliderCall(paste->SetRotation(view(), v / 180.0 * kPi, false));
}

// Percent becomes a factor: 150 gives 1.5.
void WidgetMaterialPaste::on_mZoom_valueChanging(int v) {
  if (guard())
    afterSliderCall(paste->SetZoom(view(), v / 100.0, true));
}

void WidgetMaterialPaste::on_mZoom_valueChanged(int v) {
  if (guard())
    afterSliderCall(paste->SetZoom(view(), v / 100.0, false));
}

// Clamps first, so 270 becomes 180. The handler is called directly, so the paste gets the angle
// whether or not setValue() emits a signal.
void WidgetMaterialPaste::setRotationDegrees(int degrees) {
  const int v = std::clamp(degrees, -180, 180);
  mRot->setValue(v);
  on_mRot_valueChanged(v);
}

int WidgetMaterialPaste::rotationDegrees() const { return mRot->value(); }

void WidgetMaterialPaste::applyPaste() {
  if (!guard())
    return;
  // The paste stays pending until its window may take an undo step.
  if (targetWindow->isBusy())
    return;
  // Kept in a local because targetWindow is cleared before the window's cursor is refreshed, when
  // isPasting() must already be false.
  WidgetChild *window = targetWindow;
  // Must be paired with EndDialogWait() below; a return added in between would leave the wait
  // open.
  vorn::BeginDialogWait();
  paste->Apply(window->editor().Tools()->EditContext());
  window->updateLayout();
  if (WindowServices *main = windowServices())
    main->updatePanels(UpdateFlags::NAVI_R);
  vorn::EndDialogWait();
  targetWindow = nullptr;
  window->updateToolCursor();
  hide();
}

void WidgetMaterialPaste::cancelPaste() {
  if (WidgetChild *window = targetWindow) {
    // Cleared before the calls below, so a nested cancelPaste() finds nothing pending. That is
    // also why the view is taken from the local window and not through view().
    targetWindow = nullptr;
    if (window->editor().View())
      paste->ClearPreview(*window->editor().View());
    window->updateToolCursor();
  }
  targetWindow = nullptr;
  dragging = false;
  hide();
}

// A plain QWidget subclass gets its style sheet background drawn only when it paints PE_Widget
// itself.
void WidgetMaterialPaste::paintEvent(QPaintEvent *) {
  QStyleOption option;
  option.initFrom(this);
  QPainter painter(this);
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
