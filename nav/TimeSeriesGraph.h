#pragma once
// A strip chart of up to four series of float samples: the newest sample at the right edge, four
// pixels per sample, with a zero line, two scale ticks with labels and a thick axis at the left.
//
// The chart is drawn at a fixed resolution onto a canvas 721 rows high (two rows per unit over
// plus or minus 180 units; row 361 is zero) and the band of plus or minus the scale is stretched
// onto the picture, so zooming costs nothing. Every sample is stored; redraws can be paced to
// every (k + 1)-th request. The histories, colours, scale, flags and pacing outlive the drawing
// resources (ReleaseResources), so a window can go and come back without losing the charts.
//
// Redraw renders into the picture and asks the host to repaint; the host's paint copies Picture()
// in one block. While the host is hidden a redraw only marks the picture stale: it costs nothing
// until the host is shown again and repaints.

#include "controls/ColorRef.h"
#include "nav/StaticTextCache.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

class CTimeSeriesGraph {
public:
    static constexpr int kSeries = 4;
    static constexpr int kCanvasRows = 721;
    static constexpr int kZeroRow = 361;
    static constexpr int kStep = 4;

    CTimeSeriesGraph();
    virtual ~CTimeSeriesGraph();
    CTimeSeriesGraph(const CTimeSeriesGraph&) = delete;
    CTimeSeriesGraph& operator=(const CTimeSeriesGraph&) = delete;

    // Whether series 1..4 (index 0..3) is drawn; the owning window writes them directly.
    std::array<bool, kSeries> shown{};

    // The host receives the picture at the placeholder's rectangle (in host coordinates).
    // historyLength 0: the width of a maximised window on the primary screen. False without a host.
    bool Create(QWidget* host, QWidget* placeholder, std::uint32_t historyLength);
    // A new picture size and place; redraws at once.
    void Resize(int left, int top, int right, int bottom);
    void ReleaseResources();

    // series 1..4; anything else is ignored. Never draws.
    void AddSample(float value, int series);

    void SetSeriesColour(COLORREF colour, int series);
    void SetBackgroundColour(COLORREF colour);
    void SetAxesColour(COLORREF colour);
    void SetTextColour(COLORREF colour);
    void SetScale(int scale);
    // Redraw every (k + 1)-th request from now on; restarts the count, never draws.
    void SetRedrawInterval(std::uint32_t k);

    // Redraws when the count of requests says so (see SetRedrawInterval).
    void RedrawIfDue();
    void Redraw();

    // The canvas row of a sample value: truncation toward zero, two rows per unit, row 361 for
    // zero, 357 for +1, 364 for -1. Values beyond the canvas (and infinities) are held a little
    // outside it, so they are clipped; NaN has no row and gives nullopt-like kNoRow.
    static constexpr int kNoRow = INT32_MIN;
    static int RowOf(float value);

    // --- Inspection ---
    const QImage& Picture() const { return picture_; }
    const QImage& Canvas() const { return canvas_; }
    QRect Placement() const { return placement_; }
    std::uint32_t HistoryLength() const { return capacity_; }
    std::size_t SampleCount(int series) const;
    float Sample(int series, std::size_t i) const; // i = 0 the oldest
    int Scale() const { return scale_; }
    COLORREF BackgroundColour() const { return background_; }
    COLORREF AxesColour() const { return axes_; }
    COLORREF TextColour() const { return text_; }
    COLORREF SeriesColour(int series) const;
    std::uint32_t RedrawInterval() const { return interval_; }
    std::uint64_t Redraws() const { return redraws_; } // pictures actually rendered
    bool HasResources() const { return !points_[0].empty(); }
    // True when the picture is behind the state because the host was hidden at a redraw.
    bool IsStale() const { return stale_; }
    // True while the picture is the one the last redraw rendered for the state as it still is: the
    // repaint that redraw asked for then only copies it. Any sample, and any state change whose
    // redraw the pacing held back, ends it, so that the next repaint renders in full.
    bool IsFresh() const { return fresh_; }
    // The pane's repaint: renders in full unless the picture is fresh, then it is taken as it is.
    void TakeFresh() { fresh_ = false; }

private:
    struct History {
        std::vector<float> ring;
        std::size_t head = 0; // index of the oldest
        std::size_t count = 0;
        float At(std::size_t i) const { return ring[(head + i) % ring.size()]; }
    };

    void BandRows(int& first, int& last) const;
    void RenderCanvas();
    void Compose();
    void RefreshPlacement();

    QPointer<QWidget> host_;
    QPointer<QWidget> placeholder_;
    QRect placement_;
    std::uint32_t capacity_ = 0;
    std::array<History, kSeries> histories_;
    std::array<std::vector<QPoint>, kSeries> points_;
    QImage canvas_;
    QImage picture_;
    QFont font_;
    CStaticTextCache texts_{64};
    COLORREF background_ = RGB(255, 255, 255);
    COLORREF axes_ = RGB(0, 0, 0);
    COLORREF text_ = RGB(0, 0, 0);
    std::array<COLORREF, kSeries> colours_{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(0, 0, 0)};
    int scale_ = 180;
    std::uint32_t interval_ = 0;
    std::uint32_t counter_ = 0;
    std::uint64_t redraws_ = 0;
    bool stale_ = false;
    bool fresh_ = false;
};
