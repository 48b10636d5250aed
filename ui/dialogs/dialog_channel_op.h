#pragma once
// Channel operation on a colour layer: each of alpha, red, green and blue
// takes its new value from one of twelve sources (a channel, its inverse,
// 0, 255, the colour average or its inverse). The canvas follows every
// change at once; the chosen sources stay for the program's run, also
// after Cancel.
#include "ui/dialogs/dialog_stand_alone_filter.h"

#include <array>

class QComboBox;
class QLabel;

class DialogChannelOp : public DialogStandAloneFilter {
    Q_OBJECT
public:
    explicit DialogChannelOp(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // The source chosen for alpha, red, green and blue, in that order.
    std::array<int, 4> sources() const;

    std::array<QLabel*, 4> channelLabels{};
    std::array<QComboBox*, 4> channelCombos{};

    // The identity (each channel from itself) at program start.
    static std::array<int, 4> lastSources;
    static RememberedDialogPosition lastPosition;

public slots:
    void onComboChanged(int index);
    void onReset(bool checked);

protected:
    void previewFilter(filter_dialog::PreviewTarget& target) override;
    vorn::TFilterValue filterValue() const override;
};
