/*
 * Converts between file-name bytes and UTF-16 without losing the bytes that are not UTF-8.
 * InstallFileNameCodec puts the codec behind Qt's locale conversions, and LocalFilePath relies on
 * that through QFile::decodeName. WidePath and IsWholeUnicode work on the resulting text alone.
 * When the caller passes a ConverterState, an unfinished sequence or surrogate travels in it from
 * one call to the next; the codec object itself holds no data.
 */
#include "platform/file_name_codec.h"

#include <QFile>
#include <QTextCodec>

#include <cstdint>

namespace vorn {
namespace {

// Or-ing an undecodable byte into this gives its escape: 0xdc00 \| 0xe9 is U+DCE9. Bytes below
// 0x80 decode as themselves, so U+DC00 to U+DC7F never arise as escapes.
constexpr char16_t kEscapeBase = 0xdc00;

// Bytes of a sequence cut by the end of one piece of input wait in the
// converter state for the next: their count in remainingChars, the bytes in
// state_data[0]. state_data[1] notes that a leading byte-order mark was
// looked for, as Qt's own UTF-8 codec drops one at the start.
class CEscapingUtf8Codec final : public QTextCodec {
public:
    QByteArray name() const override { return QByteArrayLiteral("UTF-8 with escaped bytes"); }
    int mibEnum() const override { return -106; }

protected:
    QString convertToUnicode(const char* in, int length, ConverterState* state) const override
    {
        // Kept bytes go in front of the new input, lowest byte of state_data[0] first, which is
        // the order keepForLater packed them in.
        QByteArray bytes;
        if (state && state->remainingChars > 0) {
            for (int i = 0; i < state->remainingChars; ++i)
                bytes.append(static_cast<char>((state->state_data[0] >> (8 * i)) & 0xff));
            state->remainingChars = 0;
            state->state_data[0] = 0;
        }
        bytes.append(in, length);
        const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.constData());
        const int n = bytes.size();
        int i = 0;
        // One or two bytes that could still grow into EF BB BF are held back, so a mark split
        // between two calls is recognised. Without a state, or with IgnoreHeader, a leading mark
        // is decoded as U+FEFF like any other character.
        if (state && !(state->flags & IgnoreHeader) && state->state_data[1] == 0) {
            if (n < 3 && n > 0 && s[0] == 0xef && (n < 2 || s[1] == 0xbb)) {
                keepForLater(state, s, n);
                return {};
            }
            state->state_data[1] = 1;
            if (n >= 3 && s[0] == 0xef && s[1] == 0xbb && s[2] == 0xbf)
                i = 3;
        }
        QString out;
        out.reserve(n - i);
        while (i < n) {
            const std::uint32_t lead = s[i];
            // C0, C1 and F5 upward can begin only overlong or out-of-range sequences. They get
            // size 0, as stray continuation bytes do, and are escaped below.
            const int size = lead < 0x80 ? 1 : lead >= 0xc2 && lead <= 0xdf ? 2 : lead >= 0xe0 && lead <= 0xef ? 3
                                           : lead >= 0xf0 && lead <= 0xf4   ? 4
                                                                            : 0;
            if (size == 1) {
                out.append(QChar(static_cast<char16_t>(lead)));
                ++i;
                continue;
            }
            std::uint32_t code = size == 2 ? lead & 0x1f : size == 3 ? lead & 0x0f : lead & 0x07;
            int k = 1;
            for (; size > 1 && k < size && i + k < n && (s[i + k] & 0xc0) == 0x80; ++k)
                code = (code << 6) | (s[i + k] & 0x3f);
            // Kept only if the sequence is sound so far and runs into the end of the input.
            // Without a state there is no next piece, so its bytes are escaped one by one: a final
            // E2 82 becomes U+DCE2 U+DC82.
            if (size > 1 && k < size && i + k == n && state) {
                keepForLater(state, s + i, n - i);
                break;
            }
            // Overlong forms, codes past U+10FFFF and encoded surrogates are refused. If ED B2 80
            // were accepted as U+DC80, it would be encoded back as the single byte 80 and the name
            // would change.
            const bool valid = size > 1 && k == size && !(size == 3 && code < 0x800) &&
                               !(size == 4 && (code < 0x10000 || code > 0x10ffff)) &&
                               !(code >= 0xd800 && code <= 0xdfff);
            if (!valid) {
                out.append(QChar(static_cast<char16_t>(kEscapeBase | lead)));
                // Only the lead byte is consumed, so decoding resumes at the very next one: 41 C3
                // 42 gives A, U+DCC3, B.
                ++i;
                continue;
            }
            if (code >= 0x10000) {
                out.append(QChar(QChar::highSurrogate(code)));
                out.append(QChar(QChar::lowSurrogate(code)));
            } else {
                out.append(QChar(static_cast<char16_t>(code)));
            }
            i += size;
        }
        return out;
    }

