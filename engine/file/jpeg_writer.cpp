/*
 * Feeds a picture row by row through libjpeg into the caller's sink, one output chunk at a time.
 * The encoder's callbacks find their shared state, a TJpegTarget, through client_data. An encoder
 * error jumps back to the setjmp in EncodeJpegPicture, whereas a failed sink is only recorded in
 * sinkFailed, which ends the row loop and makes the result false.
 */
#include "engine/file/jpeg_writer.h"

#include "engine/image/word_rows.h"
#include "engine/support/memory.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorn {

namespace {

constexpr std::size_t kJpegOutputChunk = std::size_t{1} << 16;

// The encoder's destination and error handler; an error leaves the encoder
// through longjmp to the writer's setjmp.
struct TJpegTarget {
    jpeg_destination_mgr destination{};
    jpeg_error_mgr errors{};
    std::jmp_buf failed{};
    const TJpegSink* sink = nullptr;
    std::vector<JOCTET> buffer;
    bool sinkFailed = false;
};

TJpegTarget& TargetOf(j_compress_ptr cinfo)
{
    return *static_cast<TJpegTarget*>(cinfo->client_data);
}

void JpegInitDestination(j_compress_ptr cinfo)
{
    TJpegTarget& target = TargetOf(cinfo);
    target.destination.next_output_byte = target.buffer.data();
    target.destination.free_in_buffer = target.buffer.size();
}

void JpegPass(TJpegTarget& target, std::size_t size)
{
    // After one failure the sink is not called again, though the encoder may still deliver bytes
    // before the row loop sees the flag.
    if (!target.sinkFailed && size && !PassToSinkFromC(*target.sink, target.buffer.data(), size))
        target.sinkFailed = true;
}

boolean JpegEmptyBuffer(j_compress_ptr cinfo)
{
    TJpegTarget& target = TargetOf(cinfo);
    // libjpeg calls this with the buffer full, so all of it is passed on and free_in_buffer is not
    // consulted.
    JpegPass(target, target.buffer.size());
    JpegInitDestination(cinfo);
    // FALSE would ask libjpeg to suspend, so a sink failure travels through sinkFailed instead.
    return TRUE;
}

void JpegTermDestination(j_compress_ptr cinfo)
{
    TJpegTarget& target = TargetOf(cinfo);
    // Only the used part of the last chunk goes out: with 65000 of 65536 bytes free, 536 are
    // passed.
    JpegPass(target, target.buffer.size() - target.destination.free_in_buffer);
}

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo)
{
    // libjpeg requires that error_exit does not return to it.
    std::longjmp(static_cast<TJpegTarget*>(cinfo->client_data)->failed, 1);
}

void JpegQuietMessage(j_common_ptr) {}

// Qt's choice of unit: whichever of inches and centimetres rounds the
// resolution with the smaller error.
void SetJpegDensity(jpeg_compress_struct& cinfo, int dotsPerMetre)
{
    if (dotsPerMetre <= 0)
        return;
    const double inches = dotsPerMetre * 2.54 / 100.0;
    const double diffInch = 2 * std::fabs(inches - std::round(inches));
    // The factor 2.54 brings the centimetre error to dots per inch, so the two compare. 2835 dots
    // per metre is 72.009 per inch against 28.35 per centimetre and is stored as 72 per inch; 3000
    // is exactly 30 per centimetre and stays so.
    const double diffCm = 2 * std::fabs(dotsPerMetre / 100.0 - std::round(dotsPerMetre / 100.0)) * 2.54;
    if (diffInch < diffCm) {
        cinfo.density_unit = 1;
        cinfo.X_density = cinfo.Y_density = static_cast<UINT16>(std::lround(inches));
    } else {
        cinfo.density_unit = 2;
        cinfo.X_density = cinfo.Y_density = static_cast<UINT16>((dotsPerMetre + 50) / 100);
    }
}

bool EncodeJpegPicture(const TiledImage32& picture, const TJpegWriteOptions& options, const TJpegSink& sink)
{
    if (picture.width < 1 || picture.height < 1 || picture.width > JPEG_MAX_DIMENSION ||
        picture.height > JPEG_MAX_DIMENSION || !sink)
        return false;
    TJpegTarget target;
    target.sink = &sink;
    // The buffers are allocated before the encoder exists, so running out of memory here leaves
    // nothing of libjpeg's to release.
    target.buffer.resize(kJpegOutputChunk);
    std::vector<TBpp32> words(static_cast<std::size_t>(picture.tilesAcross) * TiledImage32::Traits::kSegmentElements);
    std::vector<JSAMPLE> rgb(static_cast<std::size_t>(picture.width) * 3);

    // Nothing with a destructor lives between setjmp and the calls that may
    // jump back to it.
    jpeg_compress_struct cinfo{};
    cinfo.err = jpeg_std_error(&target.errors);
    target.errors.error_exit = JpegErrorExit;
    target.errors.output_message = JpegQuietMessage;
    // Needed before jpeg_create_compress, which can itself fail: JpegErrorExit finds the jump
    // buffer through this pointer.
    cinfo.client_data = &target;
    if (setjmp(target.failed)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    cinfo.client_data = &target;
    target.destination.init_destination = JpegInitDestination;
    target.destination.empty_output_buffer = JpegEmptyBuffer;
    target.destination.term_destination = JpegTermDestination;
    cinfo.dest = &target.destination;
    cinfo.image_width = static_cast<JDIMENSION>(picture.width);
    cinfo.image_height = static_cast<JDIMENSION>(picture.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // This reads in_color_space and resets the other parameters, so density, coding and quality
    // must be set after it.
    jpeg_set_defaults(&cinfo);
    SetJpegDensity(cinfo, options.dotsPerMetre);
    cinfo.optimize_coding = FALSE;
    jpeg_set_quality(&cinfo, options.quality >= 0 ? std::min(options.quality, 100) : 75, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = 0; y < picture.height && !target.sinkFailed; ++y) {
        const TBpp32* row = picture.ReadRow(words.data(), 0, y, picture.width);
        if (!row)
            break;
        WordsToRgbBytes(rgb.data(), row, picture.width);
        JSAMPROW rows[1] = {rgb.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    const bool complete = cinfo.next_scanline == cinfo.image_height;
    // Finishing with rows missing is an error to libjpeg, so a picture cut short is only
    // destroyed. Finishing also sends the last chunk, hence the look at sinkFailed afterwards.
    if (complete)
        jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return complete && !target.sinkFailed;
}

} // namespace

bool WriteJpegPicture(const TiledImage32& picture, const TJpegWriteOptions& options, const TJpegSink& sink)
{
    return FalseWhenOutOfMemory([&] { return EncodeJpegPicture(picture, options, sink); });
}

} // namespace vorn
