// libFuzzer entry for the material library's list of a kind (its
// "material.ini"): the input written as that file under a new name each
// time, so no cached copy of an earlier input is read.
#include "engine/file/material_library.h"
#include "fuzz_support.h"

#include <QFile>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    static unsigned counter = 0;
    const QString path = vorn::fuzz::WriteInput(QStringLiteral("material%1.ini").arg(++counter), data, size);
    if (path.isEmpty())
        return 0;
    (void)vorn::ReadMaterialIni(path, QStringLiteral("Folder"));
    QFile::remove(path);
    return 0;
}
