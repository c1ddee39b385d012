// Renders the Map window during a simulated survey into a folder (docs/screenshots/ by the
// map_screenshots target): the first line's boulders and wreck with the mosaic, swath, track and
// contacts close up, the lawnmower after its first turns zoomed out with a survey area drawn, and
// the mosaic exported as GeoTIFF and rendered by GDAL's own gdal_translate.
//
//     vesk_map_screenshots FOLDER

#include "SaveImage.h"
#include "ToolSupport.h"
#include "map/MapDlg.h"
#include "map/MapExport.h"
#include "map/SimulatedSideScan.h" // tests/map

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// The wrecks and the larger boulders the side scan covered, from the truth file, as numbered
// contacts.
std::vector<MapContact> ContactsFrom(const std::string& truthPath, CMapSurvey& survey,
                                     geo::GeoPoint* wreck = nullptr) {
    std::vector<MapContact> contacts;
    std::ifstream in(truthPath);
    std::string row;
    std::getline(in, row);
    while (std::getline(in, row)) {
        std::stringstream fields(row);
        std::string f[6];
        for (auto& field : f) {
            std::getline(fields, field, ',');
        }
        const geo::GeoPoint at{std::stod(f[2]), std::stod(f[3])};
        const MapPoint xy = survey.Projection()->Forward(at);
        if ((f[1] == "wreck" || (f[1] == "boulder" && std::stod(f[5]) >= 2.0)) &&
            survey.Mosaic().Coverage().Covered(xy.x, xy.y)) {
            contacts.push_back({std::stoi(f[0]), at});
        }
        if (wreck && f[1] == "wreck") {
            *wreck = at;
        }
    }
    return contacts;
}

// Survey time from `from` to `to` seconds at `rate` pings a second (a fix with every ping).
void Run(maptest::SimulatedSideScan& sim, CMapDlg& map, double from, double to, double rate) {
    for (auto i = static_cast<std::uint64_t>(from * rate); i < to * rate; ++i) {
        const double t = i / rate;
        const geo::LineFacts facts = sim.Ping(i, t);
        map.AddFix(*facts.nav);
        map.AddLine(facts, sim.Line());
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDir out;
    if (const int status = OutputFolderArgument(argc, argv, &out)) {
        return status;
    }
    QTemporaryDir scratch;
    const std::string truth = scratch.path().toStdString() + "/targets.csv";

    maptest::SimulatedSideScan sim(1, 60);
    std::string why;
    if (!sim.WriteTruth(truth, &why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    CMapDlg map;
    map.Create();
    map.resize(1000, 720);
    map.show();
    QApplication::processEvents();
    bool ok = true;

    // Close up on the wreck the first line passes, with the boulders beside it.
    Run(sim, map, 0, 95, 10);
    geo::GeoPoint wreck;
    map.Redraw(); // the view goes to the vehicle on the first picture
    map.SetContacts(ContactsFrom(truth, map.Survey(), &wreck));
    map.SetFollowing(false);
    map.View().metresPerPixel = 0.12;
    map.View().centre = map.Survey().Projection()->Forward(wreck);
    map.Redraw();
    ok &= SaveWidget(&map, out, "map-mosaic.png");

    // Zoomed out after the first turn and the second line, a survey area around the first line.
    Run(sim, map, 95, 900, 10);
    map.SetContacts(ContactsFrom(truth, map.Survey()));
    map.View().metresPerPixel = 1.4;
    map.SetFollowing(false);
    const auto& plan = sim.Plan();
    double n0, e0, n1, e1;
    vesksim::FirstLinePoint(plan, 120, -70, n0, e0);
    vesksim::FirstLinePoint(plan, 700, 70, n1, e1);
    const auto* projection = map.Survey().Projection();
    const auto corner = [&](double along, double starboard) {
        double north = 0, east = 0, latitude = 0, longitude = 0;
        vesksim::FirstLinePoint(plan, along, starboard, north, east);
        vesksim::LocalToGeographic(plan, north, east, latitude, longitude);
        return projection->Forward({latitude * geo::kDegreesPerRadian, longitude * geo::kDegreesPerRadian});
    };
    map.Survey().SetSurveyArea({corner(150, -55), corner(700, -55), corner(700, 55), corner(150, 55)});
    const MapPoint a = corner(150, 0), b = corner(700, 0);
    map.View().centre = {(a.x + b.x) / 2 + 20, (a.y + b.y) / 2 + 60};
    map.Redraw();
    ok &= SaveWidget(&map, out, "map-survey.png");

    // The mosaic as GeoTIFF, drawn by GDAL's own tool.
    const std::string tif = scratch.path().toStdString() + "/mosaic.tif";
    if (!WriteMosaicGeoTiff(map.Survey().Mosaic().Grid(), *projection, tif, &why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    const QString png = out.filePath(QStringLiteral("map-geotiff.png"));
    const int status = QProcess::execute(QStringLiteral("gdal_translate"),
                                         {"-q", "-of", "PNG", "-outsize", "12.5%", "12.5%", "-r", "average",
                                          QString::fromStdString(tif), png});
    if (status != 0) {
        std::fprintf(stderr, "gdal_translate failed (%d)\n", status);
        return 1;
    }
    QFile::remove(png + ".aux.xml");
    std::printf("%s\n", qPrintable(png));
    QProcess info;
    info.start(QStringLiteral("gdalinfo"), {QString::fromStdString(tif)});
    info.waitForFinished();
    std::printf("%s", info.readAllStandardOutput().constData());
    return ok ? 0 : 1;
}
