#include "engine/file/material_library.h"

#include "engine/image/image32.h"
#include "engine/image/material_images.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace material_library_test {

using namespace vorn;

QString WritePng(const QString& path, int w, int h, QRgb colour)
{
    QImage q(w, h, QImage::Format_ARGB32);
    q.fill(colour);
    EXPECT_TRUE(q.save(path, "PNG"));
    return path;
}

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

TEST(MaterialLibraryTest, PathsAndNames)
{
    EXPECT_EQ(MaterialLibraryFolder("/s/"), "/s/material2");
    EXPECT_EQ(MaterialKindFolder("/s/", 2), "/s/material2/tone/");
    EXPECT_EQ(MaterialKindFolderName(0), "");
    const QDateTime t(QDate(2026, 3, 4), QTime(5, 6, 7, 89), Qt::UTC);
    struct Case {
        const char* source;
        const char* name;
    };
    const Case cases[] = {{"/a/b.PNG", "20260304050607089.PNG"},
                          {"/a/x.tar.png", "20260304050607089.png"},
                          {"/a/noext", "20260304050607089."}};
    for (const Case& c : cases)
        EXPECT_EQ(MaterialFileName(c.source, t), c.name) << c.source;
}

TEST(MaterialLibraryTest, IniRoundTripKeepsTreeAndNumbering)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("material.ini");
    TMaterialKindRecord kind;
    kind.folders.push_back({QString::fromUtf8("A \xE6\x9D\x90"), {{"a1", "1.png", 10, 20}, {"a2", "2.png", 3, 4}}});
    kind.folders.push_back({"B", {}});
    kind.materials.push_back({"m", "3.png", 640, 480});
    ASSERT_TRUE(WriteMaterialIni(ini, kind));

    QSettings raw(ini, QSettings::IniFormat);
    raw.setIniCodec("UTF-8");
    EXPECT_EQ(raw.value("material_1/folder").toInt(), 1);
    EXPECT_EQ(raw.value("material_2/folder").toInt(), 1);
    EXPECT_FALSE(raw.contains("material_3/folder"));
    EXPECT_EQ(raw.value("folder_2/label").toString(), "B");

    const TMaterialKindRecord back = ReadMaterialIni(ini, "Folder");
    ASSERT_EQ(back.folders.size(), 2u);
    EXPECT_EQ(back.folders[0].label, kind.folders[0].label);
    ASSERT_EQ(back.folders[0].materials.size(), 2u);
    EXPECT_EQ(back.folders[0].materials[1].fileName, "2.png");
    EXPECT_TRUE(back.folders[1].materials.empty());
    ASSERT_EQ(back.materials.size(), 1u);
    EXPECT_EQ(back.materials[0].width, 640);
    EXPECT_EQ(back.materials[0].height, 480);

    // Rewriting a smaller library leaves no stale groups behind.
    ASSERT_TRUE(WriteMaterialIni(ini, TMaterialKindRecord{}));
    const TMaterialKindRecord empty = ReadMaterialIni(ini, "Folder");
    EXPECT_TRUE(empty.folders.empty());
    EXPECT_TRUE(empty.materials.empty());
}

TEST(MaterialLibraryTest, ReaderToleratesGapsMissingKeysAndBadFolders)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("material.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[folder_1]\nlabel=\n[folder_3]\nlabel=late\n"
            "[material_1]\nfilename=a.png\nfolder=7\n"
            "[material_2]\nfilename=b.png\nwidth=abc\nfolder=1\n"
            "[material_4]\nfilename=d.png\n");
    f.close();
    const TMaterialKindRecord kind = ReadMaterialIni(ini, "New folder");
    ASSERT_EQ(kind.folders.size(), 1u);
    EXPECT_EQ(kind.folders[0].label, "New folder");
    ASSERT_EQ(kind.folders[0].materials.size(), 1u);
    EXPECT_EQ(kind.folders[0].materials[0].width, 0);
    ASSERT_EQ(kind.materials.size(), 1u);
    EXPECT_EQ(kind.materials[0].fileName, "a.png");
    EXPECT_EQ(kind.materials[0].height, 0);

    const TMaterialKindRecord missing = ReadMaterialIni(dir.filePath("none.ini"), "x");
    EXPECT_TRUE(missing.materials.empty());
}

