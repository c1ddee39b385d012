// The position list: the three coordinate formats against texts worked out by hand (and with a
// calculator for the six-decimal ones), the time text, the row limit, newest on top, clearing.

#include "NavTestSupport.h"
#include "nav/PositionDlg.h"
#include "nav/PositionFormat.h"
#include "platform/ComboBox.h"
#include "platform/ListCtrl.h"
#include "settings/ConfigFile.h"
#include "support/RecordingConsole.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <gtest/gtest.h>
#include <limits>

namespace {

using nav_test::NavRecord;
using F = CPositionFormat;

TEST(PositionFormat, CoordinatesInTheThreeFormats) {
    struct Case {
        double radians;
        const char* latDms;
        const char* lonDms;
        const char* decimal; // without the letter
        char latLetter, lonLetter;
        const char* radiansText;
    };
    const Case cases[] = {
        // Degrees are 180 / pi of a radian exactly.
        {0.5, "28 : 38 : 52   N", "28 : 38 : 52   E", "28.647890", 'N', 'E', "0.500000"},
        {-0.5, "28 : 38 : 52   S", "28 : 38 : 52   W", "28.647890", 'S', 'W', "-0.500000"},
        {0.0, "0 : 00 : 00   N", "0 : 00 : 00   W", "0.000000", 'N', 'W', "0.000000"},
        {-1e-9, "0 : 00 : 00   S", "0 : 00 : 00   W", "0.000000", 'S', 'W', "-0.000000"},
        {1.5707963267948966, "90 : 00 : 00   N", "90 : 00 : 00   E", "90.000000", 'N', 'E', "1.570796"},
        {-3.14159, "179 : 59 : 59   S", "179 : 59 : 59   W", "179.999848", 'S', 'W', "-3.141590"},
        // 59 deg 0 min 30.5 s N on the survey grounds: a rounded pi would put it 5.5 m further north.
        {1.0298921268493928, "59 : 00 : 30   N", "59 : 00 : 30   E", "59.008472", 'N', 'E', "1.029892"},
        {1.0296, "58 : 59 : 30   N", "58 : 59 : 30   E", "58.991735", 'N', 'E', "1.029600"},
        // 11 deg 59 min 59.9999 s: the seconds are never rounded up into the next degree.
        {0.20943950975450584, "11 : 59 : 59   N", "11 : 59 : 59   E", "12.000000", 'N', 'E', "0.209440"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(F::Coordinate(c.radians, F::Latitude, F::DegreesMinutesSeconds),
                  QString::fromLatin1(c.latDms));
        EXPECT_EQ(F::Coordinate(c.radians, F::Longitude, F::DegreesMinutesSeconds),
                  QString::fromLatin1(c.lonDms));
        EXPECT_EQ(F::Coordinate(c.radians, F::Latitude, F::DecimalDegrees),
                  QString::fromLatin1(c.decimal) + QStringLiteral("  ") + QChar::fromLatin1(c.latLetter));
        EXPECT_EQ(F::Coordinate(c.radians, F::Longitude, F::DecimalDegrees),
                  QString::fromLatin1(c.decimal) + QStringLiteral("  ") + QChar::fromLatin1(c.lonLetter));
        EXPECT_EQ(F::Coordinate(c.radians, F::Latitude, F::Radians), QString::fromLatin1(c.radiansText));
        // The same place given in degrees (the cursor read-out's positions) reads the same.
        const double degrees = c.radians * 180.0 / 3.14159265358979323846;
        for (int format : {F::DegreesMinutesSeconds, F::DecimalDegrees, F::Radians})
            for (F::Axis axis : {F::Latitude, F::Longitude})
                EXPECT_EQ(F::Degrees(degrees, axis, format), F::Coordinate(c.radians, axis, format))
                    << c.radians << " " << format << " " << axis;
    }
    EXPECT_EQ(F::Coordinate(0.5, F::Latitude, 3), QString());
}

TEST(PositionFormat, ValuesWithoutWholeDegreesGiveEmptyDegreeTexts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double v : {nan, inf, -inf, 1.0e30, -1.0e9}) {
        EXPECT_EQ(F::Coordinate(v, F::Latitude, F::DegreesMinutesSeconds), QString()) << v;
        EXPECT_EQ(F::Coordinate(v, F::Longitude, F::DecimalDegrees), QString()) << v;
    }
    // Radians are written as they stand.
    EXPECT_EQ(F::Coordinate(inf, F::Latitude, F::Radians), QStringLiteral("inf"));
    EXPECT_EQ(F::Coordinate(-1.0e9, F::Latitude, F::Radians), QStringLiteral("-1000000000.000000"));
}

TEST(PositionFormat, TimeText) {
    EXPECT_EQ(F::Time(2003, 45, 12, 5, 7.25f), QStringLiteral("2003 45days 12:05:07.250"));
    EXPECT_EQ(F::Time(2026, 352, 3, 0, 0.0f), QStringLiteral("2026 352days  3:00:00.000"));
    EXPECT_EQ(F::Time(2026, 1, 23, 59, 59.5f), QStringLiteral("2026 1days 23:59:59.500"));
    // Milliseconds keep their leading zero: 7.0625 s is 7 s and 62 ms.
    EXPECT_EQ(F::Time(2026, 1, 0, 0, 7.0625f), QStringLiteral("2026 1days  0:00:07.062"));
    EXPECT_EQ(F::Time(2026, 1, 0, 0, std::numeric_limits<float>::quiet_NaN()),
              QStringLiteral("2026 1days  0:00:00.000"));
    EXPECT_EQ(F::Time(2026, 1, 0, 0, -std::numeric_limits<float>::infinity()),
              QStringLiteral("2026 1days  0:00:00.000"));
}

class PositionListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(files_.Settings().Load());
        window_ = std::make_unique<CPositionDlg>(files_.Settings());
        ASSERT_TRUE(window_->Create());
    }
    void Feed(double lat, double lon, float seconds = 1.5f) {
        NavRecord r;
        r.SetTime<std::uint16_t>(navfields::kYear, 2026)
            .SetTime<std::uint16_t>(navfields::kDay, 352)
            .SetTime<std::uint8_t>(navfields::kHours, 21)
            .SetTime<std::uint8_t>(navfields::kMinutes, 4)
            .SetTime<float>(navfields::kSeconds, seconds)
            .Set<double>(navfields::kLatitude, lat)
            .Set<double>(navfields::kLongitude, lon);
        window_->UpdateNav(r.Time(), r.Nav());
    }
    CListCtrl& List() { return *window_->List(); }
    CComboBox& Format() { return *window_->Item<CComboBox>(1051); }

    test_support::TempSettings files_;
    std::unique_ptr<CPositionDlg> window_;
};

