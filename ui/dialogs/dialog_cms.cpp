// The colour-management dialog: its form, the live edits of the target's
// colour manager, and the modal run that restores the manager on Cancel.
#include "ui/dialogs/dialog_cms.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "engine/compose/colour_manager.h"
#include "engine/file/icc_profile_list.h"
#include "engine/support/file_bytes.h"
#include "l10n/uitext.h"
#include "platform/wait_cursor.h"
#include "ui/dialogs/dialog_placement.h"
#include "ui/dialogs/ok_cancel_buttons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <new>
#include <string>
#include <vector>

namespace {

// Caps the name labels and combo boxes so that a long profile name cannot stretch the dialog.
constexpr int kMaxNameWidth = 370;
// Stands for an empty profile slot in the labels, and is also the combo entry that clears the
// slot.
const QString kNone = QStringLiteral("-----");

QString Text(int id)
{
    return UiText::general(AppContext::instance(), id);
}

QLabel* NameLabel(const QString& text, QWidget* parent, const char* name)
{
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setMaximumWidth(kMaxNameWidth);
    label->setObjectName(QLatin1String(name));
    return label;
}

QString NameOrNone(const std::string& name)
{
    return name.empty() ? kNone : QString::fromUtf8(name.c_str());
}

// Where the dialog was last closed, kept while the program runs.
RememberedDialogPosition cmsPosition;

} // namespace

DialogCMS::DialogCMS(QWidget* parent) : PlacedDialog(&cmsPosition, parent)
{
    removeContextHelpButton(this);
    buildUi();
}

void DialogCMS::buildUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);

    enableCheck_ = new QCheckBox(Text(801), this);
    enableCheck_->setObjectName(QStringLiteral("enable"));
    proofCheck_ = new QCheckBox(Text(802), this);
    proofCheck_->setObjectName(QStringLiteral("proof"));
    layout->addWidget(enableCheck_);
    layout->addWidget(proofCheck_);

    // Builds one titled group with a name label over a combo box. The label and combo are returned
    // through the reference parameters, which are the dialog's own members.
    const auto profileGroup = [this, layout](int title, QLabel*& label, QComboBox*& combo, const QString& labelText,
                                             const char* labelName, const char* comboName) {
        auto* group = new QGroupBox(Text(title), this);
        auto* inner = new QVBoxLayout(group);
        inner->setContentsMargins(8, 8, 8, 8);
        label = NameLabel(labelText, group, labelName);
        combo = new QComboBox(group);
        combo->setObjectName(QLatin1String(comboName));
        combo->setMaxVisibleItems(30);
        combo->setMaximumWidth(kMaxNameWidth);
        inner->addWidget(label);
        inner->addWidget(combo);
        layout->addWidget(group);
        return group;
    };
    rgbGroup_ = profileGroup(803, rgbName_, rgbCombo_, kNone, "rgbName", "rgbCombo");
    cmykGroup_ = profileGroup(804, cmykName_, cmykCombo_, QString(), "cmykName", "cmykCombo");
    // No target is set yet, so this adds only the two fixed entries. setTarget fills the lists
    // again with the profiles.
    fillProfileCombos();

    displayGroup_ = new QGroupBox(Text(807), this);
    auto* display = new QVBoxLayout(displayGroup_);
    display->setContentsMargins(8, 8, 8, 8);
    displayName_ = NameLabel(QString(), displayGroup_, "displayName");
    monitorCheck_ = new QCheckBox(Text(816), displayGroup_);
    monitorCheck_->setObjectName(QStringLiteral("monitor"));
    display->addWidget(displayName_);
    display->addWidget(monitorCheck_);
    layout->addWidget(displayGroup_);

    folderButton_ = new QPushButton(Text(814), this);
    folderButton_->setObjectName(QStringLiteral("folder"));
    // Keeps the button out of the Tab order, and a click on it leaves the focus where it was.
    folderButton_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(folderButton_);

    auto* intentRow = new QHBoxLayout();
    intentLabel_ = new QLabel(Text(808), this);
    intentCombo_ = new QComboBox(this);
    intentCombo_->setObjectName(QStringLiteral("intent"));
    // The four texts take indexes 0 to 3 in this order. onComboIntent hands the index to the
    // manager unchanged and loadSettings selects by it, so the order of the entries carries
    // meaning.
    for (int id = 809; id <= 812; ++id)
        intentCombo_->addItem(Text(id));
    intentCombo_->setCurrentIndex(0);
    intentRow->addWidget(intentLabel_);
    intentRow->addWidget(intentCombo_);
    layout->addLayout(intentRow);

    blackPointCheck_ = new QCheckBox(Text(813), this);
    blackPointCheck_->setObjectName(QStringLiteral("blackPoint"));
    layout->addWidget(blackPointCheck_);

    addOkCancelRow(this, layout);

    // clicked and activated come from the user's actions only, not from setChecked or
    // setCurrentIndex. loadSettings can therefore update the controls, even from within
    // chooseProfile, without its changes running back into the manager.
    connect(enableCheck_, &QCheckBox::clicked, this, &DialogCMS::onEnabled);
    connect(proofCheck_, &QCheckBox::clicked, this, &DialogCMS::onProof);
    connect(monitorCheck_, &QCheckBox::clicked, this, &DialogCMS::onCheckMonitor);
    connect(blackPointCheck_, &QCheckBox::clicked, this, &DialogCMS::onBlackPoint);
    connect(rgbCombo_, QOverload<int>::of(&QComboBox::activated), this, &DialogCMS::onComboRGB);
    connect(cmykCombo_, QOverload<int>::of(&QComboBox::activated), this, &DialogCMS::onComboCMYK);
    connect(intentCombo_, QOverload<int>::of(&QComboBox::activated), this, &DialogCMS::onComboIntent);
    connect(folderButton_, &QPushButton::clicked, this, &DialogCMS::onICCFolder);
    setWindowTitle(Text(800));
}

