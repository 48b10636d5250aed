// The Gaussian blur held against independent implementations: libvips
// (vips gaussblur on premultiplied alpha) and ImageMagick
// (convert -gaussian-blur 0xS), at the standard deviation each of our radii
// stands for: the radius itself on the sampled kernel, sqrt(r (r + 1)) for
// three box passes. Only opaque interiors are compared (pixels whose reach
// stays inside the opaque area, so edge rules do not enter). The sampled
// kernel stays within 2 steps. Three box passes are not a Gaussian, and each
// of the six passes truncates its quotient, so the box road runs about two
// steps low on average and a few more at the pattern's peaks.
#include "engine/filter/gaussian_blur.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace vorn {
namespace gaussian_peer_test {

constexpr int kW = 300;
constexpr int kH = 260;

// A smooth opaque pattern over an opaque block, transparent around it.
TBpp32 Pattern(int x, int y)
{
    if (x < 10 || y < 10 || x >= kW - 10 || y >= kH - 10)
        return 0;
    const int r = 128 + static_cast<int>(100 * std::sin(x / 13.0));
    const int g = 128 + static_cast<int>(90 * std::cos(y / 17.0 + x / 29.0));
    const int b = 128 + static_cast<int>(110 * std::sin((x + y) / 23.0));
    return 0xff000000u | static_cast<TBpp32>(r) << 16 | static_cast<TBpp32>(g) << 8 | static_cast<TBpp32>(b);
}

bool RunTool(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// RGBA bytes, as both tools read and write them raw.
QByteArray Raw(const std::vector<TBpp32>& pixels)
{
    QByteArray bytes;
    for (TBpp32 p : pixels) {
        bytes.append(static_cast<char>((p >> 16) & 0xff));
        bytes.append(static_cast<char>((p >> 8) & 0xff));
        bytes.append(static_cast<char>(p & 0xff));
        bytes.append(static_cast<char>(p >> 24));
    }
    return bytes;
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct TPeerCase {
    double radius;
    double sigma;
};

struct TDifference {
    int worst = 0;
    double mean = 0.0;
};

// Channel differences (ours minus theirs) over pixels at least `inset`
// inside the opaque block.
TDifference Interior(const TiledImage32& ours, const QByteArray& peer, int inset)
{
    TDifference d;
    long long sum = 0;
    long long count = 0;
    for (int y = 10 + inset; y < kH - 10 - inset; ++y)
        for (int x = 10 + inset; x < kW - 10 - inset; ++x) {
            const TBpp32 p = ours.GetPixel(x, y);
            const int at = (y * kW + x) * 4;
            const int theirs[3] = {static_cast<std::uint8_t>(peer[at]), static_cast<std::uint8_t>(peer[at + 1]),
                                   static_cast<std::uint8_t>(peer[at + 2])};
            const int mine[3] = {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
                                 static_cast<int>(p & 0xff)};
            for (int c = 0; c < 3; ++c) {
                d.worst = std::max(d.worst, std::abs(mine[c] - theirs[c]));
                sum += mine[c] - theirs[c];
                ++count;
            }
        }
    d.mean = count ? static_cast<double>(sum) / count : 0.0;
    return d;
}

void Ours(double radius, TiledImage32& layer)
{
    ASSERT_TRUE(layer.Resize(kW, kH));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            layer.SetPixel(x, y, Pattern(x, y));
    TFilterContext context;
    context.work = TRect(0, 0, kW, kH);
    EXPECT_TRUE(GaussianBlur32(context, layer, radius));
}

const TPeerCase kCases[] = {{2.0, 2.0}, {8.0, 8.0}, {9.0, std::sqrt(90.0)}, {20.0, std::sqrt(420.0)}};

void ExpectClose(const TPeerCase& c, const QByteArray& peer)
{
    TiledImage32 ours;
    Ours(c.radius, ours);
    const TDifference d = Interior(ours, peer, static_cast<int>(3.5 * c.sigma) + 2);
    if (c.radius < 9.0) {
        EXPECT_LE(d.worst, 2);
    } else {
        EXPECT_LE(d.worst, 8);
        EXPECT_GE(d.mean, -3.0);
        EXPECT_LE(d.mean, 0.0);
    }
}


std::vector<TBpp32> Input()
{
    std::vector<TBpp32> pixels;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            pixels.push_back(Pattern(x, y));
    return pixels;
}

TEST(FilterGaussianPeers, OpaqueInteriorsMatchLibvips)
{
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vips"));
    if (vips.isEmpty())
        GTEST_SKIP() << "vips is not installed (libvips-tools)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString in = dir.filePath(QStringLiteral("in.raw"));
    ASSERT_TRUE(Write(in, Raw(Input())));
    const QString v = dir.filePath(QStringLiteral("in.v"));
    ASSERT_TRUE(RunTool(vips, {QStringLiteral("rawload"), in, v, QString::number(kW), QString::number(kH),
                           QStringLiteral("4")}));
    const QString pre = dir.filePath(QStringLiteral("pre.v"));
    ASSERT_TRUE(RunTool(vips, {QStringLiteral("premultiply"), v, pre}));
    for (const TPeerCase& c : kCases) {
        SCOPED_TRACE(c.radius);
        const QString blurred = dir.filePath(QStringLiteral("blur.v"));
        const QString out = dir.filePath(QStringLiteral("out.raw"));
        ASSERT_TRUE(RunTool(vips, {QStringLiteral("gaussblur"), pre, blurred, QString::number(c.sigma, 'g', 10),
                                   QStringLiteral("--precision"), QStringLiteral("float"),
                                   QStringLiteral("--min-ampl"), QStringLiteral("0.005")}));
        ASSERT_TRUE(RunTool(vips, {QStringLiteral("rawsave"), blurred, out}));
        // Float samples; in the opaque interior premultiplied equals straight.
        const QByteArray floats = Read(out);
        ASSERT_EQ(floats.size(), kW * kH * 4 * static_cast<int>(sizeof(float)));
        QByteArray peer(kW * kH * 4, 0);
        for (int i = 0; i < kW * kH * 4; ++i) {
            float v = 0.0f;
            std::memcpy(&v, floats.constData() + i * sizeof(float), sizeof v);
            peer[i] = static_cast<char>(std::clamp(static_cast<int>(std::lround(v)), 0, 255));
        }
        ExpectClose(c, peer);
    }
}

TEST(FilterGaussianPeers, OpaqueInteriorsMatchImageMagick)
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString in = dir.filePath(QStringLiteral("in.rgba"));
    ASSERT_TRUE(Write(in, Raw(Input())));
    for (const TPeerCase& c : kCases) {
        SCOPED_TRACE(c.radius);
        const QString out = dir.filePath(QStringLiteral("out.rgba"));
        ASSERT_TRUE(RunTool(convert, {QStringLiteral("-size"), QStringLiteral("%1x%2").arg(kW).arg(kH),
                                  QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("rgba:") + in,
                                  QStringLiteral("-gaussian-blur"), QStringLiteral("0x%1").arg(c.sigma, 0, 'g', 10),
                                  QStringLiteral("rgba:") + out}));
        const QByteArray peer = Read(out);
        ASSERT_EQ(peer.size(), kW * kH * 4);
        ExpectClose(c, peer);
    }
}

}  // namespace gaussian_peer_test
} // namespace vorn
