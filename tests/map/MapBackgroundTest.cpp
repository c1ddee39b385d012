#include "map/MapBackground.h"
#include "map/MapExport.h"

#include "MapTestSupport.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using maptest::kLatitude;
using maptest::kLongitude;

class MapBackgroundTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ =
            std::filesystem::temp_directory_path() / ("vesk_map_background_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
};

TEST_F(MapBackgroundTest, AGeoTiffChartIsDrawnAtItsPlace) {
    // A chart: the mosaic of lines heading north, echoes of 200, as a GeoTIFF.
    CMapSurvey survey(0.5);
    for (int k = 0; k < 40; ++k) {
        const geo::GeoPoint p = maptest::Direct(kLatitude, kLongitude, 0.0, k * 0.4);
        survey.AddLine(maptest::Line(p.latitude, p.longitude, 0.0, 10.0, 30.0, 300, 1.8e9 + k),
                       maptest::Flat(300, 200).data());
    }
    const std::string tif = (folder_ / "chart.tif").string();
    std::string why;
    ASSERT_TRUE(WriteMosaicGeoTiff(survey.Mosaic().Grid(), *survey.Projection(), tif, &why)) << why;

    const auto projection = CMapProjection::ForFirstPosition({kLatitude, kLongitude});
    auto chart = CMapBackground::Load(tif, *projection, &why);
    ASSERT_TRUE(chart) << why;
    EXPECT_TRUE(chart->IsRaster());
    MapView view{projection->Forward({kLatitude, kLongitude}), 0.25, 400, 300};
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::black);
    chart->Draw(image, view);
    const auto pixel = [&](double azimuth, double metres) {
        const geo::GeoPoint north = maptest::Direct(kLatitude, kLongitude, 0, 8);
        double x = 0, y = 0;
        view.ToScreen(maptest::Utm32(maptest::Direct(north.latitude, north.longitude, azimuth, metres)), x,
                      y);
        return qGray(image.pixel(static_cast<int>(x), static_cast<int>(y)));
    };
    EXPECT_NEAR(pixel(90, 15), 200, 8); // on the chart
    EXPECT_NEAR(pixel(270, 15), 200, 8);
    EXPECT_LT(pixel(90, 40), 20); // beyond it
}

TEST_F(MapBackgroundTest, AColourChartKeepsItsColours) {
    // 100 x 100 m of red, green and blue bands, its top left corner on the survey's first place.
    GDALAllRegister();
    const std::string tif = (folder_ / "colour.tif").string();
    const MapPoint corner = maptest::Utm32({kLatitude, kLongitude});
    {
        GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
        std::unique_ptr<GDALDataset> out(driver->Create(tif.c_str(), 100, 100, 3, GDT_Byte, nullptr));
        ASSERT_TRUE(out);
        double gt[6] = {corner.x, 1.0, 0, corner.y, 0, -1.0};
        out->SetGeoTransform(gt);
        OGRSpatialReference utm;
        utm.importFromEPSG(32632);
        out->SetSpatialRef(&utm);
        const std::uint8_t colour[3] = {220, 40, 10};
        std::vector<std::uint8_t> band(100 * 100);
        for (int b = 0; b < 3; ++b) {
            std::fill(band.begin(), band.end(), colour[b]);
            ASSERT_EQ(out->GetRasterBand(b + 1)->RasterIO(GF_Write, 0, 0, 100, 100, band.data(), 100, 100,
                                                          GDT_Byte, 0, 0),
                      CE_None);
        }
    }
    const auto projection = CMapProjection::ForFirstPosition({kLatitude, kLongitude});
    std::string why;
    auto chart = CMapBackground::Load(tif, *projection, &why);
    ASSERT_TRUE(chart) << why;
    MapView view{{corner.x + 50, corner.y - 50}, 0.5, 400, 400};
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::black);
    chart->Draw(image, view);
    const QRgb middle = image.pixel(200, 200);
    EXPECT_NEAR(qRed(middle), 220, 3);
    EXPECT_NEAR(qGreen(middle), 40, 3);
    EXPECT_NEAR(qBlue(middle), 10, 3);
    EXPECT_EQ(image.pixel(395, 200), qRgb(0, 0, 0)); // east of the chart
}

TEST_F(MapBackgroundTest, AShapefileIsDrawnAsLinesOnThePlane) {
    GDALAllRegister();
    const std::string shp = (folder_ / "coast.shp").string();
    const geo::GeoPoint a{kLatitude, kLongitude}, b = maptest::Direct(kLatitude, kLongitude, 60, 200);
    {
        GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
        std::unique_ptr<GDALDataset> out(driver->Create(shp.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
        ASSERT_TRUE(out);
        OGRSpatialReference wgs84;
        wgs84.importFromEPSG(4326);
        OGRLayer* layer = out->CreateLayer("coast", &wgs84, wkbLineString, nullptr);
        OGRFeature feature(layer->GetLayerDefn());
        OGRLineString line;
        line.addPoint(a.longitude, a.latitude);
        line.addPoint(b.longitude, b.latitude);
        feature.SetGeometry(&line);
        ASSERT_EQ(layer->CreateFeature(&feature), OGRERR_NONE);
    }
    const auto projection = CMapProjection::ForFirstPosition({kLatitude, kLongitude});
    std::string why;
    auto chart = CMapBackground::Load(shp, *projection, &why);
    ASSERT_TRUE(chart) << why;
    EXPECT_FALSE(chart->IsRaster());
    ASSERT_EQ(chart->Lines().size(), 1u);
    ASSERT_EQ(chart->Lines()[0].size(), 2u);
    const MapPoint want = maptest::Utm32(b);
    EXPECT_NEAR(chart->Lines()[0][1].x, want.x, 0.01);
    EXPECT_NEAR(chart->Lines()[0][1].y, want.y, 0.01);

    // A point layer: each point a dot at its place.
    const std::string marks = (folder_ / "marks.shp").string();
    const geo::GeoPoint buoy = maptest::Direct(kLatitude, kLongitude, 120, 30);
    {
        GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
        std::unique_ptr<GDALDataset> out(driver->Create(marks.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
        OGRSpatialReference wgs84;
        wgs84.importFromEPSG(4326);
        OGRLayer* layer = out->CreateLayer("marks", &wgs84, wkbPoint, nullptr);
        OGRFeature feature(layer->GetLayerDefn());
        OGRPoint point(buoy.longitude, buoy.latitude);
        feature.SetGeometry(&point);
        ASSERT_EQ(layer->CreateFeature(&feature), OGRERR_NONE);
    }
    auto dots = CMapBackground::Load(marks, *projection, &why);
    ASSERT_TRUE(dots) << why;
    MapView view{projection->Forward({kLatitude, kLongitude}), 0.25, 400, 400};
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::black);
    dots->Draw(image, view);
    double x = 0, y = 0;
    view.ToScreen(maptest::Utm32(buoy), x, y);
    int lit = 0;
    for (int dx = -3; dx <= 3; ++dx) {
        for (int dy = -3; dy <= 3; ++dy) {
            lit += qGray(image.pixel(static_cast<int>(x) + dx, static_cast<int>(y) + dy)) > 40 ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 3);
    EXPECT_EQ(qGray(image.pixel(200, 200)), 0);

    EXPECT_FALSE(CMapBackground::Load((folder_ / "none.tif").string(), *projection, &why));
    EXPECT_FALSE(why.empty());
}

} // namespace
