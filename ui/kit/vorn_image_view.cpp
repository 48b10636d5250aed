/*
 * Merges stacked layers into one image and paints that. The first show calls rebuild and starts
 * the timer; resizeEvent just sets a flag, and a tick that finds it set rebuilds. rebuild sizes
 * the layers and draws them through virtual calls, then compose merges the area in mDirty and
 * repaints it. In PreparedVornImageView a changed source goes straight to compose, without a
 * rebuild.
 */
#include "ui/kit/vorn_image_view.h"

#include <QPainter>
#include <QTimerEvent>

namespace {

constexpr int kResizeTickMs = 200;
// The checkerboard behind every picture: 4 x 4 squares, light grey first.
constexpr vorn::TBpp32 kCheckerA = 0xFFF0F0F0u;
constexpr vorn::TBpp32 kCheckerB = 0xFFFFFFFFu;
constexpr int kCheckerPeriod = 8;

} // namespace

VornImageView::VornImageView(QWidget* parent) : QWidget(parent) {}

VornImageView::~VornImageView()
{
    if (mTimerId != 0)
        killTimer(mTimerId);
}

void VornImageView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!mFirstShow)
        return;
    rebuild();
    mTimerId = startTimer(kResizeTickMs, Qt::CoarseTimer);
    mFirstShow = false;
}

void VornImageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    mResized = true;
}

void VornImageView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != mTimerId) {
        QWidget::timerEvent(event);
        return;
    }
    if (mResized) {
        rebuild();
        mResized = false;
    }
}

void VornImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Draws the merged image alone, so an expose does not touch the layers.
    mDisplay.Draw(&painter);
}

void VornImageView::rebuild()
{
    const int w = width();
    const int h = height();
    if (!mDisplay.Resize(w, h))
        return;
    if (!mBackground.Resize(w, h))
        return;
    drawBackground(false);
    if (!mSourceLayer.Resize(w, h))
        return;
    mSourceLayer.Fill(0);
    drawSource(false);
    if (!mForeground.Resize(w, h))
        return;
    mForeground.Fill(0);
    drawForeground(false);
    mDirty = vorn::TRect(0, 0, w, h);
    compose();
}

void VornImageView::compose()
{
    const vorn::TRect& r = mDirty;
    // Copying the background first wipes the previous composition in the area, so composing twice
    // does not stack translucent layers on themselves.
    vorn::TPaintOp32 copy;
    copy.mode = vorn::EPaintMode::kCopy;
    // Colour-only: the display keeps its own alpha.
    vorn::TPaintOp32 over;
    over.mode = vorn::EPaintMode::kColourNormal;
    (void)mDisplay.BlitRect(copy, r.x, r.y, mBackground, r.x, r.y, r.width, r.height);
    (void)mDisplay.BlitRect(over, r.x, r.y, mSourceLayer, r.x, r.y, r.width, r.height);
    (void)mDisplay.BlitRect(over, r.x, r.y, mForeground, r.x, r.y, r.width, r.height);
    // The area is not reset: it only grows until the next rebuild.
    repaint(QRect(r.x, r.y, r.width, r.height));
}

bool VornImageView::drawBackground(bool)
{
    return mBackground.FillChecker(kCheckerA, kCheckerB, kCheckerPeriod);
}

bool VornImageView::drawSource(bool)
{
    return true;
}

bool VornImageView::drawForeground(bool)
{
    return true;
}

// --- PreparedVornImageView ------------------------------------------------------------

PreparedVornImageView::PreparedVornImageView(QWidget* parent) : VornImageView(parent) {}

// Before the first show this works on the initial 1 x 1 layer. A first rebuild at 200 x 100
// prepares the picture again, because 1 / 10 differs from both 20 and 10.
void PreparedVornImageView::setSource(vorn::CImage32* source)
{
    mSource = source;
    sourceChanged();
}

void PreparedVornImageView::sourceChanged()
{
    drawSource(true);
    drawForeground(true);
    compose();
}

bool PreparedVornImageView::drawSource(bool force)
{
    // The old place joins the area too, so compose also redraws the pixels the picture leaves.
    if (!mPlacement.IsNull()) {
        (void)mSourceLayer.FillRect(mPlacement.x, mPlacement.y, mPlacement.width, mPlacement.height, 0);
        mDirty.Unite(mPlacement);
    }
    if (!mSource) {
        mPlacement = vorn::TRect();
        // -1 / 10 is 0, so a layer with both sides at least ten pixels long counts as changed at
        // the next rebuild.
        mLastWidth = -1;
        mLastHeight = -1;
        return true;
    }
    const int w = mSourceLayer.width;
    const int h = mSourceLayer.height;
    // Both sides must have moved by a step of ten pixels: widening a dock
    // alone only re-centres the picture.
    const bool again = force || (mLastWidth == 0 && mLastHeight == 0) ||
                       (mLastWidth / 10 != w / 10 && mLastHeight / 10 != h / 10);
    // From 400 x 300 to 900 x 305 only the width changes its tens, so the picture just moves; 410
    // x 310 prepares it again.
    if (again) {
        prepareSource(force);
        mLastWidth = w;
        mLastHeight = h;
    }
    mPlacement.x = (w - mPlacement.width) / 2;
    mPlacement.y = (h - mPlacement.height) / 2;
    (void)mSourceLayer.Copy(mPlacement.x, mPlacement.y, mPrepared);
    mDirty.Unite(mPlacement);
    return true;
}