// Entry 0 is the prompt, entry 1 clears the slot, and the profiles follow from entry 2.
// chooseProfile takes the path at index - 2, so the name and path lists must be in the same order.
void DialogCMS::fillProfileCombos()
{
    const auto fill = [this](QComboBox* combo, int prompt, const std::vector<std::string>* names) {
        combo->clear();
        combo->addItem(QStringLiteral("[ ") + Text(prompt) + QStringLiteral(" ]"));
        combo->addItem(kNone);
        if (names)
            for (const std::string& name : *names)
                combo->addItem(QString::fromUtf8(name.c_str()));
    };
    const vorn::CIccProfileList* list = target_.profiles;
    fill(rgbCombo_, 805, list ? &list->rgbNames : nullptr);
    fill(cmykCombo_, 806, list ? &list->cmykNames : nullptr);
}

void DialogCMS::setTarget(const DialogCMSTarget& target)
{
    // The struct is copied, but the manager and the profile list are plain pointers, so both must
    // outlive the dialog or be replaced by another call.
    target_ = target;
    fillProfileCombos();
}

void DialogCMS::loadSettings(vorn::CColorManager* manager)
{
    if (!manager)
        return;
    enableCheck_->setChecked(manager->IsEnabled());
    enableCheck_->setEnabled(manager->HasDisplayTransform());
    proofCheck_->setChecked(manager->IsCmykView());
    // A proof view needs both a ready proof and colour management switched on. The box is only
    // greyed out otherwise, and its tick still shows the manager's setting.
    proofCheck_->setEnabled(manager->IsProofReady() && manager->IsEnabled());
    rgbName_->setText(NameOrNone(manager->GetRgbProfileName()));
    cmykName_->setText(NameOrNone(manager->GetCmykProfileName()));
    displayName_->setText(NameOrNone(manager->GetDisplayProfileName()));
    // Needs the target, so setTarget must come before loadSettings or the monitor box is not
    // updated. The box can be used only when the manager holds profile data for the output.
    if (target_.manager) {
        monitorCheck_->setEnabled(!target_.manager->GetOutputProfileData().empty());
        monitorCheck_->setChecked(manager->GetUseOutputProfile());
    }
    intentCombo_->setCurrentIndex(manager->GetIntent());
    blackPointCheck_->setChecked(manager->GetBlackPointCompensation());
}

QSize DialogCMS::sizeHint() const
{
    return QSize(400, 1);
}

void DialogCMS::redraw()
{
    const vorn::CWaitCursorScope wait;
    // The callback may be unset, and calling an empty std::function would throw.
    if (target_.redraw)
        target_.redraw();
}

void DialogCMS::onEnabled(bool on)
{
    vorn::CColorManager* cm = target_.manager;
    if (!cm)
        return;
    cm->SetEnabled(on);
    redraw();
    // Whether proofing can be chosen depends on the switch just changed, so its box is brought up
    // to date here.
    proofCheck_->setEnabled(cm->IsProofReady() && cm->IsEnabled());
}

void DialogCMS::onProof(bool on)
{
    if (!target_.manager)
        return;
    target_.manager->SetCmykView(on);
    redraw();
}

