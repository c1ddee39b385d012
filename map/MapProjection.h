#pragma once
// The plane the map and its mosaic are built in: the UTM zone of the survey's first position on
// WGS84 (north or south by its hemisphere), through PROJ. Eastings and northings in metres.

#include "geo/GeoPoint.h"

#include <memory>
#include <optional>
#include <string>

struct MapPoint {
    double x = 0; // easting, m
    double y = 0; // northing, m
};

class CMapProjection {
public:
    // The zone of a position: 1 to 60 from longitude -180 eastward, 6 degrees each.
    static int ZoneOf(const geo::GeoPoint& p);
    // EPSG code of WGS84 / UTM zone `zone`, north (326zz) or south (327zz).
    static int EpsgOf(int zone, bool north) { return (north ? 32600 : 32700) + zone; }

    // The projection for a survey that starts at `first`; nothing for an unusable position or
    // when PROJ cannot make it.
    static std::optional<CMapProjection> ForFirstPosition(const geo::GeoPoint& first);

    CMapProjection(CMapProjection&&) noexcept;
    CMapProjection& operator=(CMapProjection&&) noexcept;
    ~CMapProjection();

    int Epsg() const { return epsg_; }
    int Zone() const { return zone_; }
    bool North() const { return north_; }
    // "WGS 84 / UTM zone 32N"
    std::string Name() const;

    // NaN coordinates for a position PROJ cannot take.
    MapPoint Forward(const geo::GeoPoint& p) const;
    geo::GeoPoint Inverse(const MapPoint& p) const;

private:
    struct Proj;
    CMapProjection(std::unique_ptr<Proj> proj, int zone, bool north);
    std::unique_ptr<Proj> proj_;
    int zone_ = 0;
    bool north_ = true;
    int epsg_ = 0;
};
