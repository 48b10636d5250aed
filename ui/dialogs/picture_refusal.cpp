/*
 * Chooses a message by the picture's read result and appends it to a caller's failure text. A null
 * string stands for "nothing to add", which withPictureRefusal tests with isEmpty.
 */
#include "ui/dialogs/picture_refusal.h"

#include "app/app_context.h"
#include "l10n/uitext.h"

namespace {

constexpr int kSideTooLargeTextId = 180;   // common
constexpr int kDamagedTextId = 129;        // documentWindow
constexpr int kUnknownFormatTextId = 133;  // documentWindow

QString megabytes(std::int64_t bytes)
{
    // Rounds up to whole units of 2^20 bytes: 1 byte gives 1, and 1048577 bytes give 2.
    return QString::number((bytes + (1 << 20) - 1) >> 20);
}

} // namespace

QString pictureRefusalText(const vorn::TPicture& picture)
{
    switch (picture.result) {
    case vorn::EPictureRead::TooLarge:
        // The side limit is tested first; a picture within it was refused for its memory size, and
        // the other message gives those figures.
        if (picture.SideTooLarge())
            return UiText::common(AppContext::instance(), kSideTooLargeTextId)
                .arg(picture.width)
                .arg(picture.height)
                .arg(picture.maxSide);
        // The tables have no text for the memory bound yet.
        return QStringLiteral("The image is %1 x %2 pixels, %3 MB once opened; images up to %4 MB can be opened.")
            .arg(picture.width)
            .arg(picture.height)
            .arg(megabytes(picture.bytes), megabytes(picture.maxBytes));
    case vorn::EPictureRead::WrongFormat:
        return UiText::documentWindow(AppContext::instance(), kUnknownFormatTextId);
    case vorn::EPictureRead::Damaged:
        return UiText::documentWindow(AppContext::instance(), kDamagedTextId);
    case vorn::EPictureRead::Ok:
    // Listed without a text, so both fall through to the null string below.
    case vorn::EPictureRead::Unreadable:
        break;
    }
    return QString();
}

QString withPictureRefusal(const QString& failure, const vorn::TPicture& picture)
{
    const QString refusal = pictureRefusalText(picture);
    return refusal.isEmpty() ? failure : failure + QStringLiteral("\n\n") + refusal;
}
