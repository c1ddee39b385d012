#pragma once
// Where windows without a place of their own open: in a cascade beside the console, each wholly
// on the screen, every title bar clear of the windows opened after it, as far as the screen
// allows. Plain geometry: the screen's free area, the console's frame and the windows' frame
// sizes in, their frames out.

#include <QRect>
#include <QSize>
#include <vector>

namespace platform {

// The rows of a window's frame the cascade keeps clear: its title bar, with a little room.
inline constexpr int kCascadeStep = 30;

// One frame per size, in the order given (the later ones open over the earlier ones). The
// cascade runs in the largest free part of the screen beside the console (right, left, below or
// above it); each window steps step pixels right and down from the one before. When the next
// window would leave the screen at the bottom, a new run starts at the top beside the last one,
// or, without room for that, one step right of the previous run's start. A window larger than
// the screen is shrunk to it.
std::vector<QRect> CascadeBeside(const QRect& screen, const QRect& console, const std::vector<QSize>& sizes,
                                 int step = kCascadeStep);

// A dialog's frame of that size beside a window's frame: to its right, else its left, below or
// above, level with its edge and wholly on the screen; where none has room, to its right moved
// onto the screen.
QRect PlaceBeside(const QRect& screen, const QRect& window, QSize size);

} // namespace platform