TEST(MaterialLibraryTest, GroupsNested100000DeepAreNotRead)
{
    // An INI file has no nesting of its own; groups and keys named as paths
    // 100,000 levels deep are plain names the reader never asks for. (They
    // sort after the keys read: Qt reads a group's keys only when no group
    // named as a path below it sorts between the group and the key.)
    QString deep;
    for (int i = 0; i < 100000; ++i)
        deep += QStringLiteral("/z");
    QTemporaryDir dir;
    const QString ini = dir.filePath("material.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("[folder_1]\nlabel=Top\n[folder_1" + deep + "]\nlabel=deep\n[folder_2" + deep +
             "]\nlabel=deep\n[material_1" + deep + "]\nfilename=deep.png\n[material_1]\nfilename=x.png\n"
             "folder=1\n[material_2]\n" + deep.mid(1) + "/filename=deep.png\n")
                .toUtf8());
    f.close();
    const TMaterialKindRecord kind = ReadMaterialIni(ini, "New folder");
    ASSERT_EQ(kind.folders.size(), 1u);
    EXPECT_EQ(kind.folders[0].label, "Top");
    ASSERT_EQ(kind.folders[0].materials.size(), 1u);
    EXPECT_EQ(kind.folders[0].materials[0].fileName, "x.png");
    EXPECT_TRUE(kind.materials.empty());
}

TEST(MaterialLibraryTest, AddWritesImageIconAndPreview)
{
    QTemporaryDir dir;
    const QString s = dir.path() + "/";
    const QString src = WritePng(dir.filePath("brick wall.png"), 300, 100, 0xFF804020u);
    const QDateTime t(QDate(2026, 1, 2), QTime(3, 4, 5, 6), Qt::UTC);
    TMaterialRecord m;
    ASSERT_TRUE(AddMaterialFile(s, kMaterialTile, src, "", m, t));
    EXPECT_EQ(m.fileName, "20260102030405006.png");
    EXPECT_EQ(m.label, "brick wall");
    EXPECT_EQ(m.width, 300);
    EXPECT_EQ(m.height, 100);

    const QString folder = MaterialKindFolder(s, kMaterialTile);
    QFile copy(folder + m.fileName);
    QFile orig(src);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && orig.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), orig.readAll());

    const QImage icon(folder + "icons/" + m.fileName);
    const QImage preview(folder + "previews/" + m.fileName);
    EXPECT_EQ(icon.size(), QSize(104, 48));
    EXPECT_EQ(preview.size(), QSize(300, 100));
    EXPECT_EQ(icon.dotsPerMeterX(), 2835);
    EXPECT_EQ(qAlpha(icon.pixel(50, 10)), 0);
    EXPECT_EQ(icon.pixel(60, 10), 0xFF804020u);
}

TEST(MaterialLibraryTest, TwoAddsInOneMillisecondBothSucceed)
{
    QTemporaryDir dir;
    const QString s = dir.path() + "/";
    const QString src = WritePng(dir.filePath("t.png"), 20, 20, 0xFF000000u);
    const QDateTime t(QDate(2026, 1, 2), QTime(3, 4, 5, 6), Qt::UTC);
    TMaterialRecord first;
    TMaterialRecord second;
    ASSERT_TRUE(AddMaterialFile(s, kMaterialTone, src, "one", first, t));
    ASSERT_TRUE(AddMaterialFile(s, kMaterialTone, src, "two", second, t));
    EXPECT_NE(first.fileName, second.fileName);
    const QString folder = MaterialKindFolder(s, kMaterialTone);
    for (const QString& name : {first.fileName, second.fileName}) {
        EXPECT_TRUE(QFile::exists(folder + name)) << name.toStdString();
        EXPECT_TRUE(QFile::exists(folder + "icons/" + name)) << name.toStdString();
        EXPECT_EQ(QImage(folder + "previews/" + name).size(), QSize(256, 256));
    }
}

TEST(MaterialLibraryTest, FailedAddsLeaveNoFiles)
{
    QTemporaryDir dir;
    const QString s = dir.path() + "/";
    const QString garbage = dir.filePath("garbage.png");
    QFile g(garbage);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("\x89PNG\r\n\x1a\nnot really");
    g.close();
    const QString good = WritePng(dir.filePath("ok.png"), 4, 4, 0xFFFFFFFFu);

    struct Case {
        const char* what;
        int kind;
        QString source;
    };
    const Case cases[] = {{"unreadable image", kMaterialItem, garbage},
                          {"missing source", kMaterialItem, dir.filePath("absent.png")},
                          {"unknown kind", 9, good}};
    for (const Case& c : cases) {
        TMaterialRecord m;
        EXPECT_FALSE(AddMaterialFile(s, c.kind, c.source, "", m)) << c.what;
        EXPECT_TRUE(m.fileName.isEmpty()) << c.what;
    }
    const QString folder = MaterialKindFolder(s, kMaterialItem);
    EXPECT_TRUE(FilesIn(folder).isEmpty());
    EXPECT_TRUE(FilesIn(folder + "icons/").isEmpty());
}

} // namespace material_library_test
