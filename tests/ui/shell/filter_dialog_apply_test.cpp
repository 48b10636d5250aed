// The filter dialogs on a fake canvas window, no main window: Cancel leaves
// the layer and the history alone; OK is exactly one undo step whose pixels
// equal the engine applying the dialog's value to a twin document; undo
// restores the exact bytes.
#include "filter_dialog_fixture.h"

#include "engine/brush/tool_settings.h"
#include "engine/edit/engine_context.h"
#include "ui/dialogs/dialog_bilateral.h"
#include "ui/dialogs/dialog_channel_op.h"
#include "ui/dialogs/dialog_chromatic_abe.h"
#include "ui/dialogs/dialog_color_balance.h"
#include "ui/dialogs/dialog_filter_noise_perlin.h"
#include "ui/dialogs/dialog_filter_opacity.h"
#include "ui/dialogs/dialog_gauss.h"
#include "ui/dialogs/dialog_grad_edit.h"
#include "ui/dialogs/dialog_lens_blur.h"
#include "ui/dialogs/dialog_line_concent.h"
#include "ui/dialogs/dialog_line_ryusen.h"
#include "ui/dialogs/dialog_line_urchin.h"
#include "ui/dialogs/dialog_hue.h"
#include "ui/dialogs/dialog_level.h"
#include "ui/dialogs/dialog_mosaic.h"
#include "ui/dialogs/dialog_tone_curve.h"
#include "ui/dialogs/dialog_unsharp_mask.h"
#include "ui/dialogs/dialog_wagara.h"
#include "ui/kit/spin_sliders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSlider>
#include <QSpinBox>

#include <string>
#include <type_traits>

