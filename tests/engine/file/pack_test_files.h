/*
 * Path hands the code under test a wide file name, while Bytes and Put reach the same file through
 * QFile. U32At and SetU32At then read or patch little-endian fields in the loaded bytes, without
 * checking the offset.
 */
#pragma once
// Scratch files for the pack and tile-record suites: a fresh folder per
// test, whole-file reads and writes that bypass the code under test.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

class PackFileTest : public ::testing::Test {
public:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    std::wstring Path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)).toStdWString(); }

    // A file that cannot be opened gives an empty vector, just like an empty file.
    std::vector<std::uint8_t> Bytes(const char* name) const
    {
        QFile f(dir_.filePath(QString::fromUtf8(name)));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray all = f.readAll();
        return std::vector<std::uint8_t>(all.begin(), all.end());
    }

    void Put(const char* name, const std::vector<std::uint8_t>& bytes) const
    {
        QFile f(dir_.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())),
                  static_cast<qint64>(bytes.size()));
    }

protected:
    QTemporaryDir dir_;
};

inline std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// The low byte goes first: 0x00010000 is stored as 00 00 01 00. The caller makes sure that at + 4
// lies within the vector.
inline void SetU32At(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The bytes after a native file's XML part: its pack of entries.
inline std::vector<std::uint8_t> BinaryPart(const std::vector<std::uint8_t>& file)
{
    if (file.size() < 20)
        return {};
    // The field at 12 holds the length of the XML part behind a 20-byte header: a length of 100
    // puts the pack at 120.
    const std::size_t start = 20 + U32At(file, 12);
    return start <= file.size() ? std::vector<std::uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(start), file.end())
                                : std::vector<std::uint8_t>();
}

} // namespace vorn
