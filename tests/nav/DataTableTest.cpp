// The data table: twelve names in their places and the value texts of one record.

#include "NavTestSupport.h"
#include "controls/ColorLabel.h"
#include "nav/DataTableDlg.h"
#include "nav/NavReadouts.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using nav_test::NavRecord;
using namespace navfields;

TEST(DataTable, EmptyUntilTheFirstRecordThenEveryValueInItsFormat) {
    CDataTableDlg window;
    ASSERT_TRUE(window.Create());
    for (int i = 0; i < CNavReadouts::kCount; ++i) {
        ASSERT_NE(window.Field(i), nullptr);
        EXPECT_EQ(window.Field(i)->GetWindowText(), QString()) << i;
        EXPECT_EQ(window.Field(i)->GetTextColor(), RGB(0, 245, 55));
        EXPECT_EQ(window.Field(i)->GetBkColor(), RGB(0, 20, 0));
    }
    NavRecord r;
    r.Set<float>(kRoll, 0.01f)
        .Set<float>(kRollRate, 0.01f)
        .Set<float>(kPitch, -2.5f)
        .Set<float>(kPitchRate, -0.1f)
        .Set<float>(kHeading, 1.5f)
        .Set<float>(kHeadingRate, 0.02f)
        .Set<double>(kDepth, 12345678.126)
        .Set<double>(kAltitude, 1.0e15)
        .Set<float>(kSpeed, 2.046f)
        .Set<float>(kDepthRate, -0.3f)
        .Set<float>(kEastRate, 2.0f)
        .Set<float>(kNorthRate, -1.0f);
    window.UpdateNav(r.Nav());
    // Hand-worked: 0.01 x 57.2958 = 0.57; -0.1 x 57.2958 = -5.73; 0.02 x 57.2958 = 1.15; the
    // heading 1.5 rad x 57.2958 = 85.94. Depth and altitude from their 64-bit fields without loss;
    // the east and north rates are metres per second as they come.
    const QString expected[CNavReadouts::kCount] = {
        "0.01 d",   "0.57 d/s",  "-2.50 d",       "-5.73 d/s",
        "85.94 d",  "1.15 d/s",  "12345678.13 m", "1000000000000000.00 m",
        "2.05 m/s", "-0.30 m/s", "2.00 m/s",      "-1.00 m/s"};
    for (int i = 0; i < CNavReadouts::kCount; ++i)
        EXPECT_EQ(window.Field(i)->GetWindowText(), expected[i]) << CNavReadouts::Names()[i].toStdString();
}

TEST(DataTable, NamesInTheirOrderAndPlaces) {
    const QStringList names = {"Roll",  "Roll Rate", "Pitch", "Pitch Rate", "Heading",    "Heading Rate",
                               "Depth", "Altitude",  "Speed", "Depth Rate", "Accel East", "Accel North"};
    for (int i = 0; i < CNavReadouts::kCount; ++i)
        EXPECT_EQ(CNavReadouts::Names()[i], names[i]);
    // Each name sits above its value field, the left column at x 15, the right at x 86.
    const DialogTemplate t = CDataTableDlg::WindowTemplate();
    int found = 0;
    for (const ControlTemplate& c : t.controls)
        if (c.caption == QStringLiteral("Accel North")) {
            EXPECT_EQ(c.rect, QRect(86, 178, 38, 8));
            ++found;
        }
    EXPECT_EQ(found, 1);
    ASSERT_NE(t.Find(1060 + 11), nullptr);
    EXPECT_EQ(t.Find(1060 + 11)->rect, QRect(85, 186, 56, 17));
}

TEST(DataTable, AnyValueGivesABoundedText) {
    NavRecord r;
    r.Set<float>(kRoll, std::numeric_limits<float>::quiet_NaN())
        .Set<float>(kRollRate, std::numeric_limits<float>::infinity())
        .Set<double>(kDepth, 1.0e308)
        .Set<double>(kAltitude, -std::numeric_limits<double>::infinity());
    const auto texts = CNavReadouts::Texts(r.Nav());
    EXPECT_EQ(texts[0], QStringLiteral("nan d"));
    EXPECT_EQ(texts[1], QStringLiteral("inf d/s"));
    EXPECT_EQ(texts[7], QStringLiteral("-inf m"));
    EXPECT_LT(texts[6].size(), 320);
}

} // namespace
