#pragma once
// Plays the onion-skin frames of the active document (every top-level layer
// or folder, bottom first) in an endless loop, fitted to the window, at a
// rate chosen from a list, with the measured rate in the title. Rendered
// frames are cached per position, so later passes cost a copy.
#include "engine/image/image32.h"
#include "engine/image/image_view.h"

#include <QDialog>

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;

namespace vorn {
class CMangaDocument;
}

class WidgetOnionFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCacheSlots = 1024;
    // Cached frames together stay below this many bytes; later positions
    // render at every pass.
    static constexpr std::int64_t kCacheBudgetBytes = std::int64_t(512) << 20;

    explicit WidgetOnionFrame(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // Renders, or takes from the cache, the frame of the current counter.
    void renderFrame(bool highQuality);
    void advanceFrame(bool highQuality);
    void clearCache();

    // The document played; the active canvas window's by default.
    std::function<vorn::CMangaDocument*()> documentSource;

    std::uint32_t counter = 0;
    // The last frame shown came from the cache.
    bool fromCache = false;
    // A frame was rendered since the list was last found empty.
    bool hasFrame = false;
    vorn::CImage32 frame;
    vorn::CImageView display;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool renderInto(vorn::CMangaDocument& document, const std::vector<std::int32_t>& frames, int position,
                    int baseIndex, bool highQuality);

    std::vector<vorn::CImage32> cache_;
    std::vector<std::uint8_t> cached_;
    std::int64_t cachedBytes_ = 0;
};

class DialogOnionPlay : public QDialog {
    Q_OBJECT
public:
    explicit DialogOnionPlay(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    void setRateIndex(int index);
    int rateIndex() const;
    // The timer period of a rate index: 500 ms outside 0..8.
    static int periodOf(int index);
    int timerPeriod() const { return period_; }
    // One step of playback: the next frame, then the measured rate.
    void tick();

    WidgetOnionFrame* view = nullptr;
    QComboBox* rateCombo = nullptr;
    QCheckBox* highQualityCheck = nullptr;

public slots:
    void onCombo(int index);
    void onCheckHQ();

protected:
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int timerId_ = 0;
    int period_ = 0;
    std::deque<std::int64_t> ticks_;
};
