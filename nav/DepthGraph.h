#pragma once
// The depth side view: a depth scale down the left edge (one pixel row per metre) with dotted
// cross lines every 25 m, the vessel near the right edge at its depth with depth and altitude
// beside it, and a trail of the last 1000 depths running left, two pixels per record. The view
// pages down or up a whole picture height when the vehicle leaves it; below 3000 m is seabed.
//
// Redraw renders the picture and asks the host to repaint; the host's paint copies Picture().
// While the host is hidden a redraw only marks the picture stale, so records cost no drawing.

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

class CDepthGraph {
public:
    static constexpr std::size_t kHistory = 1000;
    static constexpr float kMaxDepth = 3000.0f;
    // Depths beyond this (and infinities) are held here: deep in the seabed, shallow in the air.
    static constexpr double kDepthLimit = 100000.0;

    CDepthGraph();
    virtual ~CDepthGraph();
    CDepthGraph(const CDepthGraph&) = delete;
    CDepthGraph& operator=(const CDepthGraph&) = delete;

    bool Create(QWidget* host, int left, int top, int right, int bottom);
    void Resize(int left, int top, int right, int bottom);
    void ReleaseResources();

    // One record's depth and altitude, metres: stored, pages the view, redraws. A NaN depth is
    // skipped (nothing stored, nothing drawn).
    void AddSample(double depth, double altitude);
    void Redraw();

    void SetBackgroundColour(COLORREF colour);
    void SetDepthAxisColour(COLORREF colour);
    void SetHistoryLineColour(COLORREF colour);
    void SetCrossLinesColour(COLORREF colour);
    void SetTextColour(COLORREF colour);
    // Black is ignored; either way the vessel fill takes the vessel colour.
    void SetVesselColour(COLORREF colour);

    // --- Inspection ---
    const QImage& Picture() const { return picture_; }
    QRect Placement() const { return placement_; }
    int TopDepth() const { return top_; }
    int BottomDepth() const { return bottom_; }
    int VesselX() const { return vesselX_; }
    float CurrentDepth() const { return depth_; }
    float CurrentAltitude() const { return altitude_; }
    std::size_t HistoryCount() const { return count_; }
    float History(std::size_t i) const; // i = 0 the newest
    // The trail as last drawn: C points, newest first.
    const std::vector<QPoint>& Trail() const { return trail_; }
    COLORREF BackgroundColour() const { return background_; }
    COLORREF VesselColour() const { return vessel_; }
    COLORREF VesselFill() const { return vesselFill_; }
    COLORREF SeabedColour() const { return seabed_; }
    COLORREF AxisColour() const { return axis_; }
    COLORREF HistoryLineColour() const { return historyLine_; }
    COLORREF CrossLinesColour() const { return crossLines_; }
    COLORREF TextColour() const { return text_; }
    bool IsStale() const { return stale_; }
    std::uint64_t Redraws() const { return redraws_; }

private:
    void Page(double depth);

    QPointer<QWidget> host_;
    QRect placement_;
    int top_ = 0;
    int bottom_ = 30;
    int vesselX_ = 0;
    float depth_ = 0;
    float altitude_ = 0;
    std::array<float, kHistory> ring_{};
    std::size_t newest_ = 0; // ring index of the newest sample
    std::size_t count_ = 0;
    std::vector<QPoint> trail_;
    COLORREF background_ = RGB(150, 200, 255);
    COLORREF axis_ = RGB(255, 0, 0);
    COLORREF historyLine_ = RGB(255, 250, 250);
    COLORREF crossLines_ = RGB(55, 55, 255);
    COLORREF vessel_ = RGB(199, 198, 130);
    COLORREF vesselOutline_ = RGB(199, 198, 130); // the outline pen keeps the colour it was made in
    COLORREF vesselFill_ = RGB(200, 100, 55);
    COLORREF seabed_ = RGB(88, 71, 8);
    COLORREF text_ = RGB(0, 0, 0);
    QImage picture_;
    QFont scaleFont_;
    QFont labelFont_;
    CStaticTextCache texts_{256};  // depth numbers of the scale
    CStaticTextCache labels_{512}; // depth and altitude texts of the vessel
    bool created_ = false;
    bool stale_ = false;
    std::uint64_t redraws_ = 0;
};
