// The attitude time-series window: settings in and out, check boxes and lamps, the update rate,
// the colour and scale menus, the custom scale dialog, resizing and the minimum size.

#include "NavTestSupport.h"
#include "nav/AttitudeSeriesDlg.h"
#include "nav/CustomValueDlg.h"
#include "nav/NavControlIds.h"
#include "nav/PaneSplitter.h"
#include "platform/ComboBox.h"
#include "platform/testing/TestDoubles.h"
#include "settings/ConfigFile.h"
#include "support/EventLoop.h"
#include "support/RecordingConsole.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

using nav_test::CountOf;
using nav_test::NavRecord;
using nav_test::Pixel;
using platform::testing::DialogScript;
using S = CAttitudeSeriesDlg;

class AttitudeWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(files_.Settings().Load()); }
    // Settings changed here reach the file before the window reads it.
    void Open() {
        files_.Settings().Save();
        window_ = std::make_unique<CAttitudeSeriesDlg>(files_.Settings(), chart1_, chart2_);
        ASSERT_TRUE(window_->Create());
        window_->ShowWindow(SW_SHOW);
        // Shown and painted: the panes have drawn their charts at their own sizes.
        ASSERT_TRUE(test_support::WaitFor([&] {
            return window_->isVisible() &&
                   chart1_.Picture().size() == window_->Splitter()->GetPane(0)->size() &&
                   chart2_.Picture().size() == window_->Splitter()->GetPane(1)->size();
        }));
    }
    void Click(int id) {
        auto* button = qobject_cast<QAbstractButton*>(window_->GetDlgItem(id));
        ASSERT_NE(button, nullptr);
        button->click();
    }
    void Choose(int index) {
        auto* rate = window_->Item<CComboBox>(IDC_ATT_UPDATE_RATE);
        rate->SetCurSel(index);
        emit rate->activated(index);
    }
    void Feed(float value, int records = 1) {
        NavRecord r;
        for (std::size_t off :
             {navfields::kRoll, navfields::kPitch, navfields::kRollRate, navfields::kPitchRate,
              navfields::kEastRate, navfields::kNorthRate, navfields::kDepthRate})
            r.Set<float>(off, value);
        for (int i = 0; i < records; ++i)
            window_->UpdateNav(r.Nav());
    }
    // As the operator picks a menu item.
    void Menu(int id) {
        QAction* item = window_->GetMenu()->FindItem(id);
        ASSERT_NE(item, nullptr) << id;
        item->trigger();
    }
    VedAruConfig& Record() { return files_.Settings().Record(); }

    test_support::TempSettings files_;
    CTimeSeriesGraph chart1_;
    CTimeSeriesGraph chart2_;
    std::unique_ptr<CAttitudeSeriesDlg> window_;
};

TEST_F(AttitudeWindowTest, ANewSettingsFileShowsNoSeriesButEveryRecordIsKept) {
    Open();
    for (int s = 0; s < S::kSeriesCount; ++s)
        EXPECT_FALSE(window_->IsDlgButtonChecked(IDC_ATT_ROLL + s)) << s;
    EXPECT_EQ(chart1_.Scale(), 15);
    EXPECT_EQ(chart2_.Scale(), 15);
    EXPECT_EQ(chart1_.BackgroundColour(), RGB(55, 55, 55));
    EXPECT_EQ(chart2_.AxesColour(), RGB(231, 226, 0));
    EXPECT_EQ(chart1_.TextColour(), RGB(255, 255, 255));
    EXPECT_EQ(chart1_.SeriesColour(1), RGB(255, 0, 0));
    EXPECT_EQ(chart2_.SeriesColour(3), RGB(0, 0, 255));
    Feed(3.0f, 5);
    for (int series = 1; series <= 4; ++series)
        EXPECT_EQ(chart1_.SampleCount(series), 5u);
    EXPECT_EQ(chart2_.SampleCount(3), 5u);
    EXPECT_EQ(chart2_.SampleCount(4), 0u); // never fed
    // The upper pane: background, axis and zero line, no series colour anywhere.
    const QImage& picture = chart1_.Picture();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(CountOf(picture, picture.rect(), RGB(255, 0, 0)), 0);
    EXPECT_EQ(Pixel(picture, picture.width() / 2, picture.height() / 2), RGB(231, 226, 0));
}

