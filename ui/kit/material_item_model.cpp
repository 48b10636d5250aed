/*
 * Keeps the material library as a tree of three kind roots, folders and materials, and mirrors it
 * to one material.ini per kind. Items hold their state in data roles, and a picture is found by
 * joining the kind's folder with the stored file name. While a load is pending nothing is saved;
 * load() fills the tree from the ini files or from a legacy library and clears that flag, after
 * which the model's change signals rewrite the ini of the kind concerned. Drags carry the item's
 * data as bytes, and the drop rules keep folders ahead of loose materials under a root.
 */
#include "ui/kit/material_item_model.h"

#include "app/app_context.h"
#include "engine/file/material_library.h"
#include "engine/image/material_images.h"
#include "engine/image/picture_file.h"
#include "engine/support/ini_rewrite.h"
#include "l10n/uitext.h"
#include "platform/wait_cursor.h"

#include <QDataStream>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QMimeData>
#include <QPixmap>
#include <QSettings>
#include <QVBoxLayout>
#include <QVector>

#include <memory>
#include <new>

const char* const MaterialItemModel::folderMimeType = "application/vnd.tobrelunix.materialitemmodel.folder";
const char* const MaterialItemModel::materialMimeType = "application/vnd.tobrelunix.materialitemmodel.material";

namespace {

// toInt clears ok for a role that was never set or a value that is no number, so the fallback
// covers both, and a null item as well.
int IntRole(const QStandardItem* item, int role, int fallback)
{
    bool ok = false;
    const int v = item ? item->data(role).toInt(&ok) : 0;
    return ok ? v : fallback;
}

QString MaterialText(int id)
{
    return UiText::material(AppContext::instance(), id);
}

} // namespace

// --- MaterialItem ---------------------------------------------------------------

QStandardItem* MaterialItem::clone() const
{
    // The assignment is QStandardItem's: it copies data and flags but neither children nor the
    // model, so a clone starts out as a loose, childless item.
    auto* item = new MaterialItem;
    *item = *this;
    return item;
}

MaterialItem* MaterialItem::newKindRoot(int kind)
{
    auto* item = new MaterialItem;
    // Texts 10, 11 and 12 name kinds 1, 2 and 3; another kind gets an empty label.
    item->setText(kind >= 1 && kind <= 3 ? MaterialText(9 + kind) : QString());
    // loadKind and importLegacyKind address the roots by row, kind 2 at row 1, so a root must not
    // be dragged to another place.
    item->setDragEnabled(false);
    item->setData(KindRoot, NodeTypeRole);
    item->setData(kind, KindRole);
    return item;
}

MaterialItem* MaterialItem::newFolder(const QStandardItem* parent, const QString& label)
{
    auto* item = new MaterialItem;
    item->setText(label.isEmpty() ? MaterialText(1603) : label);
    item->setData(Folder, NodeTypeRole);
    // The kind is copied from the parent when the item is made, 0 when the parent is null or has
    // none. folderPath later builds the item's paths from this copy.
    item->setData(IntRole(parent, KindRole, 0), KindRole);
    return item;
}

MaterialItem* MaterialItem::newMaterial(const QStandardItem* parent)
{
    auto* item = new MaterialItem;
    // A material is a leaf: this flag tells views not to look for rows beneath it, and switching
    // drops off keeps other items from being nested in it.
    item->setFlags(item->flags() | Qt::ItemNeverHasChildren);
    item->setDropEnabled(false);
    item->setData(Material, NodeTypeRole);
    item->setData(IntRole(parent, KindRole, 0), KindRole);
    return item;
}

