#include "nav/PositionRowDelegate.h"

#include <QPainter>

void CPositionRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    painter->setFont(option.font);
    const QStaticText& laidOut = texts_.Get(text);
    const QSizeF size = laidOut.size();
    const QPointF at(option.rect.left() + (option.rect.width() - size.width()) / 2.0,
                     option.rect.top() + (option.rect.height() - size.height()) / 2.0);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->save();
    painter->setClipRect(option.rect, Qt::IntersectClip);
    painter->drawStaticText(at, laidOut);
    painter->restore();
}
