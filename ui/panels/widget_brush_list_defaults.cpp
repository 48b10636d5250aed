// The brush list's built-in set: ten brushes from parameters, sixteen from
// tip images of the program's resources and nine from its brush scripts.
// Images and scripts become ordinary files of the user's brush folders, so
// the built-in brushes behave like brushes the user added.
// First: Qt's `slots` keyword must not reach this header.
#include "engine/brush/tip_set.h"

#include "ui/kit/context_text.h"
#include "ui/kit/file_replace.h"
#include "ui/panels/widget_brush_list.h"

#include "ui/panels/widget_brush.h"

#include "app/app_context.h"
#include "app/brush_folder_files.h"
#include "l10n/uitext.h"

#include "engine/brush/brush_types.h"
#include "engine/brush/script_host.h"
#include "engine/edit/engine_context.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <initializer_list>
#include <utility>

namespace {

// Overwrites only the slots listed; the others keep what the brush already holds. A slot outside 0
// to kCapacity - 1 is skipped without a message, so a mistyped slot number in a table shows up
// only as an option that does not change.
void setOptions(vorn::CBrushInfo& brush, std::initializer_list<std::pair<int, int>> values)
{
    for (const auto& [slot, value] : values)
        if (slot >= 0 && slot < vorn::TBrushOptions::kCapacity)
            brush.options.value[slot] = value;
}

// Takes null so that callers can pass on the result of a failed resource load unchecked. `size`
// and `R` are set to the same value.
void setSizes(vorn::CBrushInfo* brush, double size)
{
    if (brush)
        brush->size = brush->R = size;
}

// The author credit of the analog script brush.
const char* const kAnalogCredit = " (Tobrelunix)";

} // namespace

// Appends to whatever the list holds and does not clear it. The order of the calls is the order in
// the list: starting empty and with every resource loading, the plain brushes take 0 to 9, the
// logos 10 and 11, the stamps 12 to 19, the rollers 20 to 25 and the scripts 26 to 34. A resource
// that fails adds no entry, and the later ones move up.
void WidgetBrushList::buildDefaultBrushes()
{
    // One write of the list file when the set is complete.
    deferSave = true;
    struct Plain {
        QString name;
        int type;
        double size;
        bool bySize;
        bool byOpacity;
        double minRatio;
        double alpha;
    };
    // Two rows share this name and differ only in size, 50 and 100.
    const QString airBrush = brushListText(2);
    const Plain plain[] = {
        {brushListText(0), vorn::kBrushPen, 15, true, false, 0.0, 1.0},
        {brushListText(10), vorn::kBrushPen, 15, true, false, 0.0, 1.0},
        {brushListText(1), vorn::kBrushPen, 10, true, true, 0.3, 1.0},
        {brushListText(3), vorn::kBrushEraser, 8.5, true, true, 0.6, 1.0},
        {UiText::brushEdit(AppContext::instance(), 33), vorn::kBrushEdge, 15, true, false, 0.2, 1.0},
        {airBrush, vorn::kBrushAir, 50, true, true, 0.8, 0.2},
        {airBrush, vorn::kBrushAir, 100, true, true, 0.8, 0.2},
        {brushListText(4), vorn::kBrushWatercolor, 80, true, true, 0.5, 0.7},
        {brushListText(5), vorn::kBrushBlur, 80, true, true, 0.8, 1.0},
        {brushListText(6), vorn::kBrushFinger, 50, true, false, 0.0, 1.0},
    };
    for (std::size_t i = 0; i < std::size(plain); ++i) {
        const Plain& row = plain[i];
        vorn::CBrushInfo brush;
        // The type goes in first, so the row's values are written over whatever SetType leaves.
        brush.SetType(row.type);
        brush.name = row.name.toStdWString();
        brush.SetSizeParams(row.size, row.bySize, row.byOpacity, row.minRatio);
        brush.alpha = row.alpha;
        // Tied to the row's position: rows 0 and 1 have the same numbers and differ in name and in
        // this flag. A row inserted above them would move the flag to another brush.
        if (i == 1)
            brush.iriNuki = true;
        if (row.type == vorn::kBrushEdge)
            setOptions(brush, {{0, 40}});
        appendBrush(brush);
    }

    // Both logo calls also select and apply their brush, so after a full build the pattern logo is
    // the selected one until the caller chooses another.
    addLogoBitmapBrush();
    addLogoPatternBrush();
    addDefaultStampBrushes();
    addDefaultRollerBrushes();
    addDefaultScriptBrushes();
    addMoreDefaultScriptBrushes();
    // Cleared before the save below, which is the one write meant to reach the file. It also takes
    // in the sizes and options that the builders set after their appends.
    deferSave = false;
    (void)saveList();
}

