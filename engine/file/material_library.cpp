#include "engine/file/material_library.h"

#include "engine/image/image32.h"
#include "engine/image/material_images.h"
#include "engine/image/picture_file.h"
#include "engine/image/qt_image_exchange.h"
#include "engine/support/file_bytes.h"
#include "engine/support/ini_rewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <memory>
#include <string>
#include <utility>

#include <unistd.h>

namespace vorn {

QString MaterialKindFolderName(int kind)
{
    switch (kind) {
    case kMaterialTile: return QStringLiteral("tile");
    case kMaterialTone: return QStringLiteral("tone");
    case kMaterialItem: return QStringLiteral("item");
    default: return QString();
    }
}

QString MaterialLibraryFolder(const QString& settingsFolder)
{
    return settingsFolder + QStringLiteral("material2");
}

QString MaterialKindFolder(const QString& settingsFolder, int kind)
{
    return MaterialLibraryFolder(settingsFolder) + "/" + MaterialKindFolderName(kind) + "/";
}

QString MaterialFileName(const QString& sourcePath, const QDateTime& utc)
{
    return utc.toUTC().toString(QStringLiteral("yyyyMMddHHmmsszzz")) + "." + QFileInfo(sourcePath).suffix();
}

namespace {

void WriteMaterialGroup(QSettings& ini, int n, const TMaterialRecord& m, int folder)
{
    ini.beginGroup(QStringLiteral("material_%1").arg(n));
    ini.setValue("label", m.label);
    ini.setValue("filename", m.fileName);
    ini.setValue("width", m.width);
    ini.setValue("height", m.height);
    if (folder > 0)
        ini.setValue("folder", folder);
    ini.endGroup();
}

TMaterialRecord ReadMaterialGroup(QSettings& ini)
{
    TMaterialRecord m;
    m.label = ini.value("label").toString();
    m.fileName = ini.value("filename").toString();
    m.width = ini.value("width").toInt();
    m.height = ini.value("height").toInt();
    return m;
}

// The words of a decoded picture in ARGB32 or RGB32 (whose words are
// opaque) read in place as an engine image: the icon and the preview are
// made from the one whole picture the reader decoded, not from a copy of it.
// The picture must outlive the view and keep its pixels; nothing is ever
// written through the view.
class CPictureWordsView : public CImage32 {
public:
    explicit CPictureWordsView(const QImage& picture) : CImage32(BasePartOnly{})
    {
        pixels = const_cast<uchar*>(picture.constBits());
        SetGeometry(picture.width(), picture.height(), 4);
    }
    CPictureWordsView(const CPictureWordsView&) = delete;
    CPictureWordsView& operator=(const CPictureWordsView&) = delete;
    ~CPictureWordsView() override { Release(); }

    void Release() override { pixels = nullptr; }
    [[nodiscard]] bool Resize(int w, int h) override { return w == width && h == height && pixels; }
};

bool HoldsWords(const QImage& picture)
{
    return picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_RGB32;
}

// The copy, icon and preview of one add, removed unless the add completes.
// Their names are taken as the system takes them once the copy exists and
// before the icon and the preview do, so that removing them needs no
// memory: an add that memory stopped part way would otherwise leave them.
class CAddedFiles {
public:
    CAddedFiles() = default;
    CAddedFiles(const CAddedFiles&) = delete;
    CAddedFiles& operator=(const CAddedFiles&) = delete;
    ~CAddedFiles()
    {
        if (kept)
            return;
        for (const std::string* path : {&copy_, &icon_, &preview_})
            if (!path->empty())
                (void)::unlink(path->c_str());
    }
    // Called with the copy made: the moves cannot fail.
    void Take(std::string& copy, std::string& icon, std::string& preview) noexcept
    {
        copy_ = std::move(copy);
        icon_ = std::move(icon);
        preview_ = std::move(preview);
    }

