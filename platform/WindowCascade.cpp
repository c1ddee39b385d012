#include "platform/WindowCascade.h"

#include <algorithm>

namespace platform {

namespace {

qint64 Area(const QRect& r) {
    return r.isEmpty() ? 0 : qint64{r.width()} * r.height();
}

// The largest part of the screen the console leaves free on one of its sides; the whole screen
// when it leaves none or lies elsewhere.
QRect FreeSide(const QRect& screen, const QRect& console) {
    if (!console.intersects(screen))
        return screen;
    const QRect sides[] = {
        QRect(QPoint(console.right() + 1, screen.top()), screen.bottomRight()),
        QRect(screen.topLeft(), QPoint(console.left() - 1, screen.bottom())),
        QRect(QPoint(screen.left(), console.bottom() + 1), screen.bottomRight()),
        QRect(screen.topLeft(), QPoint(screen.right(), console.top() - 1)),
    };
    const QRect* best = &sides[0];
    for (const QRect& side : sides)
        if (Area(side) > Area(*best))
            best = &side;
    return Area(*best) > 0 ? *best : screen;
}

} // namespace

std::vector<QRect> CascadeBeside(const QRect& screen, const QRect& console, const std::vector<QSize>& sizes,
                                 int step) {
    std::vector<QRect> frames;
    frames.reserve(sizes.size());
    if (screen.isEmpty())
        return frames;
    step = std::max(step, 1);
    const QRect side = FreeSide(screen, console);
    QPoint runStart = side.topLeft();
    int inRun = 0;
    int runRight = runStart.x();
    for (QSize size : sizes) {
        size = size.expandedTo(QSize(1, 1)).boundedTo(screen.size());
        QPoint at = runStart + QPoint(inRun * step, inRun * step);
        if (inRun > 0 && at.y() + size.height() > screen.bottom() + 1) {
            // Beside the last run when there is room, else one step into it.
            runStart = runRight + size.width() <= screen.right() + 1 ? QPoint(runRight, side.top())
                                                                     : runStart + QPoint(step, 0);
            inRun = 0;
            runRight = runStart.x();
            at = runStart;
        }
        at.setX(std::clamp(at.x(), screen.left(), screen.right() + 1 - size.width()));
        at.setY(std::clamp(at.y(), screen.top(), screen.bottom() + 1 - size.height()));
        frames.emplace_back(at, size);
        runRight = std::max(runRight, at.x() + size.width());
        ++inRun;
    }
    return frames;
}

QRect PlaceBeside(const QRect& screen, const QRect& window, QSize size) {
    size = size.expandedTo(QSize(1, 1)).boundedTo(screen.size());
    const auto onScreen = [&](QPoint at) {
        at.setX(std::clamp(at.x(), screen.left(), screen.right() + 1 - size.width()));
        at.setY(std::clamp(at.y(), screen.top(), screen.bottom() + 1 - size.height()));
        return QRect(at, size);
    };
    const QPoint sides[] = {
        {window.right() + 1, window.top()},
        {window.left() - size.width(), window.top()},
        {window.left(), window.bottom() + 1},
        {window.left(), window.top() - size.height()},
    };
    for (const QPoint& side : sides) {
        const QRect frame = onScreen(side);
        if (!frame.intersects(window))
            return frame;
    }
    return onScreen(sides[0]);
}

} // namespace platform
