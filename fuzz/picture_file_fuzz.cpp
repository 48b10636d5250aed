// libFuzzer entry for pictures read by their content (PNG, JPEG, BMP, GIF):
// files opened or dropped, pasted bytes and the material library's icons.
// The first byte chooses the road: its low two bits pick the reader, the
// next two the format a name or type declares. 0 reads the rest as bytes of
// no declared type into an engine image; 1 pastes it through the clipboard
// under the declared format's type, read by depth as a paste is; 2 writes it
// to a file with that format's suffix and opens it as File > Open does; 3
// reads it as a material icon (held to the icon's side) and makes the
// library's icon and preview of what it gave.
#include "engine/image/image1.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/image/material_images.h"
#include "engine/image/picture_file.h"
#include "engine/image/qt_image_exchange_clipboard.h"
#include "fuzz_support.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdint>

namespace {

constexpr vorn::EPictureFormat kFormats[] = {vorn::EPictureFormat::Png, vorn::EPictureFormat::Jpeg,
                                             vorn::EPictureFormat::Bmp, vorn::EPictureFormat::Gif};
const char* const kTypes[] = {"image/png", "image/jpeg", "image/bmp", "image/gif"};
const char* const kSuffixes[] = {"png", "jpg", "bmp", "gif"};

void ReadBytes(const QByteArray& bytes)
{
    const vorn::TPicture picture = vorn::ReadPictureBytes(bytes);
    vorn::CImage32 image;
    if (picture.HasImage())
        (void)vorn::PictureToImage(picture.image, image);
}

void Paste(const QByteArray& bytes, int format)
{
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kTypes[format]), bytes);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    vorn::CImage32 image32;
    vorn::CImage8 mask8;
    vorn::CImage1 image1;
    int depth = 0;
    (void)vorn::ClipboardGetImage(image32, mask8, image1, depth);
    vorn::ClipboardClear();
}

void OpenFile(const std::uint8_t* data, std::size_t size, int format)
{
    const QString path =
        vorn::fuzz::WriteInput(QStringLiteral("input.") + QLatin1String(kSuffixes[format]), data, size);
    vorn::CImage32 image;
    if (!path.isEmpty())
        (void)vorn::ReadPictureImage(path, image);
}

void ReadIcon(const std::uint8_t* data, std::size_t size, int format)
{
    // The library keeps its icons under names of its own, so the suffix
    // says nothing.
    const QString path = vorn::fuzz::WriteInput(QStringLiteral("icon.mat"), data, size);
    if (path.isEmpty())
        return;
    const vorn::TPicture picture = vorn::ReadPictureAs(path, kFormats[format], vorn::kMaterialIconMaxSide);
    vorn::CImage32 source;
    if (!picture.HasImage() || !vorn::PictureToImage(picture.image, source))
        return;
    const int kind = vorn::kMaterialTile + format % 3;
    vorn::CImage32 icon;
    vorn::CImage32 preview;
    (void)vorn::MakeMaterialIcon(icon, source, kind);
    (void)vorn::MakeMaterialPreview(preview, source, kind);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::StartGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint8_t road = 0;
    if (!vorn::fuzz::TakeRoad(data, size, road))
        return 0;
    const int format = (road >> 2) & 3;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    switch (road & 3) {
    case 0:
        ReadBytes(bytes);
        break;
    case 1:
        // The clipboard keeps its own copy, which may outlive the input.
        Paste(QByteArray(bytes.constData(), bytes.size()), format);
        break;
    case 2:
        OpenFile(data, size, format);
        break;
    default:
        ReadIcon(data, size, format);
        break;
    }
    return 0;
}
