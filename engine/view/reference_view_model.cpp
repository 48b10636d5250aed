/*
 * Keeps a reference picture with a chain of halved copies and maps between view and picture
 * through centre, scale, angle and mirroring. Loading or clearing a picture rebuilds the chain,
 * while zoom, turn and flip change only the geometry. Draw picks the copy nearest to the scale,
 * and PickColour reads the full-size picture through the same mapping.
 */
#include "engine/view/reference_view_model.h"

#include "engine/blend/blend_kernels.h"
#include "engine/compose/quad_map.h"
#include "engine/image/picture_file.h"
#include "engine/support/interface_style.h"
#include "engine/support/numeric.h"

#include <algorithm>
#include <cmath>

namespace vorn {

CReferenceViewModel::CReferenceViewModel()
{
    // Gives the picture a size from the start, since FitToView divides by it.
    ClearPicture();
}

bool CReferenceViewModel::SetPicture(const CImage32& picture)
{
    if (picture.width <= 0 || picture.height <= 0 || !image.Assign(picture)) {
        ClearPicture();
        return false;
    }
    RebuildLevels();
    return true;
}

bool CReferenceViewModel::SetDecodedPicture(const QImage& picture)
{
    if (!PictureToImage(picture, image)) {
        ClearPicture();
        return false;
    }
    RebuildLevels();
    return true;
}

void CReferenceViewModel::ClearPicture()
{
    (void)image.Resize(4, 4);
    image.Fill(0);
    RebuildLevels();
}

// Each level is averaged from the one before it, so the loop has to run upwards; the sizes are
// derived from the full picture instead.
void CReferenceViewModel::RebuildLevels()
{
    for (int i = 1; i <= kLevelCount; ++i) {
        const CImage32& source = Level(i - 1);
        CImage32& level = levels[static_cast<std::size_t>(i - 1)];
        const double half = std::pow(0.5, i);
        const auto side = [half](int size) {
            // Odd sides go up to the next even number and 0 becomes 1: a side of 100 gives 50,
            // then 25 and so 26, then 12.
            const int n = static_cast<int>(size * half);
            return std::max(1, n + n % 2);
        };
        (void)level.Resize(side(image.width), side(image.height));
        level.Fill(0);
        for (int y = 0; y < source.height; y += 2) {
            for (int x = 0; x < source.width; x += 2) {
                const TBpp32 mean = source.Average2x2(x, y);
                // The level was filled with 0 just before, so a mean of 0 needs no write.
                if (mean != 0)
                    level.SetPixel(x / 2, y / 2, mean);
            }
        }
    }
}

void CReferenceViewModel::FitToView(int viewWidth, int viewHeight)
{
    centerX = viewWidth / 2;
    centerY = viewHeight / 2;
    angle = 0.0;
    // A view not laid out yet (size 0) must not leave a zero scale, which
    // later zooms would divide by.
    const double fit =
        std::min(static_cast<double>(viewWidth) / image.width, static_cast<double>(viewHeight) / image.height);
    scale = std::max(kMinScale, std::min(fit, kMaxScale));
}

void CReferenceViewModel::ZoomBy(double factor, int x, int y)
{
    // The ratio uses the clamped scale, so at a limit the centre stays put. From scale 1 to 2
    // about x = 100, a centre at 40 moves to 100 - 2 * 60 = -20.
    const double next = std::max(kMinScale, std::min(scale * factor, kMaxScale));
    centerX = x - (next / scale) * (x - centerX);
    centerY = y - (next / scale) * (y - centerY);
    scale = next;
}

void CReferenceViewModel::RotateBy(double d, int viewWidth, int viewHeight)
{
    angle += d;
    // One correction is enough for turns of up to a full circle either way.
    if (angle < -kPi)
        angle += 2 * kPi;
    if (angle > kPi)
        angle -= 2 * kPi;
    if (std::fabs(angle) < kPi / 180.0)
        angle = 0.0;
    const double cx = viewWidth * 0.5;
    const double cy = viewHeight * 0.5;
    const double ox = centerX - cx;
    const double oy = centerY - cy;
    // The picture's centre orbits the view's centre by the same turn, which keeps the point in the
    // middle of the view in place.
    centerX = ox * std::cos(d) - oy * std::sin(d) + cx;
    centerY = ox * std::sin(d) + oy * std::cos(d) + cy;
}

void CReferenceViewModel::FlipHorizontally(int viewWidth)
{
    mirrored = !mirrored;
    // A mirror image turns the other way, hence the negated angle. In a view 800 wide a centre at
    // 300 goes to 500.
    centerX = viewWidth - centerX;
    angle = -angle;
}

// Undoes ImageToView step by step in reverse: shift, scale, turn, mirror. Both halve the picture's
// size as integers, so an odd side does not put them half a pixel apart.
void CReferenceViewModel::ViewToImage(double vx, double vy, bool withRotation, double& outX, double& outY) const
{
    double e = (vx - centerX) / scale;
    double f = (vy - centerY) / scale;
    if (withRotation) {
        const double c = std::cos(angle), s = std::sin(angle);
        const double re = e * c + f * s;
        const double rf = -e * s + f * c;
        e = re;
        f = rf;
    }
    outX = (mirrored ? -e : e) + image.width / 2;
    outY = f + image.height / 2;
}

void CReferenceViewModel::ImageToView(double ix, double iy, double& outX, double& outY) const
{
    double e = ix - image.width / 2;
    const double f = iy - image.height / 2;
    if (mirrored)
        e = -e;
    const double c = std::cos(angle), s = std::sin(angle);
    outX = (e * c - f * s) * scale + centerX;
    outY = (e * s + f * c) * scale + centerY;
}

bool CReferenceViewModel::PickColour(int vx, int vy, TBpp32& outColour) const
{
    double ix = 0.0, iy = 0.0;
    ViewToImage(vx, vy, true, ix, iy);
    // Tested before the cast to int, which would turn -0.5 into 0 and accept a point just outside.
    if (ix < 0 || iy < 0 || ix >= image.width || iy >= image.height)
        return false;
    TBpp32 colour = 0xffffffffu;
    BlendNormal32(colour, image.GetPixel(static_cast<int>(ix), static_cast<int>(iy)), 255);
    outColour = colour | 0xff000000u;
    return true;
}

int CReferenceViewModel::LevelForScale(double& outRelativeScale) const
{
    if (scale > 0.5) {
        outRelativeScale = scale;
        return 0;
    }
    for (int i = 1; i <= kLevelCount; ++i) {
        // Scale 0.3 is above 0.25 and gives level 1 at 0.6. The smallest scale the zoom allows,
        // 0.01, gives level 6 at 0.64.
        if (scale > std::pow(0.5, i + 1)) {
            outRelativeScale = scale / std::pow(0.5, i);
            return i;
        }
    }
    outRelativeScale = 0.0;
    return -1;
}

void CReferenceViewModel::Draw(CImage32& target, bool hasPicture, bool smoothAllowed) const
{
    const int cell = static_cast<int>(8 * UiScale());
    target.FillChecker(0xfff0f0f0u, 0xffe0e0e0u, std::max(2, 2 * cell));
    if (!hasPicture)
        return;
    double relative = 0.0;
    const int level = LevelForScale(relative);
    if (level < 0)
        return;
    TImagePlacement placement;
    placement.centreX = static_cast<int>(centerX);
    placement.centreY = static_cast<int>(centerY);
    placement.angle = angle;
    placement.scale = relative;
    placement.opacity = 255;
    // From twofold enlargement on, the picture's pixels are shown as plain blocks.
    placement.smooth = smoothAllowed && relative < 2.0;
    placement.mirror = mirrored;
    DrawImagePlaced32(target, Level(level), placement);
}

} // namespace vorn
