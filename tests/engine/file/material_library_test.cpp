/*
 * Checks the material library against real files in temporary folders. One group of tests writes
 * or hand-crafts an index file and reads it back as a tree of folders and loose materials. The
 * other adds pictures and inspects the copy, the icon and the preview that result, all three under
 * the same file name. Most adds pass a fixed time, because file names are built from it and would
 * otherwise differ from run to run.
 */
#include "engine/file/material_library.h"

#include "engine/image/image32.h"
#include "engine/image/material_images.h"
#include "engine/image/picture_file.h"
#include "engine/image/qt_image_exchange.h"
#include "tests/support/memory_cap.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace material_library_test {

using namespace vorn;

// A failed save is recorded but does not stop the test; the path is returned either way.
QString WritePng(const QString& path, int w, int h, QRgb colour)
{
    QImage q(w, h, QImage::Format_ARGB32);
    q.fill(colour);
    EXPECT_TRUE(q.save(path, "PNG"));
    return path;
}

// Gives the names sorted. A folder that does not exist gives an empty list, just like an empty
// one.
QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

TEST(MaterialLibraryTest, PathsAndNames)
{
    EXPECT_EQ(MaterialLibraryFolder("/s/"), "/s/material2");
    EXPECT_EQ(MaterialKindFolder("/s/", 2), "/s/material2/tone/");
    // Kind 0 has no folder of its own, so its name is empty.
    EXPECT_EQ(MaterialKindFolderName(0), "");
    // Each part of the time is padded to full width: 5:06:07 and 89 ms become 050607089.
    const QDateTime t(QDate(2026, 3, 4), QTime(5, 6, 7, 89), Qt::UTC);
    struct Case {
        const char* source;
        const char* name;
    };
    // The extension is what follows the last dot, with its case kept. A source without one still
    // gets the dot.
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
    // The label holds a character outside ASCII, so a codec mismatch between writer and reader
    // would show.
    kind.folders.push_back({QString::fromUtf8("A \xE6\x9D\x90"), {{"a1", "1.png", 10, 20}, {"a2", "2.png", 3, 4}}});
    kind.folders.push_back({"B", {}});
    kind.materials.push_back({"m", "3.png", 640, 480});
    ASSERT_TRUE(WriteMaterialIni(ini, kind));

    // Looks at the stored keys directly, since a reader and writer sharing the same mistake would
    // still agree. Numbering starts at 1 and runs on across folders: the two materials of the
    // first folder are 1 and 2, and the loose one is 3, marked as loose by having no folder key.
    QSettings raw(ini, QSettings::IniFormat);
    raw.setIniCodec("UTF-8");
    EXPECT_EQ(raw.value("material_1/folder").toInt(), 1);
    EXPECT_EQ(raw.value("material_2/folder").toInt(), 1);
    EXPECT_FALSE(raw.contains("material_3/folder"));
    EXPECT_EQ(raw.value("folder_2/label").toString(), "B");

    // The second argument is the label for folders stored without one; both folders here have
    // their own.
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
    // Numbering stops at the first gap: folder_2 is absent, so folder_3 is not read, and
    // material_4 is lost behind the absent material_3. The empty label takes the fallback. Folder
    // 7 does not exist, so a.png becomes loose, while b.png goes into folder 1 with its unreadable
    // width as 0.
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

    // A missing index reads as an empty library, with no separate sign of failure.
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
    // Only folder_1 and material_1 have the plain keys the reader wants. The deep group under
    // folder_2 must not count as a second folder, and material_2 has a filename only at the end of
    // a deep path, so it must not count as a material.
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
    // The label comes from the source's name without its extension, while the stored file is named
    // after the time.
    EXPECT_EQ(m.label, "brick wall");
    EXPECT_EQ(m.width, 300);
    EXPECT_EQ(m.height, 100);

    const QString folder = MaterialKindFolder(s, kMaterialTile);
    QFile copy(folder + m.fileName);
    QFile orig(src);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && orig.open(QIODevice::ReadOnly));
    // The picture is copied byte for byte, not decoded and saved again.
    EXPECT_EQ(copy.readAll(), orig.readAll());

    const QImage icon(folder + "icons/" + m.fileName);
    const QImage preview(folder + "previews/" + m.fileName);
    EXPECT_EQ(icon.size(), QSize(104, 48));
    EXPECT_EQ(preview.size(), QSize(300, 100));
    // 72 dots per inch is 72 / 0.0254, or about 2835 dots per metre.
    EXPECT_EQ(icon.dotsPerMeterX(), 2835);
    // In the same row, column 50 is clear and column 60 has the source's colour, so the icon is
    // not simply the picture stretched over its full width.
    EXPECT_EQ(qAlpha(icon.pixel(50, 10)), 0);
    EXPECT_EQ(icon.pixel(60, 10), 0xFF804020u);
}

