// libFuzzer entry for the dialogs' presets. Each input is one file, read the
// two ways the program reads such files: as a saved preset, restored into
// every dialog that keeps presets just as its restore button does (the file
// read, parsed and handed to the dialog's fromJson), and as the index of a
// preset folder, listed by the restore dialog as when it is shown. The
// export dialog, whose presets are not kept in files yet, gets the same
// parsed object. The dialogs are built once; a preset they cannot take must
// leave them working for the next input.
#include "ui/dialogs/dialog_export.h"
#include "ui/dialogs/dialog_filter_noise_perlin.h"
#include "ui/dialogs/dialog_gauss.h"
#include "ui/dialogs/dialog_level.h"
#include "ui/dialogs/dialog_preset_files.h"
#include "ui/dialogs/dialog_settings_presets.h"
#include "ui/dialogs/dialog_text.h"
#include "ui/dialogs/dialog_tone_curve.h"
#include "fuzz_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

const QString kPresetName = QStringLiteral("preset.json");

struct Dialogs {
    DialogGauss gauss;
    DialogToneCurve toneCurve;
    DialogLevel levels{0};
    DialogLevel extract{1};
    DialogFilterNoisePerlin perlin;
    DialogText text{nullptr};
    DialogExport exporter{nullptr, nullptr};
    std::vector<DialogSettingRestorableBase*> withFiles{&gauss, &toneCurve, &levels, &extract, &perlin, &text};
    std::vector<std::unique_ptr<DialogRestoreDialogSettings>> lists;
};

Dialogs* dialogs = nullptr;
QString inputPath;

// Every dialog's preset and index name the one input file, so an input is
// written once however many dialogs read it.
bool linkIntoFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    return QFile::link(inputPath, folder + kPresetName) && QFile::link(inputPath, folder + QStringLiteral("files.json"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::StartGuiApplication<QApplication>();
    const QString settings = vorn::fuzz::EmptyFolder(QStringLiteral("settings"));
    dialog_presets::setSettingsFolderForTest(settings);
    inputPath = vorn::fuzz::ScratchFolder().filePath(QStringLiteral("input.json"));
    dialogs = new Dialogs;
    for (DialogSettingRestorableBase* dialog : dialogs->withFiles) {
        if (!linkIntoFolder(settings + dialog->settingsKey()))
            qFatal("cannot link the input into %s", qPrintable(settings + dialog->settingsKey()));
        dialogs->lists.push_back(std::make_unique<DialogRestoreDialogSettings>(dialog));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    if (vorn::fuzz::WriteInput(QStringLiteral("input.json"), data, size) != inputPath)
        return 0;
    for (DialogSettingRestorableBase* dialog : dialogs->withFiles)
        dialog->restoreSettings(kPresetName);
    const QJsonDocument document = dialog_presets::parsePresetBytes(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    if (document.isObject())
        dialogs->exporter.fromJson(document.object());
    for (const auto& list : dialogs->lists)
        (void)list->loadIndex();
    return 0;
}