namespace filter_dialog_apply_test {

using filter_dialog_fixture::FilterDialogFixture;

// One row of the tables below: a label for the failure trace and a function that runs the whole
// dialog once. The row hides the dialog's type, so a single loop can drive dialogs with unlike
// classes, constructors and controls.
struct DialogCase {
    const char* name;
    // Opens the dialog on the fixture's window, changes its controls, and
    // accepts (ok) or cancels; returns the value the dialog held.
    std::function<vorn::TFilterValue(FilterDialogFixture&, bool ok)> open;
};

// Builds a row from two callables: change sets the controls and value reads the filter back.
// Callers name Dialog explicitly, since it cannot be deduced from a lambda; the trailing args are
// handed on to the fixture's run.
template <class Dialog, class... Args>
DialogCase dialogCase(const char* name, std::function<void(Dialog&)> change,
                      std::function<vorn::TFilterValue(Dialog&)> value, Args... args)
{
    // Everything is captured by copy, because the row runs after this function has returned, and
    // may run more than once.
    return {name, [change, value, args...](FilterDialogFixture& f, bool ok) {
                vorn::TFilterValue held;
                f.run<Dialog>(
                    [&](Dialog& d) {
                        change(d);
                        // Read after the change but before the dialog closes, so it is the value
                        // the controls held when OK or Cancel came. A cancelled run returns it as
                        // well.
                        held = value(d);
                        ok ? d.accept() : d.reject();
                    },
                    args...);
                return held;
            }};
}

// A dialog whose value only its frame reads, opened up for the comparison.
template <class Dialog>
struct Exposed : Dialog {
    using Dialog::Dialog;
    using Dialog::filterValue;
};

// Makes a row for a dialog that needs Exposed. The change takes a plain QDialog, so one setter can
// serve several dialog classes; changeTyped adapts it to the typed form dialogCase wants. The mode
// reaches only dialogs constructible from an int, such as DialogLevel, and is dropped for the
// rest.
template <class Dialog>
DialogCase exposedCase(const char* name, std::function<void(QDialog&)> change, int mode = -1)
{
    const auto value = [](Exposed<Dialog>& d) { return d.filterValue(); };
    const auto changeTyped = [change](Exposed<Dialog>& d) { change(d); };
    // Decided at compile time, so a dialog without an int constructor never has that call
    // instantiated.
    if constexpr (std::is_constructible_v<Dialog, int>)
        return dialogCase<Exposed<Dialog>>(name, changeTyped, value, mode);
    else
        return dialogCase<Exposed<Dialog>>(name, changeTyped, value);
}

// Finds the first child of this type, nested widgets included. It suits dialogs where moving that
// one control is enough; where a particular control matters, the rows name it instead.
template <class Widget>
Widget& first(QDialog& d)
{
    auto* widget = d.findChild<Widget*>();
    EXPECT_NE(widget, nullptr);
    return *widget;
}

// A value other than the one the dialog opens on (the dialogs remember theirs).
int otherThan(int current, int a, int b)
{
    return current == a ? b : a;
}

// The reader for dialogs whose filterValue can be called from outside; the others go through
// Exposed.
template <class Dialog>
vorn::TFilterValue ownValue(Dialog& d)
{
    return d.filterValue();
}

// The gradient list outlives each editor, as the main window's does.
std::vector<vorn::TGradient> gradients{newGradient()};
int currentGradient = 0;

// Written out rather than made by dialogCase, which would keep copies of its args in the row. Here
// each run is given the shared gradient list and index themselves.
DialogCase gradientMapCase()
{
    return {"gradient map", [](FilterDialogFixture& f, bool ok) {
                vorn::TFilterValue held;
                f.run<DialogGradEdit>(
                    [&](DialogGradEdit& d) {
                        d.setGradientMapMode();
                        const vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
                        // The expected value is put together by hand from the dialog's gradient
                        // and the tools' two colours. The OR forces full opacity: 0x002040c0 would
                        // become 0xff2040c0.
                        held = vorn::TGradientMapFilter{*d.currentGradient(), tools.ForeColor() | 0xff000000u,
                                                        tools.BackColor() | 0xff000000u};
                        ok ? d.accept() : d.reject();
                    },
                    gradients, currentGradient);
                return held;
            }};
}

// Rows for dialogs whose value can be had without Exposed, by calling filterValue or by building
// it from what the dialog makes public.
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
                // The step slider counts only while its box is ticked; otherwise 0 goes in,
                // whatever the slider shows.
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
                // Called directly because setCurrentIndex sends currentIndexChanged only on a real
                // change, and a dialog may already open on index 3.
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

// The dialogs on the older frames: each control set to something the
// filter visibly does on the textured layer.
std::vector<DialogCase> frameCases()
{
    // Makes a setter that always moves the first slider. With slider(90, 70), a dialog opening on
    // 90 goes to 70 and one opening anywhere else goes to 90. Both targets must lie in the
    // control's range, as Qt clamps setValue. The inner lambda copies a and b because it outlives
    // this call.
    const auto slider = [](int a, int b) {
        return [a, b](QDialog& d) {
            QSlider& s = first<QSlider>(d);
            s.setValue(otherThan(s.value(), a, b));
        };
    };
    // The same rule for the first spin box: spin(2, 3) turns 2 into 3 and any other value into 2.
    const auto spin = [](int a, int b) {
        return [a, b](QDialog& d) {
            QSpinBox& s = first<QSpinBox>(d);
            s.setValue(otherThan(s.value(), a, b));
        };
    };
    return {
        exposedCase<DialogGauss>("gaussian blur", slider(90, 70)),
        exposedCase<DialogHue>("hue", slider(120, 60)),
        exposedCase<DialogUnsharpMask>("unsharp mask", slider(70, 90)),
        exposedCase<DialogChannelOp>("channel operation",
                                     [](QDialog& d) {
                                         // The cast holds because exposedCase opens an
                                         // Exposed<DialogChannelOp>, which derives from
                                         // DialogChannelOp. The other casts in these rows rest on
                                         // the same thing.
                                         auto& op = static_cast<DialogChannelOp&>(d);
                                         op.channelCombos[1]->setCurrentIndex(3);
                                         op.channelCombos[3]->setCurrentIndex(1);
                                     }),
        exposedCase<DialogChromaticAbe>("chromatic aberration",
                                        [](QDialog& d) {
                                            QSlider& x = *static_cast<DialogChromaticAbe&>(d).offsetXSlider;
                                            x.setValue(otherThan(x.value(), 9, 6));
                                        }),
        exposedCase<DialogLevel>("levels",
                                 [](QDialog& d) {
                                     // Loads fixed numbers through the dialog's JSON form, so the
                                     // result does not hang on which of its controls findChild
                                     // would meet first.
                                     static_cast<DialogLevel&>(d).fromJson(
                                         {{QStringLiteral("in"), QJsonArray{40, 90, 210}},
                                          {QStringLiteral("out"), QJsonArray{10, 240}}});
                                 },
                                 0),
        exposedCase<DialogLevel>("line extraction",
                                 [](QDialog& d) {
                                     static_cast<DialogLevel&>(d).fromJson(
                                         {{QStringLiteral("in"), QJsonArray{60, 100, 180}}});
                                 },
                                 1),
        exposedCase<DialogFilterOpacityUniform>("uniform opacity", slider(60, 40)),
        exposedCase<DialogFilterColorPosterization>("posterization", spin(2, 3)),
        exposedCase<DialogFilterOpacityGrading>("opacity grading", spin(40, 60)),
        exposedCase<DialogFilterOpacityLowCut>("low opacity cut", spin(250, 200)),
        exposedCase<DialogBilateral>("bilateral",
                                     [](QDialog& d) {
                                         static_cast<DialogBilateral&>(d).rangeSlider->mSpinBox->setValue(60);
                                     }),
        exposedCase<DialogColorBalance>("colour balance",
                                        [](QDialog& d) {
                                            // Goes to -150, or to -100 if it already stands at
                                            // -150. Neither is 0, the resting value, at which the
                                            // filter would keep every pixel.
                                            QSlider& red = *static_cast<DialogColorBalance&>(d).sliders[0];
                                            red.setValue(otherThan(red.value(), -150, -100));
                                        }),
        exposedCase<DialogMosaic>("mosaic", spin(9, 12)),
        exposedCase<DialogToneCurve>("tone curve",
                                     [](QDialog& d) {
                                         // datx and daty pair up by position. The first curve is
                                         // the straight line from (0, 0) to (255, 255); the second
                                         // passes through (0, 0), (128, 200) and (255, 255), which
                                         // lifts its middle values.
                                         static_cast<DialogToneCurve&>(d).fromJson(QJsonDocument::fromJson(
                                             R"({"datx":[[0,255],[0,128,255]],"daty":[[0,255],[0,200,255]]})")
                                                                                       .object());
                                     }),
    };
}

// Paints the window's layer once for each test, as a new fixture is built for each. The reference
// document is painted by the test that compares with it.
class FilterDialogApplyTest : public FilterDialogFixture {
protected:
    FilterDialogApplyTest() { paintLayer(window); }

