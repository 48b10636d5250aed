/*
 * Plays frames on a timer: an event of the dialog's own timer leads to tick, which has the frame
 * widget step its counter, render that position or copy it from the cache, and repaint at once;
 * then the title gets the measured rate. A new frame is composed at document size, scaled to fit
 * the widget, flattened on white and bordered before it is cached. Cached pictures fit one widget
 * size and one quality, so a resize or a click on the quality box empties the cache.
 */
#include "ui/dialogs/dialog_onion_play.h"

#include "ui/dialogs/dialog_placement.h"
#include "ui/kit/panel_context.h"

#include "app/interface_utils.h"

#include "engine/blend/paint_op.h"
#include "engine/compose/tiled_blit.h"
#include "engine/document/banded_composite.h"
#include "engine/document/manga_document.h"
#include "engine/document/onion_skin.h"
#include "engine/image/line_draw.h"
#include "engine/image/tiled_scale.h"
#include "engine/support/clock.h"
#include "engine/support/rect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

struct Rate {
    const char* text;
    int periodMs;
};

// The combo box lists these rows in this order, so its index is also the index into this table.
// periodOf repeats the table's extent as a literal bound and has to follow when rows are added or
// removed.
constexpr Rate kRates[] = {
    {"30 fps (33ms)", 33},  {"24 fps (42ms)", 42},   {"12 fps (83ms)", 83},   {"10 fps (100ms)", 100},
    {" 8 fps (125ms)", 125}, {" 6 fps (167ms)", 167}, {" 5 fps (200ms)", 200}, {" 4 fps (250ms)", 250},
    {" 3 fps (333ms)", 333}, {" 2 fps (500ms)", 500},
};
constexpr int kDefaultRate = 4;
// Eight clock readings span seven intervals, which is what the title's average covers.
constexpr std::size_t kTickReadings = 8;

// Transparent parts turn white; every pixel becomes opaque.
void flattenOnWhite(vorn::CImage32& image)
{
    for (int y = 0; y < image.height; ++y) {
        vorn::TBpp32* row = image.PixelPtrFast(0, y);
        for (int x = 0; x < image.width; ++x) {
            const vorn::TBpp32 p = row[x];
            const unsigned a = p >> 24;
            vorn::TBpp32 out = 0xff000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                const unsigned c = (p >> shift) & 0xffu;
                // Blends each channel over white; adding 127 rounds to nearest. Black at alpha 128
                // gives (0 + 255 * 127 + 127) / 255 = 127, and alpha 0 gives 255 whatever colour
                // the pixel holds.
                out |= ((c * a + 255u * (255u - a) + 127u) / 255u) << shift;
            }
            row[x] = out;
        }
    }
}

void drawFrameBorder(vorn::CImage32& image)
{
    const int w = std::max(image.width - 1, 1);
    const int h = std::max(image.height - 1, 1);
    constexpr vorn::TBpp32 black = 0xff000000u;
    constexpr std::uint8_t opacity = 64;
    vorn::DrawLine32(image, 0, 0, w, 0, black, opacity);
    vorn::DrawLine32(image, 0, h, w, h, black, opacity);
    // The vertical lines leave out the first and last row, which the horizontal ones have drawn;
    // at this partial opacity a second pass would darken the corners.
    vorn::DrawLine32(image, 0, 1, 0, h - 1, black, opacity);
    vorn::DrawLine32(image, w, 1, w, h - 1, black, opacity);
}

} // namespace

// --- Frame view ----------------------------------------------------------------------------------

WidgetOnionFrame::WidgetOnionFrame(QWidget* parent)
    : QWidget(parent), cache_(kCacheSlots), cached_(kCacheSlots, 0)
{
    // Asked again for each frame, so playback follows a change of the active window. A caller may
    // put another source here.
    documentSource = [] { return documentOf(activeDocumentWindow()); };
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
}

QSize WidgetOnionFrame::sizeHint() const
{
    return QSize(512, 512);
}

// Shrinking the images to one pixel gives up their contents, not just the marks. The counter and
// the current frame stay, so playback goes on from the same place and the last picture remains
// until the next one is made.
void WidgetOnionFrame::clearCache()
{
    std::fill(cached_.begin(), cached_.end(), 0);
    for (vorn::CImage32& image : cache_)
        (void)image.Resize(1, 1);
    cachedBytes_ = 0;
    fromCache = false;
}

