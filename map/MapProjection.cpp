#include "map/MapProjection.h"

#include <proj.h>

#include <cmath>
#include <limits>

struct CMapProjection::Proj {
    PJ_CONTEXT* context = nullptr;
    PJ* transform = nullptr;
    ~Proj() {
        if (transform) {
            proj_destroy(transform);
        }
        if (context) {
            proj_context_destroy(context);
        }
    }
};

int CMapProjection::ZoneOf(const geo::GeoPoint& p) {
    double lon = std::fmod(p.longitude + 180.0, 360.0);
    if (lon < 0) {
        lon += 360.0;
    }
    const int zone = static_cast<int>(lon / 6.0) + 1;
    return zone > 60 ? 60 : zone;
}

std::optional<CMapProjection> CMapProjection::ForFirstPosition(const geo::GeoPoint& first) {
    if (!geo::IsUsablePosition(first.latitude, first.longitude)) {
        return std::nullopt;
    }
    const int zone = ZoneOf(first);
    const bool north = first.latitude >= 0;
    auto proj = std::make_unique<Proj>();
    proj->context = proj_context_create();
    if (!proj->context) {
        return std::nullopt;
    }
    // The map is offline: no grids fetched from the network.
    proj_context_set_enable_network(proj->context, 0);
    const std::string target = "EPSG:" + std::to_string(EpsgOf(zone, north));
    PJ* raw = proj_create_crs_to_crs(proj->context, "EPSG:4326", target.c_str(), nullptr);
    if (!raw) {
        return std::nullopt;
    }
    // Longitude first, easting first, whatever the authorities' axis order.
    proj->transform = proj_normalize_for_visualization(proj->context, raw);
    proj_destroy(raw);
    if (!proj->transform) {
        return std::nullopt;
    }
    return CMapProjection(std::move(proj), zone, north);
}

CMapProjection::CMapProjection(std::unique_ptr<Proj> proj, int zone, bool north)
    : proj_(std::move(proj)), zone_(zone), north_(north), epsg_(EpsgOf(zone, north)) {}
CMapProjection::CMapProjection(CMapProjection&&) noexcept = default;
CMapProjection& CMapProjection::operator=(CMapProjection&&) noexcept = default;
CMapProjection::~CMapProjection() = default;

std::string CMapProjection::Name() const {
    return "WGS 84 / UTM zone " + std::to_string(zone_) + (north_ ? "N" : "S");
}

MapPoint CMapProjection::Forward(const geo::GeoPoint& p) const {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    if (!geo::IsUsablePosition(p.latitude, p.longitude)) {
        return {nan, nan};
    }
    const PJ_COORD out = proj_trans(proj_->transform, PJ_FWD, proj_coord(p.longitude, p.latitude, 0, 0));
    if (!std::isfinite(out.xy.x) || !std::isfinite(out.xy.y)) {
        return {nan, nan};
    }
    return {out.xy.x, out.xy.y};
}

geo::GeoPoint CMapProjection::Inverse(const MapPoint& p) const {
    const PJ_COORD out = proj_trans(proj_->transform, PJ_INV, proj_coord(p.x, p.y, 0, 0));
    return {out.lp.phi, out.lp.lam};
}
