#pragma once
// Shared pieces of the navigation tests: a navigation block built field by field, a visible host
// for the pixel engines, and pixel helpers.

#include "controls/ColorRef.h"
#include "nav/NavFields.h"

#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>
#include <cstring>
#include <set>

namespace nav_test {

// The navigation block (payload + 64) and the time block (payload + 32) of one record.
struct NavRecord {
    std::array<std::uint8_t, 160> payload{};
    template <typename T> NavRecord& Set(std::size_t navOffset, T value) {
        std::memcpy(payload.data() + 64 + navOffset, &value, sizeof value);
        return *this;
    }
    template <typename T> NavRecord& SetTime(std::size_t timeOffset, T value) {
        std::memcpy(payload.data() + 32 + timeOffset, &value, sizeof value);
        return *this;
    }
    const std::uint8_t* Nav() const { return payload.data() + 64; }
    const std::uint8_t* Time() const { return payload.data() + 32; }
};

// A widget the engines draw for: shown, so they draw (offscreen platform).
struct Host {
    explicit Host(int width, int height) {
        widget.resize(width, height);
        widget.show();
    }
    QWidget widget;
};

inline COLORREF Pixel(const QImage& image, int x, int y) {
    return ToColorRef(QColor(image.pixel(x, y)));
}

// The rows of column x that hold colour c.
inline std::set<int> RowsOf(const QImage& image, int x, COLORREF c) {
    std::set<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (Pixel(image, x, y) == c)
            rows.insert(y);
    return rows;
}

inline int CountOf(const QImage& image, const QRect& area, COLORREF c) {
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += Pixel(image, x, y) == c ? 1 : 0;
    return n;
}

} // namespace nav_test
