// libFuzzer entry for the filter-program host: the input is the program's
// text, loaded and its `main` run once over a small 32-bit and a small
// 8-bit image, with a budget of 100 ms per call and 16 MB of memory.
#include "engine/filter/filter_program.h"
#include "engine/image/tiled_image.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 16))
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const vorn::TBpp32 fore = 0xff000000u;
    const vorn::TBpp32 back = 0xffffffffu;
    vorn::TiledImage32 image32;
    if (image32.Resize(48, 32)) {
        vorn::CMangaFilterProgram program;
        program.limits.timeBudgetMs = 100;
        program.limits.totalBudgetMs = 500;
        program.limits.memoryBytes = 16u << 20;
        if (program.Load(text.c_str()))
            (void)program.Run32(nullptr, &image32, 72, &fore, &back);
    }
    vorn::TiledImage8 image8;
    if (image8.Resize(48, 32)) {
        vorn::CMangaFilterProgram program;
        program.limits.timeBudgetMs = 100;
        program.limits.totalBudgetMs = 500;
        program.limits.memoryBytes = 16u << 20;
        if (program.Load(text.c_str()))
            (void)program.Run8(nullptr, &image8, 72, &fore, &back);
    }
    return 0;
}