MaterialItem* MaterialItem::createFromFile(const QStandardItem* parent, const QString& settingsFolder,
                                           const QString& sourcePath, const QString& label)
{
    // The item is built from what AddMaterialFile put into the record, not from sourcePath and
    // label directly. When that call fails no item is made and the result is null. The returned
    // item has no parent yet, so the caller must insert it.
    vorn::TMaterialRecord record;
    if (!vorn::AddMaterialFile(settingsFolder, IntRole(parent, KindRole, 0), sourcePath, label, record))
        return nullptr;
    MaterialItem* item = newMaterial(parent);
    item->setText(record.label);
    item->setData(record.fileName, FileNameRole);
    item->setData(QSize(record.width, record.height), SizeRole);
    // The icon comes after the file name and kind because iconPixmap builds its path from both.
    item->setData(QIcon(item->iconPixmap(settingsFolder)), Qt::DecorationRole);
    return item;
}

int MaterialItem::nodeType() const
{
    return IntRole(this, NodeTypeRole, -1);
}

int MaterialItem::kind() const
{
    return IntRole(this, KindRole, 0);
}

QString MaterialItem::fileName() const
{
    return data(FileNameRole).toString();
}

QSize MaterialItem::iconSize() const
{
    return QSize(vorn::MaterialIconWidth(kind()), vorn::kMaterialIconHeight);
}

QString MaterialItem::displayHtml() const
{
    const QVariant size = data(SizeRole);
    const QSize s = size.canConvert<QSize>() && size.isValid() ? size.toSize() : QSize(-1, -1);
    // The three-string form of arg fills all places in one pass, so a label that itself contains
    // %2 is left as it is. An item without a stored size shows -1x-1.
    return QStringLiteral("%1<br/><small>(%2x%3)</small>").arg(label(), QString::number(s.width()),
                                                               QString::number(s.height()));
}

QString MaterialItem::folderPath(const QString& settingsFolder) const
{
    return vorn::MaterialKindFolder(settingsFolder, kind());
}

QString MaterialItem::imageFilePath(const QString& settingsFolder) const
{
    const QString override = data(PathOverrideRole).toString();
    // The name is joined on directly, so the kind's folder path has to end in a separator. An
    // override stands in for both the picture and its preview, while the icon is still looked up
    // in the library.
    return override.isEmpty() ? folderPath(settingsFolder) + fileName() : override;
}

QString MaterialItem::previewFilePath(const QString& settingsFolder) const
{
    const QString override = data(PathOverrideRole).toString();
    return override.isEmpty() ? folderPath(settingsFolder) + "previews/" + fileName() : override;
}

QString MaterialItem::iconFilePath(const QString& settingsFolder) const
{
    return folderPath(settingsFolder) + "icons/" + fileName();
}

// PNG whatever the material's suffix, read like any picture from outside (a
// library may have been copied in from elsewhere), so no other reader ever
// sees it. Every icon of the library is read at once: one larger than the
// library makes icons is not one of its icons, and is refused before it is
// decoded.
QPixmap MaterialItem::iconPixmap(const QString& settingsFolder) const
{
    const vorn::TPicture picture =
        vorn::ReadPictureAs(iconFilePath(settingsFolder), vorn::EPictureFormat::Png, vorn::kMaterialIconMaxSide);
    // An icon that cannot be read gives a null pixmap, not an error, so loadKind still lists the
    // material, only without a picture.
    return picture.result == vorn::EPictureRead::Ok ? QPixmap::fromImage(picture.image) : QPixmap();
}

// Works on a copy, so the item in the tree keeps its icon. The layout is the one
// QStandardItem::write produces, the role and value entries followed by the flags, and
// fromByteArray parses exactly that order by hand.
QByteArray MaterialItem::toByteArray() const
{
    // The icon stays behind: where the bytes land the material is found by
    // its file, and reading an icon would decode its pictures with Qt's own
    // readers (and load any file it names).
    MaterialItem record(*this);
    // (Clearing a role the item lacks would add an empty entry.)
    if (record.data(Qt::DecorationRole).isValid())
        record.setData(QVariant(), Qt::DecorationRole);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    record.write(out);
    return bytes;
}

