// libFuzzer entry for the ICC profile readers of PNG (iCCP chunk) and JPEG
// (APP2 segments): the input is read as both, from memory.
#include "engine/compose/embedded_icc.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 24))
        return 0;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    std::vector<std::uint8_t> profile;
    {
        QBuffer png;
        png.setData(bytes);
        if (png.open(QIODevice::ReadOnly))
            (void)vorn::ReadPngIccProfile(png, profile);
    }
    {
        QBuffer jpeg;
        jpeg.setData(bytes);
        if (jpeg.open(QIODevice::ReadOnly))
            (void)vorn::ReadJpegIccProfile(jpeg, profile);
    }
    return 0;
}
