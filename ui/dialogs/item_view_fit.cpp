/*
 * Adds up the view's row height hints under its root index, takes the first column's width hint
 * and adds the frame on both sides.
 */
#include "ui/dialogs/item_view_fit.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>

QSize itemViewFullSize(const QAbstractItemView& view)
{
    const QAbstractItemModel* model = view.model();
    const int frame = 2 * view.frameWidth();
    if (!model)
        return QSize(frame, frame);
    int height = 0;
    for (int row = 0; row < model->rowCount(view.rootIndex()); ++row)
        height += view.sizeHintForRow(row);
    return QSize(view.sizeHintForColumn(0) + frame, height + frame);
}