namespace {

// The value types a library item's drag record holds. Others are refused
// before Qt reads them: some (lists, maps, regions) reserve what a stored
// count claims, and an icon decodes pictures.
bool IsItemValueType(quint32 type)
{
    // Among the roles set in this code, node type and kind are Int, the label and file name
    // QString and the size QSize. The icon is dropped by toByteArray, so its type needs no entry.
    switch (type) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QSize:
        return true;
    default:
        return false;
    }
}

} // namespace

// Parses the whole stream into a local list and touches the item only after the flags have been
// read too, so a false return leaves the item as it was.
bool MaterialItem::fromByteArray(const QByteArray& bytes)
{
    // Qt's own reader reserves room for as many entries as the count says,
    // so the count is held to what the bytes can hold (a role and an empty
    // value take 9 bytes) and every value type is checked before it is read.
    QDataStream in(bytes);
    quint32 count = 0;
    in >> count;
    // A record of 90 bytes may claim 10 entries at most; 11 is refused before the loop starts.
    if (in.status() != QDataStream::Ok || count > static_cast<quint32>(bytes.size() / 9))
        return false;
    QVector<QPair<int, QVariant>> entries;
    for (quint32 i = 0; i < count; ++i) {
        qint32 role = 0;
        in >> role;
        // A stored QVariant begins with its type. The type is read alone for the check, then the
        // stream goes back to this position so that the QVariant reader finds the value from its
        // start.
        const qint64 valueStart = in.device()->pos();
        quint32 type = 0;
        in >> type;
        if (in.status() != QDataStream::Ok || !IsItemValueType(type) || !in.device()->seek(valueStart))
            return false;
        QVariant value;
        in >> value;
        if (in.status() != QDataStream::Ok)
            return false;
        entries.append({role, value});
    }
    qint32 itemFlags = 0;
    in >> itemFlags;
    if (in.status() != QDataStream::Ok)
        return false;
    // The record replaces the old data and does not merge with it: without this, roles that the
    // record lacks would keep their former values.
    clearData();
    for (const auto& [role, value] : entries)
        setData(value, role);
    setFlags(Qt::ItemFlags(itemFlags));
    return true;
}

// --- MaterialItemModel ----------------------------------------------------------

MaterialItemModel::MaterialItemModel(const QString& settingsFolder, QObject* parent)
    : QStandardItemModel(parent), mSettingsFolder(settingsFolder)
{
    // The model owns the prototype and clones it when it has to make items itself, as in a drop.
    // The dynamic_casts to MaterialItem depend on that.
    setItemPrototype(new MaterialItem);
    // Appended in order, so kind k sits at row k - 1, and before the signals are connected, so
    // that building the roots does not set off a save.
    for (int kind = 1; kind <= 3; ++kind)
        appendRow(MaterialItem::newKindRoot(kind));
    // Each signal's first argument is enough for save() to find the kind to write: the parent of
    // the rows, for a move the parent they left, and for dataChanged the first changed item.
    connect(this, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& p) { save(p); });
    connect(this, &QAbstractItemModel::rowsMoved, this, [this](const QModelIndex& p) { save(p); });
    connect(this, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& p) { save(p); });
    connect(this, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& i) { save(i); });
}

// An invalid index, which stands for the model's invisible root, has no data and so gives -1 like
// an item without a type.
int MaterialItemModel::nodeTypeOf(const QModelIndex& index) const
{
    bool ok = false;
    const int v = index.data(MaterialItem::NodeTypeRole).toInt(&ok);
    return ok ? v : -1;
}

// Climbs at most two levels, from material to folder to root; a material directly under a root
// needs only the first step. An index without a node type comes back as it is, the invalid one
// included, so callers must test the result with isValid.
QModelIndex MaterialItemModel::kindRootIndex(const QModelIndex& index) const
{
    QModelIndex i = index;
    if (nodeTypeOf(i) == MaterialItem::Material)
        i = i.parent();
    if (nodeTypeOf(i) == MaterialItem::Folder)
        i = i.parent();
    const int t = nodeTypeOf(i);
    if (t == -1)
        return i;
    return t == MaterialItem::KindRoot ? i : QModelIndex();
}

