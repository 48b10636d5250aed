// libFuzzer entry for the DIB reader: the input as a packed DIB (clipboard
// memory) converted to every depth it offers, and, when it starts with
// "BM", as a .bmp file.
#include "engine/image/image1.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/image/packed_dib.h"
#include "fuzz_support.h"

#include <cstdint>

namespace {

void Convert(const vorn::CPackedDib& dib)
{
    vorn::CImage1 one;
    vorn::CImage8 grey;
    vorn::CImage32 colour;
    const int w = dib.PixelWidth();
    const int h = dib.PixelHeight();
    if (one.Resize(w, h))
        (void)dib.ToImage1(one);
    if (grey.Resize(w, h))
        (void)dib.ToImage8Grey(grey);
    if (colour.Resize(w, h))
        (void)dib.ToImage32(colour);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 22))
        return 0;
    vorn::CPackedDib dib;
    if (dib.Lock(data, static_cast<std::int64_t>(size)))
        Convert(dib);
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        const QString path = vorn::fuzz::WriteInput(QStringLiteral("input.bmp"), data, size);
        vorn::CPackedDib file;
        if (!path.isEmpty() && file.LoadFile(path))
            Convert(file);
    }
    return 0;
}
