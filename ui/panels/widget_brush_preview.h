#pragma once
// The brush preview dock: on the left the current brush's size as two
// discs (full and smallest size, at the active canvas's zoom), on the right
// a sample stroke drawn by the brush engine. A click puts the brush back to
// its registered size. GUI thread only.
#include "ui/kit/brush_preview_redraw.h"

#include "engine/image/image32.h"
#include "engine/image/image_view.h"
#include "engine/support/lua_sandbox.h"

#include <QWidget>

#include <memory>
#include <string>

// What choosing a brush hands the preview: its sample stroke runs on the
// script the list just loaded (runScript false: that script failed, no
// stroke), and the error the stroke met comes back in `failure`.
struct BrushTipRequest {
    bool runScript = true;
    std::unique_ptr<vorn::CLuaSandbox> loadedScript;
    std::string failure;
};

class WidgetBrushPreview : public QWidget {
    Q_OBJECT
public:
    explicit WidgetBrushPreview(QWidget* parent = nullptr);
    ~WidgetBrushPreview() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Redraws the sample stroke (no repaint); for a script brush, the error
    // that stopped its script (load or stroke), else empty. A stroke that
    // memory ran out for shows as not drawn and is drawn again later. Without
    // runScript a script brush's stroke is left out: its script just failed
    // and is not run again. loadedScript: the current brush's script as the
    // reading of its settings left it loaded, run instead of a fresh load.
    std::string renderBrushTip(bool runScript = true, std::unique_ptr<vorn::CLuaSandbox> loadedScript = nullptr);
    // Redraws the size picture, composes both pictures and repaints.
    void updatePreview();
    // The zoom of the active canvas window, 1 without one.
    static double canvasZoom();

    bool hiddenByUser = false;
    // A sample stroke that could not be drawn waits for its next try.
    BrushPreviewRedraw redraw;
    bool ignoreVisibilityEvents = true;
    vorn::CImageView view;
    vorn::CImageView sizeImage;
    vorn::CImage32 strokeImage;

signals:
    // A click put the brush back to its registered size: the list and the
    // controls follow.
    void brushSizeReset();

public slots:
    void onUiPixelRatioChanged();
    // The sample stroke again, then the pictures.
    void refreshTip();
    // The pictures, after the stroke when the tip changed.
    void followBrush(bool tipChanged);
    // A newly chosen brush, under the wait cursor.
    void showChosenBrush(BrushTipRequest& request);

protected:
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
