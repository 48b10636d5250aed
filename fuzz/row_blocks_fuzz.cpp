// libFuzzer entry for the row-block readers of layer images, material
// bitmaps and object pixels. The first four bytes give the store's width and
// height (1..1024 each); the rest is read as the row blocks of a 32-, 8- and
// 1-bit store of that size.
#include "engine/file/row_blocks.h"
#include "engine/image/tiled_image.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4 || size > (1u << 24))
        return 0;
    const int w = 1 + ((data[0] | (data[1] << 8)) & 1023);
    const int h = 1 + ((data[2] | (data[3] << 8)) & 1023);
    data += 4;
    const int length = static_cast<int>(size - 4);
    vorn::TiledImage32 s32;
    vorn::TiledImage8 s8;
    vorn::TiledImage1 s1;
    if (s32.Resize(w, h))
        (void)vorn::ReadKvxRows32(s32, data, length);
    if (s8.Resize(w, h))
        (void)vorn::ReadKvxRows8(s8, data, length);
    if (s1.Resize(w, h))
        (void)vorn::ReadKvxRows1(s1, data, length);
    return 0;
}
