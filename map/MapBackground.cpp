#include "map/MapBackground.h"

#include <gdal_priv.h>
#include <gdalwarper.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

void Flatten(const OGRGeometry* g, OGRCoordinateTransformation& to, std::vector<std::vector<MapPoint>>& lines,
             std::vector<MapPoint>& points) {
    if (!g) {
        return;
    }
    const auto type = wkbFlatten(g->getGeometryType());
    if (type == wkbPoint) {
        auto* p = g->toPoint();
        double x = p->getX(), y = p->getY();
        if (to.Transform(1, &x, &y)) {
            points.push_back({x, y});
        }
    } else if (type == wkbLineString || type == wkbLinearRing) {
        const auto* line = g->toSimpleCurve();
        std::vector<MapPoint> out;
        for (int k = 0; k < line->getNumPoints(); ++k) {
            double x = line->getX(k), y = line->getY(k);
            if (to.Transform(1, &x, &y)) {
                out.push_back({x, y});
            }
        }
        if (out.size() >= 2) {
            lines.push_back(std::move(out));
        }
    } else if (type == wkbPolygon) {
        const auto* polygon = g->toPolygon();
        for (const auto* ring : *polygon) {
            Flatten(ring, to, lines, points);
        }
    } else if (OGR_GT_IsSubClassOf(type, wkbGeometryCollection)) {
        for (const auto* part : *g->toGeometryCollection()) {
            Flatten(part, to, lines, points);
        }
    }
}

} // namespace

CMapBackground::~CMapBackground() {
    if (raster_) {
        GDALClose(raster_);
    }
    if (source_) {
        GDALClose(source_);
    }
}

std::unique_ptr<CMapBackground> CMapBackground::Load(const std::string& path,
                                                     const CMapProjection& projection, std::string* why) {
    GDALAllRegister();
    std::unique_ptr<CMapBackground> background(new CMapBackground);
    background->path_ = path;
    auto* source = GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_VECTOR | GDAL_OF_READONLY);
    if (!source) {
        *why = "cannot read " + path;
        return nullptr;
    }
    background->source_ = source;
    OGRSpatialReference plane;
    plane.importFromEPSG(projection.Epsg());
    plane.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    if (source->GetRasterCount() > 0) {
        if (!source->GetSpatialRef()) {
            *why = path + " does not say where it lies";
            return nullptr;
        }
        char* wkt = nullptr;
        plane.exportToWkt(&wkt);
        background->raster_ = static_cast<GDALDataset*>(
            GDALAutoCreateWarpedVRT(source, nullptr, wkt, GRA_Bilinear, 0.125, nullptr));
        CPLFree(wkt);
        if (!background->raster_) {
            *why = "cannot place " + path + " on the map";
            return nullptr;
        }
        return background;
    }
    for (OGRLayer* layer : source->GetLayers()) {
        const OGRSpatialReference* from = layer->GetSpatialRef();
        if (!from) {
            continue;
        }
        OGRSpatialReference source = *from;
        source.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        std::unique_ptr<OGRCoordinateTransformation> to(OGRCreateCoordinateTransformation(&source, &plane));
        if (!to) {
            continue;
        }
        for (auto& feature : *layer) {
            Flatten(feature->GetGeometryRef(), *to, background->lines_, background->points_);
        }
    }
    if (background->lines_.empty() && background->points_.empty()) {
        *why = path + " holds nothing the map can place";
        return nullptr;
    }
    return background;
}

void CMapBackground::Draw(QImage& image, const MapView& view) const {
    if (raster_) {
        DrawRaster(image, view);
        return;
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(kLines), 1));
    const MapRect visible = view.Visible();
    for (const auto& line : lines_) {
        QPolygonF polyline;
        bool near = false;
        for (const MapPoint& p : line) {
            double x = 0, y = 0;
            view.ToScreen(p, x, y);
            polyline << QPointF(x, y);
            near |= visible.Contains(p.x, p.y);
        }
        if (near || line.size() > 2) {
            painter.drawPolyline(polyline);
        }
    }
    for (const MapPoint& p : points_) {
        double x = 0, y = 0;
        view.ToScreen(p, x, y);
        painter.drawEllipse(QPointF(x, y), 2, 2);
    }
}

void CMapBackground::DrawRaster(QImage& image, const MapView& view) const {
    double gt[6];
    if (raster_->GetGeoTransform(gt) != CE_None || gt[2] != 0 || gt[4] != 0) {
        return;
    }
    const int sw = raster_->GetRasterXSize(), sh = raster_->GetRasterYSize();
    const MapRect v = view.Visible();
    // The raster's pixels the view covers, clipped to the raster.
    const double c0 = (v.minX - gt[0]) / gt[1], c1 = (v.maxX - gt[0]) / gt[1];
    const double r0 = (v.maxY - gt[3]) / gt[5], r1 = (v.minY - gt[3]) / gt[5];
    const int x0 = std::max(0, static_cast<int>(std::floor(c0))),
              x1 = std::min(sw, static_cast<int>(std::ceil(c1)));
    const int y0 = std::max(0, static_cast<int>(std::floor(r0))),
              y1 = std::min(sh, static_cast<int>(std::ceil(r1)));
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    // Where that window lands on the screen, and at how many screen pixels.
    double sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
    view.ToScreen({gt[0] + x0 * gt[1], gt[3] + y0 * gt[5]}, sx0, sy0);
    view.ToScreen({gt[0] + x1 * gt[1], gt[3] + y1 * gt[5]}, sx1, sy1);
    const int ow = std::clamp(static_cast<int>(std::lround(sx1 - sx0)), 1, 4 * std::max(1, image.width()));
    const int oh = std::clamp(static_cast<int>(std::lround(sy1 - sy0)), 1, 4 * std::max(1, image.height()));
    const int bands = std::min(raster_->GetRasterCount(), 3);
    std::vector<std::uint8_t> pixels(std::size_t(ow) * oh * 3);
    GDALRasterBand* first = raster_->GetRasterBand(1);
    const GDALColorTable* colours = bands == 1 ? first->GetColorTable() : nullptr;
    int hasNoData = 0;
    const double noData = first->GetNoDataValue(&hasNoData);
    for (int b = 0; b < 3; ++b) {
        GDALRasterBand* band = raster_->GetRasterBand(bands >= 3 ? b + 1 : 1);
        if (band->RasterIO(GF_Read, x0, y0, x1 - x0, y1 - y0, pixels.data() + b, ow, oh, GDT_Byte, 3, 3 * ow,
                           nullptr) != CE_None) {
            return;
        }
    }
    QImage tile(ow, oh, QImage::Format_ARGB32);
    for (int y = 0; y < oh; ++y) {
        auto* line = reinterpret_cast<QRgb*>(tile.scanLine(y));
        for (int x = 0; x < ow; ++x) {
            const std::uint8_t* p = pixels.data() + (std::size_t(y) * ow + x) * 3;
            if (hasNoData && p[0] == noData && bands < 3) {
                line[x] = 0;
            } else if (colours) {
                const GDALColorEntry* e = colours->GetColorEntry(p[0]);
                line[x] = e ? qRgba(e->c1, e->c2, e->c3, e->c4) : qRgb(p[0], p[0], p[0]);
            } else {
                line[x] = qRgb(p[0], p[1], p[2]);
            }
        }
    }
    QPainter painter(&image);
    painter.drawImage(QPointF(sx0, sy0), tile);
}
