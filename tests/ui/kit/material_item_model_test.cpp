/*
 * Checks the item model of the material library, which keeps one ini file per kind below a
 * settings folder. The tree has one top row per kind, with folders above materials beneath it.
 * Each test makes a temporary settings folder, loads a model on it and changes the items; it then
 * reads the ini file or loads a second model to see what was stored. Loading has to come first,
 * because changes made before it are not written to disk.
 */
#include "ui/kit/material_item_model.h"

#include "engine/file/material_library.h"
#include "engine/image/material_images.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>

namespace material_item_model_test {

// A temporary settings folder that several models can be started on in turn. Kinds count from 1
// but model rows from 0, so row 1 is kind 2 and its file is iniOf(2).
struct Library {
    QTemporaryDir dir;
    // Initialised from dir, so it must stay declared after it. The closing slash matters because
    // paths are built by plain concatenation.
    QString settings = dir.path() + "/";

    QString png(const QString& name, int w, int h)
    {
        QImage q(w, h, QImage::Format_ARGB32);
        q.fill(0xFF206040u);
        const QString path = dir.filePath(name);
        // EXPECT rather than ASSERT, as gtest's fatal checks only compile in functions returning
        // void.
        EXPECT_TRUE(q.save(path, "PNG"));
        return path;
    }
    // Constructing and loading anew on the same folder stands for a program restart: nothing
    // carries over but the files.
    std::unique_ptr<MaterialItemModel> start()
    {
        auto model = std::make_unique<MaterialItemModel>(settings);
        model->load();
        return model;
    }
    QString iniOf(int kind) const { return vorn::MaterialKindFolder(settings, kind) + "material.ini"; }
    QString marker() const { return vorn::MaterialLibraryFolder(settings) + "/doInitialize.txt"; }
};

// The texts of the direct children in row order; the contents of folders are not included.
QStringList Labels(const QStandardItem* parent)
{
    QStringList out;
    for (int r = 0; r < parent->rowCount(); ++r)
        out << parent->child(r)->text();
    return out;
}

TEST(MaterialItemModelTest, AddedMaterialsSurviveARestart)
{
    Library lib;
    {
        auto model = lib.start();
        EXPECT_TRUE(QFileInfo::exists(vorn::MaterialLibraryFolder(lib.settings)));
        EXPECT_FALSE(QFileInfo::exists(lib.marker()));
        const QModelIndex tone = model->index(1, 0);
        MaterialItem* folder = model->addFolder(tone);
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(folder->kind(), 2);
        // Put in the first folder, which later tells the two equally named folders apart.
        MaterialItem* inFolder = model->addMaterialFile(folder->index(), lib.png("dots.png", 64, 32), "");
        ASSERT_NE(inFolder, nullptr);
        MaterialItem* top = model->addMaterialFile(tone, lib.png("lines.png", 10, 10), "Lines");
        ASSERT_NE(top, nullptr);
        // A folder added later still goes before the materials.
        ASSERT_NE(model->addFolder(top->index()), nullptr);
        EXPECT_EQ(Labels(model->item(1)), (QStringList{"New Group", "New Group", "Lines"}));
        // A picture that doesn't exist gives null and adds no row: the count stays at two folders
        // and one material.
        EXPECT_EQ(model->addMaterialFile(tone, lib.dir.filePath("absent.png"), ""), nullptr);
        EXPECT_EQ(model->item(1)->rowCount(), 3);
        // Nothing asks for a save here. The rename must reach the disk by itself before the block
        // destroys the model.
        inFolder->setText("Dots renamed");
    }
    auto model = lib.start();
    const QStandardItem* tone = model->item(1);
    ASSERT_EQ(Labels(tone), (QStringList{"New Group", "New Group", "Lines"}));
    // Both folders are called "New Group". The one holding the material is still first, so the
    // later folder was inserted after it.
    ASSERT_EQ(tone->child(0)->rowCount(), 1);
    auto* dots = dynamic_cast<MaterialItem*>(tone->child(0)->child(0));
    ASSERT_NE(dots, nullptr);
    EXPECT_EQ(dots->label(), "Dots renamed");
    EXPECT_EQ(dots->data(MaterialItem::SizeRole).toSize(), QSize(64, 32));
    EXPECT_EQ(dots->displayHtml(), "Dots renamed<br/><small>(64x32)</small>");
    EXPECT_EQ(dots->iconSize(), QSize(104, 48));
    EXPECT_TRUE(QFileInfo::exists(dots->iconFilePath(lib.settings)));
    EXPECT_TRUE(QFileInfo::exists(dots->previewFilePath(lib.settings)));
    EXPECT_EQ(model->item(0)->rowCount(), 0);
}

TEST(MaterialItemModelTest, IconsLargerThanTheLibraryMakesAreNotShown)
{
    Library lib;
    const QString icons = vorn::MaterialKindFolder(lib.settings, vorn::kMaterialTile) + "icons/";
    ASSERT_TRUE(QDir().mkpath(icons));
    // The largest icon shown is 104 x 48. The third is one pixel too wide, the fourth far too
    // tall.
    const struct {
        const char* file;
        QSize size;
        bool shown;
    } kIcons[] = {{"tile.png", {104, 48}, true},
                  {"item.png", {48, 48}, true},
                  {"wide.png", {105, 48}, false},
                  {"tall.png", {48, 4000}, false}};
    vorn::TMaterialKindRecord tiles;
    for (const auto& c : kIcons) {
        QImage icon(c.size, QImage::Format_ARGB32);
        icon.fill(0xFF206040u);
        ASSERT_TRUE(icon.save(icons + c.file, "PNG"));
        // Every material is recorded as 10 x 10 whatever its icon measures, so only the icon
        // differs between the cases.
        tiles.materials.push_back({c.file, c.file, 10, 10});
    }
    ASSERT_TRUE(vorn::WriteMaterialIni(lib.iniOf(vorn::kMaterialTile), tiles));

    auto model = lib.start();
    const QStandardItem* tile = model->item(0);
    // A refused icon does not remove its material, so all the rows are there. Fatal, because the
    // loop indexes kIcons by row.
    ASSERT_EQ(tile->rowCount(), static_cast<int>(std::size(kIcons)));
    for (int r = 0; r < tile->rowCount(); ++r) {
        const QIcon icon = qvariant_cast<QIcon>(tile->child(r)->data(Qt::DecorationRole));
        EXPECT_EQ(!icon.isNull(), kIcons[r].shown) << kIcons[r].file;
    }
}

TEST(MaterialItemModelTest, ChangesBeforeLoadingWriteNothingAndSizelessSavesMinusOne)
{
    Library lib;
    QDir().mkpath(vorn::MaterialLibraryFolder(lib.settings));
    MaterialItemModel model(lib.settings);
    model.addFolder(model.index(0, 0));
    EXPECT_FALSE(QFileInfo::exists(lib.iniOf(1)));
    model.load();
    // Loading read an empty kind; the early folder stays in memory only
    // until the next change writes the whole kind.
    MaterialItem* m = MaterialItem::newMaterial(model.item(2));
    // Label and file name are set before the item joins the model, so the save set off by
    // appendRow already contains them.
    m->setText("bare");
    m->setData("x.png", MaterialItem::FileNameRole);
    model.item(2)->appendRow(m);
    // Opened only after the append, so that it reads the file just written.
    QSettings ini(lib.iniOf(3), QSettings::IniFormat);
    // A missing key would read as 0, so -1 proves that the key was written for a material without
    // a size.
    EXPECT_EQ(ini.value("material_1/width").toInt(), -1);
    EXPECT_EQ(ini.value("material_1/height").toInt(), -1);
    EXPECT_EQ(ini.value("material_1/label").toString(), "bare");
}

TEST(MaterialItemModelTest, LegacyLibraryMigratesOnceAndStaysUntouched)
{
    Library lib;
    const QString legacy = lib.settings + "material/tile";
    QDir().mkpath(legacy);
    lib.png("a.png", 8, 8);
    QFile::copy(lib.dir.filePath("a.png"), legacy + "/a.png");
    QFile::copy(lib.dir.filePath("a.png"), legacy + "/b.png");
    {
        // Both settings objects write their files when destroyed at the end of this block, so it
        // must close before the model loads.
        QSettings group(legacy + "/group.ini", QSettings::IniFormat);
        group.setValue("0/name", "Bricks");
        QSettings list(legacy + "/list.ini", QSettings::IniFormat);
        list.setValue("0/path", "a.png");
        // Refers to entry 0 of group.ini, which puts a.png into "Bricks". The entry has no name,
        // so its label becomes "a", while b.png takes its given name. The third entry's picture
        // doesn't exist and yields no item.
        list.setValue("0/group", 0);
        list.setValue("1/path", "b.png");
        list.setValue("1/name", "Bee");
        list.setValue("2/path", "missing.png");
    }
    {
        auto model = lib.start();
        const QStandardItem* tile = model->item(0);
        ASSERT_EQ(Labels(tile), (QStringList{"Bricks", "Bee"}));
        ASSERT_EQ(Labels(tile->child(0)), QStringList{"a"});
        EXPECT_FALSE(QFileInfo::exists(lib.marker()));
        EXPECT_TRUE(QFileInfo::exists(lib.iniOf(1)));
    }
    EXPECT_TRUE(QFileInfo::exists(legacy + "/list.ini"));
    EXPECT_TRUE(QFileInfo::exists(legacy + "/a.png"));
    // Second start reads the new library and does not import again.
    auto model = lib.start();
    EXPECT_EQ(Labels(model->item(0)), (QStringList{"Bricks", "Bee"}));
    EXPECT_EQ(model->item(0)->child(0)->rowCount(), 1);
    const QStringList images =
        QDir(vorn::MaterialKindFolder(lib.settings, 1)).entryList({"*.png"}, QDir::Files);
    // One copy for each imported picture; a second import would have left more.
    EXPECT_EQ(images.size(), 2);
}

TEST(MaterialItemModelTest, DropsKeepFoldersAboveMaterialsAndDoNotNest)
{
    Library lib;
    auto model = lib.start();
    const QModelIndex item = model->index(2, 0);
    MaterialItem* f1 = model->addFolder(item);
    MaterialItem* f2 = model->addFolder(item);
    f1->setText("F1");
    f2->setText("F2");
    MaterialItem* m1 = model->addMaterialFile(item, lib.png("m1.png", 4, 4), "M1");
    MaterialItem* m2 = model->addMaterialFile(item, lib.png("m2.png", 4, 4), "M2");
    ASSERT_TRUE(m1 && m2);

    // The caller owns the object mimeData returns.
    std::unique_ptr<QMimeData> materialData(model->mimeData({m2->index()}));
    std::unique_ptr<QMimeData> folderData(model->mimeData({f1->index()}));
    ASSERT_TRUE(materialData->hasFormat(MaterialItemModel::materialMimeType));
    ASSERT_TRUE(folderData->hasFormat(MaterialItemModel::folderMimeType));

    struct Case {
        const char* what;
        QMimeData* data;
        int row;
        QModelIndex parent;
        bool allowed;
    };
    // The rows are F1 0, F2 1, M1 2, M2 3, and a drop row is the place to insert before. Row 1
    // lies between the folders, so no material may go there; row 3 lies between the materials, so
    // no folder may. Row 2 is the border, where a folder is still allowed. Row -1 means a drop on
    // the parent itself.
    const Case cases[] = {
        {"folder into folder", folderData.get(), 0, f2->index(), false},
        {"material into folder", materialData.get(), 0, f2->index(), true},
        {"onto the kind root itself", materialData.get(), -1, item, false},
        {"material among folders", materialData.get(), 1, item, false},
        {"folder among materials", folderData.get(), 3, item, false},
        {"folder at end of folder block", folderData.get(), 2, item, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model->canDropMimeData(c.data, Qt::MoveAction, c.row, 0, c.parent), c.allowed) << c.what;

    // A drop inserts the dragged item as a full material, and the kind is saved.
    ASSERT_TRUE(model->dropMimeData(materialData.get(), Qt::CopyAction, 3, 0, item));
    EXPECT_EQ(Labels(model->item(2)), (QStringList{"F1", "F2", "M1", "M2", "M2"}));
    auto* copied = dynamic_cast<MaterialItem*>(model->item(2)->child(3));
    ASSERT_NE(copied, nullptr);
    // The copy refers to the same picture file as its source.
    EXPECT_EQ(copied->fileName(), m2->fileName());
    QSettings ini(lib.iniOf(3), QSettings::IniFormat);
    // Materials are numbered from 1 without counting folders: M1 is 1, the copy 2 and the original
    // 3.
    EXPECT_EQ(ini.value("material_2/label").toString(), "M2");
    EXPECT_EQ(ini.value("material_3/label").toString(), "M2");
}

TEST(MaterialItemModelTest, DragBytesRoundTrip)
{
    Library lib;
    auto model = lib.start();
    MaterialItem* m = model->addMaterialFile(model->index(0, 0), lib.png("t.png", 5, 7), "T");
    ASSERT_NE(m, nullptr);
    // Starts out blank, so whatever it holds below came from the bytes. The unequal sides of 5 x 7
    // would reveal swapped width and height.
    MaterialItem copy;
    ASSERT_TRUE(copy.fromByteArray(m->toByteArray()));
    EXPECT_EQ(copy.label(), "T");
    EXPECT_EQ(copy.fileName(), m->fileName());
    EXPECT_EQ(copy.kind(), 1);
    EXPECT_EQ(copy.data(MaterialItem::SizeRole).toSize(), QSize(5, 7));
    EXPECT_EQ(copy.flags(), m->flags());
}

} // namespace material_item_model_test
