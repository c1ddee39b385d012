// The navigation windows' pictures at a fixed input, pixel for pixel against reviewed references
// (tests/data/reference/nav-*.png): the strip chart, the depth side view, the heading tape and the
// data table.

#include "NavTestSupport.h"
#include "nav/DataTableDlg.h"
#include "nav/DepthGraph.h"
#include "nav/HeadingDial.h"
#include "nav/PositionDlg.h"
#include "nav/TimeSeriesGraph.h"
#include "platform/DialogUnits.h"
#include "platform/ListCtrl.h"
#include "support/EventLoop.h"
#include "support/RecordingConsole.h"
#include "support/ReferenceImage.h"

#include <QApplication>
#include <QCoreApplication>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using nav_test::Host;
using nav_test::NavRecord;
using test_support::MatchesReference;

// The pictures as the console draws them: once its first window exists, the dialog font is the
// application's too, and text drawn in other fonts comes out as it does then.
class NavPictures : public ::testing::Test {
protected:
    void SetUp() override { UseDialogFontForApplication(); }
};

TEST_F(NavPictures, StripChartWithFourSeries) {
    Host host(320, 180);
    CTimeSeriesGraph graph;
    graph.Create(&host.widget, &host.widget, 400);
    graph.Resize(0, 0, 320, 180);
    // The attitude window's colours of a new settings file.
    graph.SetBackgroundColour(RGB(55, 55, 55));
    graph.SetAxesColour(RGB(231, 226, 0));
    graph.SetTextColour(RGB(255, 255, 255));
    graph.SetScale(15);
    for (int i = 0; i < 70; ++i) {
        graph.AddSample(static_cast<float>(12.0 * std::sin(i / 9.0)), 1);
        graph.AddSample(static_cast<float>(-6.0 + 0.2 * i), 2);
        graph.AddSample(i % 20 < 10 ? 4.0f : -4.0f, 3);
        graph.AddSample(static_cast<float>(20.0 * std::cos(i / 5.0)), 4); // beyond the band: clipped
    }
    for (bool& shown : graph.shown)
        shown = true;
    graph.Redraw();
    EXPECT_TRUE(MatchesReference(graph.Picture(), QStringLiteral("nav-strip-chart")));
}

TEST_F(NavPictures, DepthSideViewWithTrailCrossLinesAndVessel) {
    Host host(300, 200);
    CDepthGraph graph;
    graph.Create(&host.widget, 0, 0, 300, 200);
    graph.SetBackgroundColour(RGB(25, 25, 200));
    graph.SetVesselColour(RGB(255, 0, 0));
    graph.SetDepthAxisColour(RGB(255, 255, 255));
    graph.SetTextColour(RGB(255, 255, 255));
    graph.SetCrossLinesColour(RGB(190, 190, 190));
    graph.SetHistoryLineColour(RGB(20, 200, 130));
    for (int i = 0; i < 90; ++i)
        graph.AddSample(40.0 + 60.0 * i / 89.0 + 3.0 * std::sin(i / 4.0), 12.3 + 0.1 * i);
    graph.AddSample(99.7, 21.3); // the vessel's row is the depth truncated: 99, not 100
    graph.Redraw();
    EXPECT_TRUE(MatchesReference(graph.Picture(), QStringLiteral("nav-depth-view")));
}

TEST_F(NavPictures, HeadingTapeOnALineAndAcrossNorth) {
    for (int heading : {40, 358}) {
        QImage tape(321, 55, QImage::Format_RGB32);
        CHeadingDial::Draw(tape, heading);
        EXPECT_TRUE(MatchesReference(tape, QStringLiteral("nav-heading-%1").arg(heading)));
    }
}

TEST_F(NavPictures, LabelsAreMeasuredInTheirOwnFontNotTheApplications) {
    // The opaque cell behind each label and its centring come from the label's own font: with a
    // very different application font the tape is the same picture.
    const QFont before = QApplication::font();
    QFont odd(QStringLiteral("Liberation Serif"));
    odd.setPixelSize(31);
    QApplication::setFont(odd);
    QImage tape(321, 55, QImage::Format_RGB32);
    CHeadingDial::Draw(tape, 40);
    QApplication::setFont(before);
    EXPECT_TRUE(MatchesReference(tape, QStringLiteral("nav-heading-40")));
}

