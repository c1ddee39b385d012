#pragma once
// The map's picture, drawn into a QImage: a chart background when one is loaded, the side-scan
// mosaic, the swath each line covered, the survey area, the track, the contacts with their
// numbers, the vehicle pointing along its heading, a latitude/longitude grid, a scale bar and a
// north arrow.

#include "map/MapSurvey.h"
#include "map/MapView.h"

#include <QImage>
#include <QString>

#include <vector>

class CMapBackground;

struct MapContact {
    int number = 0;
    geo::GeoPoint position;
};

struct MapLayers {
    bool mosaic = true;
    bool swath = true;
    bool track = true;
    bool grid = true;
};

class CMapImage {
public:
    static constexpr QRgb kWater = 0xFF1B2A38;
    static constexpr QRgb kTrack = 0xFFFFD040;
    static constexpr QRgb kSwath = 0x5040A0FF; // translucent
    static constexpr QRgb kSwathEdge = 0xFF60B0FF;
    static constexpr QRgb kVehicle = 0xFFFF5030;
    static constexpr QRgb kContact = 0xFFFF40C0;
    static constexpr QRgb kArea = 0xFF50FF80;
    static constexpr QRgb kGrid = 0xFF6C7C8C;

    // Draws the whole picture over `image` (its size is the view's).
    void Render(QImage& image, const MapView& view, CMapSurvey& survey,
                const std::vector<MapContact>& contacts, const CMapBackground* background,
                const MapLayers& layers = {}) const;

    // The mosaic alone: each pixel the cell under its middle, of the coarsest level whose cells are
    // no larger than a pixel; pixels of no cell are left as they are.
    static void DrawMosaic(QImage& image, const MapView& view, CSideScanMosaic& mosaic);

    // The grid's spacing in degrees along a side of the view `spanDegrees` long: the finest round
    // step (degrees, minutes, tenths and hundredths of a minute) with at most maxLines lines.
    static double GridStep(double spanDegrees, double maxLines);
    // A scale bar's length in metres: the round length (1, 2 or 5 x 10^n) nearest below `metres`.
    static double ScaleBarMetres(double metres);
    static QString ScaleBarText(double metres);
    // A grid line's label: degrees and minutes with as many decimals of a minute as the step
    // needs, and the hemisphere ("59°24.6'N").
    static QString DegreesText(double value, bool latitude, double step);
};