    QByteArray convertFromUnicode(const QChar* in, int length, ConverterState* state) const override
    {
        QByteArray out;
        out.reserve(length);
        int i = 0;
        char16_t pendingHigh = 0;
        // A high surrogate that ended the previous piece is taken up again, since its partner may
        // be the first unit of this one.
        if (state && state->remainingChars > 0) {
            pendingHigh = static_cast<char16_t>(state->state_data[0]);
            state->remainingChars = 0;
            state->state_data[0] = 0;
        }
        const auto appendCode = [&out](std::uint32_t code) {
            if (code < 0x80) {
                out.append(static_cast<char>(code));
            } else if (code < 0x800) {
                out.append(static_cast<char>(0xc0 | (code >> 6)));
                out.append(static_cast<char>(0x80 | (code & 0x3f)));
            } else if (code < 0x10000) {
                out.append(static_cast<char>(0xe0 | (code >> 12)));
                out.append(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
                out.append(static_cast<char>(0x80 | (code & 0x3f)));
            } else {
                out.append(static_cast<char>(0xf0 | (code >> 18)));
                out.append(static_cast<char>(0x80 | ((code >> 12) & 0x3f)));
                out.append(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
                out.append(static_cast<char>(0x80 | (code & 0x3f)));
            }
        };
        // A lone surrogate that is not an escaped byte has no bytes: it
        // becomes U+FFFD, as with Qt's own codec.
        const auto appendLone = [&](char16_t unit) {
            if (unit >= 0xdc80 && unit <= 0xdcff)
                out.append(static_cast<char>(unit & 0xff));
            else
                appendCode(0xfffd);
        };
        for (; i < length; ++i) {
            const char16_t unit = in[i].unicode();
            if (pendingHigh) {
                if (QChar::isLowSurrogate(unit)) {
                    appendCode(QChar::surrogateToUcs4(pendingHigh, unit));
                    pendingHigh = 0;
                    continue;
                }
                // The waiting surrogate has no partner. It is written before the current unit,
                // which is then handled as usual, so the order of the text is kept.
                appendLone(pendingHigh);
                pendingHigh = 0;
            }
            if (QChar::isHighSurrogate(unit))
                pendingHigh = unit;
            else if (QChar::isLowSurrogate(unit))
                appendLone(unit);
            else
                appendCode(unit);
        }
        if (pendingHigh) {
            // With a state the partner may still come in the next call; without one the surrogate
            // is known to be unpaired.
            if (state) {
                state->remainingChars = 1;
                state->state_data[0] = pendingHigh;
            } else {
                appendLone(pendingHigh);
            }
        }
        return out;
    }

private:
    // Packs the bytes into one 32-bit word, first byte lowest: E2 82 becomes 0x82E2. The count is
    // at most three, because callers pass only sequences that still lack a byte.
    static void keepForLater(ConverterState* state, const std::uint8_t* bytes, int count)
    {
        state->remainingChars = count;
        state->state_data[0] = 0;
        for (int i = 0; i < count; ++i)
            state->state_data[0] |= static_cast<uint>(bytes[i]) << (8 * i);
    }
};

} // namespace

void InstallFileNameCodec()
{
    // Qt keeps every codec made for the life of the program.
    static QTextCodec* codec = new CEscapingUtf8Codec;
    QTextCodec::setCodecForLocale(codec);
}

std::wstring WidePath(const QString& path)
{
    std::wstring out;
    out.reserve(static_cast<std::size_t>(path.size()));
    const int n = path.size();
    for (int i = 0; i < n; ++i) {
        const char16_t unit = path.at(i).unicode();
        // Where wchar_t has 32 bits a pair becomes one element, D83D DE00 giving U+1F600. Unpaired
        // surrogates, and both halves of a pair where wchar_t has 16 bits, are copied as they are.
        if (sizeof(wchar_t) >= 4 && QChar::isHighSurrogate(unit) && i + 1 < n &&
            QChar::isLowSurrogate(path.at(i + 1).unicode())) {
            out.push_back(static_cast<wchar_t>(QChar::surrogateToUcs4(unit, path.at(i + 1).unicode())));
            ++i;
        } else {
            out.push_back(static_cast<wchar_t>(unit));
        }
    }
    return out;
}

QString LocalFilePath(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    // A file on another host keeps Qt's form of it.
    if (!url.host().isEmpty())
        return url.toLocalFile();
    // The fully encoded path is plain ASCII, so toLatin1 loses nothing. Undoing the
    // percent-encoding then yields the raw bytes for the codec: with it installed, a lone %E9
    // becomes byte E9 and then U+DCE9.
    return QFile::decodeName(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

bool IsWholeUnicode(const QString& text)
{
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const char16_t unit = text.at(i).unicode();
        // A proper pair is stepped over as a whole, or its low half would be taken for an unpaired
        // one.
        if (QChar::isHighSurrogate(unit) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode()))
            ++i;
        else if (QChar::isSurrogate(unit))
            return false;
    }
    return true;
}

} // namespace vorn
