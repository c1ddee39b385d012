#include "map/MapImage.h"

#include "geo/Geodesy.h"
#include "map/MapBackground.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace {

QPointF Screen(const MapView& view, const MapPoint& p) {
    double x = 0, y = 0;
    view.ToScreen(p, x, y);
    return {x, y};
}

// The angle (degrees clockwise) from grid north on the plane to true north at a place.
double TrueNorthOnGrid(const CMapProjection& projection, const geo::GeoPoint& at) {
    const MapPoint a = projection.Forward(at);
    const MapPoint b = projection.Forward(geo::Destination(at, 0.0, 100.0));
    return std::atan2(b.x - a.x, b.y - a.y) * geo::kDegreesPerRadian;
}

// Screen polylines from map points: a point less than a pixel from the last one kept is left out,
// and so is a segment wholly outside the picture, so a long track costs what it shows.
class ScreenPath {
public:
    ScreenPath(QPainter& painter, const MapView& view)
        : painter_(painter), view_(view), bounds_(-8.0, -8.0, view.width + 16.0, view.height + 16.0) {}
    ~ScreenPath() { Break(); }

    void Add(const MapPoint& p) {
        const QPointF s = Screen(view_, p);
        if (!started_) {
            started_ = true;
            last_ = s;
            return;
        }
        const QRectF box = QRectF(last_, s).normalized().adjusted(-1, -1, 1, 1);
        if (!box.intersects(bounds_)) {
            Break();
            last_ = s;
            started_ = true;
            return;
        }
        if (std::fabs(s.x() - last_.x()) + std::fabs(s.y() - last_.y()) < 1.0) {
            return;
        }
        if (line_.isEmpty()) {
            line_ << last_;
        }
        line_ << s;
        last_ = s;
    }
    // Draws what was gathered; the next point starts a new line.
    void Break() {
        if (line_.size() >= 2) {
            painter_.drawPolyline(line_);
        }
        line_.clear();
        started_ = false;
    }

private:
    QPainter& painter_;
    const MapView& view_;
    QRectF bounds_;
    QPolygonF line_;
    QPointF last_;
    bool started_ = false;
};

} // namespace

QString CMapImage::DegreesText(double value, bool latitude, double step) {
    const char hemisphere = latitude ? (value < 0 ? 'S' : 'N') : (value < 0 ? 'W' : 'E');
    value = std::fabs(value);
    int degrees = static_cast<int>(std::floor(value + 1e-9));
    double minutes = (value - degrees) * 60.0;
    if (minutes > 59.9995) {
        ++degrees;
        minutes = 0;
    }
    const int decimals = step >= 1.0 / 60 - 1e-12 ? 0 : step >= 0.1 / 60 - 1e-12 ? 1 : 2;
    return QStringLiteral("%1\u00B0%2'%3")
        .arg(degrees)
        .arg(minutes, decimals ? 3 + decimals : 2, 'f', decimals, QLatin1Char('0'))
        .arg(QLatin1Char(hemisphere));
}

double CMapImage::GridStep(double spanDegrees, double maxLines) {
    // Degrees, then minutes, then tenths and hundredths of a minute.
    static constexpr double steps[] = {
        10,       5,        2,          1,          30 / 60.0,  20 / 60.0,   10 / 60.0,   5 / 60.0,
        2 / 60.0, 1 / 60.0, 0.5 / 60.0, 0.2 / 60.0, 0.1 / 60.0, 0.05 / 60.0, 0.02 / 60.0, 0.01 / 60.0};
    // The finest step that keeps to maxLines, else the coarsest.
    for (auto it = std::rbegin(steps); it != std::rend(steps); ++it) {
        if (spanDegrees / *it <= maxLines) {
            return *it;
        }
    }
    return steps[0];
}

double CMapImage::ScaleBarMetres(double metres) {
    if (!(metres > 0)) {
        return 0;
    }
    const double decade = std::pow(10.0, std::floor(std::log10(metres)));
    for (const double m : {5.0, 2.0, 1.0}) {
        if (m * decade <= metres * (1 + 1e-12)) {
            return m * decade;
        }
    }
    return decade;
}

QString CMapImage::ScaleBarText(double metres) {
    if (metres >= 1000) {
        return QStringLiteral("%1 km").arg(metres / 1000.0);
    }
    return QStringLiteral("%1 m").arg(metres);
}

