// A picture read that runs out of memory inside Qt's image readers must not
// leave the readers unusable: the next read, with all the memory it wants,
// finishes and gives the picture. Each refusal point runs in a child of its
// own with a time limit, since a lock left held stalls every later read of
// the whole program.
//
// Disabled while it fails: Qt takes its reader lookup locks (the static
// mutex of the handler lookup and the plugin loader's) on every reader it
// makes, allocates under them (the plugin key map, the handler), and a
// bad_alloc leaves them held, since Qt's image code is built without
// exceptions and its scoped lockers never run. Most refusal points of a
// PNG, JPEG, BMP or GIF read leave the next read hanging in
// QImageReader::imageFormat; the plugins loaded up front change nothing.
#include "engine/image/picture_file.h"

#include "support/failing_allocations.h"
#include "support/forked_outcome.h"
#include "support/picture_fixtures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace vorn {
namespace picture_read_refusal_test {

struct TFormatCase {
    const char* name;
    EPictureFormat format;
    QByteArray (*bytes)();
};

QImage Opaque()
{
    return ::test::noisePicture(24, 16, QImage::Format_RGB32);
}

const TFormatCase kFormats[] = {
    {"PNG", EPictureFormat::Png, [] { return ::test::encodedPicture(Opaque(), "png"); }},
    {"JPEG", EPictureFormat::Jpeg, [] { return ::test::encodedPicture(Opaque(), "jpeg"); }},
    {"BMP", EPictureFormat::Bmp, [] { return ::test::encodedPicture(Opaque(), "bmp"); }},
    {"GIF", EPictureFormat::Gif, [] { return ::test::gifOf(Opaque()); }},
};

bool ReadsWhole(const QByteArray& bytes)
{
    const TPicture picture = ReadPictureBytes(bytes);
    return picture.result == EPictureRead::Ok && picture.image.width() == 24 && picture.image.height() == 16;
}

TEST(PictureReadRefusal, DISABLED_AReadThatRanOutOfMemoryLeavesTheNextReadWorking)
{
    const QByteArray plainPng = ::test::encodedPicture(Opaque(), "png");
    ASSERT_TRUE(ReadsWhole(plainPng));
    for (const TFormatCase& format : kFormats) {
        const QByteArray bytes = format.bytes();
        ASSERT_TRUE(ReadsWhole(bytes)) << format.name;
        const int used = ::vorn::test::CountAllocations([&] { (void)ReadPictureBytes(bytes); });
        for (const int allowed : ::vorn::test::RefusalPoints(used, 60)) {
            const ::test::EForkedOutcome outcome = ::test::RunForked([&] {
                // Whatever the refused read gave, it must not have called a
                // picture it could not read whole a whole one.
                bool honest = true;
                (void)::vorn::test::RunRefusingFrom(allowed, [&] {
                    const TPicture picture = ReadPictureBytes(bytes);
                    honest = picture.result != EPictureRead::Ok || picture.image.size() == QSize(24, 16);
                });
                return honest && ReadsWhole(plainPng) && ReadsWhole(bytes);
            });
            EXPECT_EQ(outcome, ::test::EForkedOutcome::kPassed)
                << format.name << ", allocations allowed " << allowed << " of " << used;
        }
    }
}

} // namespace picture_read_refusal_test
} // namespace vorn
