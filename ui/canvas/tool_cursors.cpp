/*
 * Answers a cursor code in two steps: codes with a Qt shape are settled by a switch, the others go
 * through a code-to-name table and then a name-to-cursor hash filled from the resource images. A
 * code found in neither place shows the arrow. The image name is the only join between the two
 * tables, so a name spelled differently in one of them also ends as the arrow, without an error.
 */
#include "ui/canvas/tool_cursors.h"

#include <QHash>
#include <QPixmap>
#include <QString>

namespace {

struct CursorImage {
    // Serves both as the file name under :/images/ and as the key of the cursor hash.
    const char* name;
    // The hot spot counts in pixels from the image's top left; Qt would take a negative value as
    // the image's centre.
    int hotX;
    int hotY;
};

// Every tool cursor image with its hot spot.
constexpr CursorImage kImages[] = {
    {"cursor_brush", 0, 0},         {"cursor_brush_str", 0, 0},     {"cursor_brush_dis", 0, 0},
    {"cursor_brush_size", 0, 0},    {"cursor_bucket", 4, 23},       {"cursor_grad", 0, 0},
    {"cursor_move", 11, 11},        {"cursor_moveselect", 11, 11},  {"cursor_eraser", 1, 1},
    {"cursor_layer", 0, 8},         {"cursor_rot", 11, 12},         {"cursor_div", 0, 0},
    {"cursor_select", 0, 0},        {"cursor_select_plus", 0, 0},   {"cursor_select_minus", 0, 0},
    {"cursor_sellipse", 6, 6},      {"cursor_sellipse_plus", 6, 6}, {"cursor_sellipse_minus", 6, 6},
    {"cursor_spolygon", 0, 0},      {"cursor_spolygon_plus", 0, 0}, {"cursor_spolygon_minus", 0, 0},
    {"cursor_srope", 5, 7},         {"cursor_srope_plus", 5, 7},    {"cursor_srope_minus", 5, 7},
    {"cursor_select_move", 0, 0},   {"cursor_wand", 6, 7},          {"cursor_wand_plus", 6, 7},
    {"cursor_wand_minus", 6, 7},    {"cursor_spoit", 4, 26},        {"cursor_zoomin", 7, 7},
    {"cursor_zoomout", 7, 7},       {"cursor_material_move", 7, 7},
};

struct CodeImage {
    int code;
    const char* name;
};

// Codes may share an image, as 2 and 26 share cursor_move, but a code needs a single row: the
// lookup stops at the first match. The rows need no sorting.
constexpr CodeImage kCodeImages[] = {
    {1, "cursor_brush"},          {2, "cursor_move"},           {26, "cursor_move"},
    {4, "cursor_rot"},            {5, "cursor_brush_size"},     {6, "cursor_zoomin"},
    {7, "cursor_zoomout"},        {10, "cursor_eraser"},        {12, "cursor_select"},
    {13, "cursor_select_plus"},   {14, "cursor_select_minus"},  {15, "cursor_wand"},
    {16, "cursor_wand_plus"},     {17, "cursor_wand_minus"},    {18, "cursor_bucket"},
    {19, "cursor_spoit"},         {27, "cursor_brush_dis"},     {28, "cursor_select_move"},
    {29, "cursor_brush_str"},     {32, "cursor_brush_str"},     {30, "cursor_grad"},
    {33, "cursor_moveselect"},    {35, "cursor_layer"},         {37, "cursor_srope"},
    {38, "cursor_srope_plus"},    {39, "cursor_srope_minus"},   {40, "cursor_spolygon"},
    {41, "cursor_spolygon_plus"}, {42, "cursor_spolygon_minus"}, {43, "cursor_sellipse"},
    {44, "cursor_sellipse_plus"}, {45, "cursor_sellipse_minus"}, {62, "cursor_div"},
};

const QHash<QString, QCursor>& imageCursors()
{
    // Built on the first call and not at program start, because a QPixmap needs the running
    // QGuiApplication.
    static const QHash<QString, QCursor> cursors = [] {
        QHash<QString, QCursor> made;
        for (const CursorImage& image : kImages) {
            const QPixmap pixmap(QStringLiteral(":/images/") + QLatin1String(image.name) + QStringLiteral(".png"));
            // A missing image leaves the arrow rather than an invisible cursor.
            made.insert(QLatin1String(image.name),
                        pixmap.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(pixmap, image.hotX, image.hotY));
        }
        return made;
    }();
    return cursors;
}

} // namespace

QCursor materialMoveCursor()
{
    return imageCursors().value(QStringLiteral("cursor_material_move"), QCursor(Qt::SizeAllCursor));
}

// The result is a string literal or "", not null, so the caller may test its first character and
// need not free it.
const char* toolCursorImage(int code)
{
    for (const CodeImage& row : kCodeImages)
        if (row.code == code)
            return row.name;
    return "";
}

QCursor toolCursorFor(int code, bool pressed, int handleDirection)
{
    if (code == 52) {
        // Neighbouring directions lie 45 degrees apart: 0 is the falling diagonal, 1 vertical, 2
        // the rising diagonal, 3 horizontal.
        static const Qt::CursorShape kByDirection[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                                       Qt::SizeHorCursor};
        // Keeps the index inside the four entries; a direction of -1 or 4 gives the arrow.
        const bool known = handleDirection >= 0 && handleDirection < 4;
        return QCursor(known ? kByDirection[handleDirection] : Qt::ArrowCursor);
    }
    switch (code) {
    case 3:
    case 59:
        return QCursor(pressed ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    case 8:
        return QCursor(Qt::CrossCursor);
    case 21:
        return QCursor(Qt::ForbiddenCursor);
    case 47:
        return QCursor(Qt::SizeAllCursor);
    case 55:
        return QCursor(Qt::SizeHorCursor);
    case 56:
        return QCursor(Qt::SizeVerCursor);
    case 57:
        return QCursor(Qt::IBeamCursor);
    default:
        break;
    }
    // Code 10, for example, passes the switch, finds cursor_eraser here and gets that image with
    // hot spot 1, 1.
    const char* name = toolCursorImage(code);
    if (*name == '\0')
        return QCursor(Qt::ArrowCursor);
    return imageCursors().value(QLatin1String(name), QCursor(Qt::ArrowCursor));
}
