#include "app/brush_list_file.h"

#include "app/settings_ini.h"
#include "engine/support/ini_rewrite.h"
#include "engine/brush/brush_types.h"
#include "engine/support/file_system.h"

#include <QFile>
#include <QSettings>

#include <algorithm>
#include <climits>
#include <new>

using settings_ini::key;

namespace {

// "option", "option2" ... "option10": the first has no number.
QString optionKey(int n, int i)
{
    return i == 0 ? key(n, "option") : key(n, "option") + QString::number(i + 1);
}

void migrateOlderOptions(const QString& typeText, vorn::TBrushOptions& options)
{
    if (typeText == QLatin1String("bitmap"))
        options.MigrateBitmap();
    else if (typeText == QLatin1String("scatter"))
        options.MigrateScatter();
    else if (typeText == QLatin1String("scatterwc"))
        options.MigrateScatterWc();
    else if (typeText == QLatin1String("bitmapWc"))
        options.MigrateBitmapWc();
}

double unitValue(const QVariant& value)
{
    return std::clamp(settings_ini::toNumber(value, 0.0), 0.0, 1.0);
}

// A tip image or script lies in its brush folder: a stored name that would
// reach outside it names no file, so nothing outside is read or deleted.
std::wstring bareFileName(const QVariant& value)
{
    const std::wstring name = value.toString().toStdWString();
    return vorn::IsBareFileName(name) ? name : std::wstring();
}

bool everyBrush(const vorn::CBrushInfo&)
{
    return true;
}

// One key of a brush's section, in writing order: the brushes that carry
// it (also the condition for reading it), how a stored value goes into the
// record, held to the field's range, and the value written (none: the key
// is left out). A key that is absent leaves the record's default, which the
// type's preset set.
struct BrushKey {
    const char* name;
    bool (*carries)(const vorn::CBrushInfo&);
    void (*read)(vorn::CBrushInfo&, const QVariant&);
    QVariant (*write)(const vorn::CBrushInfo&);
};

const BrushKey kBrushKeys[] = {
    {"group", everyBrush,
     // No group is -1; the group table is read later, so only the lower end is known here.
     [](vorn::CBrushInfo& b, const QVariant& v) { b.group = std::max(v.toInt(), -1); },
     [](const vorn::CBrushInfo& b) { return QVariant(b.group); }},
    {"width", everyBrush,
     [](vorn::CBrushInfo& b, const QVariant& v) {
         b.R = b.size = settings_ini::toNumber(v, 0.0);
         b.ClampSizes();
     },
     [](const vorn::CBrushInfo& b) { return QVariant(b.R); }},
    // The working size, when the user changed it from the registered one.
    {"size", everyBrush,
     [](vorn::CBrushInfo& b, const QVariant& v) {
         b.size = settings_ini::toNumber(v, 0.0);
         b.ClampSizes();
     },
     [](const vorn::CBrushInfo& b) { return b.size != b.R ? QVariant(b.size) : QVariant(); }},
    {"min", everyBrush, [](vorn::CBrushInfo& b, const QVariant& v) { b.SetMinSizeRatio(unitValue(v)); },
     [](const vorn::CBrushInfo& b) { return QVariant(b.minR); }},
    {"opacity", everyBrush, [](vorn::CBrushInfo& b, const QVariant& v) { b.alpha = unitValue(v); },
     [](const vorn::CBrushInfo& b) { return QVariant(b.alpha); }},
    {"pSize", everyBrush,
     [](vorn::CBrushInfo& b, const QVariant& v) { b.pressWidth = settings_ini::toBool(v, b.pressWidth); },
     [](const vorn::CBrushInfo& b) { return QVariant(b.pressWidth); }},
    {"pAlpha", everyBrush,
     [](vorn::CBrushInfo& b, const QVariant& v) { b.pressTrans = settings_ini::toBool(v, b.pressTrans); },
     [](const vorn::CBrushInfo& b) { return QVariant(b.pressTrans); }},
    {"pEdge", [](const vorn::CBrushInfo& b) { return b.HasSoftEdgeOption(); },
     [](vorn::CBrushInfo& b, const QVariant& v) { b.softEdge = settings_ini::toBool(v, b.softEdge); },
     [](const vorn::CBrushInfo& b) { return QVariant(b.softEdge); }},
    {"bitmapFile", [](const vorn::CBrushInfo& b) { return b.UsesImageFile(); },
     [](vorn::CBrushInfo& b, const QVariant& v) { b.bitmapFile = bareFileName(v); },
     [](const vorn::CBrushInfo& b) { return QVariant(QString::fromStdWString(b.bitmapFile)); }},
    {"script", [](const vorn::CBrushInfo& b) { return b.type == vorn::kBrushProgram; },
     [](vorn::CBrushInfo& b, const QVariant& v) { b.script = bareFileName(v); },
     [](const vorn::CBrushInfo& b) { return QVariant(QString::fromStdWString(b.script)); }},
    {"iriNuki", [](const vorn::CBrushInfo& b) { return b.SupportsIriNuki(); },
     [](vorn::CBrushInfo& b, const QVariant& v) { b.iriNuki = settings_ini::toBool(v, b.iriNuki); },
     [](const vorn::CBrushInfo& b) { return QVariant(b.iriNuki); }},
};

vorn::CBrushInfo readBrush(const QSettings& settings, int n, bool olderFile)
{
    vorn::CBrushInfo brush;
    brush.name = settings.value(key(n, "name")).toString().toStdWString();

    QString typeText;
    const QVariant type = settings.value(key(n, "type"));
    if (type.isValid()) {
        typeText = type.toString();
        const int t = brushTypeFromListFileName(typeText);
        if (t >= 0)
            brush.SetType(t);
    }
    // Water is soft unless its file says otherwise.
    if (brush.type == vorn::kBrushWatercolor)
        brush.softEdge = true;

    for (const BrushKey& k : kBrushKeys) {
        const QVariant value = settings.value(key(n, k.name));
        if (value.isValid() && k.carries(brush))
            k.read(brush, value);
    }

    // A script brush's options come from its script, so any of the ten keys
    // may be there, their ranges known only once the script runs; the other
    // types look only at their preset's options and are held to its ranges.
    const bool script = brush.type == vorn::kBrushProgram;
    const int looked = script ? vorn::TBrushOptions::kCapacity : brush.options.count;
    int found = 0;
    for (int i = 0; i < looked && i < vorn::TBrushOptions::kCapacity; ++i) {
        const QVariant value = settings.value(optionKey(n, i));
        if (value.isValid()) {
            const double number = settings_ini::toNumber(value, 0.0);
            brush.options.value[i] = static_cast<int>(std::clamp(number, double{INT_MIN}, double{INT_MAX}));
            ++found;
        }
    }
    if (olderFile)
        migrateOlderOptions(typeText, brush.options);
    if (script)
        brush.options.count = found;
    else
        brush.options.ClampValues();
    return brush;
}

} // namespace