    // The texture with every third row at a third of its opacity, so the
    // opacity filters have something to grade.
    static void paintLayer(FakeDocumentWindow& target)
    {
        vorn::CMangaLayer& layer = *target.engine.Document()->ActiveLayer();
        filter_dialog_fixture::paintTexture(layer);
        // Rows 0, 3, 6 and so on keep their colour and get alpha 0x55, which is 85 of 255:
        // 0xff2040c0 becomes 0x552040c0.
        for (int y = 0; y < layer.store32.height; y += 3)
            for (int x = 0; x < layer.store32.width; ++x)
                layer.store32.SetPixel(x, y, (layer.store32.GetPixel(x, y) & 0x00ffffffu) | 0x55000000u);
        // Comes after the last SetPixel, so the levels are built from the finished pixels and only
        // once.
        layer.RebuildLevels();
    }
};

// Each row runs twice on the same window, first cancelled and then accepted, and ends with an
// undo, so the next row starts from the painted layer again.
TEST_F(FilterDialogApplyTest, CancelKeepsOkIsOneStepEqualToTheEngineAndUndoRestores)
{
    // The tools belong to the engine context and not to the fixture, so a colour left by an
    // earlier test would otherwise reach the rows that read it, such as the gradient map.
    vorn::GetEngineContext()->tools->SetForeColor(0xff2040c0u);
    std::vector<DialogCase> all = cases();
    for (DialogCase& c : frameCases())
        all.push_back(std::move(c));
    for (const DialogCase& c : all) {
        SCOPED_TRACE(c.name);
        // Repeated for each row, because the previous row's value was applied to the reference and
        // is not undone there, whereas the window got its pixels back through undo.
        paintLayer(reference);
        const std::vector<vorn::TBpp32> before = pixels(window);
        // Read anew for each row, so the checks rest on the difference and not on what earlier
        // rows left in the history.
        const int steps = historyCount();

        (void)c.open(*this, false);
        // Compared after the dialog has closed with its controls changed, so anything it drew into
        // the layer while open must have been taken back by now.
        EXPECT_EQ(pixels(window), before) << "Cancel changed the layer";
        EXPECT_EQ(historyCount(), steps) << "Cancel recorded an undo step";

        // This second opening may start from values the cancelled one left, which is why many
        // setters choose between two targets.
        const vorn::TFilterValue value = c.open(*this, true);
        EXPECT_EQ(historyCount(), steps + 1) << "OK is not exactly one undo step";
        const std::vector<vorn::TBpp32> after = pixels(window);
        // Guards the comparison below, which would also pass if the filter did nothing to either
        // document.
        EXPECT_NE(after, before) << "OK did not filter";
        applyToReference(value);
        // A plain == keeps the pixel vectors out of the failure message.
        EXPECT_TRUE(after == pixels(reference)) << "OK differs from the engine applying the same value";

        // Besides being checked, this puts the painted pixels back for the next row, which takes
        // its own starting picture from the window.
        window.undo();
        EXPECT_EQ(pixels(window), before) << "undo did not restore the exact bytes";
    }
}

// OK at settings that keep every pixel (the tone curve as first drawn, the
// colour balance at rest, posterization in 256 levels) leaves the layer and
// makes no undo step, which would only push real work out of the ring.
TEST_F(FilterDialogApplyTest, OkAtSettingsThatKeepEveryPixelMakesNoStep)
{
    // Each row sets its neutral values outright instead of relying on what the dialog opens with,
    // since the dialogs remember settings from earlier runs.
    const std::vector<DialogCase> neutral = {
        exposedCase<DialogToneCurve>("tone curve as first drawn",
                                     [](QDialog& d) {
                                         vorn::CToneCurveEditor& editor =
                                             static_cast<DialogToneCurve&>(d).curveWidget->editor;
                                         // Curves 0 to 3 are all reset, because a single one still
                                         // bent, like the (128, 200) curve used above, could
                                         // change pixels.
                                         for (int c = 0; c < 4; ++c)
                                             editor.Reset(c);
                                     }),
        exposedCase<DialogColorBalance>("colour balance at rest",
                                        [](QDialog& d) {
                                            for (QSlider* s : static_cast<DialogColorBalance&>(d).sliders)
                                                s->setValue(0);
                                        }),
        exposedCase<DialogFilterColorPosterization>("posterization in 256 levels",
                                                    [](QDialog& d) { first<QSpinBox>(d).setValue(256); }),
    };
    for (const DialogCase& c : neutral) {
        SCOPED_TRACE(c.name);
        const std::vector<vorn::TBpp32> before = pixels(window);
        const int steps = historyCount();
        (void)c.open(*this, true);
        // The count is the telling check here: a recorded step holding identical pixels would pass
        // the comparison below. No undo follows, as a passing row leaves nothing to take back.
        EXPECT_EQ(historyCount(), steps) << "OK recorded a step that changes nothing";
        EXPECT_EQ(pixels(window), before);
    }
}

} // namespace filter_dialog_apply_test
