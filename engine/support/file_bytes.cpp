#include "engine/support/file_bytes.h"

#include "engine/support/file_system.h"

#include <QFile>
#include <QFileInfo>

#include <new>

namespace vorn {

bool ReadWholeFile(const std::wstring& path, long long limit, std::vector<std::uint8_t>& out)
{
    out.clear();
    out.shrink_to_fit();
    const auto fail = [&out] {
        out.clear();
        out.shrink_to_fit();
        return false;
    };
    // A pipe or socket under the name would hold the open until some other
    // program writes to it, so only plain files (and the kernel's own
    // files, which report as plain) are opened; a device reads as no file.
    const QString name = ToQString(path);
    const QFileInfo info(name);
    if (info.exists() && !info.isFile())
        return false;
    QFile file(name);
    if (limit < 0 || !file.open(QIODevice::ReadOnly))
        return false;
    const qint64 reported = file.size();
    if (reported > limit)
        return false;
    try {
        // The reported length first; then whatever else the file yields, a
        // block at a time, until it ends or passes the limit.
        out.resize(static_cast<std::size_t>(reported));
        qint64 have = 0;
        while (have < reported) {
            const qint64 n = file.read(reinterpret_cast<char*>(out.data()) + have, reported - have);
            if (n < 0)
                return fail();
            if (n == 0)
                break;
            have += n;
        }
        out.resize(static_cast<std::size_t>(have));
        char block[65536];
        for (;;) {
            const qint64 n = file.read(block, sizeof block);
            if (n < 0 || static_cast<long long>(out.size()) + n > limit)
                return fail();
            if (n == 0)
                break;
            out.insert(out.end(), block, block + n);
        }
    } catch (const std::bad_alloc&) {
        return fail();
    }
    return true;
}

} // namespace vorn