QModelIndex MaterialItemModel::folderIndex(const QModelIndex& index) const
{
    QModelIndex i = index;
    if (nodeTypeOf(i) == MaterialItem::Material)
        i = i.parent();
    // A material directly under a kind root has no folder, so the result is invalid;
    // addMaterialFile then falls back to the root.
    return nodeTypeOf(i) == MaterialItem::Folder ? i : QModelIndex();
}

QModelIndex MaterialItemModel::materialIndex(const QModelIndex& index) const
{
    return nodeTypeOf(index) == MaterialItem::Material ? index : QModelIndex();
}

MaterialItem* MaterialItemModel::kindRootItem(const QModelIndex& index) const
{
    const QModelIndex i = kindRootIndex(index);
    return i.isValid() ? dynamic_cast<MaterialItem*>(itemFromIndex(i)) : nullptr;
}

MaterialItem* MaterialItemModel::folderItem(const QModelIndex& index) const
{
    const QModelIndex i = folderIndex(index);
    return i.isValid() ? dynamic_cast<MaterialItem*>(itemFromIndex(i)) : nullptr;
}

MaterialItem* MaterialItemModel::materialItem(const QModelIndex& index) const
{
    const QModelIndex i = materialIndex(index);
    return i.isValid() ? dynamic_cast<MaterialItem*>(itemFromIndex(i)) : nullptr;
}

// Finds the row where the folders end, the boundary that inserting and dropping keep to. Children
// folder, folder, material give 2, and a parent without children gives 0. A child of another class
// ends the count as a material does.
int MaterialItemModel::firstMaterialRow(const QStandardItem* parent) const
{
    if (!parent)
        return 0;
    int n = 0;
    for (; n < parent->rowCount(); ++n) {
        const auto* child = dynamic_cast<const MaterialItem*>(parent->child(n));
        if (!child || child->nodeType() == MaterialItem::Material)
            break;
    }
    return n;
}

// The index may be a root, a folder or a material, since kindRootItem climbs from each of them.
// Inserting at the first material row puts the new folder after the existing folders and before
// loose materials, and the rowsInserted signal then saves the kind.
MaterialItem* MaterialItemModel::addFolder(const QModelIndex& index)
{
    MaterialItem* root = kindRootItem(index);
    if (!root)
        return nullptr;
    MaterialItem* folder = MaterialItem::newFolder(root, QString());
    root->insertRow(firstMaterialRow(root), folder);
    return folder;
}

MaterialItem* MaterialItemModel::addMaterialFile(const QModelIndex& index, const QString& path,
                                                 const QString& label)
{
    MaterialItem* parent = folderItem(index);
    if (!parent)
        parent = kindRootItem(index);
    if (!parent)
        return nullptr;
    // The file is added to the library before the row exists; appending the row then triggers the
    // save that records it in the ini. Null means that the index led to no root or that the file
    // could not be added.
    MaterialItem* item = MaterialItem::createFromFile(parent, mSettingsFolder, path, label);
    if (item)
        parent->appendRow(item);
    return item;
}

QString MaterialItemModel::iniPath(const QModelIndex& kindRoot) const
{
    QDir dir(vorn::MaterialLibraryFolder(mSettingsFolder));
    const QString name = vorn::MaterialKindFolderName(kindRoot.data(MaterialItem::KindRole).toInt());
    // QDir::cd fails for a folder that does not exist and leaves dir where it was, so the folder
    // is made first.
    dir.mkpath(name);
    dir.cd(name);
    return dir.filePath(QStringLiteral("material.ini"));
}