// Drops the whole list, the user's own brushes included, but deletes no brush files. Scripts still
// in the script folder are used again as they are.
void WidgetBrushList::restoreDefaultBrushes()
{
    vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
    // The engine and its stroke may point into `brushes`. Both are moved to the engine's own
    // default brush before the clear, which would otherwise leave them pointing at destroyed
    // entries.
    tools.SetCurrentBrush(&tools.brushDefault);
    tools.stroke.SetBrush(&tools.brushDefault);
    brushes.clear();
    // The old index means nothing in the emptied list, so nothing is selected while the set is
    // built.
    view.SetSelected(-1);
    buildDefaultBrushes();
    // Replaces the selection left by the logo brushes with the first brush.
    selectBrush(0);
    updateLayout();
}

// Returns the entry inside `brushes`, or null with nothing appended. The pointer holds only until
// the next append, which may move the vector's storage, so callers finish with it before adding
// another brush.
vorn::CBrushInfo* WidgetBrushList::addResourceBitmapBrush(const QString& resource, const QString& name, int type)
{
    const QImage image(resource);
    if (image.isNull() || bitmapFolder.isEmpty())
        return nullptr;
    // The display name serves as a file name here, so the names in the tables, translated ones
    // included, must be valid in a path.
    const QString temporary = bitmapFolder + name + QStringLiteral(".png");
    if (!replaceFileWithImage(temporary, image, "PNG"))
        return nullptr;
    QString baseName;
    const QString copied = copyIntoBrushFolder(temporary, bitmapFolder, &baseName);
    // Done before the result is checked, so a failed copy leaves no temporary behind either.
    QFile::remove(temporary);
    if (copied.isEmpty())
        return nullptr;
    vorn::CBrushInfo brush;
    WidgetBrush::setupBitmapBrush(brush, copied, name);
    loadBrushTips(brush);
    // Set after the setup and the tip loading, so the type asked for is the one the brush ends up
    // with.
    brush.SetType(type);
    appendBrush(brush);
    return &brushes.back();
}

