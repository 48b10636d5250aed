#include "ui/canvas/open_messages.h"

#include "app/app_context.h"
#include "l10n/uitext.h"

#include <QStringList>

#include <cstddef>

namespace {

// documentWindow text ids.
constexpr int kLossHeading = 100;
constexpr int kLossFirstKind = 101;  // one per EPsdLoss, in its order
constexpr int kMoreNames = 108;
constexpr int kLossSaveOver = 109;
constexpr int kSaveOverQuestion = 110;
constexpr int kForeignBlendFirst = 111;  // one per kPsdForeignBlendKeys entry
constexpr int kMemoryError = 5;
constexpr int kCannotRead = 121;
constexpr int kNotPsd = 122;
constexpr int kPsbOrVersion = 123;
constexpr int kDepth = 124;
constexpr int kColourMode = 125;
constexpr int kBadSize = 126;
constexpr int kTruncated = 127;
constexpr int kDamagedLayers = 128;
constexpr int kDamagedImage = 129;
constexpr int kZip = 130;
constexpr int kTooManyLayers = 131;
constexpr int kPsdTooLarge = 132;
constexpr int kUnknownFormat = 133;
constexpr int kDamagedDocument = 134;

// A message names this many layers of one kind at most.
constexpr int kNamesShown = 8;

QString text(int id)
{
    return UiText::documentWindow(AppContext::instance(), id);
}

QString nameList(const QStringList& names)
{
    if (names.size() <= kNamesShown)
        return names.join(QStringLiteral(", "));
    // One pass, so that a name holding "%2" stays as it is.
    return text(kMoreNames).arg(names.mid(0, kNamesShown).join(QStringLiteral(", ")),
                                QString::number(names.size() - kNamesShown));
}

} // namespace

QString psdOpenFailureText(vorn::EPsdError error)
{
    using vorn::EPsdError;
    switch (error) {
    case EPsdError::kNone:
        return {};
    case EPsdError::kCannotOpen:
    case EPsdError::kWriteFailed:
        return text(kCannotRead);
    case EPsdError::kNotPsd:
        return text(kNotPsd);
    case EPsdError::kUnsupportedVersion:
        return text(kPsbOrVersion);
    case EPsdError::kUnsupportedDepth:
        return text(kDepth);
    case EPsdError::kUnsupportedMode:
        return text(kColourMode);
    case EPsdError::kBadSize:
        return text(kBadSize);
    case EPsdError::kTruncated:
        return text(kTruncated);
    case EPsdError::kDamagedLayers:
        return text(kDamagedLayers);
    case EPsdError::kDamagedImageData:
        return text(kDamagedImage);
    case EPsdError::kUnsupportedCompression:
        return text(kZip);
    case EPsdError::kTooManyLayers:
        return text(kTooManyLayers);
    case EPsdError::kOutOfMemory:
        return openOutOfMemoryText();
    case EPsdError::kCanvasTooLarge:
        return text(kPsdTooLarge);
    case EPsdError::kCmykNotReady:
        break;  // a writer's reason only
    }
    return text(kDamagedImage);
}

QString nativeOpenFailureText(vorn::EKvxReadError error)
{
    switch (error) {
    case vorn::EKvxReadError::kNone:
    case vorn::EKvxReadError::kCancelled:
        return {};
    case vorn::EKvxReadError::kCannotRead:
        return text(kCannotRead);
    case vorn::EKvxReadError::kOutOfMemory:
        return openOutOfMemoryText();
    case vorn::EKvxReadError::kDamaged:
        break;
    }
    return text(kDamagedDocument);
}

QString pictureOpenFailureText(QImageReader::ImageReaderError error)
{
    switch (error) {
    case QImageReader::FileNotFoundError:
    case QImageReader::DeviceError:
        return text(kCannotRead);
    case QImageReader::UnsupportedFormatError:
        return text(kUnknownFormat);
    case QImageReader::InvalidDataError:
    case QImageReader::UnknownError:
        break;
    }
    return text(kDamagedImage);
}

QString openOutOfMemoryText()
{
    return text(kMemoryError);
}

QString psdLossesText(const vorn::TPsdLosses& losses)
{
    if (!losses.Any())
        return {};
    QStringList lines{text(kLossHeading)};
    for (int kind = 0; kind < vorn::kPsdLossKinds; ++kind) {
        const auto& names = losses.names[static_cast<std::size_t>(kind)];
        if (names.empty())
            continue;
        QStringList shown;
        for (std::size_t i = 0; i < names.size(); ++i) {
            QString name = QString::fromStdWString(names[i]);
            const bool blend = kind == static_cast<int>(vorn::EPsdLoss::kBlendMode);
            if (blend && i < losses.blendModes.size())
                name += QStringLiteral(" (") + text(kForeignBlendFirst + losses.blendModes[i]) + QLatin1Char(')');
            shown.push_back(name);
        }
        lines.push_back(QStringLiteral("\u2022 ") + text(kLossFirstKind + kind).arg(nameList(shown)));
    }
    return lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + text(kLossSaveOver);
}

QString psdSaveOverLossesQuestion()
{
    return text(kSaveOverQuestion);
}
