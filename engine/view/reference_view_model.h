#pragma once
// The state of the reference picture view: the picture with its reduced
// levels, where its centre lies in the view, its scale, rotation and
// mirroring, and the mapping between view and picture pixels. The widget
// keeps the pointer and the files; this model keeps the geometry and the
// drawing. GUI thread only.
#include "engine/image/image32.h"

#include <array>

class QImage;

namespace vorn {

class CReferenceViewModel {
public:
    static constexpr int kLevelCount = 7;
    static constexpr double kMinScale = 0.01;
    static constexpr double kMaxScale = 64.0;

    CReferenceViewModel();

    // Copies the picture in and rebuilds the levels; false, and the view
    // cleared, for an empty picture or one that cannot be allocated.
    bool SetPicture(const CImage32& picture);
    // The same for a decoded picture file (picture_file.h), converted
    // straight into the model's own image.
    bool SetDecodedPicture(const QImage& picture);
    // A 4 x 4 transparent picture and matching levels.
    void ClearPicture();
    void RebuildLevels();

    // Centred in a view of w x h, unrotated, the whole picture visible.
    void FitToView(int viewWidth, int viewHeight);
    // Scales about the view point (x, y), which keeps its picture point.
    void ZoomBy(double factor, int x, int y);
    // About the view's centre; the angle stays within -pi..pi and snaps to 0
    // below one degree.
    void RotateBy(double radians, int viewWidth, int viewHeight);
    void FlipHorizontally(int viewWidth);

    void ViewToImage(double vx, double vy, bool withRotation, double& outX, double& outY) const;
    void ImageToView(double ix, double iy, double& outX, double& outY) const;
    // The picture's pixel under the view point composited over white;
    // false outside the picture.
    bool PickColour(int vx, int vy, TBpp32& outColour) const;

    // The level a paint samples and its scale relative to that level; -1
    // when the scale is too small for any level.
    int LevelForScale(double& outRelativeScale) const;
    const CImage32& Level(int i) const { return i <= 0 ? image : levels[static_cast<std::size_t>(i - 1)]; }
    // Checkerboard, then the picture when there is one.
    void Draw(CImage32& target, bool hasPicture, bool smoothAllowed) const;

    CImage32 image;
    std::array<CImage32, kLevelCount> levels;
    double centerX = 0.0;
    double centerY = 0.0;
    double scale = 1.0;
    double angle = 0.0;
    bool mirrored = false;
};

} // namespace vorn
