#pragma once
// Everything the map shows of a survey, fed as the data arrives, live or played back: the
// navigation fixes (the vehicle and its track) and the high-frequency side-scan lines with their
// facts (the swath and the mosaic). The map's plane is the UTM zone of the first usable position.
// Positions that are not usable or jump are left out of the track and the mosaic and counted.
// A line more than kFixQuiet seconds from the newest fix (none came: an XTF file carries its
// navigation in its pings) adds its own position to the track.

#include "geo/SonarGeometry.h"
#include "map/JumpFilter.h"
#include "map/MapProjection.h"
#include "map/SideScanMosaic.h"
#include "map/Track.h"

#include <memory>
#include <optional>
#include <vector>

struct SwathEdge {
    MapPoint port;
    MapPoint starboard;
    bool breakBefore = false;
};

class CMapSurvey {
public:
    static constexpr double kFixQuiet = 5.0; // s
    // A swath edge is kept every this many metres of the nadir's travel.
    static constexpr double kSwathStep = 1.0;

    explicit CMapSurvey(double cellSize = CSideScanMosaic::kDefaultCellSize,
                        std::size_t rawTileBudget = CMosaicGrid::kDefaultRawTiles);

    void AddFix(const geo::NavFix& fix);
    // `samples`: 2 x line.samplesPerSide bytes, port's far range first. False when the line was
    // not laid on the map (no usable position, range or altitude, or a jump).
    bool AddLine(const geo::LineFacts& line, const std::uint8_t* samples);

    // Starts again: no projection, track, swath or mosaic (the layback stays).
    void Clear();
    // The towfish this many metres behind the vehicle along its heading (settings/Layback.h):
    // the swath and the mosaic of the lines from now on lie there.
    void SetLayback(double metres) { layback_ = metres; }
    double Layback() const { return layback_; }
    // A new cell size empties the mosaic (it is built again from the lines that follow).
    void SetCellSize(double metres);
    double CellSize() const { return mosaic_->CellSize(); }

    const CMapProjection* Projection() const { return projection_ ? &*projection_ : nullptr; }
    const CTrack& Track() const { return track_; }
    const std::vector<SwathEdge>& Swath() const { return swath_; }
    CSideScanMosaic& Mosaic() { return *mosaic_; }
    const CSideScanMosaic& Mosaic() const { return *mosaic_; }
    // The newest kept position of the vehicle with its heading.
    const std::optional<geo::NavFix>& Vehicle() const { return vehicle_; }

    std::size_t LeftOut() const { return fixFilter_.LeftOut() + lineFilter_.LeftOut(); }
    std::size_t LinesLaid() const { return linesLaid_; }

    // The operator's survey area (map metres); empty: the track's bounding box.
    void SetSurveyArea(std::vector<MapPoint> polygon) { area_ = std::move(polygon); }
    const std::vector<MapPoint>& SurveyArea() const { return area_; }
    // The area the covered share is taken of: the survey area, else the track's bounding box.
    std::vector<MapPoint> ShareArea() const;
    // 0 to 1.
    double CoveredShare() const;

    // The swath's outline as polygons (port edge forward, starboard edge back), one a stretch,
    // closed by the newest line.
    std::vector<std::vector<MapPoint>> SwathOutlines() const;

private:
    bool EnsureProjection(const geo::GeoPoint& p);
    void AddTrackPoint(double time, const geo::GeoPoint& p, bool breakBefore);

    std::optional<CMapProjection> projection_;
    CJumpFilter fixFilter_;
    CJumpFilter lineFilter_;
    CTrack track_;
    std::vector<SwathEdge> swath_;  // an edge every kSwathStep
    std::optional<SwathEdge> head_; // the newest line, when it is not one of them
    std::unique_ptr<CSideScanMosaic> mosaic_;
    std::size_t rawTileBudget_;
    std::optional<geo::NavFix> vehicle_;
    double layback_ = 0.0;
    double lastFixTime_ = -1e300; // the newest kept fix's own time
    bool swathBreak_ = true;
    MapPoint lastNadir_;
    std::vector<MapPoint> area_;
    std::size_t linesLaid_ = 0;
};
