// Material drag bytes come from whatever program offers the material's
// drag format: the reader takes a library item's record whole (its icon
// stays behind), and any other byte string (cut short, claiming huge
// counts, holding list values or an icon, random) changes nothing, without
// a crash, a huge allocation or a picture decoded. The list
// takes Qt's row records only from its own drags.
#include "ui/kit/material_item_model.h"
#include "ui/panels/material_item_view.h"

#include <QDataStream>
#include <QDropEvent>
#include <QIcon>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace material_drag_bytes_test {

// A record of one entry: the role, then a value stream of `type` whose body
// the writer gives.
QByteArray OneEntry(quint32 count, quint32 type, const std::function<void(QDataStream&)>& body)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << count << qint32(268) << type << qint8(0);
    body(out);
    return bytes;
}

struct OpenView : MaterialItemView {
    using MaterialItemView::dropEvent;
};

class MaterialDragBytes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        model = std::make_unique<MaterialItemModel>(dir.path() + "/");
        model->load();
        QImage q(6, 4, QImage::Format_ARGB32);
        q.fill(0xFF336699u);
        ASSERT_TRUE(q.save(dir.filePath("m.png")));
        item = model->addMaterialFile(model->index(1, 0), dir.filePath("m.png"), "M");
        ASSERT_NE(item, nullptr);
    }

    // A receiving item that must stay as it is after a refused read.
    static MaterialItem Untouched()
    {
        MaterialItem target;
        target.setText("kept");
        target.setData(3, MaterialItem::KindRole);
        return target;
    }
    static void ExpectUntouched(const MaterialItem& target, const std::string& what)
    {
        EXPECT_EQ(target.text(), "kept") << what;
        EXPECT_EQ(target.kind(), 3) << what;
    }

    QTemporaryDir dir;
    std::unique_ptr<MaterialItemModel> model;
    MaterialItem* item = nullptr;
};

TEST_F(MaterialDragBytes, ALibraryRecordIsTakenWhole)
{
    const QByteArray bytes = item->toByteArray();
    MaterialItem target = Untouched();
    ASSERT_TRUE(target.fromByteArray(bytes));
    EXPECT_EQ(target.label(), "M");
    EXPECT_EQ(target.kind(), 2);
    EXPECT_EQ(target.fileName(), item->fileName());
    EXPECT_EQ(target.data(MaterialItem::SizeRole).toSize(), QSize(6, 4));
    EXPECT_EQ(target.flags(), item->flags());
    EXPECT_FALSE(item->data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_FALSE(target.data(Qt::DecorationRole).isValid()) << "the icon stays in the library";
    EXPECT_EQ(target.toByteArray(), bytes) << "read and written again, the record is the same";
}

TEST_F(MaterialDragBytes, EveryCutOfARecordIsRefused)
{
    const QByteArray bytes = item->toByteArray();
    for (int n = 0; n < bytes.size(); ++n) {
        MaterialItem target = Untouched();
        EXPECT_FALSE(target.fromByteArray(bytes.left(n))) << n;
        ExpectUntouched(target, std::to_string(n));
    }
}

TEST_F(MaterialDragBytes, CountsAndValuesNoItemHasAreRefused)
{
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"a count of four billion", QByteArray::fromHex("fffffff0")},
        {"more entries than bytes", OneEntry(1000, QMetaType::Int, [](QDataStream& s) { s << qint32(5); })},
        {"a list claiming four billion values",
         OneEntry(1, QMetaType::QVariantList, [](QDataStream& s) { s << quint32(0xfffffff0u); })},
        {"a string list claiming four billion strings",
         OneEntry(1, QMetaType::QStringList, [](QDataStream& s) { s << quint32(0xfffffff0u); })},
        {"a polygon claiming four billion points",
         OneEntry(1, QMetaType::QPolygon, [](QDataStream& s) { s << quint32(0xfffffff0u); })},
        {"a string longer than the bytes",
         OneEntry(1, QMetaType::QString, [](QDataStream& s) { s << quint32(0x7ffffff0u) << qint32(0); })},
        {"a user type nobody registered",
         OneEntry(1, QMetaType::User + 7, [](QDataStream& s) { s << qint32(0); })},
        // Its pictures would go to Qt's own readers, and a file it names
        // would be loaded whatever its format.
        {"an icon naming a file",
         OneEntry(1, QMetaType::QIcon,
                  [](QDataStream& s) {
                      s << QStringLiteral("QPixmapIconEngine") << qint32(1) << QPixmap()
                        << QStringLiteral("/tmp/picture.svg") << QSize(16, 16) << quint32(0) << quint32(0);
                  })},
    };
    for (const auto& c : cases) {
        MaterialItem target = Untouched();
        EXPECT_FALSE(target.fromByteArray(c.bytes)) << c.what;
        ExpectUntouched(target, c.what);
    }
}

TEST_F(MaterialDragBytes, RandomBytesNeverCrash)
{
    // A seeded 15-bit generator, so a failure repeats.
    std::uint32_t s = 1;
    auto next = [&s] {
        s = s * 214013u + 2531011u;
        return (s >> 16) & 0x7fffu;
    };
    const QByteArray genuine = item->toByteArray();
    int taken = 0;
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes = genuine;
        // Some rounds flip a few bytes of a real record, others are noise.
        if (round % 2 == 0) {
            for (int k = 0; k < 1 + round % 5; ++k)
                bytes[static_cast<int>(next() % bytes.size())] = static_cast<char>(next() & 0xff);
        } else {
            bytes.resize(static_cast<int>(next() % 200));
            for (char& b : bytes)
                b = static_cast<char>(next() & 0xff);
        }
        MaterialItem target = Untouched();
        if (target.fromByteArray(bytes))
            ++taken;
        else
            ExpectUntouched(target, "round " + std::to_string(round));
    }
    EXPECT_LT(taken, 2000);
}

TEST_F(MaterialDragBytes, TheListTakesRowRecordsOnlyFromItsOwnDrags)
{
    OpenView view;
    view.setModel(model.get());
    view.setRootIndex(model->index(1, 0));
    std::unique_ptr<QMimeData> rows(model->mimeData({item->index()}));
    ASSERT_NE(rows, nullptr);
    // No drag of this program is running: the record comes from elsewhere.
    QDropEvent drop(QPointF(5, 5), Qt::MoveAction, rows.get(), Qt::LeftButton, Qt::NoModifier);
    drop.accept();
    view.dropEvent(&drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(model->item(1)->rowCount(), 1);
}

} // namespace material_drag_bytes_test
