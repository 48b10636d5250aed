#pragma once
// Widgets that show engine images: VornImageView composes three layers of
// its own size (background, source, foreground) into a display image and
// paints it; PreparedVornImageView adds a source image that a subclass
// scales or tiles and that stands centred in the source layer.
//
// Resizes are collected and applied on the next tick of a 200 ms coarse
// timer that starts at the first show, so dragging a dock's edge does not
// resample a picture on every pixel of the drag. Application thread only.
#include "engine/image/image32.h"
#include "engine/image/image_view.h"
#include "engine/support/rect.h"

#include <QWidget>

class VornImageView : public QWidget {
    Q_OBJECT
public:
    explicit VornImageView(QWidget* parent = nullptr);
    ~VornImageView() override;

    // Every layer resized to the widget and drawn again, then the whole view
    // composed. A layer that cannot be resized stops it; the previous display
    // stays.
    void rebuild();
    // The area asked for so far composed into the display and repainted at
    // once.
    void compose();

    const vorn::CImageView& display() const { return mDisplay; }
    const vorn::TRect& dirtyArea() const { return mDirty; }

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // Each draws its layer; `force` asks for the content to be prepared
    // again even when the size did not change.
    virtual bool drawBackground(bool force);
    virtual bool drawSource(bool force);
    virtual bool drawForeground(bool force);

    vorn::CImageView mDisplay;
    vorn::TRect mDirty;
    vorn::CImage32 mBackground{1, 1};
    vorn::CImage32 mSourceLayer{1, 1};
    vorn::CImage32 mForeground{1, 1};

private:
    bool mFirstShow = true;
    bool mResized = false;
    int mTimerId = 0;
};

class PreparedVornImageView : public VornImageView {
    Q_OBJECT
public:
    explicit PreparedVornImageView(QWidget* parent = nullptr);

    // The image to show (owned by the caller, or by a subclass); null shows
    // nothing.
    void setSource(vorn::CImage32* source);
    vorn::CImage32* source() const { return mSource; }

    // Where the prepared image stands in the source layer (all zero while
    // there is none), and the prepared image itself.
    const vorn::TRect& placement() const { return mPlacement; }
    const vorn::CImage32& prepared() const { return mPrepared; }

public slots:
    // The old picture cleared, the source prepared and centred again, the
    // view composed and repainted.
    void sourceChanged();

protected:
    // The prepared image centred in the source layer. The source is made
    // again only when forced or when both sides of the layer changed by a
    // step of ten pixels; otherwise the prepared image only moves.
    bool drawSource(bool force) override;
    // Fills mPrepared from mSource for a source layer of W x H and sets the
    // width and height of mPlacement.
    virtual bool prepareSource(bool force) = 0;

    vorn::CImage32* mSource = nullptr;
    vorn::CImage32 mPrepared{1, 1};
    vorn::TRect mPlacement;
    int mLastWidth = -1;
    int mLastHeight = -1;
};
