/*
 * Exercises the material list without its panel: the PNG drop check, the drop handler and the
 * painting of rows, with a separator widget tested at the end. ViewFixture joins a model, a view
 * and a delegate over a temporary folder and roots the view at the second top-level row, so drops
 * land among that row's children unless a folder is current. The drop tests write PNGs, pass their
 * URLs to the handler and then read both the model and the view's current row. The painting tests
 * skip the view: they call the delegate on an in-memory image and count pixels by colour.
 */
#include "ui/panels/material_item_view.h"

#include "ui/kit/material_item_model.h"
#include "ui/kit/vertical_line.h"

#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

namespace material_item_view_test {

QUrl Local(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

// One URL that is not a PNG rejects the whole list, and the suffix is matched in any letter case.
// "/a/png" has no dot and so no suffix, and plain text that looks like a file name does not count
// as a URL.
TEST(MaterialItemViewTest, AcceptsOnlyAllPngUrls)
{
    struct Case {
        QList<QUrl> urls;
        bool accepted;
    };
    const Case cases[] = {
        {{Local("/a/x.png")}, true},
        {{Local("/a/x.PNG"), Local("/b/y.Png")}, true},
        {{Local("/a/x.jpg")}, false},
        {{Local("/a/x.png"), Local("/a/y.jpeg")}, false},
        {{Local("/a/png")}, false},
    };
    for (const Case& c : cases) {
        QMimeData data;
        data.setUrls(c.urls);
        EXPECT_EQ(acceptsPngUrls(&data), c.accepted) << c.urls.first().toString().toStdString();
    }
    QMimeData text;
    text.setText("x.png");
    EXPECT_FALSE(acceptsPngUrls(&text));
}

// Drop events reach the view through the platform's drag machinery, which
// the offscreen platform lacks; the handler is called as that would.
struct DropView : MaterialItemView {
    using MaterialItemView::dropEvent;
};

// The member order matters: the model takes its folder from dir, and destruction runs backwards,
// so the view goes before the model and the folder is removed last.
struct ViewFixture {
    QTemporaryDir dir;
    MaterialItemModel model{dir.path() + "/"};
    DropView view;
    MaterialItemDelegate delegate;

    ViewFixture()
    {
        model.load();
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        // Row 1 is the tone kind, the same row the tests read back as model.item(1).
        view.setRootIndex(model.index(1, 0));
        view.resize(300, 400);
        view.show();
    }
    QString png(const QString& name)
    {
        QImage q(640, 480, QImage::Format_ARGB32);
        q.fill(0xFF102030u);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(q.save(path, "PNG"));
        return path;
    }
    void drop(const QList<QUrl>& urls)
    {
        QMimeData data;
        data.setUrls(urls);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Cleared before the call, so the accepted flag checked below can come only from the
        // handler.
        event.ignore();
        view.dropEvent(&event);
        EXPECT_TRUE(event.isAccepted());
    }
    // An editor that exists but is hidden counts as closed.
    bool editorOpen() const
    {
        const auto* editor = view.findChild<QLineEdit*>();
        return editor && editor->isVisible();
    }
};

TEST(MaterialItemViewTest, DroppingSeveralFilesSelectsLastWithoutEditor)
{
    ViewFixture f;
    // notes.txt is never written to disk. The handler passes over it and takes the other three, so
    // "c" ends up at row 2.
    f.drop({Local(f.png("a.png")), Local(f.dir.filePath("notes.txt")), Local(f.png("b.PNG")),
            Local(f.png("c.png"))});
    const QStandardItem* tone = f.model.item(1);
    ASSERT_EQ(tone->rowCount(), 3);
    EXPECT_EQ(tone->child(2)->text(), "c");
    EXPECT_EQ(f.view.currentIndex(), tone->child(2)->index());
    EXPECT_FALSE(f.editorOpen());
}

TEST(MaterialItemViewTest, DroppingOneFileOpensItsLabelEditor)
{
    ViewFixture f;
    MaterialItem* folder = f.model.addFolder(f.model.index(1, 0));
    // With a folder current the dropped file goes inside it, not beside it.
    f.view.setCurrentIndex(folder->index());
    f.drop({Local(f.png("one.png"))});
    ASSERT_EQ(folder->rowCount(), 1);
    EXPECT_EQ(f.view.currentIndex(), folder->child(0)->index());
    EXPECT_TRUE(f.editorOpen());
}

TEST(MaterialItemViewTest, MaterialRowsUseIconSizeAndHighlightedText)
{
    ViewFixture f;
    MaterialItem* m = f.model.addMaterialFile(f.model.index(1, 0), f.png("p.png"), "P");
    ASSERT_NE(m, nullptr);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 300, 52);
    EXPECT_GE(f.delegate.sizeHint(option, m->index()).height(), 48);

    // Paint a selected row in a distinctive highlighted-text colour: the
    // label must use it.
    QImage image(300, 52, QImage::Format_ARGB32);
    image.fill(Qt::white);
    option.state = QStyle::State_Selected | QStyle::State_Enabled;
    option.palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0, 0, 0));
    option.palette.setColor(QPalette::Active, QPalette::HighlightedText, QColor(0, 255, 0));
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&image);
        f.delegate.paint(&painter, option, m->index());
    }
    // The count starts at x = 112, which is the 104 pixel icon plus a gap of 8. White fails the
    // red limit and the black highlight fails the green one, so neither background is counted,
    // while softened glyph edges still can be.
    int green = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 104 + 8; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)).green() > 150 && QColor(image.pixel(x, y)).red() < 100)
                ++green;
    EXPECT_GT(green, 5);
}

// A label is rich text as it stands, but one naming an image does not make
// the list read that file: the row shows none of its pixels.
TEST(MaterialItemViewTest, ALabelNamingAnImageReadsNoFile)
{
    ViewFixture f;
    QImage red(40, 40, QImage::Format_ARGB32);
    red.fill(0xffff0000u);
    const QString redPath = f.dir.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(red.save(redPath, "PNG"));
    const QString label = QStringLiteral("<img src=\"%1\" width=\"40\" height=\"40\"><b>P</b>")
                              .arg(QUrl::fromLocalFile(redPath).toString());
    MaterialItem* m = f.model.addMaterialFile(f.model.index(1, 0), f.png("p.png"), label);
    ASSERT_NE(m, nullptr);
    // The label has to be stored unchanged, or the image tag would not reach paint() and the count
    // below would prove nothing.
    ASSERT_EQ(m->label(), label);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 300, 52);
    QImage image(300, 52, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        f.delegate.paint(&painter, option, m->index());
    }
    // The whole row is searched, icon included. The material's own picture is a dark blue, so a
    // pure red pixel could come only from red.png.
    int reds = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            reds += image.pixel(x, y) == 0xffff0000u ? 1 : 0;
    EXPECT_EQ(reds, 0);
}

// The resize asks for a width of 50 and the line stays at 3, while its height remains free to
// grow.
TEST(MaterialItemViewTest, SeparatorLineIsThreePixelsWide)
{
    WidgetVLine line;
    line.resize(50, 40);
    EXPECT_EQ(line.width(), 3);
    EXPECT_EQ(line.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
}

} // namespace material_item_view_test
