// File names of any bytes survive the way through text and back: through
// QFile's name encoding (which the command line and directory listings use
// as well), through engine wide strings and through file URLs, while valid
// UTF-8 decodes as it always did, also when it arrives piece by piece.
#include "platform/file_name_codec.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextDecoder>
#include <QTextEncoder>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace vorn {
namespace file_name_codec_test {

struct TName {
    const char* what;
    QByteArray bytes;
};

// Names of every shape: plain, valid multi-byte UTF-8 (two, three and four
// bytes), and bytes no UTF-8 decoder accepts (lone continuation bytes, a
// sequence cut short, an overlong form, an encoded surrogate, a lead byte
// past U+10FFFF, Latin-1 text).
const TName kNames[] = {
    {"ascii", QByteArray("plain name.kvx")},
    {"utf-8", QByteArray("Stra\xc3\x9f" "e \xe6\xbc\xab\xe7\x94\xbb \xf0\x9f\x8e\xa8.psd")},
    {"continuation bytes", QByteArray("a\x80\xbf" "b.kvx")},
    {"cut sequence", QByteArray("c\xe6\xbc.kvx")},
    {"cut at the end", QByteArray("name\xe6\xbc")},
    {"overlong", QByteArray("o\xc0\xaf\xe0\x80\xaf.kvx")},
    {"surrogate", QByteArray("s\xed\xa0\x80.kvx")},
    {"past the last code point", QByteArray("p\xf4\x90\x80\x80\xf8.kvx")},
    {"latin-1", QByteArray("B\xe4r \xff\xfe.kvx")},
};

TEST(FileNameCodec, EveryNameRoundTripsAndValidUtf8DecodesAsBefore)
{
    ASSERT_NE(QTextCodec::codecForLocale(), nullptr);
    for (const TName& n : kNames) {
        SCOPED_TRACE(n.what);
        const QString name = QFile::decodeName(n.bytes);
        EXPECT_EQ(QFile::encodeName(name), n.bytes);
        // The command line takes its arguments this way.
        EXPECT_EQ(QString::fromLocal8Bit(n.bytes).toLocal8Bit(), n.bytes);
        // Through an engine path and back.
        EXPECT_EQ(QString::fromStdWString(WidePath(name)), name);
        const bool valid = QString::fromUtf8(n.bytes).toUtf8() == n.bytes;
        EXPECT_EQ(IsWholeUnicode(name), valid);
        if (valid) {
            EXPECT_EQ(name, QString::fromUtf8(n.bytes));
        }
    }
    // Each byte that is not UTF-8 is one escape; the text around it is
    // decoded as UTF-8.
    const QString latin = QFile::decodeName(QByteArray("B\xe4r \xff"));
    EXPECT_EQ(latin, QString::fromUtf16(u"B\xdce4r \xdcff"));
    // A four-byte character is one code point in the wide string.
    EXPECT_EQ(WidePath(QString::fromUtf8("\xf0\x9f\x8e\xa8")), std::wstring(1, static_cast<wchar_t>(0x1f3a8)));
    // Text that holds no escape and an unpaired surrogate that is not one
    // encode as before (the latter as U+FFFD).
    EXPECT_EQ(QFile::encodeName(QString::fromUtf16(u"x\xd800y")), QByteArray("x\xef\xbf\xbdy"));
}

// Text streams read the locale's codec a piece at a time: a character cut
// between two pieces is still one character, and a leading byte-order mark
// is dropped as before.
TEST(FileNameCodec, PiecesDecodeAsTheWholeDoes)
{
    const QByteArray text("\xef\xbb\xbfkana \xe3\x81\x8b\xe3\x81\xaa, note \xf0\x9f\x8e\xb5, byte \xff end");
    const QString whole = QTextCodec::codecForLocale()->toUnicode(text.mid(3));
    for (int piece : {1, 2, 3, 5}) {
        SCOPED_TRACE(piece);
        std::unique_ptr<QTextDecoder> decoder(QTextCodec::codecForLocale()->makeDecoder());
        QString decoded;
        for (int at = 0; at < text.size(); at += piece)
            decoded += decoder->toUnicode(text.constData() + at, std::min(piece, static_cast<int>(text.size()) - at));
        EXPECT_EQ(decoded, whole);
        std::unique_ptr<QTextEncoder> encoder(QTextCodec::codecForLocale()->makeEncoder());
        QByteArray encoded;
        for (int at = 0; at < decoded.size(); at += piece)
            encoded += encoder->fromUnicode(decoded.mid(at, piece));
        EXPECT_EQ(encoded, text.mid(3));
    }
}

// The file system sees the name's own bytes: a file made by its bytes is
// found, listed, opened and written under its decoded name.
TEST(FileNameCodec, FilesAreFoundListedAndWrittenByTheirBytes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray bytes = QFile::encodeName(folder.path()) + QByteArray("/B\xe4r \xff.kvx");
    std::FILE* made = std::fopen(bytes.constData(), "wb");
    ASSERT_NE(made, nullptr);
    std::fputs("abc", made);
    std::fclose(made);

    const QString name = QFile::decodeName(bytes);
    EXPECT_TRUE(QFileInfo(name).isFile());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QFileInfo(name).fileName()});
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    EXPECT_EQ(file.readAll(), QByteArray("abc"));
    file.close();
    EXPECT_EQ(QFileInfo(name).canonicalFilePath(), name);

    // A file dropped from a file manager comes as a URL with the bytes
    // percent-encoded.
    const QUrl url(QStringLiteral("file://") + QString::fromLatin1(bytes.toPercentEncoding("/")));
    EXPECT_EQ(LocalFilePath(url), name);
    EXPECT_NE(url.toLocalFile(), name) << "Qt's own decoding loses the bytes";
    EXPECT_EQ(LocalFilePath(QUrl::fromLocalFile(QStringLiteral("/tmp/a b%c.png"))), QStringLiteral("/tmp/a b%c.png"));
    EXPECT_TRUE(LocalFilePath(QUrl(QStringLiteral("https://example.invalid/a.png"))).isEmpty());
}

} // namespace file_name_codec_test
} // namespace vorn
