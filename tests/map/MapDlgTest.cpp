#include "map/MapDlg.h"

#include "MapTestSupport.h"
#include "platform/testing/TestDoubles.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using maptest::kLatitude;
using maptest::kLongitude;

class MapDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("vesk_map_dlg_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        map_.SetExportFolder(folder_.string());
        ASSERT_TRUE(map_.Create());
        map_.resize(640, 480);
        map_.show();
        QApplication::processEvents();
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // 40 s northwards at 1 m/s, a fix and a line a second, echoes of 200.
    void Survey() {
        for (int k = 0; k < 40; ++k) {
            const geo::GeoPoint p = maptest::Direct(kLatitude, kLongitude, 0.0, k);
            const geo::LineFacts line =
                maptest::Line(p.latitude, p.longitude, 0.0, 10.0, 30.0, 300, 1.8e9 + k);
            map_.AddFix(*line.nav);
            map_.AddLine(line, maptest::Flat(300, 200).data());
        }
    }

    QPointF OnScreen(const geo::GeoPoint& p) {
        double x = 0, y = 0;
        map_.View().ToScreen(map_.Survey().Projection()->Forward(p), x, y);
        return {x, y};
    }

    std::filesystem::path folder_;
    CMapDlg map_;
};

TEST_F(MapDlgTest, ShowsTheVehicleInTheMiddleTheTrackAndTheMosaic) {
    EXPECT_EQ(map_.StatusText().left(15), "No position yet");
    Survey();
    map_.View().metresPerPixel = 0.1;
    map_.Redraw();
    const QImage& picture = map_.Picture();
    // Following: the vehicle's symbol at the middle.
    const QPoint middle(picture.width() / 2, picture.height() / 2);
    EXPECT_EQ(picture.pixel(middle), CMapImage::kVehicle);
    // The mosaic's warm grey 20 m to starboard of the fifth second (under the translucent swath).
    const QPointF starboard =
        OnScreen(maptest::Direct(maptest::Direct(kLatitude, kLongitude, 0, 30).latitude, kLongitude, 90, 20));
    EXPECT_EQ(picture.pixel(starboard.toPoint()), qRgb(200, 187, 150));
    // The track, 20 m behind the vehicle.
    const QPointF behind = OnScreen(maptest::Direct(kLatitude, kLongitude, 0, 19));
    bool track = false;
    for (int dx = -1; dx <= 1; ++dx) {
        track |= picture.pixel(behind.toPoint() + QPoint(dx, 0)) == CMapImage::kTrack;
    }
    EXPECT_TRUE(track);
    // The swath's outline along the port edge, over the mosaic.
    const double ground = std::sqrt(30.0 * 30.0 - 10.0 * 10.0);
    const QPointF edge = OnScreen(
        maptest::Direct(maptest::Direct(kLatitude, kLongitude, 0, 20).latitude, kLongitude, 270, ground));
    int outline = 0;
    for (int dx = -3; dx <= 3; ++dx) {
        // The edge's blue, blended with what lies under its anti-aliased line.
        const QRgb c = picture.pixel(edge.toPoint() + QPoint(dx, 0));
        outline += qBlue(c) > qRed(c) + 60 ? 1 : 0;
    }
    EXPECT_GT(outline, 0);
    EXPECT_TRUE(map_.StatusText().contains("WGS 84 / UTM zone 32N"));
    EXPECT_TRUE(map_.StatusText().contains("Positions left out: 0"));

    // A jump is left out and counted.
    geo::NavFix jump = *map_.Survey().Vehicle();
    jump.latitude += 1.0;
    jump.time += 0.5;
    map_.AddFix(jump);
    EXPECT_TRUE(map_.StatusText().contains("Positions left out: 1"));
}

TEST_F(MapDlgTest, ThePictureFillsTheWindowAboveTheStatusLineAndFollowsOnTheNextTick) {
    Survey();
    map_.SetFollowing(false);
    map_.Redraw();
    EXPECT_EQ(map_.Picture().height(), map_.GetClientRect().height() - CMapDlg::kStatusHeight);
    EXPECT_EQ(map_.Picture().width(), map_.GetClientRect().width());
    map_.View().PanByPixels(100, 0);
    map_.SetFollowing(true);
    map_.OnTimer(CMapDlg::TIMER_REDRAW);
    const auto& v = *map_.Survey().Vehicle();
    const MapPoint at = map_.Survey().Projection()->Forward({v.latitude, v.longitude});
    EXPECT_NEAR(map_.View().centre.x, at.x, 1e-6);
    EXPECT_NEAR(map_.View().centre.y, at.y, 1e-6);
}