bool MaterialItemModel::hasLegacyLibrary() const
{
    // Joined without a slash, so the settings folder has to end in one.
    return QFileInfo(mSettingsFolder + "material").isDir();
}

void MaterialItemModel::save(const QModelIndex& index)
{
    // Until load() is done the tree is empty or only part filled, and writing it would replace the
    // ini files with less than they hold.
    if (mPendingLoad)
        return;
    // Reached from the item model's own signals, inside Qt's code, which
    // takes no exception: memory running out leaves the file as it was,
    // and the next change writes it again.
    try {
        const QModelIndex root = kindRootIndex(index);
        if (!root.isValid())
            return;
        // Rewritten whole: an update in place would first read the old file,
        // whatever its size, and a failed write would leave half of it.
        (void)vorn::RewriteIni(iniPath(root), [&](QSettings& ini) {
            int materialN = 0;
            int folderN = 0;
            writeChildren(ini, materialN, folderN, root);
        });
    } catch (const std::bad_alloc&) {
    }
}

// Walks the tree depth first with both counters shared through the recursion, so material numbers
// run on across folders. A folder with two materials followed by a loose one gives folder_1,
// material_1 and material_2 with folder = 1, then material_3 without a folder key.
void MaterialItemModel::writeChildren(QSettings& ini, int& materialN, int& folderN, const QModelIndex& parent) const
{
    const int parentType = nodeTypeOf(parent);
    for (int row = 0; row < rowCount(parent); ++row) {
        const QModelIndex child = index(row, 0, parent);
        const auto* item = dynamic_cast<const MaterialItem*>(itemFromIndex(child));
        if (!item)
            continue;
        const int type = item->nodeType();
        // Folders are written only directly below a root. One level is all the ini stores, and
        // folderN therefore stays the number of the folder being walked.
        if (type == MaterialItem::Folder && (parentType == MaterialItem::KindRoot || parentType == -1)) {
            ++folderN;
            ini.beginGroup(QStringLiteral("folder_%1").arg(folderN));
            ini.setValue("label", item->text());
            // Closed before the recursion because QSettings groups nest: material_1 would
            // otherwise end up inside folder_1.
            ini.endGroup();
            writeChildren(ini, materialN, folderN, child);
        } else if (type == MaterialItem::Material) {
            ++materialN;
            const QVariant size = item->data(MaterialItem::SizeRole);
            const QSize s = size.isValid() && size.canConvert<QSize>() ? size.toSize() : QSize(-1, -1);
            ini.beginGroup(QStringLiteral("material_%1").arg(materialN));
            ini.setValue("label", item->text());
            ini.setValue("filename", item->fileName());
            ini.setValue("width", s.width());
            ini.setValue("height", s.height());
            if (parentType == MaterialItem::Folder)
                ini.setValue("folder", folderN);
            ini.endGroup();
        }
    }
}

// Blocking the model's signals keeps rowsInserted from reaching save() for each row. No view is
// told of the row either.
void MaterialItemModel::appendQuietly(QStandardItem* parent, QStandardItem* child)
{
    blockSignals(true);
    parent->appendRow(child);
    blockSignals(false);
}

// Works only while a load is pending. The marker file stands for a first start that has not
// finished: it is made together with the library folder. A folder without the marker is simply
// read. With it, a legacy library is imported if there is one, else the ini files are read.
void MaterialItemModel::load()
{
    if (!mPendingLoad)
        return;
    const QString root = vorn::MaterialLibraryFolder(mSettingsFolder);
    const QString marker = root + "/doInitialize.txt";
    if (!QFileInfo::exists(root)) {
        QDir(root).mkpath(QStringLiteral("."));
        // Opening for writing is enough to create the empty marker. Should that fail, this run
        // still goes on as a first start.
        QFile f(marker);
        if (f.open(QIODevice::WriteOnly))
            f.close();
    } else if (!QFileInfo::exists(marker)) {
        for (int row = 0; row < 3; ++row)
            loadKind(row);
        mPendingLoad = false;
        return;
    }
    if (hasLegacyLibrary()) {
        migrateLegacy();
        // save() returns at once while the flag is set, so it is cleared before the imported tree
        // is written. The marker goes last, so a run that ends during the import tries it again
        // next time.
        mPendingLoad = false;
        saveAll();
        QFile::remove(marker);
        return;
    }
    QFile::remove(marker);
    for (int row = 0; row < 3; ++row)
        loadKind(row);
    mPendingLoad = false;
}

