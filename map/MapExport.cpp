#include "map/MapExport.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct DatasetCloser {
    void operator()(GDALDataset* d) const { GDALClose(d); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

std::string LastError(const std::string& what) {
    const char* message = CPLGetLastErrorMsg();
    return what + (message && *message ? std::string(": ") + message : std::string());
}

// A file appears whole or not at all: written beside its place and renamed over it.
bool CloseAndRename(Dataset out, const std::string& part, const std::string& path, std::string* why) {
    CPLErrorReset();
    GDALClose(out.release());
    if (CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal) {
        *why = LastError("writing " + path + " failed");
        std::remove(part.c_str());
        return false;
    }
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        *why = "cannot rename " + part + " to " + path;
        std::remove(part.c_str());
        return false;
    }
    return true;
}

} // namespace

bool WriteMosaicGeoTiff(CMosaicGrid& grid, const CMapProjection& projection, const std::string& path,
                        std::string* why) {
    GDALAllRegister();
    const auto tiles = grid.Tiles();
    if (tiles.empty()) {
        *why = "the mosaic is empty";
        return false;
    }
    std::int64_t minI = 0, minJ = 0, maxI = 0, maxJ = 0;
    grid.CellBounds(minI, minJ, maxI, maxJ);
    constexpr int n = CMosaicGrid::kTileCells;
    const std::int64_t width = maxI - minI + 1;
    const std::int64_t height = maxJ - minJ + 1;
    if (width > 2'000'000'000 || height > 2'000'000'000) {
        *why = "the mosaic is too large for one file";
        return false;
    }
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    if (!driver) {
        *why = "GDAL has no GeoTIFF driver";
        return false;
    }
    const std::string blockX = "BLOCKXSIZE=" + std::to_string(n);
    const std::string blockY = "BLOCKYSIZE=" + std::to_string(n);
    const char* options[] = {"TILED=YES",        "COMPRESS=DEFLATE", "PREDICTOR=2",  "SPARSE_OK=TRUE",
                             "BIGTIFF=IF_SAFER", blockX.c_str(),     blockY.c_str(), nullptr};
    const std::string part = path + ".part";
    Dataset out(driver->Create(part.c_str(), static_cast<int>(width), static_cast<int>(height), 1, GDT_Byte,
                               const_cast<char**>(options)));
    if (!out) {
        *why = LastError("cannot create " + part);
        return false;
    }
    const double cell = grid.CellSize();
    // North up: the first row is the northmost.
    double transform[6] = {static_cast<double>(minI) * cell,     cell, 0,
                           static_cast<double>(maxJ + 1) * cell, 0,    -cell};
    out->SetGeoTransform(transform);
    OGRSpatialReference srs;
    srs.importFromEPSG(projection.Epsg());
    out->SetSpatialRef(&srs);
    GDALRasterBand* band = out->GetRasterBand(1);
    band->SetNoDataValue(kGeoTiffNoData);
    std::vector<std::uint8_t> cells(std::size_t{n} * n), window(std::size_t{n} * n);
    for (const auto& [ti, tj] : tiles) {
        if (!grid.ReadTile(ti, tj, cells.data(), kGeoTiffNoData, kGeoTiffNoData + 1)) {
            continue;
        }
        // The tile's cells within the filled bounds; tile rows run south to north, the raster's
        // north to south.
        const std::int64_t i0 = std::max(ti * n, minI), i1 = std::min(ti * n + n - 1, maxI);
        const std::int64_t j0 = std::max(tj * n, minJ), j1 = std::min(tj * n + n - 1, maxJ);
        if (i1 < i0 || j1 < j0) {
            continue;
        }
        const int w = static_cast<int>(i1 - i0 + 1), h = static_cast<int>(j1 - j0 + 1);
        for (int r = 0; r < h; ++r) {
            const std::int64_t j = j1 - r;
            const std::uint8_t* from = cells.data() + std::size_t(j - tj * n) * n + std::size_t(i0 - ti * n);
            std::copy(from, from + w, window.data() + std::size_t(r) * w);
        }
        const int x = static_cast<int>(i0 - minI), y = static_cast<int>(maxJ - j1);
        if (band->RasterIO(GF_Write, x, y, w, h, window.data(), w, h, GDT_Byte, 0, 0) != CE_None) {
            *why = LastError("writing " + path + " failed");
            return false;
        }
    }
    return CloseAndRename(std::move(out), part, path, why);
}

bool WriteTrackAndSwath(const CMapSurvey& survey, VectorFormat format, const std::string& path,
                        std::string* why) {
    GDALAllRegister();
    const CMapProjection* projection = survey.Projection();
    if (!projection || survey.Track().Points().empty()) {
        *why = "no track yet";
        return false;
    }
    GDALDriver* driver =
        GetGDALDriverManager()->GetDriverByName(format == VectorFormat::GeoJson ? "GeoJSON" : "KML");
    if (!driver) {
        *why = "GDAL has no driver for the format";
        return false;
    }
    // The drivers will not write over a file: a fresh one beside it, renamed over it at the end.
    const std::string part = path + ".part";
    std::remove(part.c_str());
    Dataset out(driver->Create(part.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!out) {
        *why = LastError("cannot create " + part);
        return false;
    }
    OGRSpatialReference wgs84;
    wgs84.importFromEPSG(4326);
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    OGRLayer* layer = out->CreateLayer("survey", &wgs84, wkbUnknown, nullptr);
    if (!layer) {
        *why = LastError("cannot create the layer in " + path);
        return false;
    }
    OGRFieldDefn name("name", OFTString);
    layer->CreateField(&name);

    OGRMultiLineString track;
    const auto& points = survey.Track().Points();
    for (std::size_t k = 0; k < points.size();) {
        OGRLineString stretch;
        do {
            stretch.addPoint(points[k].geo.longitude, points[k].geo.latitude);
            ++k;
        } while (k < points.size() && !points[k].breakBefore);
        if (stretch.getNumPoints() >= 2) {
            track.addGeometry(&stretch);
        }
    }
    OGRMultiPolygon swath;
    for (const auto& outline : survey.SwathOutlines()) {
        OGRLinearRing ring;
        for (const MapPoint& p : outline) {
            const geo::GeoPoint g = projection->Inverse(p);
            ring.addPoint(g.longitude, g.latitude);
        }
        ring.closeRings();
        OGRPolygon polygon;
        polygon.addRing(&ring);
        swath.addGeometry(&polygon);
    }
    const std::pair<const char*, OGRGeometry*> features[] = {{"track", &track}, {"swath", &swath}};
    for (const auto& [title, geometry] : features) {
        if (geometry->IsEmpty()) {
            continue;
        }
        OGRFeature feature(layer->GetLayerDefn());
        feature.SetField("name", title);
        feature.SetGeometry(geometry);
        if (layer->CreateFeature(&feature) != OGRERR_NONE) {
            *why = LastError("writing " + path + " failed");
            return false;
        }
    }
    return CloseAndRename(std::move(out), part, path, why);
}