TEST_F(PositionListTest, ColumnsColoursAndTheStoredFormat) {
    ASSERT_EQ(List().GetColumnCount(), 3);
    EXPECT_EQ(List().GetColumnTitle(0), QStringLiteral("Time"));
    EXPECT_EQ(List().GetColumnTitle(1), QStringLiteral("Latitude"));
    EXPECT_EQ(List().GetColumnTitle(2), QStringLiteral("Longitude"));
    EXPECT_EQ(List().GetColumnWidth(0), 75);
    EXPECT_EQ(List().GetColumnWidth(1), 125);
    EXPECT_EQ(List().GetColumnWidth(2), 125);
    EXPECT_EQ(List().GetBkColor(), RGB(0, 25, 0));
    EXPECT_EQ(List().GetTextColor(), RGB(0, 245, 55));
    EXPECT_EQ(Format().GetCurSel(), 0);
    EXPECT_EQ(Format().GetLBText(1), QStringLiteral("Degrees.Minutes (decimal)"));
}

TEST_F(PositionListTest, NewestOnTopAndTheFiftyFirstRecordStartsAfresh) {
    for (int i = 0; i < 50; ++i)
        Feed(0.5, -0.5, static_cast<float>(i));
    ASSERT_EQ(List().GetItemCount(), 50);
    EXPECT_EQ(List().GetItemText(0, 0), QStringLiteral("2026 352days 21:04:49.000"));
    EXPECT_EQ(List().GetItemText(49, 0), QStringLiteral("2026 352days 21:04:00.000"));
    EXPECT_EQ(List().GetItemText(0, 1), QStringLiteral("28 : 38 : 52   N"));
    EXPECT_EQ(List().GetItemText(0, 2), QStringLiteral("28 : 38 : 52   W"));
    Feed(0.5, -0.5, 50.0f);
    ASSERT_EQ(List().GetItemCount(), 1);
    EXPECT_EQ(List().GetItemText(0, 0), QStringLiteral("2026 352days 21:04:50.000"));
}

