#pragma once
// Paints the cells of the position list: the list's colours, the text centred, laid out once per
// text; a record time too wide for its column as its time of day alone. Every record moves every visible row
// down by one, so each record repaints every cell.

#include "nav/StaticTextCache.h"

#include <QStyledItemDelegate>

class CPositionRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    mutable CStaticTextCache texts_{400};
};
