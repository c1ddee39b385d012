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
    const QStaticText* laidOut = &texts_.Get(text, option.font);
    // A text wider than its column starts at the left and ends in an ellipsis, as list cells do.
    const int room = option.rect.width() - 4;
    if (laidOut->size().width() > room)
        laidOut = &texts_.Get(QString::number(room) + QLatin1Char('|') + text, option.font,
                              [&] { return option.fontMetrics.elidedText(text, Qt::ElideRight, room); });
    const QSizeF size = laidOut->size();
    const double left = size.width() > room ? option.rect.left() + 2
                                            : option.rect.left() + (option.rect.width() - size.width()) / 2.0;
    const QPointF at(left, option.rect.top() + (option.rect.height() - size.height()) / 2.0);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->save();
    painter->setClipRect(option.rect, Qt::IntersectClip);
    painter->drawStaticText(at, *laidOut);
    painter->restore();
}