// Counts the paint events a widget gets: an engine that redraws must have its host repaint.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        paints += e->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

TEST_F(NavPictures, EveryRedrawReachesTheScreen) {
    Host host(300, 200);
    PaintCounter counter;
    host.widget.installEventFilter(&counter);
    const auto painted = [&] {
        counter.paints = 0;
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return counter.paints > 0;
    };
    CDepthGraph depth;
    depth.Create(&host.widget, 0, 0, 300, 200);
    painted();
    depth.AddSample(50.0, 10.0);
    EXPECT_TRUE(painted()) << "depth view";

    CTimeSeriesGraph chart;
    chart.Create(&host.widget, &host.widget, 100);
    chart.Resize(0, 0, 300, 200);
    painted();
    chart.Redraw();
    EXPECT_TRUE(painted()) << "strip chart";

    // A placement away from the corner: the picture takes its size.
    chart.Resize(10, 20, 110, 220);
    EXPECT_EQ(chart.Picture().size(), QSize(100, 200));
}

TEST_F(NavPictures, AShownHeadingTapeShowsEachNewHeadingAndARepaintOnlyCopies) {
    CHeadingDial dial;
    dial.resize(321, 55);
    dial.show();
    ASSERT_TRUE(test_support::WaitFor([&] { return dial.Redraws() > 0; })); // its first paint
    dial.SetHeading(40);
    dial.SetHeading(358);
    QCoreApplication::processEvents();
    EXPECT_TRUE(MatchesReference(dial.grab().toImage(), QStringLiteral("nav-heading-358")));
    const std::uint64_t renders = dial.Redraws();
    dial.repaint();
    EXPECT_EQ(dial.Redraws(), renders);
    // While hidden the tape only remembers; shown again it draws the heading it was given last.
    dial.hide();
    dial.SetHeading(40);
    EXPECT_EQ(dial.Redraws(), renders);
    dial.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(MatchesReference(dial.grab().toImage(), QStringLiteral("nav-heading-40")));
}

NavRecord OneRecord(double latitude, double longitude, float seconds) {
    using namespace navfields;
    NavRecord r;
    r.Set<float>(kRoll, 1.25f).Set<float>(kRollRate, 0.02f).Set<float>(kPitch, -2.5f);
    r.Set<float>(kPitchRate, -0.01f).Set<float>(kHeading, 1.5f).Set<float>(kHeadingRate, 0.003f);
    r.Set<double>(kDepth, 123.45).Set<double>(kAltitude, 15.5).Set<float>(kSpeed, 1.8f);
    r.Set<float>(kDepthRate, -0.12f).Set<float>(kEastRate, 0.6f).Set<float>(kNorthRate, 1.7f);
    r.Set<double>(kLatitude, latitude).Set<double>(kLongitude, longitude);
    r.SetTime<std::uint16_t>(kYear, 2027).SetTime<std::uint16_t>(kDay, 2);
    r.SetTime<std::uint8_t>(kHours, 14).SetTime<std::uint8_t>(kMinutes, 7).SetTime<float>(kSeconds, seconds);
    return r;
}

TEST_F(NavPictures, DataTableAfterARecord) {
    CDataTableDlg window;
    ASSERT_TRUE(window.Create());
    window.ShowWindow(SW_SHOW);
    window.UpdateNav(OneRecord(1.03, 0.18, 7.5f).Nav());
    EXPECT_TRUE(MatchesReference(window.grab().toImage(), QStringLiteral("nav-data-table")));
}

TEST_F(NavPictures, PositionListWithThreeRows) {
    test_support::TempSettings files;
    ASSERT_TRUE(files.Settings().Load());
    files.Settings().Save();
    CPositionDlg window(files.Settings());
    ASSERT_TRUE(window.Create());
    window.ShowWindow(SW_SHOW);
    for (int i = 0; i < 3; ++i) {
        const NavRecord r = OneRecord(1.0298 + i * 1e-5, -0.1832 - i * 2e-5, 7.5f + i);
        window.UpdateNav(r.Time(), r.Nav());
    }
    QCoreApplication::processEvents();
    // The list itself (the shaded button beside it has noise of its own, seeded by creation order).
    EXPECT_TRUE(MatchesReference(window.List()->grab().toImage(), QStringLiteral("nav-position-list")));
}

} // namespace
