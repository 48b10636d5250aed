/*
 * Lets the user pick an RGB and a CMYK profile and loads the picked files into a colour manager. A
 * pick in a combo box becomes a path through pathForIndex, and the two paths are the state that
 * the labels and applyTo work from. The labels describe the file at the path, not the combo box's
 * current item, so a path set from outside is shown as well. Files are read afresh for each label
 * update and each load, and nothing is cached between them.
 */
#include "ui/dialogs/widget_select_color_profile.h"

#include "app/app_context.h"
#include "engine/compose/colour_manager.h"
#include "engine/compose/icc_profile.h"
#include "engine/file/icc_profile_list.h"
#include "engine/support/file_bytes.h"
#include "l10n/uitext.h"
#include "ui/kit/context_text.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdint>

namespace {

// Serves both as the combo boxes' "none" item and as the label text when there is no fitting
// profile.
const QString kNoProfile = QStringLiteral("-----");
// A description of 29 characters stays whole; one of 30 keeps all its characters and still gains
// the dots, which makes 33.
constexpr int kElideLength = 30;

// The whole file, at most the size any profile may have; empty when the file
// is missing, empty, too large or unreadable.
std::vector<std::uint8_t> readProfileFile(const QString& path)
{
    // Cleared on failure, so that callers can take an empty vector as the one sign of a file they
    // cannot use.
    std::vector<std::uint8_t> bytes;
    if (path.isEmpty() || !vorn::ReadWholeFile(path.toStdWString(), vorn::kMaxIccFileSize, bytes))
        bytes.clear();
    return bytes;
}

// The description of the profile at the path when it is of the wanted kind.
bool describeProfileFile(const QString& path, int wantedKind, QString& outDescription)
{
    const std::vector<std::uint8_t> bytes = readProfileFile(path);
    if (bytes.empty())
        return false;
    int kind = -1;
    std::string name;
    // The kind must match as well: a CMYK file at the RGB path gives false and the label shows
    // "-----", while the path itself stays set.
    if (!vorn::DescribeIccProfile(bytes.data(), static_cast<int>(bytes.size()), kind, name) || kind != wantedKind)
        return false;
    outDescription = QString::fromUtf8(name.c_str());
    return true;
}

void showProfile(QLabel* label, const QString& path, int kind)
{
    QString description;
    if (describeProfileFile(path, kind, description)) {
        label->setText(elideProfileName(description));
        // The tooltip carries the full description, since the label may show a cut one.
        label->setToolTip(description);
    } else {
        label->setText(kNoProfile);
        label->setToolTip(kNoProfile);
    }
}

// The 1:2 stretch is the same for each row, so that captions and values line up in columns. The
// layout makes both widgets children of the row; the row has no parent until the caller adds it to
// a layout.
QWidget* profileRow(QWidget* left, QWidget* right)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(left, 1);
    layout->addWidget(right, 2);
    return row;
}

QLabel* boldLabel()
{
    auto* label = new QLabel;
    QFont font = label->font();
    font.setWeight(QFont::Bold);
    label->setFont(font);
    return label;
}

QComboBox* profileCombo()
{
    auto* combo = new QComboBox;
    combo->setMaxVisibleItems(30);
    // The popup gets its own width, so long descriptions do not depend on how narrow the combo box
    // is.
    combo->view()->setFixedWidth(480);
    return combo;
}

// The item order is a contract with pathForIndex: prompt at 0, "none" at 1, profiles from 2 on.
// Refilling does not alter the chosen paths, because QComboBox emits activated for user choices,
// not for changes made by code. Null names leave just the first two items.
void fillCombo(QComboBox* combo, int promptId, const std::vector<std::string>* names)
{
    combo->clear();
    combo->addItem("[ " + newCanvasText(promptId) + " ]");
    combo->addItem(kNoProfile);
    if (!names)
        return;
    for (const std::string& name : *names) {
        const QString description = QString::fromUtf8(name.c_str());
        combo->addItem(elideProfileName(description), description);
    }
}

// The path a combo index chooses: index 1 none, 2 + i profile i; false for
// the prompt (and anything outside the list), which changes nothing.
bool pathForIndex(int index, const std::vector<std::wstring>* paths, QString& outPath)
{
    // Index 1 works without a profile list too. With two paths, index 3 gives paths[1] and index 4
    // is out of range; on false outPath keeps its value.
    if (index == 1) {
        outPath.clear();
        return true;
    }
    if (!paths || index < 2 || index - 2 >= static_cast<int>(paths->size()))
        return false;
    outPath = QString::fromStdWString((*paths)[static_cast<std::size_t>(index - 2)]);
    return true;
}