void WidgetOnionFrame::advanceFrame(bool highQuality)
{
    // Stepping comes before rendering, so with several frames the first one played is position 1,
    // and position 0 follows at the end of the loop.
    ++counter;
    renderFrame(highQuality);
}

void WidgetOnionFrame::renderFrame(bool highQuality)
{
    vorn::CMangaDocument* document = documentSource ? documentSource() : nullptr;
    // Without a document or its onion skin the previous frame stays on display, whereas an empty
    // list below removes it.
    if (!document || !document->onionSkin)
        return;
    vorn::TFrameList list;
    int baseIndex = 0;
    list.BuildWithoutBase(*document->onionSkin, &baseIndex);
    fromCache = false;
    const int n = list.Count();
    // A document without layers has nothing to play.
    if (n == 0) {
        hasFrame = false;
        return;
    }
    // The counter runs on freely and is reduced here, so the list may grow or shrink between
    // ticks: counter 7 with 5 frames is position 2, with 3 frames position 1.
    const int position = static_cast<int>(counter % static_cast<std::uint32_t>(n));
    const bool useCache = n <= kCacheSlots;
    const std::size_t slot = static_cast<std::size_t>(position);
    // The slot depends on the position alone. Anything else that alters the scaled picture, such
    // as size or quality, has to go through clearCache.
    if (useCache && cached_[slot]) {
        hasFrame = frame.Assign(cache_[slot]);
        fromCache = true;
        return;
    }
    hasFrame = renderInto(*document, list.items, position, baseIndex, highQuality);
    const std::int64_t bytes = std::int64_t(frame.width) * frame.height * 4;
    // The budget is tested before the copy is made. At 800 x 600 a frame takes 1,920,000 bytes, so
    // 279 fit in 512 MiB; later ones leave their slot unmarked and are rendered anew on each pass.
    if (hasFrame && useCache && cachedBytes_ + bytes <= kCacheBudgetBytes && cache_[slot].Assign(frame)) {
        cached_[slot] = 1;
        cachedBytes_ += bytes;
    }
}

bool WidgetOnionFrame::renderInto(vorn::CMangaDocument& document, const std::vector<std::int32_t>& frames,
                                  int position, int baseIndex, bool highQuality)
{
    vorn::TiledImage32 rendered;
    if (!rendered.Resize(document.width, document.height))
        return false;
    const std::vector<int> indices(frames.begin(), frames.end());
    vorn::RenderFrameLayer(rendered, document, indices, position, baseIndex);
    vorn::TRect fitted;
    vorn::FitAspect(display.width, display.height, document.width, document.height, fitted);
    // A very long or narrow document can fit with a side of zero, hence the minimum of one pixel.
    if (!frame.Resize(std::max(fitted.width, 1), std::max(fitted.height, 1)))
        return false;
    // Quality affects this scaling only; the composition above is the same either way.
    const int mode = highQuality ? vorn::kScaleBoxAverage : vorn::kScaleNearest;
    if (!vorn::ScaleTiled32ToImage32(frame, rendered, 0, 0, frame.width, frame.height, mode, nullptr))
        return false;
    flattenOnWhite(frame);
    // Drawn after scaling, so the line is not thinned or lost when a large document is reduced.
    drawFrameBorder(frame);
    return true;
}

void WidgetOnionFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    (void)display.Resize(std::max(width(), 1), std::max(height(), 1));
    // The stored frames were scaled for the old size.
    clearCache();
}

void WidgetOnionFrame::paintEvent(QPaintEvent*)
{
    const int h = display.height;
    for (int y = 0; y < h; ++y) {
        // A grey gradient from white at the top to about half grey at the bottom. With 256 rows,
        // the last has t = 254 and v = (255 * 1 + 128 * 254) / 255 = 128.
        const unsigned t = static_cast<unsigned>(y) * 255u / static_cast<unsigned>(h);
        const unsigned v = (255u * (255u - t) + 128u * t) / 255u;
        display.FillRect(0, y, display.width, 1, 0xff000000u | (v << 16) | (v << 8) | v);
    }
    if (hasFrame) {
        vorn::TPaintOp32 op;
        op.mode = vorn::EPaintMode::kNormal;
        vorn::BlitImage32To32(op, display, display.width / 2 - frame.width / 2, display.height / 2 - frame.height / 2,
                              frame, 0, 0, frame.width, frame.height);
    }
    QPainter painter(this);
    display.DrawAt(&painter, 0, 0);
}

