/*
 * Pins the state of a freshly built TSnapSettings, which other code can rely on before any guide,
 * curve or 3D item has been set.
 */
#include "engine/document/snap_settings.h"

#include <gtest/gtest.h>

namespace vorn {
namespace snap_settings_test {

// The object is const and nothing is called on it beforehand, so each value comes from
// construction alone. A new field with a meaningful start value belongs here too.
TEST(SnapSettings_Defaults, NoGuideAndNothingChosen)
{
    const TSnapSettings s;
    EXPECT_EQ(s.gridSnap, 0);
    EXPECT_EQ(s.snapKind, 0);
    EXPECT_EQ(s.centreX, 10);
    EXPECT_EQ(s.centreY, 10);
    EXPECT_EQ(s.radius, 10);
    // Zero is also a valid position, so the points alone cannot tell that none is set;
    // fourPointCount, at 0, does.
    for (const TPointD& p : s.fourPoints) {
        EXPECT_EQ(p.x, 0.0);
        EXPECT_EQ(p.y, 0.0);
    }
    EXPECT_EQ(s.fourPointCount, 0);
    EXPECT_EQ(s.vanishX, 0);
    EXPECT_EQ(s.vanishY, 0);
    EXPECT_EQ(s.crisscrossVertical, 0);
    EXPECT_EQ(s.parallelPerpendicular, 0);
    // The angle is in radians, an eighth of a turn, and is compared with a small tolerance because
    // it is a computed fraction.
    EXPECT_DOUBLE_EQ(s.parallelAngle, 3.14159265358979323846 / 4.0);
    EXPECT_EQ(s.directionX, 0);
    EXPECT_EQ(s.directionY, 0);

    EXPECT_TRUE(s.curvePoints.Empty());
    EXPECT_TRUE(s.curveBackup.Empty());
    EXPECT_TRUE(s.curveViewPolyline.Empty());
    EXPECT_TRUE(s.curvePanelRect.IsNull());
    EXPECT_FALSE(s.moveCurveDrag);
    EXPECT_FALSE(s.pointDrag);
    // Index 0 would name the first point, so -1 stands for none.
    EXPECT_EQ(s.dragPointIndex, -1);
    EXPECT_EQ(s.curveDragValue, 1.0);
    EXPECT_EQ(s.hoverX, 0.0);
    EXPECT_EQ(s.hoverY, 0.0);
    EXPECT_FALSE(s.curveUsable);
    EXPECT_FALSE(s.curveClosed);
    EXPECT_FALSE(s.curveByCtrlDrag);
    EXPECT_FALSE(s.ctrlAtCurvePress);
    EXPECT_EQ(s.curveIndex, -1);
    EXPECT_EQ(s.curveChangeMs, 0);
    EXPECT_FALSE(s.noScaleWhileRotating);
    EXPECT_FALSE(s.usePivot);
    EXPECT_EQ(s.pivotX, 0.0);
    EXPECT_EQ(s.pivotY, 0.0);
    for (const TSnapSettings::TCurveButton& button : s.curveButtons) {
        EXPECT_EQ(button.icon.width, 1);
        EXPECT_EQ(button.icon.height, 1);
        EXPECT_TRUE(button.rect.IsNull());
    }
    EXPECT_FALSE(s.rotateDrag);
    EXPECT_EQ(s.rotation, 0.0);
    EXPECT_TRUE(s.scaleHandleH.IsNull());
    EXPECT_TRUE(s.scaleHandleV.IsNull());
    EXPECT_TRUE(s.scaleHandleHV.IsNull());
    EXPECT_FALSE(s.scaleDragH);
    EXPECT_FALSE(s.scaleDragV);
    EXPECT_FALSE(s.scaleDragHV);

    // Guide points start at -1, the same value ResetGuidePoints puts back, unlike the vanishing
    // point, which starts and resets at 0.
    EXPECT_EQ(s.basePointX, -1.0);
    EXPECT_EQ(s.basePointY, -1.0);
    EXPECT_EQ(s.secondPointX, -1.0);
    EXPECT_EQ(s.secondPointY, -1.0);
    for (int v : {s.chosen3D, s.chosen3DLayer, s.chosen3DObject, s.chosen3DVanishingPoint,
                  s.chosen3DDirection, s.chosen3DExtra})
        EXPECT_EQ(v, -1);
    EXPECT_FALSE(s.editing);
}

}  // namespace snap_settings_test
} // namespace vorn
