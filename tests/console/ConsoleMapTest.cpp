#include "ConsoleTestSupport.h"
#include "contacts/ContactDesk.h"
#include "contacts/ContactIds.h"
#include "map/MapDesk.h"
#include "map/MapIds.h"
#include "resources/ResourceIds.h"
#include "settings/ExtraSettings.h"
#include "settings/Layback.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace console_test;

class ConsoleMapTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        CExtraSettings extras(folder_);
        extras.SetText(CContactDesk::kFolderKey, folder_ + "contacts/");
        ASSERT_TRUE(extras.Save());
    }
};

TEST_F(ConsoleMapTest, TheMapButtonShowsTheWindowWhosePlaceAndViewComeBackNextStart) {
    StartConsole();
    CMapDesk* desk = Console().Map();
    ASSERT_NE(desk, nullptr);
    ASSERT_NE(desk->Window(), nullptr);
    EXPECT_FALSE(desk->IsWindowShown());
    Click(Console().GetDlgItem(IDC_MAP));
    EXPECT_TRUE(desk->IsWindowShown());
    desk->Window()->MoveWindow(QRect(210, 120, 720, 540));
    const QRect placed = desk->Window()->GetWindowRect();
    desk->Window()->View().metresPerPixel = 1.5;
    desk->Window()->SetFollowing(false);
    desk->Window()->OnCommand(CMapDlg::ID_MAP_CELL_FIRST); // the finest
    Console().EndConsole();
    console_.reset();

    StartConsole();
    CMapDlg* map = Console().Map()->Window();
    ASSERT_TRUE(WaitFor([&] { return Console().Map()->IsWindowShown(); }));
    EXPECT_EQ(map->GetWindowRect(), placed);
    EXPECT_DOUBLE_EQ(map->View().metresPerPixel, 1.5);
    EXPECT_FALSE(map->Following());
    EXPECT_DOUBLE_EQ(map->Survey().CellSize(), CMapDlg::kCellSizes[0]);
    Click(Console().GetDlgItem(IDC_MAP));
    EXPECT_FALSE(Console().Map()->IsWindowShown());
    Console().EndConsole();
    CExtraSettings closed(folder_);
    ASSERT_TRUE(closed.Load());
    EXPECT_FALSE(closed.Place(CMapDlg::kPlaceKey)->open);
}

// The layback in the settings file puts the map's swath astern of the vehicle, as it puts the
// samples of the waterfalls' read-out; the vehicle itself stays where its fix is.
TEST_F(ConsoleMapTest, TheMapsSwathLiesTheSettingsLaybackAstern) {
    const auto swathEdgeOf = [&](bool towed) {
        CExtraSettings extras(folder_);
        EXPECT_TRUE(extras.Load());
        if (towed)
            extras.SetNumber(kLaybackKey, 40.0);
        else
            extras.Remove(kLaybackKey);
        EXPECT_TRUE(extras.Save());
        StartConsole();
        geo::LineFacts facts;
        facts.time = 1.8e9;
        facts.range = 30;
        facts.samplesPerSide = 100;
        facts.nav = geo::NavFix{facts.time, 59.41, 10.52, 0.0, 10.0, 40.0}; // heading north
        const std::vector<std::uint8_t> line(200, 80);
        Console().Map()->OnSonarLine(CMapDesk::kMosaicChannel, line.data(), 200, facts);
        const auto& swath = Console().Map()->Window()->Survey().Swath();
        EXPECT_EQ(swath.size(), 1u);
        const MapPoint edge = swath.empty() ? MapPoint{} : swath.front().starboard;
        Console().EndConsole();
        console_.reset();
        return edge;
    };
    const MapPoint onBoard = swathEdgeOf(false), towed = swathEdgeOf(true);
    // 40 m apart, southwards (the grid's north is 1.3 degrees off true north here).
    EXPECT_NEAR(std::hypot(onBoard.x - towed.x, onBoard.y - towed.y), 40.0, 0.05);
    EXPECT_GT(onBoard.y - towed.y, 39.9);
}

