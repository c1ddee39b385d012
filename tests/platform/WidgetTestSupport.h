#pragma once
// Small helpers shared by the widget tests of the platform layer.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <cstdint>

namespace widget_test {

// Processes events until pred holds or the deadline passes; returns pred().
template <typename Pred> bool WaitFor(Pred pred, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!pred() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return pred();
}

constexpr std::uint32_t Rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 |
           static_cast<std::uint32_t>(b) << 16;
}

inline std::uint32_t RefAt(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return Rgb(qRed(p), qGreen(p), qBlue(p));
}

} // namespace widget_test
