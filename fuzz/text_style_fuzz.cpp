// libFuzzer entry for the JSON form of a text style (the text tool's saved
// styles): the input as the JSON text, and a style read from it written
// back and read again.
#include "engine/text/text_style.h"
#include "fuzz_support.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::StartGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    vorn::TTextStyle style;
    if (!style.FromJson(std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    std::string again;
    if (style.ToJson(again)) {
        vorn::TTextStyle copy;
        (void)copy.FromJson(again);
    }
    return 0;
}
