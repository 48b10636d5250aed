// The tool cursors: every image cursor loads from the resources with its
// hot spot, and the codes that use Qt's shapes get them.
#include "ui/canvas/tool_cursors.h"

#include <QPixmap>

#include <gtest/gtest.h>

namespace tool_cursors_test {

// Runs tables of tool codes through toolCursorFor and toolCursorImage. Codes with a picture must
// give its name, a bitmap cursor and the exact hot spot; the others must give an empty name and a
// standard Qt shape. The pressed flag and the handle direction are varied only in the tables where
// they could change the result.
TEST(ToolCursors, ImageCodesLoadTheirPictureWithTheHotSpot)
{
    // Codes may share a picture, as 2 and 26 do, so a changed image can affect several rows.
    const struct {
        int code;
        const char* image;
        QPoint hotSpot;
    } kCases[] = {
        {1, "cursor_brush", {0, 0}},        {10, "cursor_eraser", {1, 1}},   {18, "cursor_bucket", {4, 23}},
        {19, "cursor_spoit", {4, 26}},      {2, "cursor_move", {11, 11}},    {26, "cursor_move", {11, 11}},
        {4, "cursor_rot", {11, 12}},        {35, "cursor_layer", {0, 8}},    {44, "cursor_sellipse_plus", {6, 6}},
        {39, "cursor_srope_minus", {5, 7}}, {16, "cursor_wand_plus", {6, 7}}, {6, "cursor_zoomin", {7, 7}},
        {29, "cursor_brush_str", {0, 0}},   {32, "cursor_brush_str", {0, 0}}, {62, "cursor_div", {0, 0}},
    };
    for (const auto& c : kCases) {
        EXPECT_STREQ(toolCursorImage(c.code), c.image) << c.code;
        const QCursor cursor = toolCursorFor(c.code, false, 0);
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << c.code;
        // Checks the picture itself, since a name that matches does not prove that its resource
        // was loaded.
        EXPECT_FALSE(cursor.pixmap().isNull()) << c.code;
        EXPECT_EQ(cursor.hotSpot(), c.hotSpot) << c.code;
    }
}

TEST(ToolCursors, ShapeCodesUseQtCursors)
{
    // Code 3 appears twice because its hand closes while pressed. The last row, 999, stands for
    // codes without a cursor of their own, which fall back to the arrow.
    const struct {
        int code;
        bool pressed;
        Qt::CursorShape shape;
    } kCases[] = {
        {3, false, Qt::OpenHandCursor}, {3, true, Qt::ClosedHandCursor}, {59, true, Qt::ClosedHandCursor},
        {8, false, Qt::CrossCursor},    {21, false, Qt::ForbiddenCursor}, {47, false, Qt::SizeAllCursor},
        {55, false, Qt::SizeHorCursor}, {56, false, Qt::SizeVerCursor},  {57, false, Qt::IBeamCursor},
        {0, false, Qt::ArrowCursor},    {9, false, Qt::ArrowCursor},     {999, false, Qt::ArrowCursor},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(toolCursorFor(c.code, c.pressed, 0).shape(), c.shape) << c.code;
        // The empty string, not a null pointer, marks a code that has no picture.
        EXPECT_STREQ(toolCursorImage(c.code), "") << c.code;
    }
}

TEST(ToolCursors, HandleCodeFollowsTheHandleDirection)
{
    // Directions -1 and 8 must give the arrow, so a handle code without a usable direction still
    // gets a valid cursor.
    const struct {
        int code;
        int direction;
        Qt::CursorShape shape;
    } kCases[] = {
        {52, 0, Qt::SizeFDiagCursor}, {52, 1, Qt::SizeVerCursor}, {52, 2, Qt::SizeBDiagCursor},
        {52, 3, Qt::SizeHorCursor},   {52, -1, Qt::ArrowCursor},  {52, 8, Qt::ArrowCursor},
        // The side and corner codes carry their own shape whatever the
        // direction says.
        {55, 0, Qt::SizeHorCursor},   {56, 2, Qt::SizeVerCursor}, {47, 1, Qt::SizeAllCursor},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(toolCursorFor(c.code, false, c.direction).shape(), c.shape) << c.code << " " << c.direction;
}

} // namespace tool_cursors_test
