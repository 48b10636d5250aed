#pragma once
// The material paste bar below the document area. A tile or tone dropped
// from the material panel is not written at once: the bar holds a pending
// paste on one canvas window, shows it as a live pattern preview, lets the
// pointer drag it and the sliders turn and scale it, and OK fills the
// active layer as one undo step. Any sign that the user moved on to another
// window drops the paste rather than filling the wrong document.
#include <QPointF>
#include <QWidget>

#include <functional>
#include <memory>

class QDialogButtonBox;
class WidgetChild;
class WidgetComboSlider;

namespace vorn {
class CMangaMaterialPaste;
class CMangaView;
} // namespace vorn

class WidgetMaterialPaste : public QWidget {
  Q_OBJECT
public:
  explicit WidgetMaterialPaste(QWidget *parent = nullptr);
  ~WidgetMaterialPaste() override;

  // Starts a paste of the material file at `path` on the active canvas
  // window at a document point; `isTile` repeats the pattern. When the
  // file cannot be read the bar stays idle, so the window's pointer input
  // is not swallowed by a paste nobody can see.
  void beginPaste(double x, double y, const QString &path, bool isTile);
  // The target window's pointer input while the paste is pending, in
  // canvas-widget pixels.
  void onPointerPress(QPointF p);
  void onPointerMove(QPointF p);
  void onPointerRelease(QPointF p);

  bool isPasting() const { return targetWindow != nullptr; }
  WidgetChild *target() const { return targetWindow; }
  void setRotationDegrees(int degrees);
  int rotationDegrees() const;

  // The active canvas window; the main window's by default, replaceable
  // for a bar that lives without one.
  std::function<WidgetChild *()> activeWindow;

  // The program's one bar (the first made and still alive), or null.
  static WidgetMaterialPaste *programBar();
  // The material library's settings folder (ends in "/"), where dropped
  // items without a full path of their own live; set with the panel.
  static QString &librarySettingsFolder();

  WidgetComboSlider *mRot = nullptr;
  WidgetComboSlider *mZoom = nullptr;
  QDialogButtonBox *buttons = nullptr;

public slots:
  void applyPaste();
  void cancelPaste();
  void on_mRot_valueChanging(int v);
  void on_mRot_valueChanged(int v);
  void on_mZoom_valueChanging(int v);
  void on_mZoom_valueChanged(int v);

protected:
  virtual void setupLayout();
  void paintEvent(QPaintEvent *event) override;

private:
  void connectSignals();
  // False (with the paste dropped) unless the target is still the active
  // window.
  bool guard();
  vorn::CMangaView &view() const;
  void afterSliderCall(bool ok);

  WidgetChild *targetWindow = nullptr;
  std::unique_ptr<vorn::CMangaMaterialPaste> paste;
  double lastX = 0.0;
  double lastY = 0.0;
  bool dragging = false;
};