void CMapImage::DrawMosaic(QImage& image, const MapView& view, CSideScanMosaic& mosaic) {
    CMosaicGrid& grid = mosaic.LevelFor(view.metresPerPixel);
    std::int64_t minI = 0, minJ = 0, maxI = 0, maxJ = 0;
    if (!grid.CellBounds(minI, minJ, maxI, maxJ)) {
        return;
    }
    grid.SetViewed(view.Visible());
    const double cell = grid.CellSize();
    const int w = image.width(), h = image.height();
    // Only the rows and columns the filled cells reach.
    const auto column = [&](double x) { return (x - view.centre.x) / view.metresPerPixel + w / 2.0; };
    const auto row = [&](double y) { return h / 2.0 - (y - view.centre.y) / view.metresPerPixel; };
    const int x0 = std::max(0, static_cast<int>(std::floor(column(minI * cell))));
    const int x1 = std::min(w, static_cast<int>(std::ceil(column((maxI + 1) * cell))));
    const int y0 = std::max(0, static_cast<int>(std::floor(row((maxJ + 1) * cell))));
    const int y1 = std::min(h, static_cast<int>(std::ceil(row(minJ * cell))));
    std::vector<std::int64_t> columns(static_cast<std::size_t>(std::max(0, x1 - x0)));
    for (int x = x0; x < x1; ++x) {
        columns[x - x0] = grid.CellOf(view.centre.x + (x + 0.5 - w / 2.0) * view.metresPerPixel);
    }
    for (int y = y0; y < y1; ++y) {
        const std::int64_t j = grid.CellOf(view.centre.y - (y + 0.5 - h / 2.0) * view.metresPerPixel);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = x0; x < x1; ++x) {
            if (const auto v = grid.AtCell(columns[x - x0], j)) {
                // A warm grey, as side scan is usually shown.
                const int g = *v;
                line[x] = qRgb(g, g * 15 / 16, g * 3 / 4);
            }
        }
    }
}