QString brushListFileTypeName(int type)
{
    // The second edge type has no name of its own here and comes back as a pen.
    const char* name = type == vorn::kBrushEdge2 ? nullptr : vorn::BrushListTypeName(type);
    return QLatin1String(name ? name : "pen");
}

int brushTypeFromListFileName(const QString& name)
{
    for (int t = 1; t < vorn::kBrushTypeCount; ++t) {
        if (t != vorn::kBrushEdge2 && name == QLatin1String(vorn::BrushListTypeName(t)))
            return t;
    }
    return -1;
}

BrushListContent BrushListFile::read() const
{
    BrushListContent content;
    const auto settings = vorn::OpenIniForReading(path_);
    if (!settings)
        return content;

    content.olderFile = settings->value(QStringLiteral("version")).toInt() == 0;
    // The copy keeps the older layout's values should the conversion be
    // wrong for a brush; a failed copy (no file at all) changes nothing.
    if (content.olderFile && !QFile::exists(backupPath()))
        (void)QFile::copy(path_, backupPath());

    for (int n = 0; settings->contains(key(n, "name")); ++n)
        content.brushes.push_back(readBrush(*settings, n, content.olderFile));
    content.activeIndex = settings->value(QStringLiteral("activeIndex"), 0).toInt();
    return content;
}

bool BrushListFile::write(const std::vector<vorn::CBrushInfo>& brushes, int activeIndex) const
{
    try {
        return write(brushListRecord(brushes, activeIndex));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool BrushListFile::write(const BrushListRecord& record) const
{
    return vorn::RewriteIni(path_, [&](QSettings& settings) {
        for (const auto& [name, value] : record)
            settings.setValue(name, value);
    });
}

BrushListRecord brushListRecord(const std::vector<vorn::CBrushInfo>& brushes, int activeIndex)
{
    BrushListRecord record;
    for (int n = 0; n < static_cast<int>(brushes.size()); ++n) {
        const vorn::CBrushInfo& brush = brushes[static_cast<size_t>(n)];
        record.emplace_back(key(n, "name"), QString::fromStdWString(brush.name));
        record.emplace_back(key(n, "type"), brushListFileTypeName(brush.type));
        for (const BrushKey& k : kBrushKeys) {
            const QVariant value = k.carries(brush) ? k.write(brush) : QVariant();
            if (value.isValid())
                record.emplace_back(key(n, k.name), value);
        }
        const int count = std::min(std::max(brush.options.count, 0), vorn::TBrushOptions::kCapacity);
        for (int i = 0; i < count; ++i)
            record.emplace_back(optionKey(n, i), brush.options.value[i]);
    }
    record.emplace_back(QStringLiteral("activeIndex"), activeIndex);
    record.emplace_back(QStringLiteral("version"), BrushListFile::kVersion);
    return record;
}
