// The depth time-series window: its colours from and to the settings record, the colour menu
// through the picker, the black-vessel rule and the picture following the window's size.

#include "NavTestSupport.h"
#include "nav/DepthSeriesDlg.h"
#include "nav/NavControlIds.h"
#include "platform/testing/TestDoubles.h"
#include "settings/ConfigFile.h"
#include "support/EventLoop.h"
#include "support/RecordingConsole.h"

#include <QAction>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using nav_test::NavRecord;
using platform::testing::DialogScript;
using D = CDepthSeriesDlg;

class DepthWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(files_.Settings().Load()); }
    void Open() {
        files_.Settings().Save();
        window_ = std::make_unique<CDepthSeriesDlg>(files_.Settings());
        ASSERT_TRUE(window_->Create());
        window_->ShowWindow(SW_SHOW);
        ASSERT_TRUE(test_support::WaitFor([&] { return window_->isVisible(); }));
    }
    void Menu(int id) {
        QAction* item = window_->GetMenu()->FindItem(id);
        ASSERT_NE(item, nullptr) << id;
        item->trigger();
    }
    CDepthGraph& Graph() { return window_->Graph(); }

    test_support::TempSettings files_;
    std::unique_ptr<CDepthSeriesDlg> window_;
};

TEST_F(DepthWindowTest, ColoursOfANewSettingsFile) {
    Open();
    EXPECT_EQ(window_->GetWindowText(), QStringLiteral("Depth Timeseries"));
    EXPECT_EQ(Graph().BackgroundColour(), RGB(25, 25, 200));
    EXPECT_EQ(Graph().VesselColour(), RGB(255, 0, 0));
    EXPECT_EQ(Graph().VesselFill(), RGB(255, 0, 0));
    EXPECT_EQ(Graph().AxisColour(), RGB(255, 255, 255));
    EXPECT_EQ(Graph().TextColour(), RGB(255, 255, 255));
    EXPECT_EQ(Graph().CrossLinesColour(), RGB(190, 190, 190));
    EXPECT_EQ(Graph().HistoryLineColour(), RGB(20, 200, 130));
    EXPECT_EQ(window_->GetMenu()->GetMenuItemText(ID_DEPTH_CROSS_LINES), QStringLiteral("Cross Lines"));
    EXPECT_EQ(window_->GetMenu()->GetMenuItemText(ID_DEPTH_VIEW), QStringLiteral("View"));
}

TEST_F(DepthWindowTest, RecordsReachTheGraphAndColoursReachTheFileAtTheEnd) {
    Open();
    NavRecord r;
    r.Set<double>(navfields::kDepth, 123.4).Set<double>(navfields::kAltitude, 15.6);
    window_->UpdateNav(r.Nav());
    EXPECT_FLOAT_EQ(Graph().CurrentDepth(), 123.4f);
    EXPECT_FLOAT_EQ(Graph().CurrentAltitude(), 15.6f);

    DialogScript().QueueColourAnswer(RGB(1, 2, 3));
    Menu(ID_DEPTH_HISTORY_LINE);
    EXPECT_EQ(Graph().HistoryLineColour(), RGB(1, 2, 3));
    DialogScript().QueueColourAnswer(std::nullopt);
    Menu(ID_DEPTH_BACKGROUND);
    EXPECT_EQ(Graph().BackgroundColour(), RGB(25, 25, 200));
    // Black for the vessel is kept in the settings but leaves the fill as it was.
    DialogScript().QueueColourAnswer(RGB(0, 0, 0));
    Menu(ID_DEPTH_VESSEL);
    EXPECT_EQ(window_->ColourOf(D::Vessel), RGB(0, 0, 0));
    EXPECT_EQ(Graph().VesselFill(), RGB(255, 0, 0));
    window_->DestroyWindow();
    const VedAruConfig disk = files_.OnDisk();
    EXPECT_EQ(disk.depthColours[D::HistoryLine], RGB(1, 2, 3));
    EXPECT_EQ(disk.depthColours[D::Vessel], RGB(0, 0, 0));
    EXPECT_EQ(disk.depthColours[D::Background], RGB(25, 25, 200));
}

TEST_F(DepthWindowTest, ThePictureFollowsTheWindowOnceTheResizeSettles) {
    Open();
    const QSize before = Graph().Picture().size();
    window_->resize(window_->size() + QSize(100, 60));
    ASSERT_TRUE(test_support::WaitFor([&] { return Graph().Picture().size() == before + QSize(100, 60); }));
    EXPECT_EQ(Graph().BottomDepth() - Graph().TopDepth(), before.height() + 60);
    EXPECT_TRUE(window_->IsDraggedByClientArea());
}

