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
    const int room = option.rect.width() - 4;
    const QStaticText* laidOut = &texts_.Get(text, option.font);
    // A record time wider than its column shows its time of day, the part that changes; the
    // whole text is in the cell's tooltip.
    if (index.column() == 0 && laidOut->size().width() > room) {
        const qsizetype days = text.indexOf(QStringLiteral("days "));
        if (days >= 0)
            laidOut = &texts_.Get(text.mid(days + 5).trimmed(), option.font);
    }
    // Any other text wider than its column starts at the left and ends in an ellipsis, as list
    // cells do.
    if (laidOut->size().width() > room) {
        const QString shown = laidOut->text(); // a copy: the cache may drop it while making the next
        laidOut = &texts_.Get(QString::number(room) + QLatin1Char('|') + shown, option.font,
                              [&] { return option.fontMetrics.elidedText(shown, Qt::ElideRight, room); });
    }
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
