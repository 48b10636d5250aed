/*
 * Turns the outcome of reading a document into the sentences shown to the user. Three switches map
 * the error codes of the PSD, native and picture readers to text ids, and two builders set a
 * heading over one bullet per kind of loss and close with the text about saving over the file. The
 * wording is looked up by id through text() on every call, so nothing is kept between calls. An
 * empty result means there is nothing to tell.
 */
#include "ui/canvas/open_messages.h"

#include "app/app_context.h"
#include "l10n/uitext.h"

#include <QStringList>

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

namespace {

// documentWindow text ids.
constexpr int kLossHeading = 100;
constexpr int kMoreNames = 108;
constexpr int kLossSaveOver = 109;
constexpr int kSaveOverQuestion = 110;
// The blend mode index found in the losses is added to this id, so these texts must stay in one
// unbroken run: index 3 gives text 114. With kCannotRead at 121 there is room for indexes 0 to 9;
// an index of 10 would fetch that text instead.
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
constexpr int kNativeLossHeading = 142;
constexpr int kNativeDropped = 143;
constexpr int kNativeMissing = 144;
constexpr int kNativeLossSaveOver = 145;
constexpr int kNativeSaveOverQuestion = 146;

// One line per kind of PSD loss, in the order the message lists them: what
// went, then what stayed as plain pixels, then what looks different.
struct PsdLossLine {
    vorn::EPsdLoss kind;
    int text;
};
// The position in this table alone decides the order of the bullets; the ids are mere lookups and
// need not rise. A new kind needs one line of its own here, because the check below compares
// counts and not the kinds themselves.
constexpr PsdLossLine kPsdLossLines[] = {
    {vorn::EPsdLoss::kLayerMask, 101},
    {vorn::EPsdLoss::kVectorMask, 102},
    {vorn::EPsdLoss::kAdjustmentLayer, 103},
    {vorn::EPsdLoss::kGeneratedPixels, 135},
    {vorn::EPsdLoss::kTextLayer, 136},
    {vorn::EPsdLoss::kSmartObject, 137},
    {vorn::EPsdLoss::kLayerEffects, 104},
    {vorn::EPsdLoss::kFillOpacity, 105},
    {vorn::EPsdLoss::kKnockout, 138},
    {vorn::EPsdLoss::kGroupBlending, 139},
    {vorn::EPsdLoss::kChannelRestrictions, 140},
    {vorn::EPsdLoss::kArtboardBackground, 141},
    {vorn::EPsdLoss::kBlendMode, 107},
    {vorn::EPsdLoss::kExtraChannels, 106},
};
static_assert(std::size(kPsdLossLines) == vorn::kPsdLossKinds, "every kind of loss has its line");

// A message names this many layers of one kind at most.
constexpr int kNamesShown = 8;

QString text(int id)
{
    return UiText::documentWindow(AppContext::instance(), id);
}

// A layer without a name still has its place in the list.
QString shownName(const std::wstring& name)
{
    return name.empty() ? QStringLiteral("\"\"") : QString::fromStdWString(name);
}

// Up to eight names are joined as they are. With 11 names the first 8 are joined and "3" is passed
// as the number left over; with exactly 8 no remainder is mentioned.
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
    // There is no default label, so a compiler that checks switches over enums can point out a new
    // error without a case. A value that reaches no return gets the damaged image text below, so a
    // failure is not mistaken for success.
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
    // A cancelled read answers empty just as a successful one does, since the user who stopped it
    // needs no explanation. A caller that has to tell the two apart must look at the error itself.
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

// Ask only after a read has failed: QImageReader has no code for success and holds UnknownError
// until something goes wrong, which gives the damaged image text here.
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
    // Walking the table instead of the losses keeps the bullets in a fixed order, whatever order
    // the reader met the layers in.
    for (const PsdLossLine& line : kPsdLossLines) {
        const auto& names = losses.Of(line.kind);
        if (names.empty())
            continue;
        QStringList shown;
        for (std::size_t i = 0; i < names.size(); ++i) {
            QString name = shownName(names[i]);
            // Entry i of blendModes belongs to name i of this kind. The bound check lets a name
            // without an entry appear without its mode in brackets.
            if (line.kind == vorn::EPsdLoss::kBlendMode && i < losses.blendModes.size())
                name += QStringLiteral(" (") + text(kForeignBlendFirst + losses.blendModes[i]) + QLatin1Char(')');
            shown.push_back(name);
        }
        // The names go in with the last arg call, so a layer called "%1" is shown as it stands.
        lines.push_back(QStringLiteral("\u2022 ") + text(line.text).arg(nameList(shown)));
    }
    return lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + text(kLossSaveOver);
}

QString psdSaveOverLossesQuestion()
{
    return text(kSaveOverQuestion);
}

QString nativeLossesText(const vorn::TKvxReadInfo& info)
{
    const struct {
        // Refers to the lists inside info without copying them, which holds because the table ends
        // with this call.
        const std::vector<std::wstring>& names;
        int text;
    } kLines[] = {{info.droppedLayers, kNativeDropped}, {info.missingLayers, kNativeMissing}};
    QStringList lines{text(kNativeLossHeading)};
    for (const auto& line : kLines) {
        if (line.names.empty())
            continue;
        QStringList shown;
        for (const std::wstring& name : line.names)
            shown.push_back(shownName(name));
        lines.push_back(QStringLiteral("\u2022 ") + text(line.text).arg(nameList(shown)));
    }
    // Only the heading was added, so both lists were empty and no message is due.
    if (lines.size() == 1)
        return {};
    return lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + text(kNativeLossSaveOver);
}

QString nativeSaveOverLossesQuestion()
{
    return text(kNativeSaveOverQuestion);
}