// The six colours: the record's field, the menu item that sets it and what the graph shows.
struct ColourRow {
    D::Colour colour;
    int menuId;
    const char* menuText;
    COLORREF (CDepthGraph::*shown)() const;
};
const ColourRow kColourRows[] = {
    {D::Background, ID_DEPTH_BACKGROUND, "Background", &CDepthGraph::BackgroundColour},
    {D::Vessel, ID_DEPTH_VESSEL, "Vessel", &CDepthGraph::VesselFill},
    {D::DepthAxis, ID_DEPTH_AXIS, "Depth Axis", &CDepthGraph::AxisColour},
    {D::Text, ID_DEPTH_TEXT, "Text", &CDepthGraph::TextColour},
    {D::CrossLines, ID_DEPTH_CROSS_LINES, "Cross Lines", &CDepthGraph::CrossLinesColour},
    {D::HistoryLine, ID_DEPTH_HISTORY_LINE, "History Line", &CDepthGraph::HistoryLineColour},
};

TEST_F(DepthWindowTest, EveryColourFieldComesInGoesOutAndHasItsOwnMenuItem) {
    auto& stored = files_.Settings().Record().depthColours;
    for (const ColourRow& row : kColourRows)
        stored[row.colour] = RGB(10 + row.colour, 20, 30);
    Open();
    for (const ColourRow& row : kColourRows) {
        SCOPED_TRACE(row.menuText);
        EXPECT_EQ(window_->ColourOf(row.colour), RGB(10 + row.colour, 20, 30));
        EXPECT_EQ((Graph().*row.shown)(), RGB(10 + row.colour, 20, 30));
    }
    for (const ColourRow& row : kColourRows) {
        SCOPED_TRACE(row.menuText);
        EXPECT_EQ(window_->GetMenu()->GetMenuItemText(row.menuId), QString::fromLatin1(row.menuText));
        DialogScript().QueueColourAnswer(RGB(100 + row.colour, 110, 120));
        Menu(row.menuId);
        for (const ColourRow& other : kColourRows) {
            const COLORREF expected = other.colour <= row.colour ? RGB(100 + other.colour, 110, 120)
                                                                 : RGB(10 + other.colour, 20, 30);
            EXPECT_EQ((Graph().*other.shown)(), expected) << other.menuText;
        }
    }
    window_->DestroyWindow();
    const VedAruConfig disk = files_.OnDisk();
    for (const ColourRow& row : kColourRows)
        EXPECT_EQ(disk.depthColours[row.colour], RGB(100 + row.colour, 110, 120)) << row.menuText;
}

TEST_F(DepthWindowTest, ADamagedFileIsAppliedAsItReadsAndOnlyAMissingOneKeepsTheGraphsColours) {
    // A settings file cut short reads as a record of zeros: black everywhere but the vessel's fill,
    // which black never becomes.
    files_.Settings().Save();
    {
        QFile file(QString::fromStdString(files_.Folder()) + QStringLiteral("VedAruConfig.cfg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(100, '\x7f'));
    }
    window_ = std::make_unique<CDepthSeriesDlg>(files_.Settings());
    ASSERT_TRUE(window_->Create());
    for (const ColourRow& row : kColourRows)
        EXPECT_EQ(window_->ColourOf(row.colour), RGB(0, 0, 0)) << row.menuText;
    EXPECT_EQ(Graph().BackgroundColour(), RGB(0, 0, 0));
    EXPECT_EQ(Graph().AxisColour(), RGB(0, 0, 0));
    window_.reset();

    // A settings file that cannot be opened at all (its folder's name is taken by a plain file, so
    // neither the folder nor the file can be made): the graph keeps its own colours.
    {
        QFile blocker(QString::fromStdString(files_.Folder()) + QStringLiteral("blocker"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    CConfigFile nowhere(files_.Folder() + "blocker/");
    ASSERT_FALSE(nowhere.OpenFile(1));
    CDepthGraph fresh;
    window_ = std::make_unique<CDepthSeriesDlg>(nowhere);
    ASSERT_TRUE(window_->Create());
    EXPECT_EQ(Graph().BackgroundColour(), fresh.BackgroundColour());
    EXPECT_EQ(Graph().HistoryLineColour(), fresh.HistoryLineColour());
    EXPECT_EQ(Graph().CrossLinesColour(), fresh.CrossLinesColour());
}

} // namespace
