/*
 * Calls one function whenever a control on the option bars changes. It searches the bars for check
 * boxes, combo boxes, sliders and spin boxes and connects each to the same callback, which gets no
 * arguments and must read the values itself. The connections end when the context object is
 * destroyed.
 */
#include "ui/shell/option_bar_changes.h"

#include "ui/toolbars/option_bar_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QSpinBox>
#include <QToolBar>

namespace {

void followComboBox(QComboBox* combo, QObject* context, const std::function<void()>& apply)
{
    // An editable box's typed text counts as well as its chosen entry.
    QObject::connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), context, apply);
    // Picking another entry can send both signals, so apply must tolerate running twice for one
    // change.
    QObject::connect(combo, &QComboBox::currentTextChanged, context, apply);
}

} // namespace

void followOptionBarChanges(const OptionBarControls& bars, QObject* context, const std::function<void()>& apply)
{
    QToolBar* const barList[] = {bars.brushBar,  bars.dotBar,       bars.fillBar,   bars.bucketBar,
                                 bars.wandBar,   bars.gradBar,      bars.moveBar,   bars.divideBar,
                                 bars.selectBar, bars.selectPenBar, bars.textBar,   bars.nullBar};
    for (QToolBar* bar : barList) {
        // A bar that was not built is skipped.
        if (!bar)
            continue;
        for (QCheckBox* box : bar->findChildren<QCheckBox*>())
            QObject::connect(box, &QCheckBox::toggled, context, apply);
        for (QComboBox* combo : bar->findChildren<QComboBox*>())
            followComboBox(combo, context, apply);
        for (QSlider* slider : bar->findChildren<QSlider*>())
            QObject::connect(slider, &QSlider::valueChanged, context, apply);
        for (QSpinBox* spin : bar->findChildren<QSpinBox*>())
            QObject::connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), context, apply);
    }
    // This box is held by its own smart pointer, so it is connected apart from the search.
    if (bars.gradEdgeCombo)
        followComboBox(bars.gradEdgeCombo.get(), context, apply);
}