// Clears or replaces one profile slot, then rebuilds what depends on it. The early returns leave
// the manager as it was and skip the redraw.
void DialogCMS::chooseProfile(int index, bool cmyk)
{
    vorn::CColorManager* cm = target_.manager;
    if (!cm || index <= 0)
        return;
    if (index == 1) {
        if (cmyk)
            cm->ClearCmykProfile();
        else
            cm->ClearRgbProfile();
    } else {
        const vorn::CIccProfileList* list = target_.profiles;
        const std::vector<std::wstring>* paths = list ? (cmyk ? &list->cmykPaths : &list->rgbPaths) : nullptr;
        // Skips the two fixed entries: combo index 3 gives 1, the second path. The check below
        // guards against a missing list or one shorter than the combo.
        const std::size_t at = static_cast<std::size_t>(index - 2);
        if (!paths || at >= paths->size())
            return;
        const std::wstring& path = (*paths)[at];
        // A file that has gone since the list was made leaves the current profile in place.
        if (!QFileInfo::exists(QString::fromStdWString(path)))
            return;
        std::vector<std::uint8_t> bytes;
        // An empty file counts as a failed read, so no empty data is passed on as a profile.
        const bool read = vorn::ReadWholeFile(path, vorn::kMaxIccFileSize, bytes) && !bytes.empty();
        const int size = static_cast<int>(bytes.size());
        // A file that cannot be read, or is larger than any profile, leaves
        // the slot empty.
        if (!read)
            cmyk ? cm->ClearCmykProfile() : cm->ClearRgbProfile();
        else if (cmyk)
            (void)cm->SetCmykProfileData(bytes.data(), size);
        else
            (void)cm->SetRgbProfileData(bytes.data(), size);
    }
    // The order matters: the transforms are reset first so that the redraw works with the new
    // profile. loadSettings then shows the new name and whether proofing is now possible, which a
    // changed slot can alter.
    cm->ResetTransforms();
    redraw();
    loadSettings(cm);
}

void DialogCMS::onComboRGB(int index)
{
    chooseProfile(index, false);
}

void DialogCMS::onComboCMYK(int index)
{
    chooseProfile(index, true);
}

void DialogCMS::onCheckMonitor(bool on)
{
    vorn::CColorManager* cm = target_.manager;
    if (!cm)
        return;
    cm->SetUseOutputProfile(on);
    // The setting can change which display profile is in use, so the name is asked for again. The
    // other controls are left alone.
    displayName_->setText(NameOrNone(cm->GetDisplayProfileName()));
    cm->ResetTransforms();
    redraw();
}

void DialogCMS::onComboIntent(int index)
{
    vorn::CColorManager* cm = target_.manager;
    if (!cm)
        return;
    cm->SetIntent(index);
    // Must come before the redraw, or the picture could be drawn with transforms made for the
    // previous intent.
    cm->ResetTransforms();
    redraw();
}

void DialogCMS::onBlackPoint(bool on)
{
    vorn::CColorManager* cm = target_.manager;
    if (!cm)
        return;
    cm->SetBlackPointCompensation(on);
    cm->ResetTransforms();
    redraw();
}

void DialogCMS::onICCFolder(bool)
{
    const vorn::CWaitCursorScope wait;
    // fromLocalFile turns the path into a proper file URL, so spaces and special characters in the
    // folder name are handled.
    QDesktopServices::openUrl(QUrl::fromLocalFile(target_.profileFolder));
}

void DialogCMS::showEvent(QShowEvent* event)
{
    PlacedDialog::showEvent(event);
    // The warning is modal and holds this handler until the user closes it. Nothing is changed in
    // the manager, and the dialog can be used afterwards.
    if (target_.manager && !target_.manager->HasDisplayProfile())
        QMessageBox::warning(this, QString(), Text(815), QMessageBox::Ok);
}

bool runColorManagementDialog(const DialogCMSTarget& target, QWidget* parent)
{
    if (!target.manager)
        return false;
    // The copy is put back by exchange, which needs no memory: a copy back
    // that ran out part way would lose the painter's profiles.
    vorn::CColorManager backup;
    // If the copy fails, the exception leaves before the dialog opens, so no edit is made that
    // could not be undone.
    if (!backup.CopyProfilesFrom(*target.manager))
        throw std::bad_alloc();
    DialogCMS dialog(parent);
    // The target goes first, because loadSettings reads it for the monitor box.
    dialog.setTarget(target);
    dialog.loadSettings(target.manager);
    bool accepted = false;
    try {
        accepted = dialog.exec() == QDialog::Accepted;
    } catch (const std::bad_alloc&) {
        // Running out of memory is treated like Cancel: the old settings go back first, and only
        // then is a redraw tried.
        target.manager->SwapWith(backup);
        // The redraw may run out of memory as well. That second failure is swallowed, because the
        // settings are already back and the first exception still has to reach the caller.
        try {
            if (target.redraw)
                target.redraw();
        } catch (const std::bad_alloc&) {
        }
        throw;
    }
    // The edits are already in the manager, so accepting only means dropping the backup.
    if (accepted)
        return true;
    // After the exchange the backup holds the rejected edits, which are destroyed with it on
    // return. The redraw has to follow, since the window still shows those edits.
    target.manager->SwapWith(backup);
    if (target.redraw)
        target.redraw();
    return false;
}