TEST_F(PositionListTest, ATimeTooWideForItsColumnShowsItsTimeOfDay) {
    // The cell as the list paints it: the whole record time in the 75-pixel column looks as the
    // time of day alone does; in a column wide enough, the whole text shows.
    QAbstractItemDelegate* delegate = List().View()->itemDelegate();
    QStandardItemModel model(1, 1);
    const auto paint = [&](const QString& text, int width) {
        model.setData(model.index(0, 0), text);
        QImage image(width, 18, QImage::Format_RGB32);
        image.fill(Qt::black);
        QStyleOptionViewItem option;
        option.initFrom(List().View());
        option.rect = image.rect();
        QPainter painter(&image);
        delegate->paint(&painter, option, model.index(0, 0));
        return image;
    };
    const QString whole = QStringLiteral("2026 352days 21:04:49.000");
    EXPECT_EQ(paint(whole, 75), paint(QStringLiteral("21:04:49.000"), 75));
    EXPECT_NE(paint(whole, 300), paint(QStringLiteral("21:04:49.000"), 300));
    // Before ten o'clock the hours are padded; the time of day is the same either way.
    EXPECT_EQ(paint(QStringLiteral("2026 352days  9:04:49.000"), 75),
              paint(QStringLiteral("9:04:49.000"), 75));
    // The whole text is the cell's tooltip.
    Feed(0.5, -0.5, 49.0f);
    window_->show();
    const QRect cell = List().View()->visualRect(List().Model()->index(0, 0));
    EXPECT_EQ(List().CutTextAt(cell.center()), whole);
}

TEST_F(PositionListTest, AFormatChangeLeavesEarlierRowsAndIsKeptInTheSettingsRecord) {
    Feed(0.5, -0.5);
    Format().SetCurSel(2);
    emit Format().activated(2);
    EXPECT_EQ(+files_.Settings().Record().positionFormat, 2u); // a copy: the packed field is unaligned
    Feed(0.5, -0.5);
    EXPECT_EQ(List().GetItemText(0, 1), QStringLiteral("0.500000"));
    EXPECT_EQ(List().GetItemText(0, 2), QStringLiteral("-0.500000"));
    EXPECT_EQ(List().GetItemText(1, 1), QStringLiteral("28 : 38 : 52   N"));
    // The window writes no file itself.
    EXPECT_EQ(+files_.OnDisk().positionFormat, 0u);
    // No format chosen: the coordinate cells stay empty.
    Format().SetCurSel(-1);
    Feed(0.5, -0.5);
    EXPECT_EQ(List().GetItemText(0, 1), QString());
}

TEST_F(PositionListTest, ClearAllEmptiesTheList) {
    Feed(0.1, 0.2);
    Feed(0.1, 0.2);
    auto* clear = qobject_cast<QAbstractButton*>(window_->GetDlgItem(1052));
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->text(), QStringLiteral("CLEAR ALL"));
    clear->click();
    EXPECT_EQ(List().GetItemCount(), 0);
}

TEST_F(PositionListTest, NonFinitePositionsAndTimesStillMakeARow) {
    Feed(std::numeric_limits<double>::quiet_NaN(), 1.0e300, std::numeric_limits<float>::infinity());
    ASSERT_EQ(List().GetItemCount(), 1);
    EXPECT_EQ(List().GetItemText(0, 0), QStringLiteral("2026 352days 21:04:00.000"));
    EXPECT_EQ(List().GetItemText(0, 1), QString());
    EXPECT_EQ(List().GetItemText(0, 2), QString());
}

} // namespace

// Positions that come in degrees (the waterfalls' read-out) are written as the list writes
// radians, without a rounded factor on the way.
TEST(PositionFormat, DegreesAreWrittenAsTheListWritesThemWithTheExactFactor) {
    const struct {
        double degrees;
        CPositionFormat::Axis axis;
        int format;
        const char* text;
    } cases[] = {
        {28.647889756541161, F::Latitude, F::DegreesMinutesSeconds, "28 : 38 : 52   N"},
        {-28.647889756541161, F::Latitude, F::DecimalDegrees, "28.647890  S"},
        {28.647889756541161, F::Latitude, F::Radians, "0.500000"},
        {-180.0, F::Longitude, F::Radians, "-3.141593"},
        {0.0, F::Longitude, F::DecimalDegrees, "0.000000  W"},
        {0.0, F::Latitude, F::DecimalDegrees, "0.000000  N"},
        {999'999.5, F::Longitude, F::DecimalDegrees, "999999.500000  E"},
        {1.0e6, F::Longitude, F::DecimalDegrees, ""},
        {std::nan(""), F::Latitude, F::DegreesMinutesSeconds, ""},
        {10.0, F::Latitude, 3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        EXPECT_EQ(F::Degrees(c.degrees, c.axis, c.format).toStdString(), c.text);
    }
}
