#pragma once
// A valid PNG of any declared size whose pixels are all 0, made by streaming
// zero rows through zlib: a picture of 50000 x 50000 pixels takes a few
// hundred kilobytes of file and never a full row set of memory. This is the
// shape of the image bombs the readers must refuse before decoding.
#include <QByteArray>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace test {

namespace zero_png_detail {

inline void appendChunk(QByteArray& png, const char type[4], const QByteArray& data)
{
    std::uint8_t length[4];
    qToBigEndian<quint32>(static_cast<quint32>(data.size()), length);
    png.append(reinterpret_cast<const char*>(length), 4);
    QByteArray body(type, 4);
    body += data;
    png += body;
    const uLong sum = ::crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size()));
    std::uint8_t crc[4];
    qToBigEndian<quint32>(static_cast<quint32>(sum), crc);
    png.append(reinterpret_cast<const char*>(crc), 4);
}

} // namespace zero_png_detail

// bitDepth and colourType as PNG's header names them: (1, 0) one-bit grey,
// (8, 2) RGB, (8, 6) RGBA. Empty when zlib fails.
inline QByteArray zeroPng(int width, int height, int bitDepth = 1, int colourType = 0)
{
    using zero_png_detail::appendChunk;
    const int channels = colourType == 6 ? 4 : colourType == 2 ? 3 : colourType == 4 ? 2 : 1;
    const std::uint64_t rowBytes = 1 + (static_cast<std::uint64_t>(width) * channels * bitDepth + 7) / 8;

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(width), header.data());
    qToBigEndian<quint32>(static_cast<quint32>(height), header.data() + 4);
    header[8] = static_cast<char>(bitDepth);
    header[9] = static_cast<char>(colourType);
    appendChunk(png, "IHDR", header);

    // Rows go in in batches of a few megabytes: filter byte 0, then zeros.
    const std::uint64_t rowsPerBatch = std::max<std::uint64_t>(1, (4u << 20) / rowBytes);
    const std::vector<Bytef> zeros(static_cast<std::size_t>(rowsPerBatch * rowBytes), 0);
    z_stream stream{};
    if (deflateInit(&stream, 9) != Z_OK)
        return {};
    QByteArray compressed;
    std::vector<Bytef> out(1 << 16);
    const auto drain = [&](int flush) {
        int result = Z_OK;
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            result = deflate(&stream, flush);
            compressed.append(reinterpret_cast<const char*>(out.data()),
                              static_cast<int>(out.size() - stream.avail_out));
        } while (stream.avail_out == 0 && result != Z_STREAM_ERROR);
        return result != Z_STREAM_ERROR;
    };
    bool ok = true;
    for (std::uint64_t row = 0; ok && row < static_cast<std::uint64_t>(height); row += rowsPerBatch) {
        const std::uint64_t rows = std::min<std::uint64_t>(rowsPerBatch, height - row);
        stream.next_in = const_cast<Bytef*>(zeros.data());
        stream.avail_in = static_cast<uInt>(rows * rowBytes);
        ok = drain(Z_NO_FLUSH);
    }
    stream.next_in = nullptr;
    stream.avail_in = 0;
    ok = ok && drain(Z_FINISH);
    deflateEnd(&stream);
    if (!ok)
        return {};
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", QByteArray());
    return png;
}

} // namespace test