    bool kept = false;

private:
    std::string copy_;
    std::string icon_;
    std::string preview_;
};

std::string NativeName(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

bool SavePng(const CImage32& image, const QString& folder, const QString& fileName)
{
    QDir(folder).mkpath(QStringLiteral("."));
    return WriteImagePng(image, folder + fileName, 72);
}

} // namespace

bool WriteMaterialIni(const QString& iniPath, const TMaterialKindRecord& kind)
{
    // Rewritten whole beside the old index, which a failed write keeps.
    return RewriteIni(iniPath, [&kind](QSettings& ini) {
        int folderN = 0;
        int materialN = 0;
        for (const TMaterialFolderRecord& f : kind.folders) {
            ++folderN;
            ini.setValue(QStringLiteral("folder_%1/label").arg(folderN), f.label);
            for (const TMaterialRecord& m : f.materials)
                WriteMaterialGroup(ini, ++materialN, m, folderN);
        }
        for (const TMaterialRecord& m : kind.materials)
            WriteMaterialGroup(ini, ++materialN, m, 0);
    });
}

TMaterialKindRecord ReadMaterialIni(const QString& iniPath, const QString& defaultFolderLabel)
{
    TMaterialKindRecord kind;
    if (!QFileInfo::exists(iniPath))
        return kind;
    const auto opened = OpenIniForReading(iniPath);
    if (!opened)
        return kind;
    QSettings& ini = *opened;
    for (int n = 1;; ++n) {
        const QVariant label = ini.value(QStringLiteral("folder_%1/label").arg(n));
        if (label.isNull())
            break;
        const QString text = label.toString();
        kind.folders.push_back({text.isEmpty() ? defaultFolderLabel : text, {}});
    }
    for (int n = 1;; ++n) {
        ini.beginGroup(QStringLiteral("material_%1").arg(n));
        if (ini.value("filename").isNull()) {
            ini.endGroup();
            break;
        }
        const int folder = ini.value("folder", -1).toInt();
        TMaterialRecord m = ReadMaterialGroup(ini);
        ini.endGroup();
        if (folder >= 1 && folder <= static_cast<int>(kind.folders.size()))
            kind.folders[folder - 1].materials.push_back(m);
        else
            kind.materials.push_back(m);
    }
    return kind;
}

bool AddMaterialFile(const QString& settingsFolder, int kind, const QString& sourcePath, const QString& label,
                     TMaterialRecord& out, const QDateTime& utc)
{
    const QString folder = MaterialKindFolder(settingsFolder, kind);
    if (MaterialKindFolderName(kind).isEmpty() || !QDir().mkpath(folder) || !QFileInfo(sourcePath).isFile())
        return false;
    // A copy never overwrites; a name already taken (an earlier add in the
    // same millisecond, or a file left from a failed add) moves on in time.
    QString name;
    CAddedFiles added;
    QDateTime stamp = utc;
    for (int attempt = 0; attempt < 1000; ++attempt, stamp = stamp.addMSecs(1)) {
        const QString candidate = MaterialFileName(sourcePath, stamp);
        if (QFileInfo::exists(folder + candidate) || QFileInfo::exists(folder + "icons/" + candidate) ||
            QFileInfo::exists(folder + "previews/" + candidate))
            continue;
        std::string copy = NativeName(folder + candidate);
        std::string icon = NativeName(folder + "icons/" + candidate);
        std::string preview = NativeName(folder + "previews/" + candidate);
        // A copy that fails removes itself; a name someone else took
        // meanwhile is never this add's to remove.
        if (!CopyPlainFile(sourcePath, folder + candidate))
            return false;
        added.Take(copy, icon, preview);
        name = candidate;
        break;
    }
    if (name.isEmpty())
        return false;

    // A picture of 32-bit words is read where the reader decoded it; any
    // other is converted, and the decoded one let go before the icon.
    TPicture picture = ReadPicture(folder + name);
    HoldToImage32(picture);
    bool made = picture.result == EPictureRead::Ok;
    std::unique_ptr<CImage32> view;
    CImage32 converted;
    if (made && HoldsWords(picture.image)) {
        view = std::make_unique<CPictureWordsView>(picture.image);
    } else if (made) {
        made = PictureToImage(picture.image, converted);
        picture.image = QImage();
    }
    const CImage32& image = view ? *view : converted;
    CImage32 icon;
    CImage32 preview;
    made = made && MakeMaterialIcon(icon, image, kind) && SavePng(icon, folder + "icons/", name) &&
           MakeMaterialPreview(preview, image, kind) && SavePng(preview, folder + "previews/", name);
    // Half-added materials would otherwise pile up unseen in the folder.
    if (!made)
        return false;
    TMaterialRecord record;
    record.label = label.isEmpty() ? QFileInfo(sourcePath).baseName() : label;
    record.fileName = name;
    record.width = image.width;
    record.height = image.height;
    out = std::move(record);
    added.kept = true;
    return true;
}

} // namespace vorn
