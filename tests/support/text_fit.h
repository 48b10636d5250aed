#pragma once
// Where a laid-out window shows less of its texts than they hold: a label,
// button, check box or group title narrower or lower than its text needs, a
// combo box item, tab or item-view cell that would be elided, a control that
// overlaps a sibling or reaches out of its parent, and control characters
// that a font draws as stray marks. The window must be shown (offscreen is
// enough) so that its layouts have placed every control.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace text_fit {

struct Problem {
    const QWidget* widget = nullptr;
    QString what;
};

// The widget's class and object name and those of its parents up to the
// window, for messages.
inline QString pathOf(const QWidget* widget)
{
    QStringList parts;
    for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        QString part = QString::fromLatin1(w->metaObject()->className());
        if (!w->objectName().isEmpty())
            part += QLatin1Char('#') + w->objectName();
        parts.prepend(part);
    }
    return parts.join(QLatin1Char('/'));
}

inline bool hasControlCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return (c.unicode() < 0x20 && c != QLatin1Char('\n')) || c.unicode() == 0x7f;
    });
}

// How wide a cell of an item view must be to show its text whole: the text,
// its icon and check box, and the margins the style puts around them.
inline int cellWidthNeeded(const QAbstractItemView& view, const QModelIndex& index)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    QFont font = view.font();
    const QVariant fontData = index.data(Qt::FontRole);
    if (fontData.canConvert<QFont>())
        font = qvariant_cast<QFont>(fontData).resolve(font);
    const QStyle* style = view.style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    int width = QFontMetrics(font).horizontalAdvance(text) + 2 * margin;
    if (!index.data(Qt::DecorationRole).isNull())
        width += view.iconSize().isValid() ? view.iconSize().width() + 2 * margin
                                            : style->pixelMetric(QStyle::PM_SmallIconSize) + 2 * margin;
    if (index.data(Qt::CheckStateRole).isValid())
        width += style->pixelMetric(QStyle::PM_IndicatorWidth) + 2 * margin;
    return width;
}

inline void checkItemView(const QAbstractItemView& view, std::vector<Problem>& out)
{
    const QAbstractItemModel* model = view.model();
    if (!model)
        return;
    const int rows = std::min(model->rowCount(view.rootIndex()), 400);
    const int columns = model->columnCount(view.rootIndex());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const QModelIndex index = model->index(r, c, view.rootIndex());
            const QString text = index.data(Qt::DisplayRole).toString();
            const QRect cell = view.visualRect(index);
            if (text.isEmpty() || cell.isEmpty())
                continue;
            if (hasControlCharacter(text))
                out.push_back({&view, QStringLiteral("cell \"%1\" holds a control character").arg(text)});
            const int needed = cellWidthNeeded(view, index);
            if (needed > cell.width() && !text.contains(QLatin1Char('\n')))
                out.push_back({&view, QStringLiteral("cell \"%1\" needs %2 px, has %3").arg(text).arg(needed).arg(
                                          cell.width())});
            // A cell running past the view's edge shows only as much as the
            // view is wide, however far the view can scroll.
            else if (cell.left() < view.viewport()->width() && cell.left() + needed > view.viewport()->width())
                out.push_back({&view, QStringLiteral("cell \"%1\" runs %2 px past the view's edge")
                                          .arg(text)
                                          .arg(cell.left() + needed - view.viewport()->width())});
        }
}

