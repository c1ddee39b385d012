#pragma once
// Which line and which part of it each point of a waterfall picture shows, and back: plain
// geometry for the windows' read-out, marks, scrollback and zoom.
//
// The picture shows lines newest at one edge: the top (orientation 0, lines across) or the right
// (orientation 3, lines as columns). The line at that edge is `top`, a line serial; the lines
// behind it are one serial older each, zoom pixels apart. Across a line the picture shows the
// share [first, first + 1 / zoom) of it, zoom times enlarged. At zoom 1 with `first` 0 a point
// maps exactly as the waterfall engine draws: pixel row (or column from the right) k is the line
// k places behind the top, pixel i across shows the line's share (i + 0.5) / width.
//
// Points are as a painter takes them: the pixel (i, j) covers [i, i + 1) x [j, j + 1), so At
// reads the pixel a point falls in, and PointOf gives a point inside the pixel that shows the
// share (a sample's middle comes out at the middle of its pixel).

#include <QPointF>
#include <QRect>
#include <cstdint>
#include <optional>

class CWaterfallViewport {
public:
    struct Cell {
        std::uint64_t serial = 0;
        double share = 0; // along the line, 0 at its first sample, 1 past its last
    };

    static constexpr int kZoomLevels[] = {1, 2, 4};

    void SetArea(const QRect& area) { area_ = area; }
    // 0: lines across, newest at the top; 3: lines as columns, newest at the right.
    void SetOrientation(int orientation) { orientation_ = orientation == 3 ? 3 : 0; }
    void SetTop(std::uint64_t serial) { top_ = serial; }
    // Zoom 1, 2 or 4 (others count as 1); first is kept within [0, 1 - 1 / zoom].
    void SetZoom(int zoom, double first);

    const QRect& Area() const { return area_; }
    int Orientation() const { return orientation_; }
    std::uint64_t Top() const { return top_; }
    int Zoom() const { return zoom_; }
    double First() const { return first_; }
    // Lines the picture has room for, whole or in part.
    std::uint32_t VisibleLines() const;
    // Pixels across the lines' length and along the track.
    int AcrossPixels() const { return orientation_ == 3 ? area_.height() : area_.width(); }
    int AlongPixels() const { return orientation_ == 3 ? area_.width() : area_.height(); }

    // The line and share under point; nothing outside the area or before serial 1.
    std::optional<Cell> At(const QPointF& point) const;
    // Where the line's share is drawn (At of it gives the same line and share); nothing when it
    // lies outside the area.
    std::optional<QPointF> PointOf(std::uint64_t serial, double share) const;

    // The zoom about a point: the new zoom and first that keep the share under point where it is,
    // and the top that keeps its line there (never newer than newest, never before 1).
    struct ZoomAbout {
        int zoom = 1;
        double first = 0;
        std::uint64_t top = 0;
    };
    ZoomAbout ZoomedAbout(const QPointF& point, int zoom, std::uint64_t newest) const;

private:
    QRect area_;
    int orientation_ = 0;
    std::uint64_t top_ = 0;
    int zoom_ = 1;
    double first_ = 0;
};
