#pragma once
// Where a window rectangle from a settings file can be shown. Screens come and go between runs,
// and a damaged file holds any number: a window left off every screen is one the operator never
// sees and cannot drag back.

#include <QRect>

namespace platform {

// The part of a window that must lie on some screen for the operator to see and grab it.
inline constexpr int kMinVisiblePixels = 16;

// The window's frame at topLeft with that size, unchanged when at least kMinVisiblePixels x
// kMinVisiblePixels of it lie on one screen; otherwise moved, and shrunk if it is larger, into the
// primary screen's free area. Any coordinates are safe, even near the ends of the int range.
QRect PlacedOnAScreen(QPoint topLeft, QSize size);

} // namespace platform
