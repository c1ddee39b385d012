#pragma once
// A chart the operator has, drawn under the map: a raster (GeoTIFF or any raster GDAL reads,
// warped onto the map's plane as it is drawn) or vector data (a shapefile or any vector GDAL reads,
// its lines and outlines brought onto the plane once on loading). The file must say its reference
// system.

#include "map/MapProjection.h"
#include "map/MapView.h"

#include <QImage>

#include <memory>
#include <string>
#include <vector>

class GDALDataset;

class CMapBackground {
public:
    static constexpr QRgb kLines = 0xFFB0C8A0;

    // Nothing, with the reason, when GDAL cannot read the file or place it.
    static std::unique_ptr<CMapBackground> Load(const std::string& path, const CMapProjection& projection,
                                                std::string* why);
    ~CMapBackground();
    CMapBackground(const CMapBackground&) = delete;
    CMapBackground& operator=(const CMapBackground&) = delete;

    void Draw(QImage& image, const MapView& view) const;

    const std::string& Path() const { return path_; }
    bool IsRaster() const { return raster_ != nullptr; }
    // The vector data's lines on the plane (rings of outlines included).
    const std::vector<std::vector<MapPoint>>& Lines() const { return lines_; }

private:
    CMapBackground() = default;
    void DrawRaster(QImage& image, const MapView& view) const;

    std::string path_;
    GDALDataset* source_ = nullptr;
    GDALDataset* raster_ = nullptr; // the source warped onto the plane
    std::vector<std::vector<MapPoint>> lines_;
    std::vector<MapPoint> points_;
};
