// Preset files are plain JSON in the user's settings folder: edited by hand,
// shared, or cut short. Each row is such a file restored into its dialog
// the way the restore button does it; whatever it holds, every control must
// stay inside its range and agree with its twin (a slider with its spin
// box), and a tone curve keeps its points inside the editing area.
#include "ui/dialogs/dialog_export.h"
#include "ui/dialogs/dialog_filter_noise_perlin.h"
#include "ui/dialogs/dialog_gauss.h"
#include "ui/dialogs/dialog_level.h"
#include "ui/dialogs/dialog_settings_presets.h"
#include "ui/dialogs/dialog_text.h"
#include "ui/dialogs/dialog_tone_curve.h"
#include "ui/kit/spin_sliders.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace hostile_presets_test {

// Restores damaged or extreme preset values into dialogs and checks what their controls hold
// afterwards. For most dialogs the bytes travel through a file: restore() writes it under a
// temporary settings folder and has the dialog load it by name, then expectControlsInRange() walks
// the dialog's child widgets. The export test skips the file and hands the parsed object to
// fromJson(). The settings folder is set before a test and given up after it, so restore() relies
// on the fixture's SetUp.
struct Row {
    const char* dialog;
    QByteArray preset;
};

// A tone curve of `count` points, the first ones far outside the area.
QByteArray longCurve(int count)
{
    // The first two points are (1e308, -1e308) and (-1e308, 1e308). Pulled into a 0..255 area they
    // become (255, 0) and (0, 255), which the huge-list test looks for.
    QByteArray xs = "[1e308,-1e308";
    QByteArray ys = "[-1e308,1e308";
    for (int i = 2; i < count; ++i) {
        // Levels repeat after 256 points, and y runs to 299, past the area: i = 257 gives (1,
        // 257), i = 299 gives (43, 299).
        xs += ',' + QByteArray::number(i % 256);
        ys += ',' + QByteArray::number(i % 300);
    }
    return "{\"datx\":[" + xs + "]],\"daty\":[" + ys + "]]}";
}

// Sliders, spin boxes and lists of the dialog: each inside its range, and a
// decimal slider where its spin box's value puts it.
void expectControlsInRange(QWidget& dialog, const std::string& where)
{
    // findChildren searches the whole widget tree, so controls nested in groups or composite
    // widgets are checked too.
    for (const QAbstractSlider* slider : dialog.findChildren<QAbstractSlider*>()) {
        EXPECT_GE(slider->value(), slider->minimum()) << where << ' ' << slider->objectName().toStdString();
        EXPECT_LE(slider->value(), slider->maximum()) << where << ' ' << slider->objectName().toStdString();
    }
    for (const QSpinBox* spin : dialog.findChildren<QSpinBox*>()) {
        EXPECT_GE(spin->value(), spin->minimum()) << where;
        EXPECT_LE(spin->value(), spin->maximum()) << where;
    }
    for (const QDoubleSpinBox* spin : dialog.findChildren<QDoubleSpinBox*>()) {
        EXPECT_TRUE(std::isfinite(spin->value())) << where;
        EXPECT_GE(spin->value(), spin->minimum()) << where;
        EXPECT_LE(spin->value(), spin->maximum()) << where;
    }
    for (const WidgetDoubleSpinSlider* pair : dialog.findChildren<WidgetDoubleSpinSlider*>()) {
        // The slider holds whole steps of the last decimal: with two decimals, 1.25 stands at 125.
        // One step of difference is allowed for rounding.
        const double steps = pair->value() * std::pow(10.0, pair->mSpinBox->decimals());
        EXPECT_NEAR(pair->mSlider->value(), steps, 1.0) << where << " slider and spin box disagree";
    }
    // Only the upper end is checked, as -1 is Qt's index for no selection and is valid, also in an
    // empty list.
    for (const QComboBox* list : dialog.findChildren<QComboBox*>())
        EXPECT_LT(list->currentIndex(), list->count()) << where;
}

class HostilePresetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // TearDown replaces this path before the member dir is destroyed, so the setting doesn't
        // outlast the folder it names.
        dialog_presets::setSettingsFolderForTest(dir.path());
    }
    void TearDown() override { dialog_presets::setSettingsFolderForTest(QString()); }

    // Writes the preset into the dialog's folder and restores it by name.
    void restore(DialogSettingRestorableBase& dialog, const QByteArray& preset)
    {
        // The parts are joined without adding a slash, so settingsFolder() and settingsKey() have
        // to bring their own. A failed ASSERT in this helper leaves only the helper; the calling
        // test runs on.
        const QString folder = dialog_presets::settingsFolder() + dialog.settingsKey();
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("hostile.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(preset), preset.size());
        // Closing flushes QFile's buffer; without it the dialog could read an empty or partial
        // file.
        file.close();
        dialog.restoreSettings(QStringLiteral("hostile.json"));
    }

    QTemporaryDir dir;
};

TEST_F(HostilePresetsTest, EveryDialogHoldsAnyPresetToItsControlsRanges)
{
    // The rows mix huge magnitudes, wrong JSON types, lists of unequal length and values just past
    // an integer type: -2147483649 is one below the 32-bit minimum, 18446744073709551616 is 2^64.
    // The text rows hold only the keys to change, not a whole preset.
    const Row rows[] = {
        {"gauss", R"({"value":1e308})"},
        {"gauss", R"({"value":-2147483649})"},
        {"gauss", R"({"value":[1,2,3]})"},
        {"tone curve", R"({"datx":[[0,1e308,-1e308,255]],"daty":[[1e300,-5,300,0]]})"},
        {"tone curve", R"({"datx":[[0,255],[0,255],[0,255],[0,255],[0,255]],"daty":[[0]]})"},
        {"tone curve", R"({"datx":"wide","daty":{}})"},
        {"levels", R"({"in":[1e308,-1e308,1e300],"out":[-1e300,1e300]})"},
        {"levels", R"({"in":["a",null,{}],"out":[1,2,3]})"},
        {"extract", R"({"in":[-1e308,1e308,-1e308]})"},
        {"perlin", R"({"denom_x":1e308,"denom_y":-1e308,"octaves":1e300,"persistence":1e308,"xy_rad":-1e308,)"
                   R"("z_value":1e308,"cutoff":-1e308,"gamma":1e308,"offset":-1e9,"pStep":-7,)"
                   R"("fore_color":1e300,"bg_color":-1e300,"blend":1e9,"layer_alpha":1e9})"},
        {"perlin", R"({"x":2147483647,"y":-2147483648,"rotate":1e20,"z_value":-1e308,"gamma":-1e308,)"
                   R"("cutoff":"high","pStep":1e12,"fore_color":"red","layer_alpha":-5})"},
        {"perlin", R"({"denom_x":"wide","denom_y":[],"z_value":{},"gamma":1e-320,"fore_color":18446744073709551616})"},
        {"text", R"({"charSize":1e300,"charMargin":1e308,"lineMargin":-1e308,"align":99,"sizeUnit":7})"},
        {"text", R"({"charSize":-1e300,"charMargin":-1e308,"lineMargin":1e308,"align":-1,"dpi":1e300})"},
        {"text", R"({"charSize":0})"},
    };
    // Text presets must be whole styles to be read at all: the hostile
    // values are put into the style the dialog saves.
    auto textPreset = [](DialogText& text, const QByteArray& values) {
        // insert() replaces a key that exists and adds one that doesn't, so each named value
        // overrides the saved style while the rest stays valid.
        QJsonObject object = text.toJson();
        const QJsonObject changes = QJsonDocument::fromJson(values).object();
        for (auto it = changes.begin(); it != changes.end(); ++it)
            object.insert(it.key(), it.value());
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    };
    for (const Row& row : rows) {
        const std::string where = std::string(row.dialog) + ' ' + row.preset.toStdString();
        const std::string name = row.dialog;
        // A new dialog for each row, so values left by the previous preset can't influence the
        // next result.
        std::unique_ptr<DialogSettingRestorableBase> dialog;
        if (name == "gauss")
            dialog = std::make_unique<DialogGauss>();
        else if (name == "tone curve")
            dialog = std::make_unique<DialogToneCurve>();
        else if (name == "levels")
            dialog = std::make_unique<DialogLevel>(0);
        else if (name == "extract")
            dialog = std::make_unique<DialogLevel>(1);
        else if (name == "perlin")
            dialog = std::make_unique<DialogFilterNoisePerlin>();
        else
            dialog = std::make_unique<DialogText>(nullptr);
        auto* text = dynamic_cast<DialogText*>(dialog.get());
        if (text) {
            text->textEdit->setPlainText(QStringLiteral("kept"));
            const QByteArray preset = textPreset(*text, row.preset);
            // A failed parse gives an empty object, so this stops the test before a preset that is
            // no whole style could make the range checks pass for nothing.
            ASSERT_TRUE(QJsonDocument::fromJson(preset).object().contains(QStringLiteral("fontFamily"))) << where;
            restore(*dialog, preset);
            const double size = text->sizeCombo->currentText().toDouble();
            EXPECT_GE(size, 1.0) << where;
            EXPECT_LE(size, 1024.0) << where;
        } else {
            restore(*dialog, row.preset);
        }
        expectControlsInRange(*dialog, where);
        if (auto* tone = dynamic_cast<DialogToneCurve*>(dialog.get())) {
            for (const vorn::CToneCurve& curve : tone->curveWidget->editor.channels)
                for (const vorn::TPointD& p : curve.points) {
                    // Written as one condition of comparisons, it also fails for NaN, since every
                    // ordered comparison with NaN is false.
                    EXPECT_TRUE(p.x >= 0 && p.x <= 255 && p.y >= 0 && p.y <= 255) << where;
                }
        }
    }
}

