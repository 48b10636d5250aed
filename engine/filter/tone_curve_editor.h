#pragma once
// The model of the tone-curve editor: four curves (master, red, green,
// blue), each given by control points in ascending x and turned into a
// 256-entry lookup table through a smooth curve; pointer handling that adds,
// drags and removes points; and the drawing of the 256 x 256 editing area.
// Curve coordinates: x the input level 0..255 rightward, y the output level
// 0..255 upward. GUI thread only.
#include "engine/image/image32.h"
#include "engine/support/curve_path.h"
#include "engine/support/point_list.h"

#include <array>

namespace vorn {

class CToneCurve {
public:
    CToneCurve();

    // The identity: points (0, 0) and (255, 255).
    void Reset();
    void CopyFrom(const CToneCurve& other);
    // The table from the points. Fewer than two points (a preset may hold
    // any number) give the identity table, which is what an empty curve
    // means to the user.
    void UpdateTable();
    const double* Table() const { return table.data(); }
    // 0.0 outside 0..255.
    double TableValue(int i) const;
    // Within 7 of the nearest control point (the later one on ties).
    bool HitTestPoint(double x, double y, int& outIndex) const;
    // Within 7 of the curve.
    bool HitTestCurve(double x, double y, int& outSegment, double& outT) const;

    TPointList points;
    std::array<double, 256> table{};
    CCurvePath path;

private:
    void MakeIdentity();
};

class CToneCurveEditor {
public:
    enum : int { kMaster = 0, kRed = 1, kGreen = 2, kBlue = 3 };

    CToneCurveEditor();

    // Channel 0 makes all four the identity; another channel becomes a
    // copy of the master.
    void Reset(int channel);
    void CopyMasterToChannels();

    // Curve coordinates; button 2 is the right button, 1 any other.
    void OnPointerPress(int x, int y, int button);
    void OnPointerMove(int x, int y, int button);
    void OnPointerRelease(int x, int y, int button);

    // Into a 256 x 256 image.
    void Draw(CImage32& image) const;

    CToneCurve& Active() { return channels[static_cast<std::size_t>(activeChannel)]; }
    bool IsDraggingPoint() const { return draggingPoint; }

    std::array<CToneCurve, 4> channels;
    bool draggingPoint = false;
    int selectedPoint = 0;
    // Set directly by the dialog's channel choice; 0..3.
    int activeChannel = kMaster;
};

} // namespace vorn
