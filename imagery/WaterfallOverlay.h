#pragma once
// What a waterfall window offers the code that draws over its picture and reacts to pointing at
// it (contacts and marks, measurements), without the window knowing any of that code.
//
// A window numbers every line it receives with a serial that only ever increases (1 for the first
// line), so a mark made on a line can find that line again while the picture scrolls, is paused,
// scrolled back, zoomed or resized. Points are the window's own widget coordinates.
//
// A line's index is the sample's place in the line as the window received it: for side scan the
// port side far range first (its nadir at index samplesPerSide - 1), then the starboard side near
// range first (geo::SampleOfLineIndex, geo::LineIndexOfSample); for the profiler the sample's
// range order.
//
//     class CContactMarks : public IWaterfallOverlay {
//         void PaintOverlay(QPainter& painter, const IWaterfallView& view) override {
//             if (auto at = view.PointOf(mark.serial, mark.lineIndex + 0.5)) painter.drawEllipse(*at, 6, 6);
//         }
//         bool OnGesture(const WaterfallGesture& g, IWaterfallView& view) override {
//             if (g.kind != WaterfallGesture::DoubleClick) return false;
//             if (auto pick = view.PickAt(g.at)) AddContact(*pick, view.Chip(pick->serial, pick->lineIndex));
//             return true;
//         }
//     };
//     window->AddOverlay(&marks);   // the application wires it; the window only borrows it

#include "geo/SonarGeometry.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <cstdint>
#include <optional>

class QPainter;

// The line and sample under a point of the picture.
struct WaterfallPick {
    std::uint64_t serial = 0;     // the line's serial in its window
    geo::LineFacts facts;         // the facts the line arrived with
    std::uint32_t lineIndex = 0;  // the sample's index in the line as received
    std::uint32_t lineLength = 0; // samples of that line
    // Side scan: which side and how many samples from nadir. The profiler's lines are one-sided:
    // side Starboard, fromNadir = lineIndex.
    geo::SampleRef sample;
    double slantRange = 0;                 // m at the sample's middle; 0 when the line's range is not known
    double groundRange = 0;                // m on a flat seabed; NaN without an altitude
    std::optional<geo::GeoPoint> position; // the sample on WGS84; nothing without usable navigation
};

// What the window passes on of the operator's pointing. The window keeps its own uses of the
// mouse: a left drag on the picture still moves the window, the wheel scrolls back.
struct WaterfallGesture {
    enum Kind {
        DoubleClick, // a left double-click on the picture, at `at`
        Key,         // a key pressed while the mouse is over the picture (`key`, e.g. Qt::Key_M), at `at`
        DragMove,    // a measuring drag under way, from `from` to the mouse at `at`
        DragEnd,     // the measuring drag let go at `at`
    };
    Kind kind = DoubleClick;
    QPointF at;
    QPointF from; // drags only: where the drag started
    int key = 0;  // Key only: the Qt key code
};

// The window as an overlay sees it.
class IWaterfallView {
public:
    virtual ~IWaterfallView() = default;
    // 0 high-frequency side scan, 1 low-frequency, 2 sub-bottom profiler (link/DisplayRouting.h).
    virtual int SonarChannel() const = 0;
    // Where the picture is drawn, in the window's coordinates.
    virtual QRect PictureRect() const = 0;
    // The line and sample under point; nothing outside the picture or where no line is shown.
    virtual std::optional<WaterfallPick> PickAt(const QPointF& point) const = 0;
    // The same for a line still kept, by its serial and index; nothing once the line is gone.
    virtual std::optional<WaterfallPick> PickOf(std::uint64_t serial, std::uint32_t lineIndex) const = 0;
    // Where on screen the line's position lineIndex is now (a fraction: lineIndex + 0.5 is a
    // sample's middle); nothing when the line is not on screen (scrolled off, not kept).
    virtual std::optional<QPointF> PointOf(std::uint64_t serial, double lineIndex) const = 0;
    // A size x size picture of the waterfall around a sample as the window's palette, brightness
    // and contrast show it: lines across, newer lines up, one line per row and the line's kept
    // samples at one per column; black where there are no lines. Null when the line is not kept.
    virtual QImage Chip(std::uint64_t serial, std::uint32_t lineIndex, int size = 128) const = 0;
    // Asks the window to paint again (the overlay's marks changed).
    virtual void RequestRepaint() = 0;
};

// Drawn over the picture after every paint of the picture, and offered the gestures.
class IWaterfallOverlay {
public:
    virtual ~IWaterfallOverlay() = default;
    // Clipped to the picture; the read-out strip and the scroll bar are painted after it.
    virtual void PaintOverlay(QPainter& painter, const IWaterfallView& view) = 0;
    // True when the overlay used the gesture: the next overlay is not asked.
    virtual bool OnGesture(const WaterfallGesture& gesture, IWaterfallView& view) = 0;

    // Marks that stay put on the seabed between two renders of the picture may go into the
    // picture itself instead, once for each picture the window renders rather than at every
    // paint, and by copying their pixels rather than blending them through a painter: for a few
    // hundred marks that is most of their cost. StampPicture draws them into picture (the
    // window's coordinates, as for PaintOverlay) within clip, before PaintOverlay is called;
    // StampChanges must rise whenever what it would draw into the same picture changes, and the
    // window then renders a clean picture to draw them into again.
    virtual void StampPicture(QImage& /*picture*/, const QRect& /*clip*/, const IWaterfallView& /*view*/) {}
    virtual std::uint64_t StampChanges() const { return 0; }
};