TEST_F(AttitudeWindowTest, EachSeriesTakesItsOwnFieldUnconverted) {
    Open();
    NavRecord r;
    r.Set<float>(navfields::kRoll, 1.5f).Set<float>(navfields::kPitch, 2.5f);
    r.Set<float>(navfields::kRollRate, 3.5f).Set<float>(navfields::kPitchRate, 4.5f);
    r.Set<float>(navfields::kEastRate, 5.5f).Set<float>(navfields::kNorthRate, 6.5f);
    r.Set<float>(navfields::kDepthRate, 7.5f).Set<float>(navfields::kHeadingRate, 99.0f);
    window_->UpdateNav(r.Nav());
    const float upper[] = {1.5f, 2.5f, 3.5f, 4.5f}, lower[] = {5.5f, 6.5f, 7.5f};
    for (int s = 1; s <= 4; ++s)
        EXPECT_EQ(chart1_.Sample(s, 0), upper[s - 1]) << "upper series " << s;
    for (int s = 1; s <= 3; ++s)
        EXPECT_EQ(chart2_.Sample(s, 0), lower[s - 1]) << "lower series " << s;
}

TEST_F(AttitudeWindowTest, ACheckBoxShowsTheSeriesWithTheHistoryCollectedWhileOff) {
    Open();
    Feed(2.0f, 30);
    Click(IDC_ATT_PITCH_RATE); // chart 1 series 4, black
    EXPECT_TRUE(window_->IsShown(S::PitchRate));
    EXPECT_TRUE(chart1_.shown[3]);
    EXPECT_FALSE(chart1_.shown[0]);
    Click(IDC_ATT_DEPTH_RATE); // chart 2 series 3
    EXPECT_TRUE(chart2_.shown[2]);
    chart1_.Redraw();
    // Thirty samples: a line from x = W - 4 back to W - 120 on canvas row 355.
    const int w = chart1_.Canvas().width();
    EXPECT_EQ(Pixel(chart1_.Canvas(), w - 10, 355), RGB(0, 0, 0));
    ASSERT_GT(w, 130);
    EXPECT_EQ(Pixel(chart1_.Canvas(), w - 110, 355), RGB(0, 0, 0));
    Click(IDC_ATT_PITCH_RATE);
    EXPECT_FALSE(chart1_.shown[3]);
}

TEST_F(AttitudeWindowTest, UpdateRateItemsAndTheirRedraws) {
    Open();
    auto* rate = window_->Item<CComboBox>(IDC_ATT_UPDATE_RATE);
    ASSERT_EQ(rate->GetCount(), 6);
    EXPECT_EQ(rate->GetLBText(5), QStringLiteral("13 records"));
    struct Case {
        int item;
        std::uint64_t redrawsIn12;
    };
    // Item k redraws every (k + 1)-th record: "13 records" every 6th.
    for (const Case c : {Case{0, 12}, Case{1, 6}, Case{2, 4}, Case{3, 3}, Case{4, 2}, Case{5, 2}}) {
        Choose(c.item);
        const std::uint64_t before1 = chart1_.Redraws(), before2 = chart2_.Redraws();
        Feed(1.0f, 12);
        EXPECT_EQ(chart1_.Redraws() - before1, c.redrawsIn12) << c.item;
        EXPECT_EQ(chart2_.Redraws() - before2, c.redrawsIn12) << c.item;
    }
}

