#pragma once
// The size history of the new-canvas dialog: the sizes of earlier canvases
// as they were typed (value and unit per side) with their resolution, most
// recent first, kept in "NewHistory.ini" in the settings folder. One group
// per record, named by its position "0", "1", ... without gaps, with the keys
// "width", "height" (doubles), "widthUnit", "heightUnit" ("px", "cm" or
// "inch") and "dpi" (integer). No widgets here.
#include <QString>

#include <vector>

struct NewCanvasHistoryEntry {
    double width = 0.0;
    double height = 0.0;
    int widthUnit = 0;
    int heightUnit = 0;
    int dpi = 0;

    bool operator==(const NewCanvasHistoryEntry& o) const
    {
        return width == o.width && height == o.height && widthUnit == o.widthUnit && heightUnit == o.heightUnit &&
               dpi == o.dpi;
    }
};

using NewCanvasHistory = std::vector<NewCanvasHistoryEntry>;

// A history built by the program holds at most this many records.
inline constexpr int kNewCanvasHistoryLimit = 20;

// Puts the entry in front, removing an equal record first, and drops the
// oldest record beyond the limit.
void addNewCanvasHistoryEntry(NewCanvasHistory& history, const NewCanvasHistoryEntry& entry);

// "1600 px * 1200 px (350 dpi)", "21 cm * 29.7 cm (600 dpi)".
QString newCanvasHistoryText(const NewCanvasHistoryEntry& entry);

// The records up to the first group without "width". A missing or unreadable
// file, or one too large to read, gives an empty history; a missing key keeps its default (height 10,
// units pixel, 600 dpi); a unit text other than "px", "cm", "inch" reads as
// pixels.
NewCanvasHistory readNewCanvasHistory(const QString& path);

// Rewrites the file with exactly these records. An empty history leaves the
// file as it is and counts as success. False when the file could not be
// written.
bool writeNewCanvasHistory(const QString& path, const NewCanvasHistory& history);