bool loadInto(vorn::CColorManager& manager, const QString& path, bool rgb)
{
    // No profile chosen counts as success, so the overall result reports real load failures alone.
    if (path.isEmpty())
        return true;
    const std::vector<std::uint8_t> bytes = readProfileFile(path);
    if (bytes.empty())
        return false;
    const int size = static_cast<int>(bytes.size());
    // The manager empties the slot before it parses: bytes that are no RGB or
    // CMYK profile must not cost the profile it holds.
    int kind = -1;
    std::string name;
    if (!vorn::DescribeIccProfile(bytes.data(), size, kind, name))
        return false;
    return rgb ? manager.SetRgbProfileData(bytes.data(), size) : manager.SetCmykProfileData(bytes.data(), size);
}

} // namespace

QString elideProfileName(const QString& description)
{
    if (description.size() < kElideLength)
        return description;
    return description.left(kElideLength) + QStringLiteral("...");
}

WidgetSelectColorProfile::WidgetSelectColorProfile(const vorn::CIccProfileList* profiles, QWidget* parent)
    : QWidget(parent), profiles_(profiles)
{
    // The labels and combo boxes must exist before fillCombos, which also updates the labels.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rgbLabel_ = boldLabel();
    rgbCombo_ = profileCombo();
    cmykLabel_ = boldLabel();
    cmykCombo_ = profileCombo();
    layout->addWidget(profileRow(new QLabel(newCanvasText(54)), rgbLabel_));
    layout->addWidget(profileRow(new QLabel, rgbCombo_));
    layout->addWidget(profileRow(new QLabel(newCanvasText(55)), cmykLabel_));
    layout->addWidget(profileRow(new QLabel, cmykCombo_));
    fillCombos();
    connect(rgbCombo_, QOverload<int>::of(&QComboBox::activated), this,
            &WidgetSelectColorProfile::onComboProfileRGB);
    connect(cmykCombo_, QOverload<int>::of(&QComboBox::activated), this,
            &WidgetSelectColorProfile::onComboProfileCMYK);
    // Connected after the widget's own slots. Qt calls slots in the order of connection, so the
    // path and labels are already up to date when selectionChangedRGB or selectionChangedCMYK is
    // emitted.
    connect(rgbCombo_, QOverload<int>::of(&QComboBox::activated), this,
            &WidgetSelectColorProfile::selectionChangedRGB);
    connect(cmykCombo_, QOverload<int>::of(&QComboBox::activated), this,
            &WidgetSelectColorProfile::selectionChangedCMYK);
}

void WidgetSelectColorProfile::fillCombos()
{
    // Item 2 + i is named from rgbNames[i] but picked from rgbPaths[i], so the two lists must run
    // in the same order; the same holds for CMYK.
    fillCombo(rgbCombo_, 56, profiles_ ? &profiles_->rgbNames : nullptr);
    fillCombo(cmykCombo_, 57, profiles_ ? &profiles_->cmykNames : nullptr);
    updateLabels();
}

void WidgetSelectColorProfile::updateLabels()
{
    showProfile(rgbLabel_, rgbPath, vorn::kIccKindRgb);
    showProfile(cmykLabel_, cmykPath, vorn::kIccKindCmyk);
}

bool applyColorProfiles(const QString& rgbPath, const QString& cmykPath, vorn::CColorManager& manager)
{
    // Both loads run before the results are joined: a direct && would skip the CMYK profile
    // whenever the RGB one failed.
    const bool rgbLoaded = loadInto(manager, rgbPath, true);
    const bool cmykLoaded = loadInto(manager, cmykPath, false);
    return rgbLoaded && cmykLoaded;
}

bool WidgetSelectColorProfile::applyTo(vorn::CColorManager& manager) const
{
    return applyColorProfiles(rgbPath, cmykPath, manager);
}

void WidgetSelectColorProfile::onComboProfileRGB(int index)
{
    // pathForIndex writes straight into rgbPath. Choosing the prompt returns here, so the earlier
    // path and its label stay.
    if (!pathForIndex(index, profiles_ ? &profiles_->rgbPaths : nullptr, rgbPath))
        return;
    updateLabels();
}

void WidgetSelectColorProfile::onComboProfileCMYK(int index)
{
    if (!pathForIndex(index, profiles_ ? &profiles_->cmykPaths : nullptr, cmykPath))
        return;
    updateLabels();
}
