/*
 * Runs the path and file helpers on wide strings: splitting names and extensions, finding an
 * unused name, and checking, copying and removing files and folders. Tests that touch the disk
 * each make their own temporary folder, so none sees another's files. The default and monitor
 * profile paths outlive a single call, so the last test sets both back to empty.
 */
#include "engine/support/file_system.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vorn {
namespace file_system_test {

std::wstring W(const QString& s)
{
    return s.toStdWString();
}

// Leaves exactly one byte in the file, which the size check relies on. A failed open ends only
// this helper, not the test that called it.
void Touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

TEST(FileSystem_Paths, NamesExtensionsAndReplacement)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* name;
        const wchar_t* ext;
        const wchar_t* replaced; // with ".d"
    };
    // A dot in a folder name starts no extension, so x/a.b/c has none and comes back unchanged.
    // Only the last dot of the name counts, and for .hidden the whole name is the extension, which
    // makes the replacement x/.d.
    for (const Case& c : {Case{L"x/a.b/c", L"c", L"", L"x/a.b/c"}, Case{L"x/y.tar.gz", L"y.tar.gz", L".gz", L"x/y.tar.d"},
                          Case{L"C:/a/b.kvw", L"b.kvw", L".kvw", L"C:/a/b.d"}, Case{L"dir/", L"", L"", L"dir/"},
                          Case{L"n\u00e4me.\U0001F600", L"n\u00e4me.\U0001F600", L".\U0001F600", L"n\u00e4me.d"},
                          Case{L"x/.hidden", L".hidden", L".hidden", L"x/.d"}}) {
        EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
        EXPECT_EQ(ExtensionOf(c.path), c.ext) << c.path;
        EXPECT_EQ(ReplaceExtension(c.path, L".d"), c.replaced) << c.path;
    }
    EXPECT_EQ(ReplaceExtension(L"C:/a/b.kvw", L".kvwbin"), L"C:/a/b.kvwbin");
    EXPECT_EQ(ReplaceExtension(L"a/b.png", L""), L"a/b");
}

TEST(FileSystem_Unique, NumbersFromTwoInTheAbsoluteFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString abs = QDir(dir.path()).absolutePath() + QLatin1Char('/');
    const std::wstring path = W(dir.filePath(QStringLiteral("a.png")));

    // A free name comes back exactly as given. Once it is taken, the number goes before the
    // extension and is raised until nothing has that name.
    EXPECT_EQ(UniqueFileName(path), path);
    Touch(dir.filePath(QStringLiteral("a.png")));
    EXPECT_EQ(UniqueFileName(path), W(abs + QStringLiteral("a_2.png")));
    Touch(dir.filePath(QStringLiteral("a_2.png")));
    EXPECT_EQ(UniqueFileName(path), W(abs + QStringLiteral("a_3.png")));

    Touch(dir.filePath(QStringLiteral("noext")));
    // Without an extension the number goes to the end of the name.
    EXPECT_EQ(UniqueFileName(W(dir.filePath(QStringLiteral("noext")))), W(abs + QStringLiteral("noext_2")));
}

TEST(FileSystem_Files, ExistenceSizesCopiesAndFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::wstring a = W(dir.filePath(QStringLiteral("\u00e4.bin")));
    const std::wstring b = W(dir.filePath(QStringLiteral("b.bin")));
    EXPECT_FALSE(FileExists(a));
    // A missing file has size 0, so the size alone does not tell it from an empty one.
    EXPECT_EQ(FileSize(a), 0);
    Touch(dir.filePath(QStringLiteral("\u00e4.bin")));
    EXPECT_TRUE(FileExists(a));
    EXPECT_EQ(FileSize(a), 1);

    EXPECT_TRUE(CopyFile(a, b));
    EXPECT_TRUE(FileExists(b));
    EXPECT_FALSE(CopyFile(a, b)) << "an existing target is not replaced";
    RemoveFile(b);
    EXPECT_FALSE(FileExists(b));

    const std::wstring deep = W(dir.filePath(QStringLiteral("p/q/r")));
    EXPECT_FALSE(DirExists(deep));
    MakePath(deep);
    EXPECT_TRUE(DirExists(deep));
    // Only the innermost folder goes; the parents that MakePath created with it stay.
    RemoveDir(deep);
    EXPECT_FALSE(DirExists(deep));
    EXPECT_TRUE(DirExists(W(dir.filePath(QStringLiteral("p/q")))));

    EXPECT_EQ(DirectoryOf(a), W(QDir(dir.path()).absolutePath() + QLatin1Char('/')));
    const std::wstring temp = TempDir();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), L'/');
    EXPECT_TRUE(DirExists(temp));
}

TEST(FileSystem_StoredPaths, DefaultAndMonitorProfile)
{
    std::wstring path;
    DefaultPathIfEmpty(path);
    EXPECT_TRUE(path.empty());
    SetDefaultPath(L"/home/u/pictures");
    DefaultPathIfEmpty(path);
    EXPECT_EQ(path, L"/home/u/pictures");
    std::wstring kept = L"/other";
    DefaultPathIfEmpty(kept);
    EXPECT_EQ(kept, L"/other");

    EXPECT_TRUE(MonitorProfilePath().empty());
    SetMonitorProfilePath(L"/usr/share/color/icc/m.icc");
    EXPECT_EQ(MonitorProfilePath(), L"/usr/share/color/icc/m.icc");
    // Clears both values so that later code in this process finds them empty, as this test did.
    SetDefaultPath(L"");
    SetMonitorProfilePath(L"");
}

}  // namespace file_system_test
} // namespace vorn