TEST_F(MapDlgTest, APolygonIsDrawnCornerByCornerWithALineToTheMouse) {
    Survey();
    map_.SetFollowing(false);
    map_.View().metresPerPixel = 0.2;
    map_.Redraw();
    map_.OnCommand(CMapDlg::ID_MAP_DRAW_AREA);
    const QPoint middle = map_.MapArea().center();
    const QPoint corners[] = {middle + QPoint(-60, 20), middle + QPoint(60, 20), middle + QPoint(60, 120)};
    QTest::mouseClick(&map_, Qt::LeftButton, {}, corners[0]);
    QTest::mouseClick(&map_, Qt::LeftButton, {}, corners[1]);
    // On its way to the third corner: the line from the second to the mouse shows at the next tick.
    QTest::mousePress(&map_, Qt::LeftButton, {}, corners[2]);
    QTest::mouseMove(&map_, corners[2] + QPoint(0, -2));
    map_.OnTimer(CMapDlg::TIMER_REDRAW);
    const QPoint halfway = (corners[1] + corners[2]) / 2 - map_.MapArea().topLeft();
    int area = 0;
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -4; dy <= 4; ++dy) {
            area += map_.Picture().pixel(halfway + QPoint(dx, dy)) == CMapImage::kArea;
        }
    }
    EXPECT_GT(area, 0);
    QTest::mouseRelease(&map_, Qt::LeftButton, {}, corners[2]);
    QTest::mouseDClick(&map_, Qt::LeftButton, {}, corners[2]);
    ASSERT_EQ(map_.Survey().SurveyArea().size(), 3u);
    // The closed polygon shows at once: its edge from the last corner back to the first.
    const QPoint closing = (corners[2] + corners[0]) / 2 - map_.MapArea().topLeft();
    int edge = 0;
    for (int dx = -3; dx <= 3; ++dx) {
        for (int dy = -3; dy <= 3; ++dy) {
            edge += map_.Picture().pixel(closing + QPoint(dx, dy)) == CMapImage::kArea;
        }
    }
    EXPECT_GT(edge, 0);
    const MapPoint first =
        map_.View().ToMap(corners[0].x() - map_.MapArea().left(), corners[0].y() - map_.MapArea().top());
    EXPECT_NEAR(map_.Survey().SurveyArea()[0].x, first.x, 1e-6);
    EXPECT_NEAR(map_.Survey().SurveyArea()[0].y, first.y, 1e-6);
}

TEST_F(MapDlgTest, RedrawsFourTimesASecondAndACellSizeChangeShowsAtTheNextTick) {
    EXPECT_EQ(map_.TimerInterval(CMapDlg::TIMER_REDRAW), 250u);
    Survey();
    map_.View().metresPerPixel = 0.1;
    map_.Redraw();
    const QPoint middle =
        OnScreen(maptest::Direct(maptest::Direct(kLatitude, kLongitude, 0, 30).latitude, kLongitude, 90, 20))
            .toPoint();
    EXPECT_EQ(map_.Picture().pixel(middle), qRgb(200, 187, 150));
    // A size from the settings that the menu does not offer: no size checked; the mosaic starts
    // again, and the next tick shows it empty.
    map_.SetCellSize(0.3);
    for (int id = CMapDlg::ID_MAP_CELL_FIRST; id <= CMapDlg::ID_MAP_CELL_LAST; ++id) {
        EXPECT_FALSE(map_.GetMenu()->IsMenuItemChecked(id)) << id;
    }
    map_.OnTimer(CMapDlg::TIMER_REDRAW);
    EXPECT_EQ(map_.Picture().pixel(middle), CMapImage::kWater);
}

TEST_F(MapDlgTest, NotFollowingTheWheelZoomsAroundTheCursorANotchAtATime) {
    Survey();
    map_.SetFollowing(false);
    map_.Redraw();
    const double scale = map_.View().metresPerPixel;
    const QPoint cursor = map_.MapArea().topLeft() + QPoint(100, 80);
    const MapPoint under = map_.View().ToMap(100, 80);
    QWheelEvent notch(cursor, map_.mapToGlobal(cursor), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&map_, &notch);
    EXPECT_NEAR(map_.View().metresPerPixel, scale / std::sqrt(2.0), 1e-12);
    const MapPoint still = map_.View().ToMap(100, 80);
    EXPECT_NEAR(still.x, under.x, 1e-6);
    EXPECT_NEAR(still.y, under.y, 1e-6);
}