// Fills one root from its ini, folders first and loose materials after them, the order that
// firstMaterialRow relies on.
void MaterialItemModel::loadKind(int row)
{
    const QModelIndex rootIndex = index(row, 0);
    MaterialItem* root = kindRootItem(rootIndex);
    if (!root)
        return;
    const vorn::TMaterialKindRecord kind = vorn::ReadMaterialIni(iniPath(rootIndex), QString());
    auto addMaterial = [&](QStandardItem* parent, const vorn::TMaterialRecord& m) {
        MaterialItem* item = MaterialItem::newMaterial(parent);
        item->setText(m.label);
        item->setData(m.fileName, MaterialItem::FileNameRole);
        item->setData(QSize(m.width, m.height), MaterialItem::SizeRole);
        item->setData(QIcon(item->iconPixmap(mSettingsFolder)), Qt::DecorationRole);
        appendQuietly(parent, item);
    };
    for (const vorn::TMaterialFolderRecord& f : kind.folders) {
        MaterialItem* folder = MaterialItem::newFolder(root, f.label);
        appendQuietly(root, folder);
        for (const vorn::TMaterialRecord& m : f.materials)
            addMaterial(folder, m);
    }
    for (const vorn::TMaterialRecord& m : kind.materials)
        addMaterial(root, m);
}

// Rebuilds one kind from a legacy library: group.ini names the folders and list.ini the materials.
// Both are numbered from 0 and read up to the first missing number, so of entries 0, 1 and 3 the
// last is not reached.
void MaterialItemModel::importLegacyKind(int kind)
{
    MaterialItem* root = kindRootItem(index(kind - 1, 0));
    if (!root)
        return;
    const QString legacy = mSettingsFolder + "material/" + vorn::MaterialKindFolderName(kind);
    // Without a material list nothing is imported, not even the folders.
    if (!QFileInfo::exists(legacy + "/list.ini"))
        return;
    QMap<int, MaterialItem*> folders;
    // The group file is optional: without it the map stays empty and the materials go directly
    // under the root.
    if (const auto groups = vorn::OpenIniForReading(legacy + "/group.ini")) {
        for (int n = 0;; ++n) {
            const QVariant name = groups->value(QString::number(n) + "/name");
            if (name.isNull())
                break;
            MaterialItem* folder = MaterialItem::newFolder(root, name.toString());
            folders.insert(n, folder);
            appendQuietly(root, folder);
        }
    }
    const auto list = vorn::OpenIniForReading(legacy + "/list.ini");
    if (!list)
        return;
    for (int n = 0;; ++n) {
        list->beginGroup(QString::number(n));
        const QVariant path = list->value("path");
        // Groups count from 0, so -1 matches no folder.
        const int group = list->value("group", -1).toInt();
        const QString name = list->value("name").toString();
        // Closed before the test for the end of the list; left open, the next number would be
        // looked up inside this one, as 0/1.
        list->endGroup();
        if (path.isNull())
            break;
        // An entry whose group names no folder lands under the kind root.
        QStandardItem* parent = folders.value(group, root);
        // An entry whose file cannot be added is skipped, and the import goes on with the next
        // number.
        if (MaterialItem* item =
                MaterialItem::createFromFile(parent, mSettingsFolder, legacy + "/" + path.toString(), name))
            appendQuietly(parent, item);
    }
}

