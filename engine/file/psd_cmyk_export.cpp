// The flat CMYK export: the composite, band by band (composited a block
// of bands at a time on every core), through the colour
// manager's RGB-to-CMYK transform into four raw planes.
#include "engine/document/banded_composite.h"
#include "engine/document/compositor.h"
#include "engine/compose/colour_manager.h"
#include "engine/document/manga_document.h"
#include "engine/file/psd_structure.h"
#include "engine/file/psd_write_bytes.h"
#include "engine/file/psd_writer.h"
#include "engine/support/file.h"

#include <algorithm>
#include <climits>
#include <new>
#include <vector>

namespace vorn {

namespace {

// Splits the data into pieces of at most INT_MAX / 2 bytes, because Write takes its length as an
// int while size is 64-bit. A size of zero writes nothing and gives true.
bool WriteAll(CFile& file, const std::uint8_t* data, std::int64_t size)
{
    bool ok = true;
    // Write stands before the && so that it is called for each piece even after an earlier one
    // failed, while ok remembers the failure.
    for (std::int64_t at = 0; at < size; at += INT_MAX / 2)
        ok = file.Write(data + at, static_cast<int>(std::min<std::int64_t>(INT_MAX / 2, size - at))) && ok;
    return ok;
}

bool WriteCmykRows(const std::wstring& path, CMangaDocument& document, const CImage32* thumbnail,
                   TPsdThumbnailEncoder encoder, EPsdError* outError)
{
    // Stores the code on success as well as on failure, so a caller reads kNone after a good
    // export; outError may be null.
    const auto result = [outError](EPsdError e) {
        if (outError)
            *outError = e;
        return e == EPsdError::kNone;
    };
    const int w = document.width;
    const int h = document.height;
    if (w > kPsdMaxSide || h > kPsdMaxSide)
        return result(EPsdError::kCanvasTooLarge);
    CColorManager& cm = *document.colorManager;
    // Without these the conversion would leave the rows unconverted.
    if (!cm.IsEnabled() || !cm.IsCmykView() || !cm.HasDisplayTransform() || !cm.IsProofReady())
        return result(EPsdError::kCmykNotReady);

    // The buffers and the band compositor are set up before the path is opened, so running out of
    // memory here leaves a file already at that path untouched.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * 3);
    std::vector<std::uint16_t> cmyk(static_cast<std::size_t>(w) * 4);
    std::vector<std::uint8_t> planes(static_cast<std::size_t>(w) * kCompositeBandRows * 4);
    TCompositeOptions composite;
    composite.background = document.checkerBG ? 0u : document.bgColor;
    CCompositeBandBlocks bands(document, composite);
    if (!bands.Ready())
        return result(EPsdError::kOutOfMemory);

    CFile file;
    if (!file.OpenWrite(path))
        return result(EPsdError::kCannotOpen);
    std::vector<std::uint8_t> head;
    for (const char c : {'8', 'B', 'P', 'S'})
        head.push_back(static_cast<std::uint8_t>(c));
    // Format version 1, six reserved zero bytes, then four channels; the height goes before the
    // width.
    PutBe16(head, 1);
    head.insert(head.end(), 6, 0);
    PutBe16(head, 4);
    PutBe32(head, static_cast<std::uint32_t>(h));
    PutBe32(head, static_cast<std::uint32_t>(w));
    PutBe16(head, 8);
    PutBe16(head, kPsdModeCmyk);
    PutBe32(head, 0);  // colour mode data
    // Collected apart from the header because the section's byte length has to be written ahead of
    // its contents.
    std::vector<std::uint8_t> resources;
    PsdAppendResolutionResource(resources, document.GetResolution());
    if (thumbnail)
        PsdAppendThumbnailResource(resources, *thumbnail, encoder);
    if (!document.guides.empty())
        PsdAppendGuidesResource(resources, document);
    if (cm.HasCmykProfile())
        PsdAppendIccResource(resources, cm.GetCmykProfileData());
    PutBe32(head, static_cast<std::uint32_t>(resources.size()));
    head.insert(head.end(), resources.begin(), resources.end());
    PutBe32(head, 0);  // no layer and mask information
    PutBe16(head, 0);  // raw planes
    (void)WriteAll(file, head.data(), static_cast<std::int64_t>(head.size()));

    // The planes are stored one after the other; each band's rows go
    // straight to their place in every plane.
    const std::int64_t base = file.position;
    // Kept in 64 bits for the offsets below: the four planes of a 30000 by 30000 canvas take
    // 3,600,000,000 bytes, which is past the int range.
    const std::int64_t plane = std::int64_t{w} * h;
    for (int y0 = 0; y0 < h; y0 += kCompositeBandRows) {
        const int rows = std::min(kCompositeBandRows, h - y0);
        CImage32* band = bands.Band(y0 / kCompositeBandRows);
        // The header and perhaps some bands are already written, so the incomplete file has to be
        // discarded before the error is returned.
        if (!band) {
            file.Discard();
            document.ReleaseCompositeTiles();
            return result(EPsdError::kOutOfMemory);
        }
        if (document.checkerBG)
            (void)band->BitOp(4, 0xffffffffu);
        for (int r = 0; r < rows; ++r) {
            const TBpp32* row = band->ConstPixelPtr(0, r);
            for (int x = 0; x < w; ++x) {
                rgb[3 * static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(row[x] >> 16);
                rgb[3 * static_cast<std::size_t>(x) + 1] = static_cast<std::uint8_t>(row[x] >> 8);
                rgb[3 * static_cast<std::size_t>(x) + 2] = static_cast<std::uint8_t>(row[x]);
            }
            cm.ConvertRowToCmyk(rgb.data(), cmyk.data(), w);
            for (int c = 0; c < 4; ++c) {
                // Each plane keeps room for a full band even when the last band is shorter, so its
                // first rows * w bytes stay contiguous for the write below.
                std::uint8_t* out = planes.data() + (static_cast<std::size_t>(c) * kCompositeBandRows + r) * w;
                // PSD stores CMYK inverted, with 0 for full ink. The high byte is taken and
                // flipped: 0xffff becomes 255 and is stored as 0, while 0 is stored as 255.
                for (int x = 0; x < w; ++x)
                    out[x] = static_cast<std::uint8_t>(255 - (cmyk[4 * static_cast<std::size_t>(x) + c] >> 8));
            }
        }
        // Raw planes have fixed places. With w = 1000 and h = 500, plane 2 starts 1,000,000 bytes
        // past base and band row y0 lies y0 * 1000 bytes further.
        for (int c = 0; c < 4; ++c) {
            (void)SeekFileTo(file, base + c * plane + std::int64_t{y0} * w);
            (void)WriteAll(file, planes.data() + static_cast<std::size_t>(c) * kCompositeBandRows * w,
                           std::int64_t{rows} * w);
        }
    }
    (void)SeekFileTo(file, base + 4 * plane);
    document.ReleaseCompositeTiles();
    // The results of the single writes were dropped above, so this flag is where a failure among
    // them is noticed, before the file is closed as finished.
    if (file.writeFailed) {
        file.Discard();
        return result(EPsdError::kWriteFailed);
    }
    return result(file.Close() ? EPsdError::kNone : EPsdError::kWriteFailed);
}

} // namespace

// Turns an allocation failure anywhere in the export into kOutOfMemory. The composite tiles are
// released in the handler because an exception skips the releases on the normal return paths.
bool WritePsdCmyk(const std::wstring& path, CMangaDocument& document, const TPsdSaveOptions& /*options*/,
                  const CImage32* thumbnail, TPsdThumbnailEncoder encoder, EPsdError* outError)
{
    try {
        return WriteCmykRows(path, document, thumbnail, encoder, outError);
    } catch (const std::bad_alloc&) {
        // The file being written was discarded on the way out.
        document.ReleaseCompositeTiles();
        if (outError)
            *outError = EPsdError::kOutOfMemory;
        return false;
    }
}

} // namespace vorn