TEST(MaterialLibraryTest, TwoAddsInOneMillisecondBothSucceed)
{
    QTemporaryDir dir;
    const QString s = dir.path() + "/";
    const QString src = WritePng(dir.filePath("t.png"), 20, 20, 0xFF000000u);
    // Both adds get the same time and extension, so the name made from them alone would collide.
    // The second add must find another name and leave the first one's files in place.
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
    // The file starts with a genuine PNG signature, so it fails in decoding rather than by its
    // name or first bytes.
    g.write("\x89PNG\r\n\x1a\nnot really");
    g.close();
    const QString good = WritePng(dir.filePath("ok.png"), 4, 4, 0xFFFFFFFFu);

    struct Case {
        const char* what;
        int kind;
        QString source;
    };
    // The last case uses a good picture, so only the kind can be the reason for refusal.
    const Case cases[] = {{"unreadable image", kMaterialItem, garbage},
                          {"missing source", kMaterialItem, dir.filePath("absent.png")},
                          {"unknown kind", 9, good}};
    for (const Case& c : cases) {
        TMaterialRecord m;
        EXPECT_FALSE(AddMaterialFile(s, c.kind, c.source, "", m)) << c.what;
        // A failed add must not leave a file name in the caller's record, which could then be
        // indexed without a file behind it.
        EXPECT_TRUE(m.fileName.isEmpty()) << c.what;
    }
    const QString folder = MaterialKindFolder(s, kMaterialItem);
    EXPECT_TRUE(FilesIn(folder).isEmpty());
    EXPECT_TRUE(FilesIn(folder + "icons/").isEmpty());
}

