// libFuzzer entry for the ICC profile readers of PNG (iCCP chunk) and JPEG
// (APP2 segments): the input is read as both, from memory, and a profile
// either gives is loaded as an opened picture's profile is (described, and
// the display transform built from it). The input is also taken as a
// profile file of its own, as the colour folders' files are listed.
#include "engine/compose/colour_manager.h"
#include "engine/compose/embedded_icc.h"
#include "engine/compose/icc_profile.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <string>
#include <vector>

namespace {

void LoadProfile(const std::vector<std::uint8_t>& profile)
{
    if (profile.empty())
        return;
    vorn::CColorManager colours;
    const int size = static_cast<int>(profile.size());
    if (colours.SetRgbProfileData(profile.data(), size))
        colours.BuildTransform(vorn::kColorTransformDisplay);
}

} // namespace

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
            if (vorn::ReadPngIccProfile(png, profile))
                LoadProfile(profile);
    }
    {
        QBuffer jpeg;
        jpeg.setData(bytes);
        if (jpeg.open(QIODevice::ReadOnly))
            if (vorn::ReadJpegIccProfile(jpeg, profile))
                LoadProfile(profile);
    }
    int kind = 0;
    std::string name;
    (void)vorn::DescribeIccProfile(data, static_cast<int>(size), kind, name);
    return 0;
}
