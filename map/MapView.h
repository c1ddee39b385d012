#pragma once
// What part of the map's plane a picture shows: its middle, metres per pixel and pixel size,
// north up. Screen y grows downwards, northings upwards.

#include "map/MapProjection.h"
#include "map/MosaicGrid.h"

#include <algorithm>
#include <cmath>

struct MapView {
    static constexpr double kMinScale = 0.02;   // m per pixel, zoomed in
    static constexpr double kMaxScale = 2000.0; // zoomed out
    MapPoint centre;
    double metresPerPixel = 0.5;
    int width = 0;
    int height = 0;

    MapPoint ToMap(double px, double py) const {
        return {centre.x + (px - width / 2.0) * metresPerPixel,
                centre.y - (py - height / 2.0) * metresPerPixel};
    }
    void ToScreen(const MapPoint& p, double& px, double& py) const {
        px = width / 2.0 + (p.x - centre.x) / metresPerPixel;
        py = height / 2.0 - (p.y - centre.y) / metresPerPixel;
    }
    MapRect Visible() const {
        const MapPoint a = ToMap(0, height), b = ToMap(width, 0);
        return {a.x, a.y, b.x, b.y};
    }
    // Zooms by `factor` (above 1 zooms out) keeping the map point under (px, py) where it is.
    void ZoomAround(double px, double py, double factor) {
        const MapPoint under = ToMap(px, py);
        metresPerPixel = std::clamp(metresPerPixel * factor, kMinScale, kMaxScale);
        centre.x = under.x - (px - width / 2.0) * metresPerPixel;
        centre.y = under.y + (py - height / 2.0) * metresPerPixel;
    }
    void PanByPixels(double dx, double dy) {
        centre.x -= dx * metresPerPixel;
        centre.y += dy * metresPerPixel;
    }
};
