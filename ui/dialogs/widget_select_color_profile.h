#pragma once
// The colour-profile choice at the bottom of the new-canvas dialog: one RGB
// and one CMYK profile for the new document, picked from the profiles found
// at start-up, each shown by its description in bold. Once the document
// exists, applyTo loads the chosen files into its colour manager.
//
// Caller contract: before the dialog is shown the caller may set rgbPath and
// cmykPath (from "newDialog/profileRGB" and "newDialog/profileCMYK") and then
// calls updateLabels; the combo boxes keep showing their prompt. After OK the
// caller stores both paths back under the same keys, and calls applyTo with
// the new document's colour manager whichever page made it.
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;

namespace vorn {
class CColorManager;
class CIccProfileList;
} // namespace vorn

// A description of 30 or more characters cut to its first 30 and "...".
QString elideProfileName(const QString& description);

// Loads the profile files into the manager's RGB and CMYK slots. An empty
// path leaves that slot as it was, and so does a file that cannot be read or
// is no RGB or CMYK profile, which gives false.
[[nodiscard]] bool applyColorProfiles(const QString& rgbPath, const QString& cmykPath,
                                      vorn::CColorManager& manager);

class WidgetSelectColorProfile : public QWidget {
    Q_OBJECT
public:
    // The list is the one found at start-up (not owned, must outlive the
    // widget); null offers no profiles.
    explicit WidgetSelectColorProfile(const vorn::CIccProfileList* profiles, QWidget* parent = nullptr);

    // Full paths of the chosen files; empty for none.
    QString rgbPath;
    QString cmykPath;

    // Fills both combo boxes: the prompt, "-----", then one item per profile.
    void fillCombos();
    // Each label shows the description of the profile at its path when that
    // file is a profile of the label's colour space, else "-----".
    void updateLabels();
    // applyColorProfiles with the chosen paths.
    [[nodiscard]] bool applyTo(vorn::CColorManager& manager) const;

    QComboBox* rgbCombo() const { return rgbCombo_; }
    QComboBox* cmykCombo() const { return cmykCombo_; }
    QLabel* rgbLabel() const { return rgbLabel_; }
    QLabel* cmykLabel() const { return cmykLabel_; }

signals:
    void selectionChangedRGB();
    void selectionChangedCMYK();

public slots:
    void onComboProfileRGB(int index);
    void onComboProfileCMYK(int index);

private:
    const vorn::CIccProfileList* profiles_ = nullptr;
    QLabel* rgbLabel_ = nullptr;
    QComboBox* rgbCombo_ = nullptr;
    QLabel* cmykLabel_ = nullptr;
    QComboBox* cmykCombo_ = nullptr;
};
