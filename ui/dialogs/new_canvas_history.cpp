/*
 * Turns unit codes into the short texts of the ini file and back, and builds the list texts from
 * the same codes. Reading walks numbered groups up to the first gap, and writing takes the numbers
 * from the vector's index, which keeps them gap-free. The functions share no state: the caller
 * holds the vector and passes it from reading through adding to writing.
 */
#include "ui/dialogs/new_canvas_history.h"

#include "engine/support/ini_rewrite.h"

#include "ui/dialogs/paper_presets.h"

#include <QSettings>

#include <algorithm>

namespace {

// The comparison is case-sensitive, so "CM" reads as pixels.
int unitFromText(const QString& text)
{
    if (text == QLatin1String("cm"))
        return kUnitCm;
    if (text == QLatin1String("inch"))
        return kUnitInch;
    return kUnitPixel;
}

QString unitText(int unit)
{
    switch (unit) {
    case kUnitCm:
        return QStringLiteral("cm");
    case kUnitInch:
        return QStringLiteral("inch");
    default:
        return QStringLiteral("px");
    }
}

// One side of the list text: the value in its unit and the separator that
// follows it.
QString sideText(double value, int unit, const char* pixelSep, const char* cmSep, const char* inchSep)
{
    // Lengths in cm and inch show at most six significant digits without trailing zeros, so 29.70
    // becomes "29.7". An unknown unit drops its separator together with the value.
    switch (unit) {
    case kUnitPixel:
        return QString::number(integerPart(value)) + QLatin1String(pixelSep);
    case kUnitCm:
        return QString::number(value, 'g', 6) + QLatin1String(cmSep);
    case kUnitInch:
        return QString::number(value, 'g', 6) + QLatin1String(inchSep);
    default:
        return {};
    }
}

} // namespace

void addNewCanvasHistoryEntry(NewCanvasHistory& history, const NewCanvasHistoryEntry& entry)
{
    // Equality covers units and resolution too, so the same paper typed once in cm and once in
    // inches stays as two records.
    const auto same = std::find(history.begin(), history.end(), entry);
    if (same != history.end())
        history.erase(same);
    history.insert(history.begin(), entry);
    // A full list has grown to 21 here and is cut back to 20. Reading sets no limit, so a longer
    // list from a file is also shortened at this point.
    if (static_cast<int>(history.size()) > kNewCanvasHistoryLimit)
        history.resize(kNewCanvasHistoryLimit);
}

QString newCanvasHistoryText(const NewCanvasHistoryEntry& entry)
{
    return sideText(entry.width, entry.widthUnit, " px * ", " cm * ", " inch * ") +
           sideText(entry.height, entry.heightUnit, " px (", " cm (", " inch (") + QString::number(entry.dpi) +
           QLatin1String(" dpi)");
}

NewCanvasHistory readNewCanvasHistory(const QString& path)
{
    NewCanvasHistory history;
    const auto opened = vorn::OpenIniForReading(path);
    if (!opened)
        return history;
    QSettings& file = *opened;
    // With groups 0, 1 and 3 in the file, the loop stops at 2 and never reaches 3.
    for (int i = 0;; ++i) {
        file.beginGroup(QString::number(i));
        if (!file.contains("width")) {
            file.endGroup();
            break;
        }
        NewCanvasHistoryEntry entry;
        // These defaults cover missing keys only; a key that exists but holds no number gives 0.
        entry.height = 10.0;
        entry.dpi = 600;
        entry.width = file.value("width").toDouble();
        if (file.contains("height"))
            entry.height = file.value("height").toDouble();
        if (file.contains("widthUnit"))
            entry.widthUnit = unitFromText(file.value("widthUnit").toString());
        if (file.contains("heightUnit"))
            entry.heightUnit = unitFromText(file.value("heightUnit").toString());
        if (file.contains("dpi"))
            entry.dpi = file.value("dpi").toInt();
        file.endGroup();
        history.push_back(entry);
    }
    return history;
}

bool writeNewCanvasHistory(const QString& path, const NewCanvasHistory& history)
{
    if (history.empty())
        return true;
    return vorn::RewriteIni(path, [&history](QSettings& file) {
        for (std::size_t i = 0; i < history.size(); ++i) {
            const NewCanvasHistoryEntry& entry = history[i];
            file.beginGroup(QString::number(i));
            file.setValue("width", entry.width);
            file.setValue("height", entry.height);
            file.setValue("widthUnit", unitText(entry.widthUnit));
            file.setValue("heightUnit", unitText(entry.heightUnit));
            file.setValue("dpi", entry.dpi);
            file.endGroup();
        }
    });
}
