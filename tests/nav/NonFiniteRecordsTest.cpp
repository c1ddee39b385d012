// Records from another computer or a file may carry anything: every field NaN, infinite or far
// beyond its range goes through all five windows, shown, without a float-to-integer conversion
// of such a value (the sanitizer build checks), an endless loop or a huge allocation, and the
// windows go on showing the plausible records that follow.

#include "NavTestSupport.h"
#include "controls/ColorLabel.h"
#include "nav/AttitudeSeriesDlg.h"
#include "nav/DataTableDlg.h"
#include "nav/DepthSeriesDlg.h"
#include "nav/HeadingDial.h"
#include "nav/HeadingDlg.h"
#include "nav/NavControlIds.h"
#include "nav/PositionDlg.h"
#include "platform/ComboBox.h"
#include "platform/ListCtrl.h"
#include "settings/ConfigFile.h"
#include "support/EventLoop.h"
#include "support/RecordingConsole.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using nav_test::NavRecord;
using namespace navfields;

NavRecord Filled(double value) {
    NavRecord r;
    for (std::size_t off : {kLatitude, kLongitude, kDepth, kAltitude})
        r.Set<double>(off, value);
    const float f = static_cast<float>(std::clamp(value, -3.0e38, 3.0e38));
    const float single = std::isnan(value) ? std::numeric_limits<float>::quiet_NaN()
                                           : (std::isinf(value) ? static_cast<float>(value) : f);
    for (std::size_t off : {kSpeed, kRoll, kPitch, kHeading, kNorthRate, kEastRate, kDepthRate, kRollRate,
                            kPitchRate, kHeadingRate})
        r.Set<float>(off, single);
    r.SetTime<float>(kSeconds, single);
    r.SetTime<std::uint16_t>(kYear, 2026);
    return r;
}

TEST(NonFiniteRecords, EveryWindowTakesThemAndGoesOn) {
    test_support::TempSettings files;
    ASSERT_TRUE(files.Settings().Load());
    for (std::uint32_t& shown : files.Settings().Record().attitudeSeriesShown)
        shown = 1;
    files.Settings().Save();
    CTimeSeriesGraph chart1, chart2;
    CAttitudeSeriesDlg attitudes(files.Settings(), chart1, chart2);
    CDepthSeriesDlg depth(files.Settings());
    CHeadingDlg heading;
    CPositionDlg positions(files.Settings());
    CDataTableDlg table;
    std::vector<CDialog*> all = {&attitudes, &depth, &heading, &positions, &table};
    for (CDialog* w : all) {
        ASSERT_TRUE(w->Create());
        w->ShowWindow(SW_SHOW);
    }
    test_support::ProcessEventsFor(50);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (int format = 0; format < 3; ++format) {
        positions.Item<CComboBox>(IDC_POSITION_FORMAT)->SetCurSel(format);
        for (double v : {nan, inf, -inf, 1.0e30, -1.0e9, 1.0e300, -1.0e300, 2.5e9}) {
            const NavRecord r = Filled(v);
            attitudes.UpdateNav(r.Nav());
            depth.UpdateNav(r.Nav());
            positions.UpdateNav(r.Time(), r.Nav());
            heading.UpdateNav(r.Nav());
            table.UpdateNav(r.Nav());
            chart1.Redraw();
            chart2.Redraw();
            test_support::ProcessEventsFor(1); // the repaints
        }
    }
    // A plausible record afterwards shows as usual.
    NavRecord good;
    good.Set<double>(kDepth, 42.5)
        .Set<double>(kAltitude, 11.0)
        .Set<float>(kHeading, 1.0f)
        .Set<float>(kRoll, 2.0f);
    attitudes.UpdateNav(good.Nav());
    depth.UpdateNav(good.Nav());
    positions.UpdateNav(good.Time(), good.Nav());
    heading.UpdateNav(good.Nav());
    table.UpdateNav(good.Nav());
    test_support::ProcessEventsFor(20);
    EXPECT_EQ(depth.Graph().CurrentDepth(), 42.5f);
    EXPECT_EQ(depth.Graph().TopDepth(), 0);
    EXPECT_EQ(heading.Dial()->Heading(), 57);
    EXPECT_EQ(table.Field(0)->GetWindowText(), QStringLiteral("2.00 d"));
    EXPECT_EQ(chart1.Sample(1, chart1.SampleCount(1) - 1), 2.0f);
    EXPECT_LE(positions.List()->GetItemCount(), CPositionDlg::kMaxRows);
    for (CDialog* w : all)
        w->DestroyWindow();
}

} // namespace