vorn::CBrushInfo* WidgetBrushList::addResourceScriptBrush(const QString& resource, const QString& name)
{
    if (!QFile::exists(resource) || scriptFolder.isEmpty())
        return nullptr;
    // The brush keeps the bare file name, without the folder: ":/bs/marker.bs" becomes
    // "marker.bs".
    const QString fileName = QFileInfo(resource).fileName();
    const QString target = scriptFolder + fileName;
    // A script of an earlier build is reused as it is.
    if (!QFileInfo::exists(target)) {
        // Reached only when the script is not there yet, so a user's edits to an existing one
        // survive a restore. A failed copy adds no brush, whereas a failure to read the parameters
        // below is ignored and the brush is still added.
        if (!QFile::copy(resource, target))
            return nullptr;
        // Resource copies come read-only; the user may edit the script.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    vorn::CBrushInfo brush;
    brush.SetTypeProgram();
    brush.name = name.toStdWString();
    brush.script = fileName.toStdWString();
    (void)vorn::LoadScriptBrushParams(brush, true);
    appendBrush(brush);
    return &brushes.back();
}

void WidgetBrushList::addLogoBitmapBrush()
{
    vorn::CBrushInfo* brush =
        addResourceBitmapBrush(QStringLiteral(":/images/tobrelunix.png"), QStringLiteral("Tobrelunix"), vorn::kBrushBitmap);
    if (!brush)
        return;
    // Set before applySelectedBrush, so the engine receives the brush with its final options.
    setOptions(*brush, {{0, 60}, {4, 0}});
    // The brush just appended is the last entry, index 10 when the build began with an empty list.
    view.SetSelected(static_cast<int>(brushes.size()) - 1);
    updateLayout();
    applySelectedBrush();
}

void WidgetBrushList::addLogoPatternBrush()
{
    if (!addResourceBitmapBrush(QStringLiteral(":/images/tobrelunix64.png"), QStringLiteral("Tobrelunix2"),
                                vorn::kBrushPattern))
        return;
    view.SetSelected(static_cast<int>(brushes.size()) - 1);
    updateLayout();
    applySelectedBrush();
}

void WidgetBrushList::addDefaultStampBrushes()
{
    const QString leaf = brushListText(15);
    const QString star = brushListText(19);
    const struct {
        const char* resource;
        QString name;
        int type;
        double size;
        // Pairs of option slot and value. The lists live as long as `rows`, so they must not be
        // kept beyond this function.
        std::initializer_list<std::pair<int, int>> options;
    } rows[] = {
        {":/images/bb_leaf.png", leaf, vorn::kBrushScatterWc, 100, {{1, 30}, {2, 40}}},
        {":/images/bb_leaf2.png", leaf + QStringLiteral("2"), vorn::kBrushScatterWc, 100, {{1, 30}, {2, 40}}},
        {":/images/bb_flower.png", brushListText(16), vorn::kBrushScatter, 150, {{2, 50}, {7, 30}}},
        {":/images/bb_particle.png", brushListText(17), vorn::kBrushScatter, 150, {{1, 20}, {2, 100}, {7, 40}}},
        {":/images/bb_hirafude_rnd.png", brushListText(18), vorn::kBrushBitmapWc, 80, {{0, 10}, {1, 1}, {3, 0}}},
        {":/images/bb_star.png", star, vorn::kBrushScatter, 100, {{0, 15}, {1, 30}, {2, 70}, {7, 70}}},
        {":/images/bb_star2.png", star + QStringLiteral("2"), vorn::kBrushScatter, 100,
         {{0, 15}, {1, 30}, {2, 70}, {7, 70}}},
        {":/images/bb_star3.png", star + QStringLiteral("3"), vorn::kBrushScatter, 100,
         {{0, 15}, {1, 30}, {2, 70}, {7, 70}}},
    };
    for (const auto& row : rows) {
        vorn::CBrushInfo* brush = addResourceBitmapBrush(QString::fromLatin1(row.resource), row.name, row.type);
        setSizes(brush, row.size);
        // setSizes accepts null, but setOptions needs a real brush. For the leaf row, size and R
        // become 100, slot 1 becomes 30 and slot 2 becomes 40.
        if (brush)
            setOptions(*brush, row.options);
    }
}

void WidgetBrushList::addDefaultRollerBrushes()
{
    const QString stem = brushListText(20);
    // No type column, since these rows all become roller brushes. An empty option list leaves the
    // options as the setup made them, which is not the same as {0, 0}, which writes a zero into
    // slot 0.
    const struct {
        const char* resource;
        QString name;
        double size;
        std::initializer_list<std::pair<int, int>> options;
    } rows[] = {
        {":/images/bb_stalk.png", stem, 60, {}},
        {":/images/bb_stalk2.png", stem + QStringLiteral("2"), 60, {}},
        {":/images/bb_stalk3.png", stem + QStringLiteral("3"), 60, {}},
        {":/images/bb_arrow.png", brushListText(21), 30, {}},
        {":/images/bb_ramen.png", brushListText(22), 80, {}},
        {":/images/tobrelunix_hole.png", QStringLiteral("Tobrelunix3"), 80, {{0, 0}, {2, 100}}},
    };
    for (const auto& row : rows) {
        vorn::CBrushInfo* brush =
            addResourceBitmapBrush(QString::fromLatin1(row.resource), row.name, vorn::kBrushRoller);
        setSizes(brush, row.size);
        if (brush)
            setOptions(*brush, row.options);
    }
}

namespace {

struct ScriptRow {
    const char* resource;
    const char* english;
    const char* japanese;
};

} // namespace

// Language index 1 takes the Japanese name and any other index the English one. Both literals are
// read as UTF-8.
static QString scriptBrushName(const ScriptRow& row)
{
    return QString::fromUtf8(AppContext::instance()->languageIndex() == 1 ? row.japanese : row.english);
}

void WidgetBrushList::addDefaultScriptBrushes()
{
    static const ScriptRow rows[] = {
        {":/bs/marker.bs", "Marker", "マーカー"},
        {":/bs/moco.bs", "Fluffy", "もこもこ"},
        {":/bs/symm_x.bs", "Symmetry", "左右対称"},
        {":/bs/symm_rot.bs", "Symmetry Rotate", "回転対称"},
        {":/bs/thorn.bs", "Thorn", "とげ"},
        {":/bs/analog.bs", "Analog", "アナログペン"},
    };
    for (const ScriptRow& row : rows) {
        QString name = scriptBrushName(row);
        // Matched by resource path because the name depends on the language. The credit goes into
        // the display name only; the script's file name comes from the resource.
        if (QLatin1String(row.resource) == QLatin1String(":/bs/analog.bs"))
            name += QString::fromLatin1(kAnalogCredit);
        (void)addResourceScriptBrush(QString::fromLatin1(row.resource), name);
    }
}

// Comes last in the build, so these brushes close the list.
void WidgetBrushList::addMoreDefaultScriptBrushes()
{
    static const ScriptRow rows[] = {
        {":/bs/symm_rot2.bs", "Symmetry Rotate 2", "回転対称 2"},
        {":/bs/kakeami.bs", "Kakeami", "カケアミ"},
        {":/bs/mizutama.bs", "Polka Dot", "水玉"},
    };
    for (const ScriptRow& row : rows)
        (void)addResourceScriptBrush(QString::fromLatin1(row.resource), scriptBrushName(row));
}
