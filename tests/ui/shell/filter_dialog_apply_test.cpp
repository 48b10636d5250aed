// The filter dialogs on a fake canvas window, no main window: Cancel leaves
// the layer and the history alone; OK is exactly one undo step whose pixels
// equal the engine applying the dialog's value to a twin document; undo
// restores the exact bytes.
#include "filter_dialog_fixture.h"

#include "engine/brush/tool_settings.h"
#include "engine/edit/engine_context.h"
#include "ui/dialogs/dialog_filter_noise_perlin.h"
#include "ui/dialogs/dialog_grad_edit.h"
#include "ui/dialogs/dialog_lens_blur.h"
#include "ui/dialogs/dialog_line_concent.h"
#include "ui/dialogs/dialog_line_ryusen.h"
#include "ui/dialogs/dialog_line_urchin.h"
#include "ui/dialogs/dialog_wagara.h"
#include "ui/kit/spin_sliders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QSpinBox>

#include <string>

namespace filter_dialog_apply_test {

using filter_dialog_fixture::FilterDialogFixture;

struct DialogCase {
    const char* name;
    // Opens the dialog on the fixture's window, changes its controls, and
    // accepts (ok) or cancels; returns the value the dialog held.
    std::function<vorn::TFilterValue(FilterDialogFixture&, bool ok)> open;
};

template <class Dialog>
DialogCase dialogCase(const char* name, std::function<void(Dialog&)> change,
                      std::function<vorn::TFilterValue(Dialog&)> value)
{
    return {name, [change, value](FilterDialogFixture& f, bool ok) {
                vorn::TFilterValue held;
                f.run<Dialog>([&](Dialog& d) {
                    change(d);
                    held = value(d);
                    ok ? d.accept() : d.reject();
                });
                return held;
            }};
}

template <class Dialog>
vorn::TFilterValue ownValue(Dialog& d)
{
    return d.filterValue();
}

// The gradient list outlives each editor, as the main window's does.
std::vector<vorn::TGradient> gradients{newGradient()};
int currentGradient = 0;

DialogCase gradientMapCase()
{
    return {"gradient map", [](FilterDialogFixture& f, bool ok) {
                vorn::TFilterValue held;
                f.run<DialogGradEdit>(
                    [&](DialogGradEdit& d) {
                        d.setGradientMapMode();
                        const vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
                        held = vorn::TGradientMapFilter{*d.currentGradient(), tools.ForeColor() | 0xff000000u,
                                                        tools.BackColor() | 0xff000000u};
                        ok ? d.accept() : d.reject();
                    },
                    gradients, currentGradient);
                return held;
            }};
}

std::vector<DialogCase> cases()
{
    return {
        dialogCase<DialogFilterNoisePerlin>(
            "perlin noise",
            [](DialogFilterNoisePerlin& d) {
                // The record outlives every dialog: pick a zoom it does not hold.
                QSpinBox& zoom = *d.zoomXSlider->mSpinBox;
                zoom.setValue(zoom.value() == 17 ? 23 : 17);
            },
            [](DialogFilterNoisePerlin& d) -> vorn::TFilterValue {
                return vorn::TPerlinNoiseFilter{DialogFilterNoisePerlin::currentParams(),
                                                d.posterizeCheck->isChecked() ? d.posterizeStepSlider->value() : 0};
            }),
        dialogCase<DialogLensBlur>(
            "lens blur", [](DialogLensBlur& d) { d.radiusSlider->setValue(d.radiusSlider->value() == 40 ? 50 : 40); },
            ownValue<DialogLensBlur>),
        gradientMapCase(),
        dialogCase<DialogWagara>(
            "pattern",
            [](DialogWagara& d) {
                d.typeCombo->setCurrentIndex(3);
                d.onComboType(3);
                d.transparentCheck->setChecked(false);
                d.angleSlider->setValue(20);
            },
            ownValue<DialogWagara>),
        dialogCase<DialogLineConcent>(
            "concentration lines", [](DialogLineConcent& d) { d.onPushReset(); }, ownValue<DialogLineConcent>),
        dialogCase<DialogLineRyusen>(
            "speed lines", [](DialogLineRyusen& d) { d.onPushReset(); }, ownValue<DialogLineRyusen>),
        dialogCase<DialogLineUrchin>(
            "burst lines", [](DialogLineUrchin& d) { d.onPushSeed(); }, ownValue<DialogLineUrchin>),
    };
}

class FilterDialogApplyTest : public FilterDialogFixture {
protected:
    FilterDialogApplyTest() { paintTexture(window); }
};

TEST_F(FilterDialogApplyTest, CancelKeepsOkIsOneStepEqualToTheEngineAndUndoRestores)
{
    vorn::GetEngineContext()->tools->SetForeColor(0xff2040c0u);
    for (const DialogCase& c : cases()) {
        SCOPED_TRACE(c.name);
        paintTexture(reference);
        const std::vector<vorn::TBpp32> before = pixels(window);
        const int steps = historyCount();

        (void)c.open(*this, false);
        EXPECT_EQ(pixels(window), before) << "Cancel changed the layer";
        EXPECT_EQ(historyCount(), steps) << "Cancel recorded an undo step";

        const vorn::TFilterValue value = c.open(*this, true);
        EXPECT_EQ(historyCount(), steps + 1) << "OK is not exactly one undo step";
        const std::vector<vorn::TBpp32> after = pixels(window);
        EXPECT_NE(after, before) << "OK did not filter";
        applyToReference(value);
        EXPECT_TRUE(after == pixels(reference)) << "OK differs from the engine applying the same value";

        window.undo();
        EXPECT_EQ(pixels(window), before) << "undo did not restore the exact bytes";
    }
}

} // namespace filter_dialog_apply_test
