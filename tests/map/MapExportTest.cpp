#include "map/MapExport.h"

#include "MapTestSupport.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace {

using maptest::kLatitude;
using maptest::kLongitude;

struct Closer {
    void operator()(GDALDataset* d) const { GDALClose(d); }
};
using Dataset = std::unique_ptr<GDALDataset, Closer>;

class MapExport : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("vesk_map_export_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Three runs of 20 lines heading north, 0.2 m apart, all echoes of one value in each run:
    // 40, then 90, then 0.
    void Survey(CMapSurvey& survey) {
        for (int k = 0; k < 60; ++k) {
            const geo::GeoPoint p = maptest::Direct(kLatitude, kLongitude, 0.0, k * 0.2);
            const geo::LineFacts line =
                maptest::Line(p.latitude, p.longitude, 0.0, 10.0, 30.0, 300, 1.8e9 + k * 0.1);
            survey.AddFix(*line.nav);
            const std::uint8_t value = k < 20 ? 40 : k < 40 ? 90 : 0;
            ASSERT_TRUE(survey.AddLine(line, maptest::Flat(300, value).data()));
            for (const double azimuth : {-90.0, 90.0}) {
                const double ground = std::sqrt(30.0 * 30.0 - 10.0 * 10.0);
                const MapPoint end =
                    maptest::Utm32(maptest::Direct(p.latitude, p.longitude, azimuth, ground));
                minX_ = std::min(minX_, end.x);
                maxX_ = std::max(maxX_, end.x);
                minY_ = std::min(minY_, end.y);
                maxY_ = std::max(maxY_, end.y);
            }
        }
    }

    std::filesystem::path folder_;
    double minX_ = 1e300, maxX_ = -1e300, minY_ = 1e300, maxY_ = -1e300;
};

TEST_F(MapExport, TheGeoTiffLandsOnItsCornersWithTheMosaicsValues) {
    CMapSurvey survey(0.25);
    Survey(survey);
    const std::string path = (folder_ / "mosaic.tif").string();
    std::string why;
    ASSERT_TRUE(WriteMosaicGeoTiff(survey.Mosaic().Grid(), *survey.Projection(), path, &why)) << why;
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));

    GDALAllRegister();
    Dataset in(GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
    ASSERT_TRUE(in);
    const OGRSpatialReference* srs = in->GetSpatialRef();
    ASSERT_TRUE(srs);
    EXPECT_STREQ(srs->GetAuthorityCode(nullptr), "32632");
    double gt[6];
    ASSERT_EQ(in->GetGeoTransform(gt), CE_None);
    EXPECT_DOUBLE_EQ(gt[1], 0.25);
    EXPECT_DOUBLE_EQ(gt[5], -0.25);
    const double west = gt[0], north = gt[3];
    const double east = west + gt[1] * in->GetRasterXSize(), south = north + gt[5] * in->GetRasterYSize();
    EXPECT_NEAR(west, minX_, 0.25);
    EXPECT_NEAR(east, maxX_, 0.25);
    EXPECT_NEAR(south, minY_, 0.25);
    EXPECT_NEAR(north, maxY_, 0.25);

    GDALRasterBand* band = in->GetRasterBand(1);
    int hasNoData = 0;
    EXPECT_EQ(band->GetNoDataValue(&hasNoData), 0.0);
    EXPECT_TRUE(hasNoData);
    int bx = 0, by = 0;
    band->GetBlockSize(&bx, &by);
    EXPECT_EQ(bx, 256);
    EXPECT_EQ(by, 256);
    const char* compression = in->GetMetadataItem("COMPRESSION", "IMAGE_STRUCTURE");
    ASSERT_TRUE(compression);
    EXPECT_STREQ(compression, "DEFLATE");

    // Every pixel is its mosaic cell, north up: the first row the northmost cells.
    std::vector<std::uint8_t> raster(std::size_t(in->GetRasterXSize()) * in->GetRasterYSize());
    ASSERT_EQ(band->RasterIO(GF_Read, 0, 0, in->GetRasterXSize(), in->GetRasterYSize(), raster.data(),
                             in->GetRasterXSize(), in->GetRasterYSize(), GDT_Byte, 0, 0),
              CE_None);
    CMosaicGrid& grid = survey.Mosaic().Grid();
    int filled = 0;
    for (int row = 0; row < in->GetRasterYSize(); ++row) {
        for (int column = 0; column < in->GetRasterXSize(); ++column) {
            const auto cell = grid.At(west + (column + 0.5) * 0.25, north - (row + 0.5) * 0.25);
            const int want = cell ? std::max<int>(*cell, 1) : 0;
            ASSERT_EQ(raster[std::size_t(row) * in->GetRasterXSize() + column], want) << row << " " << column;
            filled += cell ? 1 : 0;
        }
    }
    EXPECT_GT(filled, 1000);

    // In the middle of each run, 10 m abeam; and beyond the far range to the east.
    const struct {
        double along, azimuth, abeam;
        int value;
    } points[] = {{2.0, 90.0, 10.0, 40}, {6.0, -90.0, 10.0, 90}, {10.0, 90.0, 20.0, 1}, {6.0, 90.0, 40.0, 0}};
    for (const auto& p : points) {
        const geo::GeoPoint nadir = maptest::Direct(kLatitude, kLongitude, 0.0, p.along);
        const MapPoint xy =
            maptest::Utm32(maptest::Direct(nadir.latitude, nadir.longitude, p.azimuth, p.abeam));
        const auto column = static_cast<int>(std::floor((xy.x - gt[0]) / gt[1]));
        const auto row = static_cast<int>(std::floor((xy.y - gt[3]) / gt[5]));
        std::uint8_t got = 123;
        if (column >= 0 && row >= 0 && column < in->GetRasterXSize() && row < in->GetRasterYSize()) {
            ASSERT_EQ(band->RasterIO(GF_Read, column, row, 1, 1, &got, 1, 1, GDT_Byte, 0, 0), CE_None);
        } else {
            got = 0;
        }
        EXPECT_EQ(got, p.value) << p.along << " " << p.abeam;
    }
}

