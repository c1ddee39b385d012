// The five navigation windows shown, the console connected to the real PLC simulator over
// loopback: what each window shows is what the last navigation record said.

#include "LiveConsoleTest.h"

#include "controls/ColorLabel.h"
#include "nav/AttitudeSeriesDlg.h"
#include "nav/DataTableDlg.h"
#include "nav/DepthSeriesDlg.h"
#include "nav/HeadingDial.h"
#include "nav/HeadingDlg.h"
#include "nav/NavFields.h"
#include "nav/PositionDlg.h"
#include "platform/ListCtrl.h"

#include <cmath>
#include <numbers>

namespace {

using console_test::WaitFor;

class NavDisplaysLiveTest : public console_test::LiveConsoleTest {
protected:
    void SetUp() override {
        LiveConsoleTest::SetUp();
        vesksim::SimOptions options;
        options.samples = 100;
        options.sbpSamples = 100;
        options.alarmInterval = 0;
        options.navRate = 50; // five times the vehicle's rate, so the test is quick
        StartSimulator(options);
    }
};

TEST_F(NavDisplaysLiveTest, EveryWindowShowsTheLastRecordTheSimulatorSent) {
    // Every series on, every record redrawing.
    for (std::uint32_t& shown : settings_->Record().attitudeSeriesShown)
        shown = 1;
    settings_->Save();
    StartConsole();
    CDisplayManager& d = Console().Displays();
    for (int i = CDisplayManager::DISPLAY_ATTITUDES; i <= CDisplayManager::DISPLAY_DATA_TABLE; ++i)
        ASSERT_TRUE(d.ShowDisplay(i));

    Connect();
    ASSERT_TRUE(Console().IsConnected());
    console_test::SubscribeAll(Console());
    ASSERT_TRUE(WaitFor([&] { return d.DataTable()->Received().count >= 60; }, 20000));

    // No events run from here on: the windows and the logs stay as they are.
    const NavRecordLog& log = d.DataTable()->Received();
    const std::uint64_t n = log.count;
    using namespace navfields;
    const double k = 180 / std::numbers::pi;

    // Data table: the record's values in their formats.
    EXPECT_EQ(d.DataTable()->Field(6)->GetWindowText(),
              QString::asprintf("%.2f m", log.NavField<double>(kDepth)));
    EXPECT_EQ(d.DataTable()->Field(0)->GetWindowText(),
              QString::asprintf("%.2f d", static_cast<double>(log.NavField<float>(kRoll))));
    EXPECT_EQ(d.DataTable()->Field(1)->GetWindowText(),
              QString::asprintf("%.2f d/s", static_cast<double>(log.NavField<float>(kRollRate)) * k));

    // Heading: the tape at the whole degree, the bare rate beside it; the tape was drawn.
    const double heading = static_cast<double>(log.NavField<float>(kHeading)) * k;
    EXPECT_GE(heading, 0.0);
    EXPECT_LT(heading, 360.5);
    EXPECT_EQ(d.Heading()->Dial()->Heading(), static_cast<int>(std::floor(heading)));
    EXPECT_EQ(d.Heading()->RateLabel()->GetWindowText(),
              QString::asprintf("%.2f", static_cast<double>(log.NavField<float>(kHeadingRate))));
    EXPECT_GT(d.Heading()->Dial()->Redraws(), 0u);

    // Depth: the newest depth and altitude, one trail point per record so far.
    const CDepthGraph& depth = d.Depth()->Graph();
    EXPECT_EQ(depth.CurrentDepth(), static_cast<float>(log.NavField<double>(kDepth)));
    EXPECT_EQ(depth.CurrentAltitude(), static_cast<float>(log.NavField<double>(kAltitude)));
    EXPECT_EQ(depth.HistoryCount(), std::min<std::uint64_t>(n, 1000));
    EXPECT_GT(depth.Redraws(), n / 2);
    EXPECT_GE(depth.CurrentAltitude(), 5.0f);
    EXPECT_LE(depth.CurrentAltitude(), 26.0f);

    // Positions: newest on top with the record's time and latitude; the list restarts every 50.
    CListCtrl& list = *d.Positions()->List();
    EXPECT_EQ(list.GetItemCount(), static_cast<int>((n - 1) % 50 + 1));
    const NavRecordLog& positions = d.Positions()->Received();
    std::uint16_t year = 0;
    std::memcpy(&year, positions.timeBlock.data() + kYear, sizeof year);
    EXPECT_TRUE(list.GetItemText(0, 0).startsWith(QString::number(year) + QStringLiteral(" ")));
    const double latitude = std::abs(log.NavField<double>(kLatitude) * k);
    EXPECT_TRUE(list.GetItemText(0, 1).startsWith(QString::number(static_cast<int>(latitude)) +
                                                  QStringLiteral(" : ")))
        << list.GetItemText(0, 1).toStdString();
    EXPECT_TRUE(list.GetItemText(0, 1).endsWith(QStringLiteral("   N")));
    EXPECT_TRUE(list.GetItemText(0, 2).endsWith(QStringLiteral("   E")));

    // Attitudes: every sample stored, the newest the record's, the charts drawn every record.
    CTimeSeriesGraph& chart1 = d.Attitudes()->Chart(0);
    CTimeSeriesGraph& chart2 = d.Attitudes()->Chart(1);
    EXPECT_EQ(chart1.SampleCount(1), n);
    EXPECT_EQ(chart2.SampleCount(3), n);
    EXPECT_EQ(chart1.Sample(1, n - 1), log.NavField<float>(kRoll));
    EXPECT_EQ(chart1.Sample(4, n - 1), log.NavField<float>(kPitchRate));
    EXPECT_EQ(chart2.Sample(1, n - 1), log.NavField<float>(kEastRate));
    EXPECT_EQ(chart2.Sample(3, n - 1), log.NavField<float>(kDepthRate));
    EXPECT_GE(chart1.Redraws(), n);
    EXPECT_TRUE(chart1.shown[0] && chart1.shown[3] && chart2.shown[2]);
}

} // namespace