inline void checkHeader(const QHeaderView& header, std::vector<Problem>& out)
{
    const QAbstractItemModel* model = header.model();
    if (!model || !header.isVisible())
        return;
    for (int section = 0; section < header.count(); ++section) {
        if (header.isSectionHidden(section))
            continue;
        const QString text = model->headerData(section, header.orientation(), Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        const int needed = header.fontMetrics().horizontalAdvance(text) +
                           2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
        const int room = header.orientation() == Qt::Horizontal ? header.sectionSize(section) : header.width();
        if (needed > room)
            out.push_back(
                {&header, QStringLiteral("header \"%1\" needs %2 px, has %3").arg(text).arg(needed).arg(room)});
    }
}

// The width a combo box of the same kind asks for to show these items whole:
// Qt's own size hint of a box that adjusts to its contents.
inline int comboWidthFor(const QComboBox& combo, const QList<int>& items)
{
    QComboBox probe;
    probe.setFont(combo.font());
    probe.setEditable(combo.isEditable());
    probe.setFrame(combo.hasFrame());
    probe.setIconSize(combo.iconSize());
    probe.setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (int i : items)
        probe.addItem(combo.itemIcon(i), combo.itemText(i));
    return probe.sizeHint().width();
}

inline void checkComboBox(const QComboBox& combo, std::vector<Problem>& out)
{
    QList<int> all;
    for (int i = 0; i < combo.count(); ++i) {
        all << i;
        if (hasControlCharacter(combo.itemText(i)))
            out.push_back({&combo, QStringLiteral("item \"%1\" holds a control character").arg(combo.itemText(i))});
    }
    if (all.isEmpty() || comboWidthFor(combo, all) <= combo.width())
        return;
    for (int i : all) {
        const int needed = comboWidthFor(combo, {i});
        if (needed > combo.width())
            out.push_back({&combo, QStringLiteral("item \"%1\" needs %2 px, has %3")
                                       .arg(combo.itemText(i))
                                       .arg(needed)
                                       .arg(combo.width())});
    }
}

inline void checkTabBar(const QTabBar& bar, std::vector<Problem>& out)
{
    for (int i = 0; i < bar.count(); ++i) {
        if (!bar.isTabVisible(i))
            continue;
        const QRect tab = bar.tabRect(i);
        int needed = bar.fontMetrics().horizontalAdvance(bar.tabText(i)) +
                     bar.style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, &bar);
        if (!bar.tabIcon(i).isNull())
            needed += bar.iconSize().width() + 4;
        if (tab.width() < needed || tab.right() >= bar.width() + 1)
            out.push_back({&bar, QStringLiteral("tab \"%1\" needs %2 px, has %3")
                                     .arg(bar.tabText(i))
                                     .arg(needed)
                                     .arg(std::min(tab.width(), bar.width() - tab.left()))});
    }
}

// The text a control shows, or an empty string for controls without one.
inline QString shownText(const QWidget& w)
{
    if (const auto* label = qobject_cast<const QLabel*>(&w))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&w)) {
        const auto* tool = qobject_cast<const QToolButton*>(&w);
        return tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly ? QString() : button->text();
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(&w))
        return group->title();
    return {};
}

// Direct children that a layout or their parent placed side by side (not
// the parts of a scroll area, a splitter's handles or a stack's pages).
inline bool placedSideBySide(const QWidget& parent, const QWidget& child)
{
    if (child.isWindow() || !child.isVisibleTo(&parent))
        return false;
    if (qobject_cast<const QAbstractScrollArea*>(&parent) || qobject_cast<const QStackedWidget*>(&parent) ||
        qobject_cast<const QSplitter*>(&parent) || qobject_cast<const QScrollBar*>(&child))
        return false;
    if (parent.objectName().startsWith(QLatin1String("qt_")) || child.objectName().startsWith(QLatin1String("qt_")))
        return false;
    // A tool bar's overflow button sits over the last places by design.
    return !QString::fromLatin1(child.metaObject()->className()).startsWith(QLatin1String("QToolBarExtension"));
}