// Without places of their own the contacts and the map open in the cascade beside the console, as
// the other displays do: wholly on the screen, neither at another window's corner, and (the console
// at its smallest in the screen's corner, the other displays at stored places) neither over the
// console.
TEST_F(ConsoleMapTest, WithoutAPlaceTheContactsAndTheMapOpenBesideTheConsole) {
    VedAruConfig& r = settings_->Record();
    r.consoleLeft = 0;
    r.consoleTop = 0;
    r.consoleSize = CVedAruDlg::SIZE_SMALL;
    for (WaterfallSettings* w : {&r.hfWaterfall, &r.lfWaterfall, &r.sbpWaterfall}) {
        w->left = 420;
        w->top = 300;
        w->right = 780;
        w->bottom = 700;
    }
    r.attitudeLeft = r.depthLeft = r.headingLeft = r.positionLeft = r.tableLeft = 430;
    r.attitudeTop = r.depthTop = r.headingTop = r.positionTop = r.tableTop = 310;
    ASSERT_TRUE(settings_->Save());
    StartConsole();
    Click(Console().GetDlgItem(IDC_CONTACTS));
    Click(Console().GetDlgItem(IDC_MAP));
    ASSERT_TRUE(
        WaitFor([&] { return Console().Map()->IsWindowShown() && Console().Contacts()->IsWindowShown(); }));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The cascade is worked out before the console is first framed: its frame's edges may be
    // covered, nothing inside them.
    const QRect framed = Console().GetWindowRect();
    const int edge = framed.height() - Console().height();
    const QRect console = framed.adjusted(edge, edge, -edge, -edge);
    std::set<std::pair<int, int>> corners;
    const std::pair<const char*, CDialog*> windows[] = {{"contacts", Console().Contacts()->Window()},
                                                        {"map", Console().Map()->Window()}};
    for (const auto& [name, window] : windows) {
        const QRect frame = window->GetWindowRect();
        SCOPED_TRACE(name);
        EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y();
        EXPECT_FALSE(frame.intersects(console)) << frame.x() << "," << frame.y();
        EXPECT_TRUE(corners.emplace(frame.x(), frame.y()).second) << "at another window's corner";
    }
}

TEST_F(ConsoleMapTest, HighFrequencyLinesAndContactsReachTheMapClosedOrOpen) {
    StartConsole();
    CMapDlg* map = Console().Map()->Window();
    geo::LineFacts facts;
    facts.time = 1.8e9;
    facts.range = 50;
    facts.samplesPerSide = 400;
    facts.nav = geo::NavFix{facts.time, 59.41, 10.52, 300, 12, 30};
    const std::vector<std::uint8_t> line(800, 90);
    Console().Displays().RouteSonarLine(0, line.data(), 800, facts);
    EXPECT_EQ(map->Survey().LinesLaid(), 1u);
    // The low-frequency side scan and a line that is not both whole sides are not mosaicked.
    Console().Displays().RouteSonarLine(1, line.data(), 800, facts);
    Console().Displays().RouteSonarLine(0, line.data(), 700, facts);
    EXPECT_EQ(map->Survey().LinesLaid(), 1u);

    Contact contact;
    contact.time = facts.time;
    contact.position = geo::GeoPoint{59.4101, 10.5202};
    const int number = Console().Contacts()->List().Add(contact);
    ASSERT_EQ(map->Contacts().size(), 1u);
    EXPECT_EQ(map->Contacts()[0].number, number);
    EXPECT_DOUBLE_EQ(map->Contacts()[0].position.latitude, 59.4101);
    Contact noPlace;
    noPlace.time = facts.time;
    Console().Contacts()->List().Add(noPlace);
    EXPECT_EQ(map->Contacts().size(), 1u);
}

} // namespace