void MaterialItemModel::migrateLegacy()
{
    // Taken off on every way out, memory running out in the import included.
    const vorn::CWaitCursorScope wait;
    // Gone on every way out as well: a window left open would stay on screen.
    const auto dialog = std::make_unique<QDialog>();
    dialog->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    // The close button is taken off because closing the window would not stop the import, which
    // runs within this same call.
    dialog->setWindowFlags((dialog->windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint);
    dialog->setWindowTitle(MaterialText(1604));
    // The layout and the label are children of the dialog, which deletes them along with itself.
    auto* layout = new QVBoxLayout(dialog.get());
    auto* label = new QLabel(MaterialText(1605), dialog.get());
    label->setFixedHeight(60);
    layout->addWidget(label);
    dialog->show();
    for (int kind = 1; kind <= 3; ++kind)
        importLegacyKind(kind);
    dialog->hide();
}

void MaterialItemModel::saveAll()
{
    for (int row = 0; row < 3; ++row)
        saveKind(row);
}

QStringList MaterialItemModel::mimeTypes() const
{
    QStringList types = QStandardItemModel::mimeTypes();
    // The base class's types stay in the list because its drop code reads the rows from its own
    // format. The two added here tell what is being dragged.
    types << folderMimeType << materialMimeType;
    return types;
}

QMimeData* MaterialItemModel::mimeData(const QModelIndexList& indexes) const
{
    QMimeData* data = QStandardItemModel::mimeData(indexes);
    if (!data || indexes.isEmpty())
        return data;
    // The first index alone decides how the drag is marked, and for a material only that item is
    // written as a record.
    const int type = nodeTypeOf(indexes.first());
    if (type == MaterialItem::Folder) {
        // The drop rules only ask whether this format is present, so its bytes carry no
        // information.
        data->setData(folderMimeType, QByteArrayLiteral("DUMMY"));
    } else if (type == MaterialItem::Material) {
        if (const auto* item = dynamic_cast<const MaterialItem*>(itemFromIndex(indexes.first())))
            data->setData(materialMimeType, item->toByteArray());
    }
    return data;
}

bool MaterialItemModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                        const QModelIndex& parent) const
{
    const bool r = QAbstractItemModel::canDropMimeData(data, action, row, column, parent);
    if (!r || !parent.isValid())
        return r;
    const int type = nodeTypeOf(parent);
    const bool folderData = data->hasFormat(folderMimeType);
    // A folder never goes into another folder, since writeChildren stores a single level.
    if (type == MaterialItem::Folder && folderData)
        return false;
    if (type != MaterialItem::KindRoot && type != -1)
        return r;
    // Row -1 means the drop is on the root itself and not between two rows, so there is no
    // position to hold against the folder boundary.
    if (row == -1)
        return false;
    // With two folders ahead of the materials f is 2: a folder may be dropped at rows 0 to 2 and a
    // material at row 2 or later, so both may land on the boundary itself.
    const int f = firstMaterialRow(itemFromIndex(parent));
    if (folderData)
        return row <= f;
    if (data->hasFormat(materialMimeType))
        return row >= f;
    return r;
}

bool MaterialItemModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                     const QModelIndex& parent)
{
    // Checked here as well, so that a caller that did not ask canDropMimeData first is held to the
    // same rules.
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    const int type = nodeTypeOf(parent);
    if (parent.isValid() && (type == MaterialItem::KindRoot || type == -1)) {
        const int f = firstMaterialRow(itemFromIndex(parent));
        // A row accepted for a folder or a material already respects the boundary and stays put.
        // Data with neither format is moved behind the folders: with f at 2, row 0 becomes 2.
        row = data->hasFormat(folderMimeType) ? std::min(row, f) : std::max(row, f);
    }
    // The base class makes and inserts the rows, and the signals this sets off write the ini
    // again.
    return QStandardItemModel::dropMimeData(data, action, row, column, parent);
}