TEST_F(AttitudeWindowTest, ColourMenusGoThroughThePickerAndCancelChangesNothing) {
    Open();
    CMenu* menu = window_->GetMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetMenuItemText(ID_ATT_HISTORY_1 + 2), QStringLiteral("RollRate"));
    EXPECT_EQ(menu->GetMenuItemText(ID_ATT_HISTORY_2 + 0), QStringLiteral("Easting Rate"));
    EXPECT_EQ(menu->GetMenuItemText(ID_ATT_SCALE_2 + 6), QStringLiteral("Other..."));
    EXPECT_EQ(menu->GetMenuItemText(ID_ATT_SCALE_1 + 0), QStringLiteral("+/- 5"));

    DialogScript().QueueColourAnswer(RGB(10, 200, 30));
    Menu(ID_ATT_HISTORY_2 + 0); // "Time Series 2" / "History" / "Easting Rate"
    EXPECT_EQ(chart2_.SeriesColour(1), RGB(10, 200, 30));
    EXPECT_EQ(window_->SeriesColour(S::EastRate), RGB(10, 200, 30));
    EXPECT_EQ(DialogScript().Calls().back().initialColour, RGB(255, 0, 0));
    // The lamp beside "East. Rate" shows the new colour.
    const QImage shot = window_->grab().toImage();
    const QPoint lamp = window_->LampRect(S::EastRate).center();
    const COLORREF seen = Pixel(shot, lamp.x(), lamp.y());
    EXPECT_NEAR(GetRValue(seen), 10, 4);
    EXPECT_NEAR(GetGValue(seen), 200, 4);
    EXPECT_NEAR(GetBValue(seen), 30, 4);

    DialogScript().QueueColourAnswer(RGB(1, 2, 3));
    Menu(ID_ATT_BACKGROUND_1);
    EXPECT_EQ(chart1_.BackgroundColour(), RGB(1, 2, 3));
    DialogScript().QueueColourAnswer(std::nullopt); // Cancel
    Menu(ID_ATT_AXES_2);
    EXPECT_EQ(chart2_.AxesColour(), RGB(231, 226, 0));
    DialogScript().QueueColourAnswer(RGB(9, 9, 9));
    Menu(ID_ATT_TEXT_2);
    EXPECT_EQ(chart2_.TextColour(), RGB(9, 9, 9));
}

TEST_F(AttitudeWindowTest, ScaleItemsAndTheCustomValue) {
    Open();
    Menu(ID_ATT_SCALE_1 + 3); // "+/- 45"
    EXPECT_EQ(chart1_.Scale(), 45);
    EXPECT_EQ(chart2_.Scale(), 15);
    Menu(ID_ATT_SCALE_2 + 5); // "+/- 180"
    EXPECT_EQ(chart2_.Scale(), 180);
    int asked = 0;
    window_->SetCustomScalePrompt(
        [&]() -> std::optional<int> { return ++asked == 1 ? std::optional<int>(7) : std::nullopt; });
    Menu(ID_ATT_SCALE_2 + 6);
    EXPECT_EQ(chart2_.Scale(), 7);
    EXPECT_EQ(window_->ChartScale(1), 7);
    Menu(ID_ATT_SCALE_2 + 6); // cancelled
    EXPECT_EQ(chart2_.Scale(), 7);
}