TEST_F(MapExport, AnEmptyMosaicOrAnUnwritableFolderIsRefused) {
    CMapSurvey survey(0.25);
    std::string why;
    const auto projection = CMapProjection::ForFirstPosition({kLatitude, kLongitude});
    EXPECT_FALSE(WriteMosaicGeoTiff(survey.Mosaic().Grid(), *projection, (folder_ / "a.tif").string(), &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(WriteTrackAndSwath(survey, VectorFormat::GeoJson, (folder_ / "a.geojson").string(), &why));
    Survey(survey);
    why.clear();
    EXPECT_FALSE(WriteMosaicGeoTiff(survey.Mosaic().Grid(), *survey.Projection(),
                                    (folder_ / "missing" / "a.tif").string(), &why));
    EXPECT_FALSE(why.empty());
    // The failure is not held against the next file.
    why.clear();
    EXPECT_TRUE(
        WriteMosaicGeoTiff(survey.Mosaic().Grid(), *survey.Projection(), (folder_ / "b.tif").string(), &why))
        << why;
    EXPECT_TRUE(WriteTrackAndSwath(survey, VectorFormat::Kml, (folder_ / "b.kml").string(), &why)) << why;
}

TEST_F(MapExport, ATrackOfTwoFixesIsALine) {
    CMapSurvey survey;
    survey.AddFix({1.8e9, kLatitude, kLongitude, 0, 10, 20});
    const geo::GeoPoint next = maptest::Direct(kLatitude, kLongitude, 0, 2);
    survey.AddFix({1.8e9 + 1, next.latitude, next.longitude, 0, 10, 20});
    const std::string path = (folder_ / "two.geojson").string();
    std::string why;
    ASSERT_TRUE(WriteTrackAndSwath(survey, VectorFormat::GeoJson, path, &why)) << why;
    Dataset in(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    ASSERT_TRUE(in);
    OGRLayer* layer = in->GetLayer(0);
    ASSERT_EQ(layer->GetFeatureCount(), 1); // no swath without lines
    std::unique_ptr<OGRFeature> feature(layer->GetNextFeature());
    const auto* lines = feature->GetGeometryRef()->toMultiLineString();
    ASSERT_EQ(lines->getNumGeometries(), 1);
    const auto* line = lines->getGeometryRef(0);
    ASSERT_EQ(line->getNumPoints(), 2);
    EXPECT_DOUBLE_EQ(line->getX(0), kLongitude);
    EXPECT_DOUBLE_EQ(line->getY(0), kLatitude);
    EXPECT_NEAR(line->getY(1), next.latitude, 1e-12);
}

TEST_F(MapExport, TrackAndSwathOutlineOnWgs84) {
    CMapSurvey survey(0.25);
    Survey(survey);
    for (const auto format : {VectorFormat::GeoJson, VectorFormat::Kml}) {
        const std::string path =
            (folder_ / (format == VectorFormat::Kml ? "survey.kml" : "survey.geojson")).string();
        std::string why;
        // Twice: the second replaces the first.
        ASSERT_TRUE(WriteTrackAndSwath(survey, format, path, &why)) << why;
        ASSERT_TRUE(WriteTrackAndSwath(survey, format, path, &why)) << why;
        Dataset in(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
        ASSERT_TRUE(in) << path;
        OGRLayer* layer = in->GetLayer(0);
        ASSERT_TRUE(layer);
        bool track = false, swath = false;
        for (auto& feature : *layer) {
            const std::string name = feature->GetFieldAsString("name");
            const OGRGeometry* g = feature->GetGeometryRef();
            ASSERT_TRUE(g);
            OGREnvelope box;
            g->getEnvelope(&box);
            if (name == "track") {
                track = true;
                // Longitude first: from the first fix 12 m north.
                EXPECT_NEAR(box.MinX, kLongitude, 1e-7);
                EXPECT_NEAR(box.MinY, kLatitude, 1e-7);
                EXPECT_NEAR(box.MaxY, maptest::Direct(kLatitude, kLongitude, 0, 11.8).latitude, 1e-7);
            } else if (name == "swath") {
                swath = true;
                const double ground = std::sqrt(800.0);
                EXPECT_NEAR(box.MinX, maptest::Direct(kLatitude, kLongitude, 270, ground).longitude, 2e-6);
                EXPECT_NEAR(box.MaxX, maptest::Direct(kLatitude, kLongitude, 90, ground).longitude, 2e-6);
            }
        }
        EXPECT_TRUE(track) << path;
        EXPECT_TRUE(swath) << path;
    }
}

} // namespace