// A file that cannot be opened gives empty bytes. In the comparisons below the expected file has
// just been written successfully, so a missing icon or preview shows as a difference.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Pictures of every kind of pixel the readers decode into, in every kind of
// material: the icon and the preview are, byte for byte, those made from the
// picture read whole into an engine image.
TEST(MaterialLibraryTest, IconAndPreviewAreThoseOfThePictureReadWhole)
{
    QTemporaryDir dir;
    const QString s = dir.path() + "/";
    QImage noisy(333, 211, QImage::Format_ARGB32);
    // A fixed seed and wrapping unsigned arithmetic give the same noise on every run.
    std::uint32_t seed = 9;
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width(); ++x) {
            seed = seed * 214013u + 2531011u;
            // Cells of 40 x 30 pixels whose column and row numbers add up to a multiple of 3 are
            // fully transparent. The cell at the origin is clear, for example, and the one
            // starting at x = 40 is noise with varying alpha.
            noisy.setPixel(x, y, (x / 40 + y / 30) % 3 ? seed ^ (seed >> 11) : 0u);
        }
    struct TSource {
        const char* name;
        QImage picture;
        const char* format;
    };
    const TSource sources[] = {
        {"alpha.png", noisy, "PNG"},
        {"opaque.png", noisy.convertToFormat(QImage::Format_RGB32), "PNG"},
        {"grey.png", noisy.convertToFormat(QImage::Format_Grayscale8), "PNG"},
        {"indexed.png", noisy.convertToFormat(QImage::Format_Indexed8), "PNG"},
        {"photo.jpg", noisy.convertToFormat(QImage::Format_RGB32), "JPEG"},
        {"wide.png", noisy.scaled(1000, 20), "PNG"},
    };
    int stamp = 0;
    for (const TSource& source : sources) {
        const QString path = dir.filePath(source.name);
        ASSERT_TRUE(source.picture.save(path, source.format));
        CImage32 whole;
        ASSERT_EQ(ReadPictureImage(path, whole), EPictureRead::Ok);
        for (const int kind : {kMaterialTile, kMaterialTone, kMaterialItem}) {
            SCOPED_TRACE(testing::Message() << source.name << " kind " << kind);
            TMaterialRecord m;
            // The counter moves the time on by a millisecond for each add, so the 18 adds ask for
            // different names.
            ASSERT_TRUE(AddMaterialFile(s, kind, path, "", m,
                                        QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 0), Qt::UTC).addMSecs(++stamp)));
            EXPECT_EQ(QSize(m.width, m.height), QSize(whole.width, whole.height));
            CImage32 icon;
            CImage32 preview;
            ASSERT_TRUE(MakeMaterialIcon(icon, whole, kind));
            ASSERT_TRUE(MakeMaterialPreview(preview, whole, kind));
            // Whole files are compared, metadata included, so the resolution given here has to
            // equal the one the library writes.
            ASSERT_TRUE(WriteImagePng(icon, dir.filePath("icon.png"), 72));
            ASSERT_TRUE(WriteImagePng(preview, dir.filePath("preview.png"), 72));
            const QString folder = MaterialKindFolder(s, kind);
            EXPECT_EQ(FileBytes(folder + "icons/" + m.fileName), FileBytes(dir.filePath("icon.png")));
            EXPECT_EQ(FileBytes(folder + "previews/" + m.fileName), FileBytes(dir.filePath("preview.png")));
        }
    }
}

// A tone from an A4 page at 600 dpi (4960 x 7015, 139 MB as 32-bit words),
// as a material taken from the canvas writes it: with 200 MB to spare the
// icon and the preview are made from the picture the reader decoded, where
// a copy of it beside the decoded one needed 280 MB and the add failed.
TEST(MaterialLibraryTest, AFullPageToneIsAddedWithOnePictureOfIt)
{
    QTemporaryDir dir;
    const QString s = dir.path() + "/";
    const QString path = dir.filePath("page.png");
    {
        QImage page(4960, 7015, QImage::Format_ARGB32);
        ASSERT_FALSE(page.isNull());
        page.fill(0u);
        for (int y = 0; y < page.height(); y += 97)
            for (int x = 0; x < page.width(); x += 89)
                page.setPixel(x, y, 0xff000000u);
        ASSERT_TRUE(page.save(path, "PNG"));
    }
    TMaterialRecord m;
    {
        // Declared before the cap, so it is in force when the cap is set and ends only after the
        // cap is gone.
        const ::test::TOneThreadScope oneThread;
        // The shift turns 200 into 209,715,200 bytes: enough for one decoded page of 139,177,600
        // bytes, but not for two.
        const ::test::TMemoryCap cap(RLIMIT_DATA, rlim_t{200} << 20);
        if (!cap.active())
            GTEST_SKIP() << "the memory cannot be limited here";
        ASSERT_TRUE(AddMaterialFile(s, kMaterialTone, path, "", m));
    }
    // Checked once the cap is gone, so loading the results is not subject to it.
    EXPECT_EQ(QSize(m.width, m.height), QSize(4960, 7015));
    const QString folder = MaterialKindFolder(s, kMaterialTone);
    EXPECT_EQ(QImage(folder + "icons/" + m.fileName).size(), QSize(104, 48));
    // The page is fitted to a height of 256 with its proportions kept: 4960 * 256 / 7015 is about
    // 181.
    EXPECT_EQ(QImage(folder + "previews/" + m.fileName).size(), QSize(181, 256));
}

} // namespace material_library_test
