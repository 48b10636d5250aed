/*
 * A tree view of materials that takes dropped PNG files as new materials, and a delegate that
 * draws each label as rich text. Drags holding only PNG files are accepted from anywhere, other
 * drags only from the view itself. dropEvent then either adds the files to the model or leaves the
 * row move to Qt. The delegate lets the style draw the row without its text and lays the HTML
 * label over it.
 */
#include "ui/panels/material_item_view.h"

#include "ui/kit/material_item_model.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QTextDocument>
#include <QUrl>

QModelIndex currentOrRootIndex(const QAbstractItemView* view)
{
    // With nothing current, a drop goes to the view's root instead.
    const QModelIndex current = view->currentIndex();
    return current.isValid() ? current : view->rootIndex();
}

namespace {

bool IsPngFile(const QUrl& url)
{
    // Only the name is looked at: "a.PNG" passes. A URL that is not a local file gives an empty
    // path, hence no suffix, and is refused.
    return QFileInfo(url.toLocalFile()).suffix().toLower() == QLatin1String("png");
}

// A material's label is shown as rich text as it stands, and a library's
// labels come from outside: a label naming an image or a style sheet must
// not make the list read that file (an image would go through Qt's own
// readers, of any format and size).
class MaterialLabelDocument : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

const MaterialItem* MaterialOf(const QModelIndex& index)
{
    const auto* model = qobject_cast<const MaterialItemModel*>(index.model());
    return model ? model->materialItem(index) : nullptr;
}

} // namespace

bool acceptsPngUrls(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return false;
    // One file of another type refuses the whole drag.
    for (const QUrl& url : data->urls())
        if (!IsPngFile(url))
            return false;
    return true;
}

MaterialItemView::MaterialItemView(QWidget* parent) : QTreeView(parent)
{
    setAcceptDrops(true);
    setAlternatingRowColors(true);
    setDefaultDropAction(Qt::MoveAction);
    setDragEnabled(true);
    setDropIndicatorShown(true);
    setHeaderHidden(true);
}

void MaterialItemView::dragEnterEvent(QDragEnterEvent* event)
{
    // The URL test comes first so that files from outside pass before the source check turns
    // foreign drags away.
    if (acceptsPngUrls(event->mimeData()))
        event->accept();
    else if (event->source() != this)
        event->ignore();
    else
        QAbstractItemView::dragEnterEvent(event);
}

void MaterialItemView::dragMoveEvent(QDragMoveEvent* event)
{
    if (acceptsPngUrls(event->mimeData()))
        event->accept();
    else if (event->source() != this)
        event->ignore();
    else
        QTreeView::dragMoveEvent(event);
}

void MaterialItemView::dropEvent(QDropEvent* event)
{
    auto* materials = qobject_cast<MaterialItemModel*>(model());
    if (!materials || !event->mimeData()->hasUrls()) {
        // Rows move only within the list: Qt's item records from elsewhere
        // would be decoded trusting counts and sizes they carry.
        if (event->source() == this)
            QAbstractItemView::dropEvent(event);
        else
            event->ignore();
        return;
    }
    // Taken once before the loop, so all files of one drop get the same target.
    const QModelIndex target = currentOrRootIndex(this);
    MaterialItem* last = nullptr;
    int made = 0;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!IsPngFile(url))
            continue;
        const QString path = url.toLocalFile();
        // baseName stops at the first dot while the suffix test uses the last: "shade.v2.png"
        // counts as PNG and is named "shade".
        last = materials->addMaterialFile(target, path, QFileInfo(path).baseName());
        if (last)
            ++made;
    }
    if (last) {
        setCurrentIndex(last->index());
        // The name editor opens only for a single new material; with two added, the last one just
        // becomes current.
        if (made == 1)
            edit(last->index());
    }
    event->accept();
}

MaterialItemDelegate::MaterialItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void MaterialItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Sets the icon size for each material; paint reads it back to place the label.
    if (const MaterialItem* item = MaterialOf(index))
        option->decorationSize = item->iconSize();
}

void MaterialItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    const MaterialItem* item = MaterialOf(index);
    if (!item) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The shift and clip set below must not carry over to the next row, so every change is undone
    // by restore.
    painter->save();
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Without text the style still draws background, selection and icon, and the plain label does
    // not show beneath the rich one.
    opt.text.clear();
    const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    // The wider of the real icon and the reserved size: with 32 and 48 the label starts 48 + 8 =
    // 56 pixels from the row's left edge.
    const int w = std::max(opt.icon.actualSize(opt.rect.size(), QIcon::Normal, QIcon::Off).width(),
                           opt.decorationSize.width());
    painter->translate(opt.rect.left() + w + 8, opt.rect.top());
    const QRect clip(0, 0, opt.rect.width() + w - 8, opt.rect.height());
    painter->setClipRect(clip);

    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = QApplication::palette();
    context.clip = clip;
    // The document takes its default text colour from this palette, not from the style option, so
    // a selected row needs it set here.
    if (opt.state & QStyle::State_Selected)
        context.palette.setColor(QPalette::Text, opt.palette.color(QPalette::Active, QPalette::HighlightedText));
    MaterialLabelDocument doc;
    doc.setHtml(item->displayHtml());
    doc.documentLayout()->draw(painter, context);
    painter->restore();
}
