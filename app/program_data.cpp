/*
 * Keeps process-wide tables and remembered values in function-local statics behind accessor
 * functions. The changeable ones are allocated with new and not deleted, so no destructor runs at
 * exit and references stay valid to the end. The language guards the first construction against
 * concurrent calls, but later reads and writes share one object without a lock.
 */
#include "app/program_data.h"

#include <QSharedMemory>

// Hands out the map itself, so callers change the stored positions through the reference.
QMap<QString, QPoint>& filterDialogPositions()
{
    static auto* const positions = new QMap<QString, QPoint>;
    return *positions;
}

QPoint& layerMergeDialogPosition()
{
    // The start value doubles as the mark for a dialog not placed yet, so it must stay (0, 0).
    static auto* const position = new QPoint(0, 0);
    return *position;
}

QString perlinPresetText(int id)
{
    // bg_color, blend, cutoff, fore_color, gamma, layer_alpha, octaves, offset,
    // persistence, rotate, x, y, z_value. Colours are 0xAARRGGBB in decimal.
    static const char* const kPresets[kPerlinPresetCount] = {
        R"({"bg_color":4294967295,"blend":1,"cutoff":25,"fore_color":4278190080,"gamma":1,"layer_alpha":100,"octaves":6,"offset":0,"persistence":50,"rotate":0,"x":512,"y":512,"z_value":0})",
        R"({"bg_color":4294947328,"blend":1,"cutoff":135,"fore_color":4294906624,"gamma":0.98999999999999999,"layer_alpha":100,"octaves":8,"offset":-6,"persistence":50,"rotate":0,"x":200,"y":580,"z_value":0})",
        R"({"bg_color":4294967295,"blend":1,"cutoff":30,"fore_color":4278190080,"gamma":1,"layer_alpha":100,"octaves":6,"offset":0,"persistence":80,"rotate":0,"x":1024,"y":128,"z_value":0})",
        R"({"bg_color":4294967295,"blend":1,"cutoff":50,"fore_color":4278190080,"gamma":1,"layer_alpha":100,"octaves":1,"offset":0,"persistence":100,"rotate":0,"x":4,"y":4,"z_value":0})",
        R"({"bg_color":4294967295,"blend":6,"cutoff":60,"fore_color":4278190080,"gamma":1,"layer_alpha":59,"octaves":8,"offset":0,"persistence":90,"rotate":-30,"x":16,"y":512,"z_value":0})",
        R"({"bg_color":4294967295,"blend":1,"cutoff":0,"fore_color":4284391419,"gamma":1.3300000000000001,"layer_alpha":100,"octaves":6,"offset":0,"persistence":50,"rotate":0,"x":14,"y":1000,"z_value":0})",
        R"({"bg_color":4283314977,"blend":1,"cutoff":35,"fore_color":4292709379,"gamma":0.98999999999999999,"layer_alpha":100,"octaves":8,"offset":-4,"persistence":90,"rotate":0,"x":428,"y":27,"z_value":0})",
        R"({"bg_color":4289894527,"blend":6,"cutoff":177,"fore_color":4284235823,"gamma":1,"layer_alpha":60,"octaves":13,"offset":-15,"persistence":84,"rotate":0,"x":66,"y":33,"z_value":0})",
        R"({"bg_color":4289505441,"blend":6,"cutoff":177,"fore_color":4278190080,"gamma":1,"layer_alpha":35,"octaves":13,"offset":-15,"persistence":84,"rotate":0,"x":66,"y":33,"z_value":0})",
        R"({"bg_color":4288191378,"blend":6,"cutoff":230,"fore_color":4281874998,"gamma":1,"layer_alpha":70,"octaves":12,"offset":-13,"persistence":87,"rotate":0,"x":350,"y":62,"z_value":64})",
        R"({"bg_color":4294967295,"blend":6,"cutoff":50,"fore_color":4278190080,"gamma":1,"layer_alpha":35,"octaves":5,"offset":43,"persistence":100,"rotate":0,"x":4,"y":4,"z_value":0})",
        R"({"bg_color":4294967295,"blend":6,"cutoff":50,"fore_color":4278190080,"gamma":1,"layer_alpha":65,"octaves":5,"offset":43,"persistence":100,"rotate":0,"x":4,"y":4,"z_value":0})",
    };
    // Preset ids start at 100 and rows at 0, so id 103 picks row 3, the one with "x":4 and one
    // octave.
    const int i = id - kPerlinPresetFirst;
    // The range is tested before indexing: id 99 gives -1 and id 112 gives 12, and both return a
    // null string.
    return i >= 0 && i < kPerlinPresetCount ? QString::fromLatin1(kPresets[i]) : QString();
}

// Returns a pointer to the first row without a length, so callers must stop at
// kComicPageTemplateCount. Rows 0 to 11 belong to group 0 and rows 12 to 20 to group 1. The inner
// sizes of row 12 are -1 and must not be used as lengths.
const ComicPageTemplate* comicPageTemplates()
{
    // Rows 8 and 9 repeat row 7, and rows 19 and 20 are equal: each is an
    // entry of its list all the same.
    static const ComicPageTemplate kTemplates[kComicPageTemplateCount] = {
        {350, 14.8, 21, 12.2, 18, 0.3, 0},    {600, 14.8, 21, 12.2, 18, 0.3, 0},
        {350, 18.2, 25.7, 15, 22, 0.3, 0},    {600, 18.2, 25.7, 15, 22, 0.3, 0},
        {350, 18.2, 25.7, 15, 22, 0.7, 0},    {600, 18.2, 25.7, 15, 22, 0.7, 0},
        {350, 22, 31, 18, 27, 0.7, 0},        {600, 22, 31, 18, 27, 0.7, 0},
        {600, 22, 31, 18, 27, 0.7, 0},        {600, 22, 31, 18, 27, 0.7, 0},
        {350, 25.8, 39.1, 22.8, 36.1, 0.5, 0}, {600, 25.8, 39.1, 22.8, 36.1, 0.5, 0},
        {350, 8.7, 12.2, -1, -1, 0, 1},       {350, 20.5, 32.3, 18, 27, 0.5, 1},
        {600, 20.5, 32.3, 18, 27, 0.5, 1},    {350, 21.6, 30.5, 18, 27, 0.5, 1},
        {600, 21.6, 30.5, 18, 27, 0.5, 1},    {350, 18.2, 25.7, 15, 22, 0.3, 1},
        {600, 18.2, 25.7, 15, 22, 0.3, 1},    {600, 22, 31, 18, 27, 0.3, 1},
        {600, 22, 31, 18, 27, 0.3, 1},
    };
    return kTemplates;
}

// initSettingsFolder sets the same key text on the segment it is handed, so the two literals must
// change together. Constructing the object just names the segment; create() makes the memory.
QSharedMemory& singleInstanceMemory()
{
    static auto* const segment = new QSharedMemory(QStringLiteral("Tobrelunix"));
    return *segment;
}