// --- Dialog -----------------------------------------------------------------------------------

DialogOnionPlay::DialogOnionPlay(QWidget* parent) : QDialog(parent)
{
    removeContextHelpButton(this);
    setContentsMargins(0, 0, 0, 0);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    view = new WidgetOnionFrame(this);
    box->addWidget(view);

    auto* row = new QHBoxLayout;
    rateCombo = new QComboBox(this);
    for (const Rate& rate : kRates)
        rateCombo->addItem(QString::fromLatin1(rate.text));
    rateCombo->setCurrentIndex(kDefaultRate);
    highQualityCheck = new QCheckBox(QStringLiteral("High Quality"), this);
    highQualityCheck->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    row->addWidget(rateCombo);
    row->addWidget(highQualityCheck);
    row->addWidget(buttons);
    box->addLayout(row);

    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(rateCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DialogOnionPlay::onCombo);
    connect(highQualityCheck, &QCheckBox::clicked, this, &DialogOnionPlay::onCheckHQ);
    // The combo box got its index before its signal was connected, so onCombo has not run and the
    // first timer is started by hand.
    period_ = kRates[kDefaultRate].periodMs;
    timerId_ = startTimer(period_, Qt::CoarseTimer);
}

QSize DialogOnionPlay::sizeHint() const
{
    return QSize(480, 320);
}

int DialogOnionPlay::periodOf(int index)
{
    // The last row, index 9, takes the fallback, which equals its own 500 ms. So does -1, the
    // index of a combo box without a selection.
    return index >= 0 && index <= 8 ? kRates[index].periodMs : 500;
}

void DialogOnionPlay::setRateIndex(int index)
{
    rateCombo->setCurrentIndex(index);
}

int DialogOnionPlay::rateIndex() const
{
    return rateCombo->currentIndex();
}

void DialogOnionPlay::onCombo(int index)
{
    // A Qt timer keeps its interval, so a new rate needs a new timer. The old readings are kept,
    // and the title mixes both rates until they have been pushed out.
    if (timerId_)
        killTimer(timerId_);
    period_ = periodOf(index);
    timerId_ = startTimer(period_, Qt::CoarseTimer);
}

void DialogOnionPlay::onCheckHQ()
{
    // Frames scaled at the other quality would otherwise keep coming from the cache.
    view->clearCache();
}

void DialogOnionPlay::showEvent(QShowEvent* event)
{
    // Centred at every showing; nothing is remembered.
    placeDialog(this, RememberedDialogPosition());
    QDialog::showEvent(event);
}

void DialogOnionPlay::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == timerId_)
        tick();
}

void DialogOnionPlay::tick()
{
    view->advanceFrame(highQualityCheck->isChecked());
    // Paints before returning, unlike update(), so the time spent painting counts in the measured
    // interval.
    view->repaint();
    // This tick's own reading is added further down, so the first rate appears on the third tick
    // and lags by one.
    if (ticks_.size() >= 2) {
        std::uint32_t sum = 0;
        for (std::size_t i = 1; i < ticks_.size(); ++i)
            sum += static_cast<std::uint32_t>(ticks_[i] - ticks_[i - 1]);
        // Whole milliseconds: seven intervals adding up to 910 give 130, shown as 7.7 fps. An
        // average of 0 would divide by zero and leaves the title as it was.
        const std::uint32_t average = sum / static_cast<std::uint32_t>(ticks_.size() - 1);
        if (average != 0) {
            QString title = QString::number(1000.0 / average, 'f', 1) + QStringLiteral(" fps");
            if (view->fromCache)
                title += QStringLiteral(" (cached)");
            setWindowTitle(title);
        }
    }
    ticks_.push_back(vorn::ElapsedMs());
    if (ticks_.size() > kTickReadings)
        ticks_.pop_front();
}