TEST(CustomValueDlg, AcceptsOneTo180) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    const Case cases[] = {{"0", std::nullopt},
                          {"181", std::nullopt},
                          {"", std::nullopt},
                          {"180", 180},
                          {"1", 1},
                          {" 45", 45},
                          {"12abc", 12},
                          {"-5", std::nullopt},
                          {"0000000180", 18},
                          {"abc", std::nullopt},
                          {"999999999", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(CCustomValueDlg::Parse(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(CustomValueDlg, AnInvalidEntryKeepsTheDialogOpen) {
    CCustomValueDlg dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.ShowWindow(SW_SHOW);
    EXPECT_EQ(dialog.GetWindowText(), QStringLiteral("Enter custom value..."));
    auto* edit = dialog.Item<QLineEdit>(IDC_CUSTOM_VALUE);
    ASSERT_NE(edit, nullptr);
    auto* ok = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(IDOK));
    for (const char* bad : {"0", "181", ""}) {
        edit->setText(QString::fromLatin1(bad));
        ok->click();
        EXPECT_TRUE(dialog.isVisible()) << bad;
    }
    EXPECT_EQ(DialogScript().MessageTexts(),
              QStringList({"Invalid Entry!", "Invalid Entry!", "Invalid Entry!"}));
    EXPECT_EQ(DialogScript().Calls().back().type, MB_OK | MB_ICONERROR);
    edit->setText(QStringLiteral("180"));
    ok->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Value(), 180);
}

TEST_F(AttitudeWindowTest, SettingsComeInAtTheStartAndGoOutAtTheEnd) {
    Record().attitudeSeriesShown[1] = 1; // roll rate (the record's order: roll, roll rate, pitch, ...)
    Record().attitudeSeriesShown[6] = 1; // depth rate
    Record().attitudeColours1[2] = RGB(5, 6, 7); // roll rate
    Record().graph2Background = RGB(8, 9, 10);
    Record().graph1Scale = 90;
    Record().attitudeUpdateRate = 4;
    Open();
    EXPECT_TRUE(window_->IsDlgButtonChecked(IDC_ATT_ROLL_RATE));
    EXPECT_FALSE(window_->IsDlgButtonChecked(IDC_ATT_PITCH));
    EXPECT_TRUE(chart1_.shown[2]);
    EXPECT_TRUE(chart2_.shown[2]);
    EXPECT_EQ(chart1_.SeriesColour(3), RGB(5, 6, 7));
    EXPECT_EQ(chart2_.BackgroundColour(), RGB(8, 9, 10));
    EXPECT_EQ(chart1_.Scale(), 90);
    EXPECT_EQ(chart1_.RedrawInterval(), 4u);

    Click(IDC_ATT_PITCH);
    Choose(2);
    Menu(ID_ATT_SCALE_2 + 0);
    DialogScript().QueueColourAnswer(RGB(20, 30, 40));
    Menu(ID_ATT_HISTORY_1 + 3);
    Feed(1.0f, 3);
    window_->DestroyWindow();
    const VedAruConfig disk = files_.OnDisk();
    EXPECT_EQ(disk.attitudeSeriesShown[2], 1u); // pitch
    EXPECT_EQ(disk.attitudeSeriesShown[1], 1u);
    EXPECT_EQ(disk.attitudeSeriesShown[0], 0u);
    EXPECT_EQ(disk.attitudeUpdateRate, 2u);
    EXPECT_EQ(disk.graph2Scale, 5u);
    EXPECT_EQ(disk.graph1Scale, 90u);
    EXPECT_EQ(disk.attitudeColours1[3], RGB(20, 30, 40));
    EXPECT_EQ(disk.graph2Background, RGB(8, 9, 10));
    // The charts lose their drawing resources, not their histories.
    EXPECT_FALSE(chart1_.HasResources());
    EXPECT_EQ(chart1_.SampleCount(1), 3u);
}

// The seven series as the window lists them, with their chart and series number.
struct SeriesRow {
    S::Series series;
    int checkBox;
    int chart; // 0 upper, 1 lower
    int number;
    int recordShown; // index in the record's shown list (roll, roll rate, pitch, pitch rate, ...)
    COLORREF defaultColour;
};
const SeriesRow kSeriesRows[] = {
    {S::Roll, IDC_ATT_ROLL, 0, 1, 0, RGB(255, 0, 0)},
    {S::Pitch, IDC_ATT_PITCH, 0, 2, 2, RGB(0, 255, 0)},
    {S::RollRate, IDC_ATT_ROLL_RATE, 0, 3, 1, RGB(0, 0, 255)},
    {S::PitchRate, IDC_ATT_PITCH_RATE, 0, 4, 3, RGB(0, 0, 0)},
    {S::EastRate, IDC_ATT_EAST_RATE, 1, 1, 4, RGB(255, 0, 0)},
    {S::NorthRate, IDC_ATT_NORTH_RATE, 1, 2, 5, RGB(0, 255, 0)},
    {S::DepthRate, IDC_ATT_DEPTH_RATE, 1, 3, 6, RGB(0, 0, 255)},
};

std::uint32_t& RecordColour(VedAruConfig& r, const SeriesRow& row) {
    return row.chart == 0 ? r.attitudeColours1[row.number - 1] : r.attitudeColours2[row.number - 1];
}

TEST(TimeSeriesGraph, AFreshGraphsOwnDefaults) {
    const CTimeSeriesGraph graph;
    EXPECT_EQ(graph.BackgroundColour(), RGB(255, 255, 255));
    EXPECT_EQ(graph.AxesColour(), RGB(0, 0, 0));
    const COLORREF series[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(0, 0, 0)};
    for (int s = 1; s <= 4; ++s) {
        EXPECT_EQ(graph.SeriesColour(s), series[s - 1]) << s;
        EXPECT_FALSE(graph.shown[s - 1]) << s;
    }
    EXPECT_EQ(graph.Scale(), 180);
    EXPECT_EQ(graph.RedrawInterval(), 0u);
}

TEST_F(AttitudeWindowTest, ANewSettingsFileGivesEveryDefault) {
    Open();
    for (const SeriesRow& row : kSeriesRows) {
        SCOPED_TRACE(row.checkBox);
        EXPECT_EQ(window_->SeriesColour(row.series), row.defaultColour);
        EXPECT_EQ(window_->Chart(row.chart).SeriesColour(row.number), row.defaultColour);
        EXPECT_FALSE(window_->IsShown(row.series));
        EXPECT_FALSE(window_->Chart(row.chart).shown[row.number - 1]);
    }
    for (CTimeSeriesGraph* chart : {&chart1_, &chart2_}) {
        EXPECT_EQ(chart->BackgroundColour(), RGB(55, 55, 55));
        EXPECT_EQ(chart->AxesColour(), RGB(231, 226, 0));
        EXPECT_EQ(chart->TextColour(), RGB(255, 255, 255));
        EXPECT_EQ(chart->Scale(), 15);
        EXPECT_EQ(chart->RedrawInterval(), 0u);
    }
    EXPECT_EQ(window_->ChartScale(0), 15);
    EXPECT_EQ(window_->ChartScale(1), 15);
    EXPECT_EQ(window_->Item<CComboBox>(IDC_ATT_UPDATE_RATE)->GetCurSel(), 0);
}

TEST_F(AttitudeWindowTest, EverySettingsFieldComesInAndGoesOut) {
    // A value of its own for every field, none of them a default.
    for (const SeriesRow& row : kSeriesRows) {
        Record().attitudeSeriesShown[row.recordShown] = row.number % 2; // some on, some off
        RecordColour(Record(), row) = RGB(10 + row.chart, 20 + row.number, 30);
    }
    Record().graph1Background = RGB(1, 1, 1);
    Record().graph1Axes = RGB(2, 2, 2);
    Record().graph1Text = RGB(3, 3, 3);
    Record().graph2Background = RGB(4, 4, 4);
    Record().graph2Axes = RGB(5, 5, 5);
    Record().graph2Text = RGB(6, 6, 6);
    Record().graph1Scale = 33;
    Record().graph2Scale = 77;
    Record().attitudeUpdateRate = 3;
    Open();
    for (const SeriesRow& row : kSeriesRows) {
        SCOPED_TRACE(row.checkBox);
        const bool on = row.number % 2 == 1;
        EXPECT_EQ(window_->IsDlgButtonChecked(row.checkBox), on);
        EXPECT_EQ(window_->Chart(row.chart).shown[row.number - 1], on);
        EXPECT_EQ(window_->Chart(row.chart).SeriesColour(row.number),
                  RGB(10 + row.chart, 20 + row.number, 30));
    }
    EXPECT_EQ(chart1_.BackgroundColour(), RGB(1, 1, 1));
    EXPECT_EQ(chart1_.AxesColour(), RGB(2, 2, 2));
    EXPECT_EQ(chart1_.TextColour(), RGB(3, 3, 3));
    EXPECT_EQ(chart2_.BackgroundColour(), RGB(4, 4, 4));
    EXPECT_EQ(chart2_.AxesColour(), RGB(5, 5, 5));
    EXPECT_EQ(chart2_.TextColour(), RGB(6, 6, 6));
    EXPECT_EQ(chart1_.Scale(), 33);
    EXPECT_EQ(chart2_.Scale(), 77);
    EXPECT_EQ(chart1_.RedrawInterval(), 3u);
    EXPECT_EQ(chart2_.RedrawInterval(), 3u);
    EXPECT_EQ(window_->Item<CComboBox>(IDC_ATT_UPDATE_RATE)->GetCurSel(), 3);

    // Every field changed through the window goes out with its new value.
    for (const SeriesRow& row : kSeriesRows) {
        Click(row.checkBox);
        DialogScript().QueueColourAnswer(RGB(100 + row.chart, 110 + row.number, 120));
        Menu((row.chart == 0 ? ID_ATT_HISTORY_1 : ID_ATT_HISTORY_2) + row.number - 1);
    }
    const int chartItems[] = {ID_ATT_BACKGROUND_1, ID_ATT_AXES_1, ID_ATT_TEXT_1,
                              ID_ATT_BACKGROUND_2, ID_ATT_AXES_2, ID_ATT_TEXT_2};
    for (int i = 0; i < 6; ++i) {
        DialogScript().QueueColourAnswer(RGB(200 + i, 0, 0));
        Menu(chartItems[i]);
    }
    Menu(ID_ATT_SCALE_1 + 4); // +/- 90
    Menu(ID_ATT_SCALE_2 + 2); // +/- 30
    Choose(5);
    window_->DestroyWindow();
    const VedAruConfig disk = files_.OnDisk();
    for (const SeriesRow& row : kSeriesRows) {
        SCOPED_TRACE(row.checkBox);
        EXPECT_EQ(disk.attitudeSeriesShown[row.recordShown], row.number % 2 == 1 ? 0u : 1u);
        EXPECT_EQ(RecordColour(const_cast<VedAruConfig&>(disk), row),
                  RGB(100 + row.chart, 110 + row.number, 120));
    }
    EXPECT_EQ(disk.graph1Background, RGB(200, 0, 0));
    EXPECT_EQ(disk.graph1Axes, RGB(201, 0, 0));
    EXPECT_EQ(disk.graph1Text, RGB(202, 0, 0));
    EXPECT_EQ(disk.graph2Background, RGB(203, 0, 0));
    EXPECT_EQ(disk.graph2Axes, RGB(204, 0, 0));
    EXPECT_EQ(disk.graph2Text, RGB(205, 0, 0));
    EXPECT_EQ(disk.graph1Scale, 90u);
    EXPECT_EQ(disk.graph2Scale, 30u);
    EXPECT_EQ(disk.attitudeUpdateRate, 5u);
}

TEST_F(AttitudeWindowTest, EveryMenuItemSetsItsOwnValueAndNothingElse) {
    Open();
    struct ColourItem {
        int id;
        int chart;
        int what; // 0 background, 1 axes, 2 text, 1.. series via number below
        int series;
    };
    const ColourItem items[] = {
        {ID_ATT_BACKGROUND_1, 0, 0, 0},  {ID_ATT_AXES_1, 0, 1, 0},        {ID_ATT_TEXT_1, 0, 2, 0},
        {ID_ATT_HISTORY_1 + 0, 0, 3, 1}, {ID_ATT_HISTORY_1 + 1, 0, 3, 2}, {ID_ATT_HISTORY_1 + 2, 0, 3, 3},
        {ID_ATT_HISTORY_1 + 3, 0, 3, 4}, {ID_ATT_BACKGROUND_2, 1, 0, 0},  {ID_ATT_AXES_2, 1, 1, 0},
        {ID_ATT_TEXT_2, 1, 2, 0},        {ID_ATT_HISTORY_2 + 0, 1, 3, 1}, {ID_ATT_HISTORY_2 + 1, 1, 3, 2},
        {ID_ATT_HISTORY_2 + 2, 1, 3, 3},
    };
    // Everything the colour items can reach, as a list to compare before and after.
    const auto snapshot = [&] {
        std::vector<COLORREF> all;
        for (CTimeSeriesGraph* c : {&chart1_, &chart2_}) {
            all.push_back(c->BackgroundColour());
            all.push_back(c->AxesColour());
            all.push_back(c->TextColour());
            for (int s = 1; s <= 4; ++s)
                all.push_back(c->SeriesColour(s));
        }
        return all;
    };
    const char* texts[] = {"Background",   "Axes",          "Text",       "Roll", "Pitch",
                           "RollRate",     "Pitch Rate",    "Background", "Axes", "Text",
                           "Easting Rate", "Northing Rate", "Depth Rate"};
    for (std::size_t i = 0; i < std::size(items); ++i) {
        const ColourItem& item = items[i];
        EXPECT_EQ(window_->GetMenu()->GetMenuItemText(item.id), QString::fromLatin1(texts[i]));
        SCOPED_TRACE(item.id);
        std::vector<COLORREF> expected = snapshot();
        const COLORREF picked = RGB(50 + static_cast<int>(i), 60, 70);
        expected[item.chart * 7 + (item.what < 3 ? item.what : 2 + item.series)] = picked;
        DialogScript().QueueColourAnswer(picked);
        Menu(item.id);
        EXPECT_EQ(snapshot(), expected);
    }

    const int scales[] = {5, 15, 30, 45, 90, 180};
    for (int chart = 0; chart < 2; ++chart) {
        for (int k = 0; k < 6; ++k) {
            const int other = window_->Chart(1 - chart).Scale();
            const int id = (chart == 0 ? ID_ATT_SCALE_1 : ID_ATT_SCALE_2) + k;
            EXPECT_EQ(window_->GetMenu()->GetMenuItemText(id), QStringLiteral("+/- %1").arg(scales[k]));
            Menu(id);
            EXPECT_EQ(window_->Chart(chart).Scale(), scales[k]) << chart << " " << k;
            EXPECT_EQ(window_->ChartScale(chart), scales[k]) << chart << " " << k;
            EXPECT_EQ(window_->Chart(1 - chart).Scale(), other) << chart << " " << k;
        }
    }
}

TEST_F(AttitudeWindowTest, EveryCheckBoxRedrawsItsChartAtOneRecordAndTheRateCanComeBackToOne) {
    Open();
    for (const SeriesRow& row : kSeriesRows) {
        SCOPED_TRACE(row.checkBox);
        CTimeSeriesGraph& mine = window_->Chart(row.chart);
        CTimeSeriesGraph& other = window_->Chart(1 - row.chart);
        const std::uint64_t before = mine.Redraws(), otherBefore = other.Redraws();
        Click(row.checkBox);
        EXPECT_TRUE(mine.shown[row.number - 1]);
        EXPECT_EQ(mine.Redraws(), before + 1);
        EXPECT_EQ(other.Redraws(), otherBefore);
    }
    Choose(3);
    EXPECT_EQ(chart1_.RedrawInterval(), 3u);
    Choose(0);
    EXPECT_EQ(chart1_.RedrawInterval(), 0u);
    EXPECT_EQ(chart2_.RedrawInterval(), 0u);
    const std::uint64_t before = chart2_.Redraws();
    Feed(1.0f, 2);
    EXPECT_EQ(chart2_.Redraws(), before + 2);
}

TEST_F(AttitudeWindowTest, ARepaintShowsAChangeThePacingHeldBack) {
    Open();
    Choose(5); // every sixth request redraws
    DialogScript().QueueColourAnswer(RGB(0, 0, 200));
    Menu(ID_ATT_BACKGROUND_1); // held back by the pacing
    QWidget* pane = window_->Splitter()->GetPane(0);
    const QPoint inside(pane->width() * 3 / 4, 3);
    EXPECT_NE(Pixel(chart1_.Picture(), inside.x(), inside.y()), RGB(0, 0, 200));
    pane->repaint();
    EXPECT_EQ(Pixel(chart1_.Picture(), inside.x(), inside.y()), RGB(0, 0, 200));
    EXPECT_EQ(Pixel(pane->grab().toImage(), inside.x(), inside.y()), RGB(0, 0, 200));
    // A repaint with nothing changed renders again too, and shows the same.
    const std::uint64_t before = chart1_.Redraws();
    pane->repaint();
    EXPECT_EQ(chart1_.Redraws(), before + 1);
    EXPECT_EQ(Pixel(chart1_.Picture(), inside.x(), inside.y()), RGB(0, 0, 200));
}

TEST_F(AttitudeWindowTest, TheUpperPaneStartsAtItsOwnHeightAndTheLowerTakesTheRest) {
    Open();
    CPaneSplitter* splitter = window_->Splitter();
    EXPECT_EQ(splitter->GetPane(0)->height(), 130);
    EXPECT_EQ(splitter->GetPane(1)->height(), splitter->height() - 130 - splitter->handleWidth());
}

TEST_F(AttitudeWindowTest, ResizingKeepsTheMarginsAndTheInitialSizeIsTheSmallest) {
    Open();
    const QSize initial = window_->size();
    EXPECT_EQ(window_->GetMinTrackSize(), initial);
    EXPECT_TRUE(window_->IsDraggedByClientArea());
    const QRect chartsBefore = window_->Splitter()->geometry();
    window_->resize(initial + QSize(120, 80));
    test_support::WaitFor([&] { return window_->Splitter()->geometry() != chartsBefore; });
    const QRect chartsAfter = window_->Splitter()->geometry();
    EXPECT_EQ(chartsAfter.topLeft(), chartsBefore.topLeft());
    EXPECT_EQ(chartsAfter.size(), chartsBefore.size() + QSize(120, 80));
    // The panes repaint at their new size.
    EXPECT_TRUE(test_support::WaitFor([&] { return chart1_.Picture().width() == chartsAfter.width(); }));
    window_->resize(initial - QSize(50, 50));
    EXPECT_GE(window_->width(), initial.width());
    EXPECT_GE(window_->height(), initial.height());
}

} // namespace
