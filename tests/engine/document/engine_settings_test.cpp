/*
 * Checks the settings record on its own, without a document or a config store. It covers the
 * values of a fresh record, the rule for a zero resolution, the paste offset that belongs to one
 * source document, and the zoom table with its refined form. The defaults matter beyond this
 * place, because loading a config leaves a field untouched when its key is missing.
 */
#include "engine/document/engine_settings.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorn {
namespace engine_settings_test {

// One row of the defaults table. A double holds every 32-bit integer exactly, so colours such as
// 0xffff0000 and flags can share the column with real numbers without loss.
struct FieldCase {
    const char* field;
    double actual;
    double expected;
};

// Converts any arithmetic or flag field to double, so a row can be written without a cast. The
// name is carried along for the failure message.
template <typename T>
FieldCase Field(const char* name, T actual, double expected)
{
    return {name, static_cast<double>(actual), expected};
}

TEST(EngineSettings_Defaults, FreshRecordHoldsItsDefaults)
{
    // Const and without arguments, so the values seen are those the record gives itself.
    const CEngineSettings s;
    const std::vector<FieldCase> cases = {
        Field("pendingX", s.pendingX, 0),
        Field("pendingY", s.pendingY, 0),
        Field("defaultResolution", s.defaultResolution, 600),
        Field("drawSelectionOutline", s.drawSelectionOutline, 1),
        Field("noViewInterpolation", s.noViewInterpolation, 0),
        Field("greenTint", s.greenTint, 0),
        Field("selectPenMode", s.selectPenMode, 0),
        Field("selectPenErase", s.selectPenErase, 0),
        Field("selectPenTintColor", s.selectPenTintColor, 0xffff0000u),
        Field("selectPenTintOpacity", s.selectPenTintOpacity, 96),
        Field("highlightMode", s.highlightMode, 1),
        Field("highlightColor", s.highlightColor, 0xff0000ffu),
        Field("highlightOpacity", s.highlightOpacity, 96),
        Field("showRulers", s.showRulers, 1),
        Field("rulerTicksOff", s.rulerTicksOff, 0),
        Field("gridUnit", s.gridUnit, 1),
        Field("showGrid", s.showGrid, 1),
        Field("gridPixelX", s.gridPixelX, 100),
        Field("gridPixelY", s.gridPixelY, 100),
        Field("gridCmX", s.gridCmX, 1.0),
        Field("gridCmY", s.gridCmY, 1.0),
        Field("gridSub", s.gridSub, 1),
        Field("showPixelGrid", s.showPixelGrid, 1),
        Field("pixelGridMajor", s.pixelGridMajor, 8),
        Field("pixelGridMinZoom", s.pixelGridMinZoom, 6.0),
        Field("showGuides", s.showGuides, 1),
        Field("showBrushSize", s.showBrushSize, 0),
        Field("hideGridWhileSnapping", s.hideGridWhileSnapping, 0),
        Field("useExtraViewImage", s.useExtraViewImage, 1),
        Field("rotateStep", s.rotateStep, 30),
        Field("frameGapX", s.frameGapX, 2),
        Field("frameGapY", s.frameGapY, 6),
        Field("frameGapUnit", s.frameGapUnit, 0),
        Field("thumbnailSize", s.thumbnailSize, 36),
        Field("zoomAtCentre", s.zoomAtCentre, 0),
        Field("invertWheel", s.invertWheel, 0),
        Field("zoomType", s.zoomType, 0),
        Field("zoomDir", s.zoomDir, 0),
        Field("rightSpoit", s.rightSpoit, 0),
        Field("forceViewInterpolation", s.forceViewInterpolation, 0),
        Field("useMarginBuffer", s.useMarginBuffer, 0),
        Field("useTileCache", s.useTileCache, 0),
        Field("editModeFlagB", s.editModeFlagB, 0),
        Field("editModeFlagC", s.editModeFlagC, 1),
        Field("checkerColor1", s.checkerColor1, 0xfff8f8f8u),
        Field("checkerColor2", s.checkerColor2, 0xffe8e8e8u),
        Field("checkerCell", s.checkerCell, 16),
    };
    for (const FieldCase& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.field;
    // A pointer and a vector do not fit the table of doubles and are compared separately.
    EXPECT_EQ(s.pendingOwner, nullptr);
    EXPECT_EQ(s.zoomSteps, BuiltZoomSteps());
    EXPECT_EQ(SelectionHighlightColor(), 0xff808080u);
}

// Only 0 stands for the default of 600. Other values are stored unchecked, even the negative -5,
// so a caller has to do its own range check.
TEST(EngineSettings_Resolution, ZeroMeansTheDefaultOtherValuesAreKept)
{
    struct Case {
        int dpi;
        int stored;
    };
    for (const Case c : {Case{0, 600}, Case{72, 72}, Case{350, 350}, Case{-5, -5}}) {
        CEngineSettings s;
        // Starts from a value no case expects; a call that did nothing for 0 would leave 123 and
        // fail, where the fresh record's 600 would hide it.
        s.defaultResolution = 123;
        s.SetResolution(c.dpi);
        EXPECT_EQ(s.defaultResolution, c.stored) << c.dpi;
    }
}

// The offset is handed out only when the document asked about is the one in pendingOwner; another
// document or null gets (0, 0).
TEST(EngineSettings_Paste, OffsetOnlyForTheDocumentTheCopyCameFrom)
{
    // The settings only compare document addresses, so any two will do.
    const char storage[2] = {};
    // These pointers are never dereferenced. Two elements of one array are certain to have
    // different addresses, which is all the comparison needs.
    const auto* source = reinterpret_cast<const CMangaDocument*>(&storage[0]);
    const auto* other = reinterpret_cast<const CMangaDocument*>(&storage[1]);
    CEngineSettings s;
    s.pendingX = 40;
    s.pendingY = -7;
    s.pendingOwner = source;

    // Set to 99 before each call, so the zeros expected below prove that both outputs are written
    // even when the documents do not match.
    int x = 99, y = 99;
    s.PendingOffsetFor(x, y, source);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, -7);
    x = y = 99;
    s.PendingOffsetFor(x, y, other);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    x = y = 99;
    s.PendingOffsetFor(x, y, nullptr);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

// Building twice must give 25 steps and not 50, so the table is replaced and not appended to.
// Refining gives 73, which is 25 plus two more for each of the 24 gaps.
TEST(EngineSettings_ZoomSteps, BuildingReplacesAndRefiningStartsFromTheBuiltTable)
{
    CEngineSettings s;
    s.BuildZoomSteps();
    s.BuildZoomSteps();
    EXPECT_EQ(s.zoomSteps.size(), 25u);

    s.RefineZoomSteps();
    ASSERT_EQ(s.zoomSteps.size(), 73u);
    // Refining twice does not refine the refined table.
    s.RefineZoomSteps();
    ASSERT_EQ(s.zoomSteps.size(), 73u);
    // The refined table must equal the one made from the built steps, which shows that refining
    // does not start from the current content of zoomSteps.
    EXPECT_EQ(s.zoomSteps, RefinedZoomSteps(BuiltZoomSteps()));

    // A table that came from neither function must vanish completely when the steps are built
    // again.
    s.zoomSteps = {2.0, 3.0};
    s.BuildZoomSteps();
    EXPECT_EQ(s.zoomSteps, BuiltZoomSteps());
}

}  // namespace engine_settings_test
} // namespace vorn
