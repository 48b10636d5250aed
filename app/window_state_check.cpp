#include "app/window_state_check.h"

#include <QMainWindow>
#include <QtGlobal>

namespace {

// The markers of Qt 5's state format (big-endian, as QDataStream writes).
constexpr qint32 kVersionMarker = 0xff;
constexpr unsigned char kDockAreasMarker = 0xfd;
constexpr unsigned char kToolBarsMarker = 0xfe;
constexpr unsigned char kToolBarsMarkerEx = 0xfc; // tool bars with their floating geometry
constexpr unsigned char kSequenceMarker = 0xfc;
constexpr unsigned char kTabsMarker = 0xfa;
constexpr unsigned char kDockMarker = 0xfb;

constexpr qint32 kAreaCount = 4;
// Ten docks nest at most ten deep; Qt's reader recurses once per level.
constexpr int kDeepestNesting = 32;

// The fewest bytes an entry of each list takes, which bounds its count.
constexpr int kLeastDockEntryBytes = 22;    // marker, empty name, flags, four numbers
constexpr int kLeastToolBarLineBytes = 8;   // area, count
constexpr int kLeastToolBarEntryBytes = 17; // empty name, shown, three numbers

class Bytes {
public:
    explicit Bytes(const QByteArray& bytes) : bytes_(bytes) {}

    bool atEnd() const { return at_ >= bytes_.size(); }

    bool byte(unsigned char& out)
    {
        if (left() < 1)
            return false;
        out = static_cast<unsigned char>(bytes_.at(at_++));
        return true;
    }

    bool number(qint32& out)
    {
        if (left() < 4)
            return false;
        quint32 value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | static_cast<unsigned char>(bytes_.at(at_++));
        out = static_cast<qint32>(value);
        return true;
    }

    bool skipNumbers(int count)
    {
        if (left() < 4 * count)
            return false;
        at_ += 4 * count;
        return true;
    }

    bool number(qint32& out, qint32 least, qint32 most) { return number(out) && out >= least && out <= most; }

    // A count of entries that each take at least leastBytes of what is left.
    bool count(qint32& out, int leastBytes) { return number(out, 0, left() / leastBytes); }

    // A text as QDataStream writes it: its length in bytes (all ones for a
    // null text), then UTF-16.
    bool text()
    {
        qint32 length = 0;
        if (!number(length))
            return false;
        if (length == -1)
            return true;
        if (length < 0 || length % 2 != 0 || length > left())
            return false;
        at_ += length;
        return true;
    }

private:
    int left() const { return bytes_.size() - at_; }

    const QByteArray& bytes_;
    int at_ = 0;
};

bool isOrientation(unsigned char value)
{
    return value == Qt::Horizontal || value == Qt::Vertical;
}

// One level of a dock area: a sequence or a tab group of docks and nested
// levels.
bool dockLevel(Bytes& bytes, int depth)
{
    unsigned char marker = 0;
    unsigned char orientation = 0;
    qint32 entries = 0;
    if (depth > kDeepestNesting || !bytes.byte(marker))
        return false;
    if (marker == kTabsMarker) {
        if (!bytes.skipNumbers(1)) // the tab on top
            return false;
    } else if (marker != kSequenceMarker) {
        return false;
    }
    if (!bytes.byte(orientation) || !isOrientation(orientation) || !bytes.count(entries, kLeastDockEntryBytes))
        return false;
    for (qint32 i = 0; i < entries; ++i) {
        unsigned char entry = 0;
        unsigned char flags = 0;
        if (!bytes.byte(entry))
            return false;
        // A dock: its name, flags and place (or floating geometry);
        // a nested level: its place, then the level.
        const bool read = entry == kDockMarker      ? bytes.text() && bytes.byte(flags) && bytes.skipNumbers(4)
                          : entry == kSequenceMarker ? bytes.skipNumbers(4) && dockLevel(bytes, depth + 1)
                                                     : false;
        if (!read)
            return false;
    }
    return true;
}

bool dockAreas(Bytes& bytes)
{
    qint32 areas = 0;
    if (!bytes.number(areas, 0, kAreaCount))
        return false;
    for (qint32 i = 0; i < areas; ++i) {
        qint32 area = 0;
        if (!bytes.number(area, 0, kAreaCount - 1) || !bytes.skipNumbers(2) || !dockLevel(bytes, 0))
            return false;
    }
    return bytes.skipNumbers(2 + 4); // the central widget's size, the four corners
}

bool toolBars(Bytes& bytes, bool withGeometry)
{
    qint32 lines = 0;
    if (!bytes.count(lines, kLeastToolBarLineBytes))
        return false;
    for (qint32 line = 0; line < lines; ++line) {
        qint32 area = 0;
        qint32 bars = 0;
        if (!bytes.number(area, 0, kAreaCount - 1) || !bytes.count(bars, kLeastToolBarEntryBytes))
            return false;
        for (qint32 bar = 0; bar < bars; ++bar) {
            unsigned char shown = 0;
            if (!bytes.text() || !bytes.byte(shown) || !bytes.skipNumbers(withGeometry ? 4 : 3))
                return false;
        }
    }
    return true;
}

} // namespace

bool isSoundWindowState(const QByteArray& state, int version)
{
    Bytes bytes(state);
    qint32 marker = 0;
    qint32 stored = 0;
    if (!bytes.number(marker) || marker != kVersionMarker || !bytes.number(stored) || stored != version)
        return false;
    bool docksSeen = false;
    bool barsSeen = false;
    while (!bytes.atEnd()) {
        unsigned char section = 0;
        (void)bytes.byte(section);
        bool read = false;
        if (section == kDockAreasMarker && !docksSeen) {
            docksSeen = true;
            read = dockAreas(bytes);
        } else if ((section == kToolBarsMarker || section == kToolBarsMarkerEx) && !barsSeen) {
            barsSeen = true;
            read = toolBars(bytes, section == kToolBarsMarkerEx);
        }
        if (!read)
            return false;
    }
    return true;
}

bool restoreSoundWindowState(QMainWindow& window, const QByteArray& state, int version)
{
    return isSoundWindowState(state, version) && window.restoreState(state, version);
}
