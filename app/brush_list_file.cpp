#include "app/brush_list_file.h"

#include "app/settings_ini.h"
#include "engine/brush/brush_types.h"

#include <QFile>
#include <QSettings>

#include <algorithm>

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

    brush.group = settings.value(key(n, "group"), brush.group).toInt();
    brush.R = settings_ini::toNumber(settings.value(key(n, "width")), brush.R);
    brush.size = brush.R;
    brush.minR = settings_ini::toNumber(settings.value(key(n, "min")), brush.minR);
    brush.alpha = settings_ini::toNumber(settings.value(key(n, "opacity")), brush.alpha);
    // The program only ever stores values inside the record's ranges; a
    // hand-edited or damaged file must not hand the stroke renderer a size or
    // ratio it cannot draw with.
    brush.ClampSizes();
    brush.SetMinSizeRatio(brush.minR);
    brush.alpha = std::clamp(brush.alpha, 0.0, 1.0);
    brush.pressWidth = settings_ini::toBool(settings.value(key(n, "pSize")), brush.pressWidth);
    brush.pressTrans = settings_ini::toBool(settings.value(key(n, "pAlpha")), brush.pressTrans);

    if (brush.type == vorn::kBrushWatercolor)
        brush.softEdge = true;
    if (brush.HasSoftEdgeOption())
        brush.softEdge = settings_ini::toBool(settings.value(key(n, "pEdge")), brush.softEdge);
    if (brush.SupportsIriNuki())
        brush.iriNuki = settings_ini::toBool(settings.value(key(n, "iriNuki")), brush.iriNuki);
    if (brush.UsesImageFile())
        brush.bitmapFile = settings.value(key(n, "bitmapFile")).toString().toStdWString();
    if (brush.type == vorn::kBrushProgram)
        brush.script = settings.value(key(n, "script")).toString().toStdWString();

    // A script brush's options come from its script, so any of the ten keys
    // may be there; the other types look only at their preset's options.
    const bool script = brush.type == vorn::kBrushProgram;
    const int looked = script ? vorn::TBrushOptions::kCapacity : brush.options.count;
    int found = 0;
    for (int i = 0; i < looked && i < vorn::TBrushOptions::kCapacity; ++i) {
        const QVariant value = settings.value(optionKey(n, i));
        if (value.isValid()) {
            brush.options.value[i] = value.toInt();
            ++found;
        }
    }
    if (olderFile)
        migrateOlderOptions(typeText, brush.options);
    if (script)
        brush.options.count = found;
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
    const auto settings = settings_ini::openForReading(path_);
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
    settings_ini::Rewrite rewrite(path_);
    QSettings* settings = &rewrite.settings();
    for (int n = 0; n < static_cast<int>(brushes.size()); ++n) {
        const vorn::CBrushInfo& brush = brushes[static_cast<size_t>(n)];
        settings->setValue(key(n, "name"), QString::fromStdWString(brush.name));
        settings->setValue(key(n, "type"), brushListFileTypeName(brush.type));
        settings->setValue(key(n, "group"), brush.group);
        settings->setValue(key(n, "width"), brush.R);
        settings->setValue(key(n, "min"), brush.minR);
        settings->setValue(key(n, "opacity"), brush.alpha);
        settings->setValue(key(n, "pSize"), brush.pressWidth);
        settings->setValue(key(n, "pAlpha"), brush.pressTrans);
        if (brush.HasSoftEdgeOption())
            settings->setValue(key(n, "pEdge"), brush.softEdge);
        if (brush.UsesImageFile())
            settings->setValue(key(n, "bitmapFile"), QString::fromStdWString(brush.bitmapFile));
        if (brush.type == vorn::kBrushProgram)
            settings->setValue(key(n, "script"), QString::fromStdWString(brush.script));
        if (brush.SupportsIriNuki())
            settings->setValue(key(n, "iriNuki"), brush.iriNuki);
        const int count = std::min(std::max(brush.options.count, 0), vorn::TBrushOptions::kCapacity);
        for (int i = 0; i < count; ++i)
            settings->setValue(optionKey(n, i), brush.options.value[i]);
    }
    settings->setValue(QStringLiteral("activeIndex"), activeIndex);
    settings->setValue(QStringLiteral("version"), kVersion);
    return rewrite.commit();
}
