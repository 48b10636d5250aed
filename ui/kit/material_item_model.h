#pragma once
// The material library as one item model: three kind roots (tile, tone,
// item) holding folders and materials. Every change under a kind root
// rewrites that kind's "material.ini".
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QString>

class MaterialItem : public QStandardItem {
public:
    enum Role {
        NodeTypeRole = 266,  // 0 kind root, 1 folder, 2 material
        KindRole = 267,
        FileNameRole = 268,
        SizeRole = 269,
        PathOverrideRole = 270,
    };
    enum NodeType { KindRoot = 0, Folder = 1, Material = 2 };

    MaterialItem() = default;
    QStandardItem* clone() const override;
    int type() const override { return QStandardItem::UserType; }

    static MaterialItem* newKindRoot(int kind);
    static MaterialItem* newFolder(const QStandardItem* parent, const QString& label);
    static MaterialItem* newMaterial(const QStandardItem* parent);
    // Copies the source into the library and writes its icon and preview;
    // null (and no files left behind) when anything fails. Not inserted.
    static MaterialItem* createFromFile(const QStandardItem* parent, const QString& settingsFolder,
                                        const QString& sourcePath, const QString& label);

    int nodeType() const;  // -1 when unreadable
    int kind() const;
    QString label() const { return text(); }
    QString fileName() const;
    QSize iconSize() const;
    QString displayHtml() const;

    QString folderPath(const QString& settingsFolder) const;
    QString imageFilePath(const QString& settingsFolder) const;
    QString previewFilePath(const QString& settingsFolder) const;
    QString iconFilePath(const QString& settingsFolder) const;
    // The icon the library wrote for the material, null when it cannot be
    // read as one.
    QPixmap iconPixmap(const QString& settingsFolder) const;

    // The drag bytes of the item: Qt's own item record (its role and value
    // entries but the icon, then its flags).
    QByteArray toByteArray() const;
    // Replaces the item's entries and flags with those of drag bytes. Drags
    // may come from other programs: bytes that are no such record, or hold
    // values no library item has, change nothing and give false.
    [[nodiscard]] bool fromByteArray(const QByteArray& bytes);
};

class MaterialItemModel : public QStandardItemModel {
    Q_OBJECT
public:
    static const char* const folderMimeType;
    static const char* const materialMimeType;

    // settingsFolder ends in "/".
    MaterialItemModel(const QString& settingsFolder, QObject* parent = nullptr);

    const QString& settingsFolder() const { return mSettingsFolder; }

    QModelIndex kindRootIndex(const QModelIndex& index) const;
    QModelIndex folderIndex(const QModelIndex& index) const;
    QModelIndex materialIndex(const QModelIndex& index) const;
    MaterialItem* kindRootItem(const QModelIndex& index) const;
    MaterialItem* folderItem(const QModelIndex& index) const;
    MaterialItem* materialItem(const QModelIndex& index) const;
    int firstMaterialRow(const QStandardItem* parent) const;

    MaterialItem* addFolder(const QModelIndex& index);
    MaterialItem* addMaterialFile(const QModelIndex& index, const QString& path, const QString& label);

    QString iniPath(const QModelIndex& kindRoot) const;
    bool hasLegacyLibrary() const;

    // Reads the library once, migrating a legacy library first when the
    // marker says its initialisation is pending.
    void load();
    void loadKind(int row);
    void importLegacyKind(int kind);
    void migrateLegacy();
    void saveKind(int row) { save(index(row, 0)); }
    void saveAll();

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

public slots:
    void save(const QModelIndex& index);

private:
    void appendQuietly(QStandardItem* parent, QStandardItem* child);
    void writeChildren(class QSettings& ini, int& materialN, int& folderN, const QModelIndex& parent) const;
    int nodeTypeOf(const QModelIndex& index) const;

    QString mSettingsFolder;
    bool mPendingLoad = true;
};