TEST_F(MapDlgTest, TheWheelZoomsADragPansAndEndsFollowing) {
    Survey();
    map_.Redraw();
    const double scale = map_.View().metresPerPixel;
    const QPoint inMap(100, 100);
    QWheelEvent in(inMap, map_.mapToGlobal(inMap), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(&map_, &in);
    EXPECT_DOUBLE_EQ(map_.View().metresPerPixel, scale / 2);
    EXPECT_TRUE(map_.Following());

    const MapPoint before = map_.View().centre;
    QTest::mousePress(&map_, Qt::LeftButton, {}, QPoint(200, 200));
    QTest::mouseMove(&map_, QPoint(260, 200));
    QTest::mouseRelease(&map_, Qt::LeftButton, {}, QPoint(260, 200));
    EXPECT_FALSE(map_.Following());
    EXPECT_FALSE(map_.GetMenu()->IsMenuItemChecked(CMapDlg::ID_MAP_FOLLOW));
    // The map moved with the mouse: its middle is now 60 pixels west of where it was.
    EXPECT_NEAR(map_.View().centre.x, before.x - 60 * map_.View().metresPerPixel, 1e-6);
    EXPECT_NEAR(map_.View().centre.y, before.y, 1e-6);

    map_.OnCommand(CMapDlg::ID_MAP_FOLLOW);
    EXPECT_TRUE(map_.Following());
    const auto& v = *map_.Survey().Vehicle();
    const MapPoint at = map_.Survey().Projection()->Forward({v.latitude, v.longitude});
    EXPECT_NEAR(map_.View().centre.x, at.x, 1e-6);
}

TEST_F(MapDlgTest, ADraggedRectangleIsTheSurveyAreaOfTheCoveredShare) {
    Survey();
    map_.View().metresPerPixel = 0.2;
    map_.SetFollowing(false);
    map_.Redraw();
    map_.OnCommand(CMapDlg::ID_MAP_DRAW_AREA);
    // A square of 100 x 100 pixels (20 m) from 2 m behind the vehicle: all swept.
    const QPoint middle = map_.MapArea().center();
    QTest::mousePress(&map_, Qt::LeftButton, {}, middle + QPoint(-50, 10));
    QTest::mouseMove(&map_, middle + QPoint(0, 60));
    QTest::mouseRelease(&map_, Qt::LeftButton, {}, middle + QPoint(50, 110));
    ASSERT_EQ(map_.Survey().SurveyArea().size(), 4u);
    EXPECT_GT(map_.Survey().CoveredShare(), 0.95);
    EXPECT_TRUE(map_.StatusText().startsWith("Covered 100.0 % of the survey area"))
        << map_.StatusText().toStdString();
    map_.OnCommand(CMapDlg::ID_MAP_CLEAR_AREA);
    EXPECT_TRUE(map_.Survey().SurveyArea().empty());
    EXPECT_TRUE(map_.StatusText().contains("of the track's extent"));
}

TEST_F(MapDlgTest, TheMenuExportsIntoTheExportFolderAndSaysWhere) {
    Survey();
    for (const int id :
         {CMapDlg::ID_MAP_EXPORT_GEOTIFF, CMapDlg::ID_MAP_EXPORT_GEOJSON, CMapDlg::ID_MAP_EXPORT_KML}) {
        platform::testing::DialogScript().Reset();
        map_.OnCommand(id);
        const std::string path = map_.LastExport();
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(std::filesystem::path(path).parent_path(), folder_);
        GDALAllRegister();
        GDALDataset* in = GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_VECTOR | GDAL_OF_READONLY);
        ASSERT_TRUE(in) << path;
        EXPECT_EQ(id == CMapDlg::ID_MAP_EXPORT_GEOTIFF, in->GetRasterCount() == 1) << path;
        GDALClose(in);
        const QStringList texts = platform::testing::DialogScript().MessageTexts();
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(texts[0], "Written to " + QString::fromStdString(path));
    }
    // A cell size from the menu: the mosaic starts again at it.
    map_.OnCommand(CMapDlg::ID_MAP_CELL_FIRST + 2);
    EXPECT_DOUBLE_EQ(map_.Survey().CellSize(), CMapDlg::kCellSizes[2]);
    EXPECT_TRUE(map_.GetMenu()->IsMenuItemChecked(CMapDlg::ID_MAP_CELL_FIRST + 2));
    EXPECT_FALSE(map_.GetMenu()->IsMenuItemChecked(CMapDlg::ID_MAP_CELL_FIRST + 1));
    platform::testing::DialogScript().Reset();
    map_.OnCommand(CMapDlg::ID_MAP_EXPORT_GEOTIFF);
    ASSERT_EQ(platform::testing::DialogScript().MessageTexts().size(), 1);
    EXPECT_EQ(platform::testing::DialogScript().MessageTexts()[0], "the mosaic is empty");
}

} // namespace
