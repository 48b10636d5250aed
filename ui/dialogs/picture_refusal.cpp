#include "ui/dialogs/picture_refusal.h"

#include "app/app_context.h"
#include "l10n/uitext.h"

namespace {

constexpr int kTooLargeTextId = 180;

} // namespace

QString pictureRefusalText(const vorn::TPicture& picture)
{
    if (picture.result != vorn::EPictureRead::TooLarge)
        return QString();
    return UiText::common(AppContext::instance(), kTooLargeTextId)
        .arg(picture.width)
        .arg(picture.height)
        .arg(picture.maxSide);
}

QString withPictureRefusal(const QString& failure, const vorn::TPicture& picture)
{
    const QString refusal = pictureRefusalText(picture);
    return refusal.isEmpty() ? failure : failure + QStringLiteral("\n\n") + refusal;
}
