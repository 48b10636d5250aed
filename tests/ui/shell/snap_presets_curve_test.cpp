// A saved curve guide brought back: its backup and whether it is closed,
// which Escape and the strokes along it rely on.
#include "ui/shell/snap_presets.h"
#include "engine/document/snap_settings.h"

#include <gtest/gtest.h>

namespace snap_presets_curve_test {

TEST(SnapPresetsCurve, AppliedCurveIsBackedUpAndAnEllipseIsClosed)
{
    for (bool ellipse : {false, true}) {
        vorn::TSnapRuler preset;
        preset.kind = 3;
        preset.ellipse = ellipse;
        preset.points = {{10, 20}, {30, 40}, {50, 20}};
        vorn::TSnapSettings snap;
        snap.curveBackup.Push(1, 1);
        snap.curveClosed = !ellipse;
        ASSERT_TRUE(applySnapPreset(preset, snap));
        ASSERT_EQ(snap.curveBackup.Size(), 3u) << ellipse;
        EXPECT_EQ(snap.curveBackup[2].x, 50) << ellipse;
        EXPECT_EQ(snap.curveClosed, ellipse);
        EXPECT_EQ(snap.curveByCtrlDrag, ellipse);
    }
}

} // namespace snap_presets_curve_test