TEST_F(HostilePresetsTest, ToneCurveKeepsAtMostOnePointPerLevelFromAHugeList)
{
    DialogToneCurve dialog;
    restore(dialog, longCurve(200000));
    const vorn::CToneCurve& curve = dialog.curveWidget->editor.channels[0];
    // The 200000 points must be cut to the limit while the first two keep their places: the list
    // isn't sorted by x, so 255 still comes before 0.
    EXPECT_EQ(curve.points.Size(), static_cast<std::size_t>(DialogToneCurve::kMaxCurvePoints));
    EXPECT_DOUBLE_EQ(curve.points[0].x, 255.0);
    EXPECT_DOUBLE_EQ(curve.points[0].y, 0.0);
    EXPECT_DOUBLE_EQ(curve.points[1].x, 0.0);
    EXPECT_DOUBLE_EQ(curve.points[1].y, 255.0);
    // The smoothing may overshoot a zigzag a little; the filter clamps that.
    for (double level : curve.table)
        EXPECT_TRUE(level > -256.0 && level < 512.0) << level;
}

TEST_F(HostilePresetsTest, ExportPresetKeepsSizesAndResolutionInRange)
{
    DialogExport dialog(nullptr, nullptr);
    // Sizes and resolution come as text here and partly as numbers or a list, with values below
    // and above what the fields take.
    const QByteArray rows[] = {
        R"({"format":2,"sizeLimit":true,"width":"-5","height":"99999999999","dpi":"1000000","quality":1e9})",
        R"({"format":2,"width":1e308,"height":[],"dpi":"-72","quality":-1e9})",
    };
    for (const QByteArray& row : rows) {
        dialog.fromJson(dialog_presets::parsePresetBytes(row).object());
        expectControlsInRange(dialog, row.toStdString());
        EXPECT_GE(dialog.widthField()->text().toInt(), 0) << row.toStdString();
        EXPECT_GE(dialog.heightField()->text().toInt(), 0) << row.toStdString();
        // Text that is no number reads as 0 and so fails the lower bound. The presets ask for
        // 1000000 and -72, one beyond each end of 72..1200.
        const int dpi = dialog.resolutionList()->currentText().toInt();
        EXPECT_TRUE(dpi >= 72 && dpi <= 1200) << row.toStdString() << " dpi " << dpi;
    }
}

} // namespace hostile_presets_test