inline void checkSiblings(const QWidget& parent, std::vector<Problem>& out)
{
    std::vector<const QWidget*> children;
    for (const QObject* object : parent.children())
        if (object->isWidgetType() && placedSideBySide(parent, *static_cast<const QWidget*>(object)))
            children.push_back(static_cast<const QWidget*>(object));
    const QRect room = parent.rect();
    for (std::size_t i = 0; i < children.size(); ++i) {
        const QRect a = children[i]->geometry();
        if (a.isEmpty())
            continue;
        // Two pixels of slack: frames and the style's focus rings may touch.
        const QRect out1 = a.intersected(room);
        if (out1.width() < a.width() - 2 || out1.height() < a.height() - 2)
            out.push_back({children[i], QStringLiteral("reaches out of its parent (%1,%2 %3x%4 in %5x%6)")
                                            .arg(a.x())
                                            .arg(a.y())
                                            .arg(a.width())
                                            .arg(a.height())
                                            .arg(room.width())
                                            .arg(room.height())});
        for (std::size_t j = i + 1; j < children.size(); ++j) {
            const QRect overlap = a.intersected(children[j]->geometry());
            if (overlap.width() > 2 && overlap.height() > 2)
                out.push_back({children[i], QStringLiteral("overlaps %1 by %2x%3")
                                                .arg(pathOf(children[j]))
                                                .arg(overlap.width())
                                                .arg(overlap.height())});
        }
    }
}

// Every problem of the shown window.
inline std::vector<Problem> findProblems(const QWidget& window)
{
    std::vector<Problem> out;
    if (hasControlCharacter(window.windowTitle()))
        out.push_back({&window, QStringLiteral("the title holds a control character")});
    std::vector<const QWidget*> widgets{&window};
    for (const QWidget* w : window.findChildren<QWidget*>())
        if (!w->isWindow() && w->isVisibleTo(&window))
            widgets.push_back(w);
    for (const QWidget* w : widgets) {
        checkSiblings(*w, out);
        const QString text = shownText(*w);
        if (!text.isEmpty()) {
            if (hasControlCharacter(text))
                out.push_back({w, QStringLiteral("\"%1\" holds a control character").arg(text)});
            const auto* label = qobject_cast<const QLabel*>(w);
            const QSize needed = qobject_cast<const QGroupBox*>(w) ? w->minimumSizeHint() : w->sizeHint();
            if (const auto* button = qobject_cast<const QPushButton*>(w)) {
                // A push button asks for a least width of the style's own;
                // narrower, its text may still fit between its margins.
                QStyleOptionButton option;
                option.initFrom(button);
                option.text = text;
                const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
                int textWidth = button->fontMetrics().horizontalAdvance(text);
                if (!button->icon().isNull())
                    textWidth += button->iconSize().width() + 4;
                if (textWidth > room.width() || needed.height() > w->height())
                    out.push_back({w, QStringLiteral("\"%1\" needs %2 px, has %3").arg(text).arg(textWidth).arg(
                                          room.width())});
            } else if (label && label->wordWrap()) {
                const int height = label->heightForWidth(label->width());
                if (height > label->height())
                    out.push_back({w, QStringLiteral("\"%1\" wraps to %2 px, has %3").arg(text).arg(height).arg(
                                          label->height())});
            } else if (needed.width() > w->width() || needed.height() > w->height()) {
                out.push_back({w, QStringLiteral("\"%1\" needs %2x%3 px, has %4x%5")
                                      .arg(text)
                                      .arg(needed.width())
                                      .arg(needed.height())
                                      .arg(w->width())
                                      .arg(w->height())});
            }
        }
        if (const auto* combo = qobject_cast<const QComboBox*>(w))
            checkComboBox(*combo, out);
        else if (const auto* tabs = qobject_cast<const QTabBar*>(w))
            checkTabBar(*tabs, out);
        else if (const auto* header = qobject_cast<const QHeaderView*>(w))
            checkHeader(*header, out);
        else if (const auto* view = qobject_cast<const QAbstractItemView*>(w))
            checkItemView(*view, out);
    }
    return out;
}

// The window as shown, each control with a problem framed in red.
inline QImage pictureWithProblems(QWidget& window, const std::vector<Problem>& problems)
{
    QImage picture = window.grab().toImage();
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::red, 2));
    for (const Problem& p : problems)
        if (p.widget && p.widget != &window)
            painter.drawRect(QRect(p.widget->mapTo(&window, QPoint(0, 0)), p.widget->size()).adjusted(1, 1, -1, -1));
    return picture;
}

} // namespace text_fit
