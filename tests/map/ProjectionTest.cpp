#include "map/MapProjection.h"

#include "MapTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(MapProjection, TheZoneAndHemisphereOfTheFirstPosition) {
    const struct {
        double latitude, longitude;
        int zone;
        int epsg;
    } cases[] = {
        {59.41, 10.52, 32, 32632}, {59.41, 5.99, 31, 32631},  {-33.9, 18.4, 34, 32734},
        {0.0, -179.99, 1, 32601},  {10.0, 179.99, 60, 32660}, {45.0, -0.01, 30, 32630},
        {45.0, 0.0, 31, 32631},    {-0.0001, 3.0, 31, 32731},
    };
    for (const auto& c : cases) {
        const auto projection = CMapProjection::ForFirstPosition({c.latitude, c.longitude});
        ASSERT_TRUE(projection) << c.latitude << " " << c.longitude;
        EXPECT_EQ(projection->Zone(), c.zone) << c.latitude << " " << c.longitude;
        EXPECT_EQ(projection->Epsg(), c.epsg) << c.latitude << " " << c.longitude;
    }
    EXPECT_EQ(CMapProjection::ForFirstPosition({59.41, 10.52})->Name(), "WGS 84 / UTM zone 32N");
    EXPECT_FALSE(CMapProjection::ForFirstPosition({NAN, 10.0}));
    EXPECT_FALSE(CMapProjection::ForFirstPosition({95.0, 10.0}));
}

TEST(MapProjection, ForwardAndInverseAgreeWithGeographicLibsUtm) {
    const auto projection = CMapProjection::ForFirstPosition({maptest::kLatitude, maptest::kLongitude});
    ASSERT_TRUE(projection);
    // Around the survey and a zone's width away, where the plane stretches most.
    const geo::GeoPoint points[] = {{59.41, 10.52}, {59.5, 9.1}, {60.2, 13.9}, {58.0, 7.0}};
    for (const auto& p : points) {
        const MapPoint got = projection->Forward(p);
        const MapPoint want = maptest::Utm32(p);
        EXPECT_NEAR(got.x, want.x, 0.001) << p.latitude << " " << p.longitude;
        EXPECT_NEAR(got.y, want.y, 0.001) << p.latitude << " " << p.longitude;
        const geo::GeoPoint back = projection->Inverse(got);
        EXPECT_NEAR(back.latitude, p.latitude, 1e-8);
        EXPECT_NEAR(back.longitude, p.longitude, 1e-8);
    }
    EXPECT_TRUE(std::isnan(projection->Forward({NAN, 10.0}).x));
}

} // namespace
