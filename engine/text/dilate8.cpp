#include "engine/text/dilate8.h"

#include "engine/image/image8.h"
#include "engine/support/circle_spans.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vorn {

namespace {

// Running maximum over windows [i - w, i + w] of a line of n values read
// `stride` apart, outside values 0; by blocks of 2 w + 1 (prefix and
// suffix maxima), so the cost does not grow with w.
void LineMax(const TBpp8* in, std::size_t stride, int n, int w, std::vector<TBpp8>& prefix,
             std::vector<TBpp8>& suffix, TBpp8* out, std::size_t outStride)
{
    const int block = 2 * w + 1;
    const int padded = n + 2 * w;
    prefix.assign(static_cast<std::size_t>(padded + block), 0);
    suffix.assign(static_cast<std::size_t>(padded + block), 0);
    auto at = [&](int p) -> TBpp8 {
        const int i = p - w;
        return i >= 0 && i < n ? in[static_cast<std::size_t>(i) * stride] : 0;
    };
    for (int start = 0; start < padded; start += block) {
        const int end = std::min(start + block, padded);
        TBpp8 m = 0;
        for (int p = start; p < end; ++p) {
            m = std::max(m, at(p));
            prefix[static_cast<std::size_t>(p)] = m;
        }
        m = 0;
        for (int p = end - 1; p >= start; --p) {
            m = std::max(m, at(p));
            suffix[static_cast<std::size_t>(p)] = m;
        }
    }
    // Output i covers padded positions [i, i + 2 w]: the suffix of its first
    // block joined with the prefix of the block of its last position.
    for (int i = 0; i < n; ++i)
        out[static_cast<std::size_t>(i) * outStride] =
            std::max(suffix[static_cast<std::size_t>(i)], prefix[static_cast<std::size_t>(i + 2 * w)]);
}

void HorizontalMax(const CImage8& image, int w, CImage8& out)
{
    std::vector<TBpp8> prefix;
    std::vector<TBpp8> suffix;
    for (int y = 0; y < image.height; ++y)
        LineMax(image.ConstPixelPtr(0, y), 1, image.width, w, prefix, suffix, out.PixelPtr(0, y), 1);
}

} // namespace

void DilateSquare8(CImage8& image, int radius)
{
    if (radius <= 0 || image.width < 1 || image.height < 1)
        return;
    CImage8 rows;
    if (!rows.Resize(image.width, image.height))
        return;
    HorizontalMax(image, radius, rows);
    std::vector<TBpp8> prefix;
    std::vector<TBpp8> suffix;
    const std::size_t stride = static_cast<std::size_t>(image.width);
    for (int x = 0; x < image.width; ++x)
        LineMax(rows.ConstPixelPtr(x, 0), stride, image.height, radius, prefix, suffix, image.PixelPtr(x, 0), stride);
}

void DilateRound8(CImage8& image, int radius)
{
    if (radius <= 0 || image.width < 1 || image.height < 1)
        return;
    std::vector<TIntPoint> spans;
    BuildCircleSpans(spans, radius);
    CImage8 out;
    CImage8 rows;
    if (!out.Resize(image.width, image.height) || !rows.Resize(image.width, image.height))
        return;
    out.Fill(0);
    // One horizontal maximum per distinct half-width, laid into every row
    // offset that has it.
    std::vector<int> halfWidth;
    for (std::size_t i = 1; i < spans.size(); i += 2)
        halfWidth.push_back(spans[i].x);
    std::vector<int> widths(halfWidth);
    std::sort(widths.begin(), widths.end());
    widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
    for (int w : widths) {
        if (w == 0)
            std::memcpy(rows.Data(), image.Data(), static_cast<std::size_t>(image.width) * image.height);
        else
            HorizontalMax(image, w, rows);
        for (int k = 0; k < static_cast<int>(halfWidth.size()); ++k) {
            if (halfWidth[static_cast<std::size_t>(k)] != w)
                continue;
            const int dy = k - radius;
            for (int y = std::max(0, -dy); y < image.height && y + dy < image.height; ++y) {
                TBpp8* o = out.PixelPtr(0, y);
                const TBpp8* r = rows.ConstPixelPtr(0, y + dy);
                for (int x = 0; x < image.width; ++x)
                    o[x] = std::max(o[x], r[x]);
            }
        }
    }
    std::memcpy(image.Data(), out.Data(), static_cast<std::size_t>(image.width) * image.height);
}

} // namespace vorn
