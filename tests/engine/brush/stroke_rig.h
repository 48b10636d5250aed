#pragma once
// A small stand-in for the stroke tool: a layer store of each depth with its
// copy at stroke start, the document's work buffer, a brush, a path and a
// renderer. Draw() replays a fixed list of samples the way the stroke tool
// feeds them (newest segment per accepted sample) and completes the tail as
// the stroke end does, offering the last sample three more times.
#include "engine/brush/brush_renderer.h"
#include "engine/brush/stroke_path.h"
#include "engine/image/tiled_image.h"
#include "engine/image/tiled_work_buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorn::test {

struct TRecordedSample {
    double x;
    double y;
    double pressure;
};

struct TStrokeRig {
    int width = 0;
    int height = 0;
    TiledImage32 store32;
    TiledImage32 saved32;
    TiledImage8 store8;
    TiledImage8 saved8;
    TiledImage1 store1;
    TiledImage1 saved1;
    TTiledWorkBuffer work;
    CBrushInfo brush;
    TStrokePath path;
    TStrokeDrawParams params;
    CBrushRenderer renderer;
    int depth = 32;
    TiledImage8* selection = nullptr;

    TStrokeRig(int w, int h) : width(w), height(h)
    {
        EXPECT_TRUE(store32.Resize(w, h));
        EXPECT_TRUE(saved32.Resize(w, h));
        EXPECT_TRUE(store8.Resize(w, h));
        EXPECT_TRUE(saved8.Resize(w, h));
        EXPECT_TRUE(store1.Resize(w, h));
        EXPECT_TRUE(saved1.Resize(w, h));
        EXPECT_TRUE(work.Resize(w, h));
        EXPECT_TRUE(work.ResizeColorPlanes(w, h));
        path.SetBrush(&brush);
        params.size = 20.0;
        params.colour = 0xffff0000u;
        params.colour2 = 0xff0000ffu;
    }

    // Brush type and renderer type together, as the brush tool sets them.
    void SetType(int type)
    {
        brush.SetType(type);
        renderer.SetRendererType(type);
    }

    void Draw(const std::vector<TRecordedSample>& samples)
    {
        Begin();
        path.allowRepeats = false;
        for (const TRecordedSample& s : samples)
            Offer(s);
        path.allowRepeats = true;
        for (int i = 0; i < 3 && !samples.empty(); ++i)
            Offer(samples.back());
    }

    // The whole stroke in one call, as the taper redraw and the stroke along
    // a shape draw it.
    void DrawWhole(const std::vector<TRecordedSample>& samples)
    {
        Begin();
        path.allowRepeats = true;
        for (const TRecordedSample& s : samples) {
            TStrokeSample sample;
            sample.x = s.x;
            sample.y = s.y;
            sample.pressure = s.pressure;
            path.AddSample(sample, 1.0, true, false);
        }
        TRect dirty;
        renderer.DrawSegment(path, dirty, params, 0, path.Count());
    }

    void Begin()
    {
        (void)saved32.Assign(store32);
        (void)saved8.Assign(store8);
        (void)saved1.Assign(store1);
        work.ClearScratchPlanes();
        work.ClearColorPlanes();
        if (depth == 32)
            renderer.SetTarget32(&store32, &saved32, &work, selection);
        else if (depth == 8)
            renderer.SetTarget8(&store8, &saved8, &work, selection);
        else
            renderer.SetTarget1(&store1, &saved1, &work, selection);
        renderer.SetCanvasInfo(width, height, 600, 0.0);
        path.Clear();
        path.windowLength = 0;
    }

    void Offer(const TRecordedSample& s)
    {
        TStrokeSample sample;
        sample.x = s.x;
        sample.y = s.y;
        sample.pressure = s.pressure;
        TRect dirty;
        if (path.AddSample(sample, 1.0, true, false))
            renderer.DrawNewestSegment(path, dirty, params, false);
    }

    // One dab at a sample: a stroke of one sample.
    void DrawDab(double x, double y, double pressure) { DrawWhole({{x, y, pressure}}); }

    // The target store's pixel as a 32-bit value (8-bit level, 1-bit bit).
    std::uint32_t Pixel(int x, int y) const
    {
        if (depth == 32)
            return store32.GetPixel(x, y);
        if (depth == 8)
            return store8.GetPixel(x, y);
        return store1.GetPixel(x, y) & 1;
    }

    // A checksum of the target's pixels in row order.
    std::uint64_t Checksum() const
    {
        std::uint64_t h = 1469598103934665603ull;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                h = (h ^ Pixel(x, y)) * 1099511628211ull;
        return h;
    }
};

} // namespace vorn::test
