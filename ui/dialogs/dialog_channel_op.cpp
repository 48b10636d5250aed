/*
 * Lets the user pick a source for each of a colour layer's four channels and previews the result.
 * A source is known by its index in the combo boxes, and that same number goes through
 * lastSources, the preview and the filter value. Each change of a combo stores all four indexes
 * and asks for a new preview. The preview and the filter value both read sources(), so they agree.
 */
#include "ui/dialogs/dialog_channel_op.h"

#include "app/app_context.h"
#include "engine/document/manga_layer.h"
#include "engine/filter/colour_adjust.h"
#include "engine/filter/through_mask.h"
#include "engine/support/interface_style.h"
#include "engine/view/filter_preview.h"
#include "l10n/uitext.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

std::array<int, 4> DialogChannelOp::lastSources = {0, 1, 2, 3};
RememberedDialogPosition DialogChannelOp::lastPosition;

namespace {

DialogStandAloneFilter::Options channelOpOptions()
{
    // The combos open on the remembered sources, which may already alter the picture, so a preview
    // is wanted before the first change.
    DialogStandAloneFilter::Options options;
    options.previewAtShow = true;
    return options;
}

} // namespace

DialogChannelOp::DialogChannelOp(QWidget* parent) : DialogStandAloneFilter(lastPosition, channelOpOptions(), parent)
{
    const AppContext* texts = AppContext::instance();
    // The position in this list is the number handed to ChannelOperation32, so the order must not
    // change on its own. Example: index 5 in the red row means 255 - R, which turns a red of 200
    // into 55.
    const QStringList items = {QStringLiteral("A"),       QStringLiteral("R"),       QStringLiteral("G"),
                               QStringLiteral("B"),       QStringLiteral("255 - A"), QStringLiteral("255 - R"),
                               QStringLiteral("255 - G"), QStringLiteral("255 - B"), QStringLiteral("0"),
                               QStringLiteral("255"),     UiText::general(texts, 301), UiText::general(texts, 302)};
    const char* const names[4] = {"A =", "R =", "G =", "B ="};
    auto* layout = new QVBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto* row = new QHBoxLayout;
        channelLabels[i] = new QLabel(QLatin1String(names[i]));
        channelCombos[i] = new QComboBox;
        channelCombos[i]->setMaxVisibleItems(20);
        channelCombos[i]->addItems(items);
        channelCombos[i]->setCurrentIndex(lastSources[i]);
        row->addWidget(channelLabels[i], 0);
        row->addWidget(channelCombos[i], 0);
        layout->addLayout(row);
    }
    auto* resetRow = new QHBoxLayout;
    auto* reset = new QPushButton(UiText::general(texts, 303));
    resetRow->addStretch();
    resetRow->addWidget(reset);
    layout->addLayout(resetRow);
    // Connected only after all four combos are filled and set. onComboChanged reads every combo,
    // so an earlier signal would meet null pointers and could overwrite lastSources.
    for (QComboBox* combo : channelCombos)
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DialogChannelOp::onComboChanged);
    connect(reset, &QPushButton::clicked, this, &DialogChannelOp::onReset);
    addButtonRow(*layout);
    setLayout(layout);
    setWindowTitle(UiText::general(texts, 300));
}

std::array<int, 4> DialogChannelOp::sources() const
{
    return {channelCombos[0]->currentIndex(), channelCombos[1]->currentIndex(), channelCombos[2]->currentIndex(),
            channelCombos[3]->currentIndex()};
}

void DialogChannelOp::onComboChanged(int)
{
    lastSources = sources();
    updatePreview();
}

void DialogChannelOp::onReset(bool)
{
    lastSources = {0, 1, 2, 3};
    // Each index that really changes runs onComboChanged, which stores the half-reset state: {7,
    // 6, 2, 3} passes through {0, 6, 2, 3} before it ends at {0, 1, 2, 3}.
    for (int i = 0; i < 4; ++i)
        channelCombos[i]->setCurrentIndex(i);
    updatePreview();
}

void DialogChannelOp::previewFilter(filter_dialog::PreviewTarget& target)
{
    // Read once, so the whole run uses one set of choices. The callback holds a reference to this
    // local and must not be kept after the call.
    const std::array<int, 4> s = sources();
    (void)vorn::RunThroughMask<vorn::CImage32>(target.context, target.preview->preview32,
                                  [&s](const vorn::TFilterContext& c, vorn::TiledImage32& image) {
                                      vorn::ChannelOperation32(c, image, s[0], s[1], s[2], s[3]);
                                  });
}

vorn::TFilterValue DialogChannelOp::filterValue() const
{
    return vorn::TChannelOperationFilter{sources()};
}

QSize DialogChannelOp::sizeHint() const
{
    // A height of 1 leaves the real height to the layout's minimum. Only the width follows the
    // interface scale: 250 becomes 375 at 1.5.
    return QSize(static_cast<int>(250 * vorn::UiScale()), 1);
}