void CMapImage::Render(QImage& image, const MapView& view, CMapSurvey& survey,
                       const std::vector<MapContact>& contacts, const CMapBackground* background,
                       const MapLayers& layers) const {
    image.fill(kWater);
    const CMapProjection* projection = survey.Projection();
    if (background && projection) {
        background->Draw(image, view);
    }
    if (!projection) {
        return;
    }
    if (layers.mosaic) {
        DrawMosaic(image, view, survey.Mosaic());
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    if (const int w = image.width(), h = image.height(); layers.grid && w > 0 && h > 0) {
        // Lines of latitude and longitude, as curves on the plane, labelled at the edges.
        const geo::GeoPoint corners[] = {
            projection->Inverse(view.ToMap(0, 0)), projection->Inverse(view.ToMap(w, 0)),
            projection->Inverse(view.ToMap(0, h)), projection->Inverse(view.ToMap(w, h))};
        double minLat = 90, maxLat = -90, minLon = 360, maxLon = -360;
        for (const auto& c : corners) {
            minLat = std::min(minLat, c.latitude);
            maxLat = std::max(maxLat, c.latitude);
            minLon = std::min(minLon, c.longitude);
            maxLon = std::max(maxLon, c.longitude);
        }
        if (std::isfinite(minLat + maxLat + minLon + maxLon) && maxLat - minLat < 30 &&
            maxLon - minLon < 30) {
            const double latStep = GridStep(maxLat - minLat, h / 60.0);
            const double lonStep = GridStep(maxLon - minLon, w / 110.0);
            painter.setPen(QPen(QColor::fromRgba(kGrid), 1, Qt::DotLine));
            constexpr int pieces = 24;
            for (double lat = std::ceil(minLat / latStep) * latStep; lat <= maxLat; lat += latStep) {
                QPolygonF curve;
                for (int k = 0; k <= pieces; ++k) {
                    curve << Screen(view,
                                    projection->Forward({lat, minLon + (maxLon - minLon) * k / pieces}));
                }
                painter.drawPolyline(curve);
                const QPointF left = Screen(view, projection->Forward({lat, minLon}));
                // Clear of the longitudes along the top and the scale bar at the foot.
                if (left.y() > 30 && left.y() < h - 40) {
                    painter.drawText(QPointF(4, left.y() - 3), DegreesText(lat, true, latStep));
                }
            }
            for (double lon = std::ceil(minLon / lonStep) * lonStep; lon <= maxLon; lon += lonStep) {
                QPolygonF curve;
                for (int k = 0; k <= pieces; ++k) {
                    curve << Screen(view,
                                    projection->Forward({minLat + (maxLat - minLat) * k / pieces, lon}));
                }
                painter.drawPolyline(curve);
                const QPointF top = Screen(view, projection->Forward({maxLat, lon}));
                // Clear of the latitudes on the left and the north arrow on the right.
                if (top.x() > 70 && top.x() < w - 130) {
                    painter.drawText(QPointF(top.x() + 3, 14), DegreesText(lon, false, lonStep));
                }
            }
        }
    }

    if (layers.swath) {
        painter.setPen(QPen(QColor::fromRgba(kSwathEdge), 1));
        for (const auto& outline : survey.SwathOutlines()) {
            if (layers.mosaic) {
                // Over the mosaic the outline alone, so the seabed shows as it is.
                ScreenPath path(painter, view);
                for (const MapPoint& p : outline) {
                    path.Add(p);
                }
                path.Add(outline.front());
                continue;
            }
            QPolygonF polygon;
            for (const MapPoint& p : outline) {
                const QPointF s = Screen(view, p);
                if (polygon.isEmpty() ||
                    std::fabs(s.x() - polygon.back().x()) + std::fabs(s.y() - polygon.back().y()) >= 1.0) {
                    polygon << s;
                }
            }
            painter.setBrush(QColor::fromRgba(kSwath));
            painter.drawPolygon(polygon, Qt::WindingFill);
            painter.setBrush(Qt::NoBrush);
        }
    }

    if (const auto& area = survey.SurveyArea(); area.size() >= 3) {
        QPolygonF polygon;
        for (const MapPoint& p : area) {
            polygon << Screen(view, p);
        }
        painter.setPen(QPen(QColor::fromRgba(kArea), 2, Qt::DashLine));
        painter.drawPolygon(polygon);
    }

    if (layers.track) {
        painter.setPen(QPen(QColor::fromRgba(kTrack), 2));
        ScreenPath path(painter, view);
        for (const TrackPoint& p : survey.Track().Points()) {
            if (p.breakBefore) {
                path.Break();
            }
            path.Add(p.xy);
        }
    }

    for (const MapContact& contact : contacts) {
        const MapPoint p = projection->Forward(contact.position);
        if (!std::isfinite(p.x)) {
            continue;
        }
        const QPointF s = Screen(view, p);
        painter.setPen(QPen(QColor::fromRgba(kContact), 2));
        painter.drawEllipse(s, 6, 6);
        painter.drawLine(s + QPointF(-9, 0), s + QPointF(-3, 0));
        painter.drawLine(s + QPointF(3, 0), s + QPointF(9, 0));
        painter.drawText(s + QPointF(9, -7), QString::number(contact.number));
    }

    if (const auto& vehicle = survey.Vehicle()) {
        const geo::GeoPoint at{vehicle->latitude, vehicle->longitude};
        const QPointF s = Screen(view, projection->Forward(at));
        const double angle = vehicle->heading + TrueNorthOnGrid(*projection, at);
        painter.save();
        painter.translate(s);
        painter.rotate(angle);
        QPolygonF arrow;
        arrow << QPointF(0, -14) << QPointF(8, 10) << QPointF(0, 5) << QPointF(-8, 10);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(QColor::fromRgba(kVehicle));
        painter.drawPolygon(arrow);
        painter.restore();
        painter.setBrush(Qt::NoBrush);
    }

    const int w = image.width(), h = image.height();
    // Scale bar, bottom left: a round length of about a fifth of the width.
    const double metres = ScaleBarMetres(w * view.metresPerPixel / 5.0);
    if (metres > 0) {
        const double pixels = metres / view.metresPerPixel;
        const QPointF a(12, h - 14), b(12 + pixels, h - 14);
        painter.setPen(QPen(Qt::white, 3));
        painter.drawLine(a, b);
        painter.drawLine(a + QPointF(0, -5), a + QPointF(0, 3));
        painter.drawLine(b + QPointF(0, -5), b + QPointF(0, 3));
        painter.drawText(a + QPointF(0, -8), ScaleBarText(metres));
    }

    // North arrow, top right, pointing to true north at the view's middle.
    const double north = TrueNorthOnGrid(*projection, projection->Inverse(view.centre));
    painter.save();
    painter.translate(w - 28, 44);
    painter.rotate(north);
    QPolygonF needle;
    needle << QPointF(0, -18) << QPointF(7, 10) << QPointF(0, 5) << QPointF(-7, 10);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawPolygon(needle);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(-8, -36, 16, 16), Qt::AlignCenter, QStringLiteral("N"));
    painter.restore();
}
