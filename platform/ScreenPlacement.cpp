#include "platform/ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace platform {

namespace {

// The length of [at, at + extent) that lies within [low, low + length), in 64 bits.
qint64 Overlap(qint64 at, qint64 extent, qint64 low, qint64 length) {
    return std::max<qint64>(0, std::min(at + extent, low + length) - std::max(at, low));
}

} // namespace

QRect PlacedOnAScreen(QPoint topLeft, QSize size) {
    size = size.expandedTo(QSize(1, 1));
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        if (Overlap(topLeft.x(), size.width(), area.x(), area.width()) >= kMinVisiblePixels &&
            Overlap(topLeft.y(), size.height(), area.y(), area.height()) >= kMinVisiblePixels)
            return QRect(topLeft, size);
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr)
        return QRect(topLeft, size);
    const QRect free =
        primary->availableGeometry().isEmpty() ? primary->geometry() : primary->availableGeometry();
    size = size.boundedTo(free.size());
    const int x = std::clamp(topLeft.x(), free.left(), free.left() + free.width() - size.width());
    const int y = std::clamp(topLeft.y(), free.top(), free.top() + free.height() - size.height());
    return QRect(QPoint(x, y), size);
}

} // namespace platform
