// Profiles embedded by ImageMagick, an independent writer, read back byte
// for byte; a profile too large for one JPEG segment is spread over several
// by it and must come back whole and in order.
#include "engine/compose/embedded_icc.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "tests/support/icc_profiles.h"

#include <gtest/gtest.h>

#include <lcms2.h>

#include <cstdint>
#include <vector>

namespace vorn {
namespace embedded_icc_magick_test {

using Bytes = std::vector<std::uint8_t>;

// An RGB profile whose three tone curves are tabulated with `entries`
// points each, so its size can be chosen: 2 bytes per point and curve.
Bytes RgbProfileWithCurves(int entries)
{
    std::vector<cmsUInt16Number> table(static_cast<std::size_t>(entries));
    for (int i = 0; i < entries; ++i)
        table[static_cast<std::size_t>(i)] = static_cast<cmsUInt16Number>(i * 65535LL / (entries - 1));
    cmsToneCurve* curve = cmsBuildTabulatedToneCurve16(nullptr, static_cast<cmsUInt32Number>(entries), table.data());
    const Bytes bytes = test::RgbProfileBytes(curve);
    cmsFreeToneCurve(curve);
    return bytes;
}

bool RunConvert(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral("convert"), arguments);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST(EmbeddedIccMagick, ProfilesEmbeddedByImageMagickReadBackExactly)
{
    if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("plain.png"));
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(qRgb(200, 40, 90));
    ASSERT_TRUE(image.save(source));

    // 1,000 points fit one JPEG segment; 40,000 points (at least 80 KB)
    // need several.
    for (const int entries : {1000, 40000}) {
        const Bytes profile = RgbProfileWithCurves(entries);
        ASSERT_FALSE(profile.empty());
        const QString iccPath = dir.filePath(QStringLiteral("p%1.icc").arg(entries));
        QFile icc(iccPath);
        ASSERT_TRUE(icc.open(QIODevice::WriteOnly));
        ASSERT_EQ(icc.write(reinterpret_cast<const char*>(profile.data()), static_cast<qint64>(profile.size())),
                  static_cast<qint64>(profile.size()));
        icc.close();
        const QString png = dir.filePath(QStringLiteral("with%1.png").arg(entries));
        const QString jpeg = dir.filePath(QStringLiteral("with%1.jpg").arg(entries));
        ASSERT_TRUE(RunConvert({source, QStringLiteral("-profile"), iccPath, png})) << entries;
        ASSERT_TRUE(RunConvert({source, QStringLiteral("-profile"), iccPath, jpeg})) << entries;

        QFile written(jpeg);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray jpegBytes = written.readAll();
        const int segments = jpegBytes.count(QByteArray("ICC_PROFILE", 12));
        if (entries == 1000)
            EXPECT_EQ(segments, 1);
        else
            EXPECT_GE(segments, 2);

        Bytes out;
        ASSERT_TRUE(ReadPngIccProfile(png, out)) << entries;
        EXPECT_EQ(out, profile) << "PNG, " << entries << " points";
        ASSERT_TRUE(ReadJpegIccProfile(jpeg, out)) << entries;
        EXPECT_EQ(out, profile) << "JPEG, " << entries << " points";
    }
}

}  // namespace embedded_icc_magick_test
} // namespace vorn
