#pragma once
// Sizes at which an item view shows its rows whole: lists whose texts come
// from the text tables (menu titles in any language, library names) must
// neither elide them nor hide them behind a horizontal scroll bar.
#include <QSize>

class QAbstractItemView;

// The width and height that show every row of the view's first column whole
// and without scrolling, inside the view's frame.
QSize itemViewFullSize(const QAbstractItemView& view);
