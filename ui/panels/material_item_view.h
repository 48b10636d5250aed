#pragma once
// The tree list of one material kind and its row painter.
#include <QStyledItemDelegate>
#include <QTreeView>

class QMimeData;

// The current index, or the root index when nothing is current: where new
// entries of the panel and of file drops go.
QModelIndex currentOrRootIndex(const QAbstractItemView* view);
// True when the data carries URLs and every one is a local ".png" file (any
// letter case).
bool acceptsPngUrls(const QMimeData* data);

class MaterialItemView : public QTreeView {
    Q_OBJECT
public:
    explicit MaterialItemView(QWidget* parent = nullptr);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

class MaterialItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit MaterialItemDelegate(QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
