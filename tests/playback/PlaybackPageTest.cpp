#include "playback/PlaybackPage.h"

#include "platform/ComboBox.h"
#include "platform/testing/TestDoubles.h"
#include "resources/WindowMessages.h"
#include "support/EventLoop.h"
#include "support/MessageSink.h"
#include "support/RecordingConsole.h"

#include "platform/DialogUnits.h"
#include "support/ReferenceImage.h"
#include "support/TemplateLayout.h"
#include <QAbstractButton>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace {

class FakeControl : public IPlaybackControl {
public:
    struct Open {
        int fileSetFlag;
        QString path;
        unsigned interval;
        bool operator==(const Open&) const = default;
    };
    void OpenPlaybackFile(int fileSetFlag, const QString& path, unsigned interval) override {
        opens.push_back({fileSetFlag, path, interval});
    }
    void SetPlaybackInterval(unsigned interval) override { intervals.push_back(interval); }
    void ClosePlaybackFiles() override { ++closes; }
    void SeekPlayback(std::size_t ping) override { seeks.push_back(static_cast<int>(ping)); }
    void StepPlayback(int by) override { steps.push_back(by); }
    void SetPlaybackRate(double rate) override { rates.push_back(rate); }
    std::vector<int> seeks, steps;
    std::vector<double> rates;
    std::vector<Open> opens;
    std::vector<unsigned> intervals;
    int closes = 0;
};

class PlaybackPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        page_ = std::make_unique<CPlaybackPage>(console_);
        page_->SetPlaybackControl(&control_, &sink_);
        ASSERT_TRUE(page_->Create());
    }
    QString MakeFile(const QString& name, qint64 size) {
        const QString path = dir_.path() + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(size));
        return path;
    }
    CDialogScript& Script() { return platform::testing::DialogScript(); }

    QTemporaryDir dir_;
    test_support::RecordingConsole console_;
    FakeControl control_;
    test_support::MessageSink sink_;
    std::unique_ptr<CPlaybackPage> page_;
};

TEST_F(PlaybackPageTest, StartsWithNoFileAndMediumSpeedAndTheSpeedListSetsTheInterval) {
    EXPECT_EQ(page_->CurrentPathText(), QStringLiteral("No Files or Folder Selected"));
    EXPECT_EQ(page_->FileCountText(), QString());
    EXPECT_EQ(page_->SelectedInterval(), 40u);
    auto* speed = page_->Item<CComboBox>(CPlaybackPage::IDC_SPEED);
    ASSERT_NE(speed, nullptr);
    const unsigned expected[] = {10, 25, 40, 65, 100};
    for (int i = 0; i < 5; ++i) {
        speed->SetCurSel(i);
        emit speed->activated(i);
    }
    EXPECT_EQ(control_.intervals, std::vector<unsigned>(std::begin(expected), std::end(expected)));
}

TEST_F(PlaybackPageTest, OpenFileShowsFolderNameSizeAndCountThenOpensItAlone) {
    const QString path = MakeFile(QStringLiteral("line 100%s.szorv"), 1'000'000);
    Script().QueueOpenFileAnswer({path});
    page_->OnOpenFile();
    ASSERT_EQ(Script().Calls().size(), 1u);
    EXPECT_EQ(Script().Calls()[0].filter, CPlaybackPage::kFilter);
    EXPECT_EQ(Script().Calls()[0].flags, 0u);
    EXPECT_EQ(page_->CurrentPathText(), dir_.path());
    EXPECT_EQ(page_->FileNameText(), QStringLiteral("line 100%s.szorv"));
    EXPECT_EQ(page_->FileSizeLabelText(), QStringLiteral("1.000MB"));
    EXPECT_EQ(page_->FileCountText(), QStringLiteral("1"));
    EXPECT_EQ(control_.opens, (std::vector<FakeControl::Open>{{0, path, 40}}));
    EXPECT_FALSE(page_->FileSetActive());
}

TEST(PlaybackSpeeds, PositionsOutsideTheListAreMedium) {
    for (int speed : {-1, 5, 99})
        EXPECT_EQ(CPlaybackPage::IntervalOf(speed), 40u) << speed;
}

// The page shows a file's length in megabytes of 1,000,000 bytes, to the nearest kilobyte, in the
// same text as the system report's log file size.
TEST_F(PlaybackPageTest, AFilesLengthIsShownInMegabytesOfAMillionBytes) {
    const std::pair<qint64, const char*> cases[] = {
        {0, "0.000MB"},         {499, "0.000MB"},       {501, "0.001MB"}, {999'499, "0.999MB"},
        {1'000'001, "1.000MB"}, {1'048'576, "1.049MB"}, // not a megabyte of 1,048,576 bytes
        {1'234'567, "1.235MB"}, {2'500'000, "2.500MB"},
    };
    for (const auto& [bytes, shown] : cases) {
        SCOPED_TRACE(bytes);
        Script().QueueOpenFileAnswer({MakeFile(QStringLiteral("%1.xtf").arg(bytes), bytes)});
        page_->OnOpenFile();
        EXPECT_EQ(page_->FileSizeLabelText(), QString::fromLatin1(shown));
    }
}

TEST_F(PlaybackPageTest, AFileThatCannotBeReadIsReportedAndNotOpened) {
    Script().QueueOpenFileAnswer({dir_.path() + "/gone.xtf"});
    page_->OnOpenFile();
    EXPECT_EQ(Script().MessageTexts(),
              QStringList{QStringLiteral("Error Accessing file, check file status/permissions")});
    EXPECT_TRUE(control_.opens.empty());
    EXPECT_EQ(page_->CurrentPathText(), QStringLiteral("No Files or Folder Selected"));
}

TEST_F(PlaybackPageTest, ASetPlaysInCaseInsensitiveOrderCountingDownThenReportsItsEnd) {
    const QString b = MakeFile(QStringLiteral("b.xtf"), 10);
    const QString a = MakeFile(QStringLiteral("A.szorv"), 10);
    const QString c = MakeFile(QStringLiteral("c.XTF"), 10);
    Script().QueueOpenFileAnswer({c, b, a});
    page_->OnOpenMultipleFiles();
    ASSERT_EQ(Script().Calls().size(), 1u);
    EXPECT_EQ(Script().Calls()[0].title, QStringLiteral("Choose Files to Playback..."));
    EXPECT_EQ(Script().Calls()[0].flags, unsigned(OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST));
    EXPECT_EQ(control_.closes, 1);
    EXPECT_EQ(page_->FileSet(), (QStringList{a, b, c}));

    QStringList counts{page_->FileCountText()};
    page_->OnMessage(WM_PLAYBACK_DONE, 0, 0);
    counts << page_->FileCountText();
    page_->OnMessage(WM_PLAYBACK_DONE, 0, 0);
    counts << page_->FileCountText();
    EXPECT_EQ(counts, (QStringList{"3", "2", "1"}));
    EXPECT_EQ(control_.opens, (std::vector<FakeControl::Open>{{1, a, 40}, {1, b, 40}, {1, c, 40}}));
    EXPECT_EQ(page_->FileNameText(), QStringLiteral("c.XTF"));

    page_->OnMessage(WM_PLAYBACK_DONE, 0, 0);
    ASSERT_TRUE(test_support::WaitFor([&] { return !sink_.received.empty(); }, 5000));
    EXPECT_EQ(sink_.received.front().message, WM_PLAYBACK_SET_FINISHED);
    EXPECT_EQ(control_.opens.size(), 3u);

    page_->OnMessage(WM_PLAYBACK_START_SET, 0, 0);
    EXPECT_EQ(control_.opens.back(), (FakeControl::Open{1, a, 40}));
    EXPECT_EQ(page_->FileCountText(), QStringLiteral("3"));
}

TEST_F(PlaybackPageTest, EachFileOfASetOpensAtTheSpeedChosenWhenItsTurnComes) {
    const QString a = MakeFile(QStringLiteral("a.xtf"), 10);
    const QString b = MakeFile(QStringLiteral("b.xtf"), 10);
    auto* speed = page_->Item<CComboBox>(CPlaybackPage::IDC_SPEED);
    ASSERT_NE(speed, nullptr);
    speed->SetCurSel(0); // "Fastest"
    emit speed->activated(0);
    Script().QueueOpenFileAnswer({a, b});
    page_->OnOpenMultipleFiles();
    speed->SetCurSel(4); // "Slowest", while the first plays
    emit speed->activated(4);
    page_->OnMessage(WM_PLAYBACK_DONE, 0, 0);
    EXPECT_EQ(control_.opens, (std::vector<FakeControl::Open>{{1, a, 10}, {1, b, 100}}));
}

TEST_F(PlaybackPageTest, TheEndOfASingleFileOpensNothingAndEndsNoSet) {
    const QString a = MakeFile(QStringLiteral("a.xtf"), 10);
    Script().QueueOpenFileAnswer({a});
    page_->OnOpenFile();
    ASSERT_EQ(control_.opens.size(), 1u);
    page_->OnMessage(WM_PLAYBACK_DONE, 0, 0);
    QCoreApplication::processEvents(); // anything posted has arrived
    EXPECT_EQ(control_.opens.size(), 1u);
    EXPECT_TRUE(sink_.received.empty());
    EXPECT_EQ(page_->FileCountText(), QStringLiteral("1"));
}

TEST_F(PlaybackPageTest, CancelledDialogsChangeNothing) {
    const QString a = MakeFile(QStringLiteral("a.xtf"), 10);
    Script().QueueOpenFileAnswer({a});
    page_->OnOpenMultipleFiles();
    const std::size_t opens = control_.opens.size();
    const QString name = page_->FileNameText();
    page_->OnOpenFile();          // cancelled: the script's default
    page_->OnOpenMultipleFiles(); // cancelled
    EXPECT_EQ(control_.opens.size(), opens);
    EXPECT_EQ(control_.closes, 1);
    EXPECT_EQ(page_->FileSet(), QStringList{a});
    EXPECT_EQ(page_->FileNameText(), name);
    EXPECT_EQ(page_->NextIndex(), 1);
}

TEST_F(PlaybackPageTest, ASetKeepsItsFirstFiftyFilesAndAnUnreadableOneStopsIt) {
    QStringList many;
    for (int i = 0; i < 60; ++i)
        many << MakeFile(QString::asprintf("f%02d.xtf", i), 1);
    Script().QueueOpenFileAnswer(many);
    page_->OnOpenMultipleFiles();
    EXPECT_EQ(page_->FileSet().size(), CPlaybackPage::kMaxSetFiles);
    EXPECT_EQ(page_->FileCountText(), QStringLiteral("50"));

    QFile::remove(many[1]);
    page_->OnMessage(WM_PLAYBACK_DONE, 0, 0);
    EXPECT_EQ(Script().MessageTexts(),
              QStringList{QStringLiteral("Error Accessing file(s), check file status/permissions")});
    EXPECT_EQ(page_->NextIndex(), 1);
    EXPECT_EQ(control_.opens.size(), 1u);
}

// The timeline's controls: the rate list sets a real-time rate and the short real-time period,
// "Speed List" takes the speed list's period back; the step buttons and a released slider go
// to the console; the position shows 1-based with the record time in UTC.
TEST_F(PlaybackPageTest, TheTimelineControlsReachTheConsole) {
    auto* rate = page_->Item<CComboBox>(CPlaybackPage::IDC_RATE);
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(page_->SelectedRate(), 0);
    for (int i : {1, 2, 3, 4, 0}) {
        rate->SetCurSel(i);
        emit rate->activated(i);
    }
    EXPECT_EQ(control_.rates, (std::vector<double>{1, 2, 5, 10, 0}));
    EXPECT_EQ(control_.intervals, (std::vector<unsigned>{10, 10, 10, 10, 40}));
    // While a rate is chosen the speed list changes nothing, and a file opens at the short period.
    rate->SetCurSel(3);
    emit rate->activated(3);
    control_.intervals.clear();
    auto* speed = page_->Item<CComboBox>(CPlaybackPage::IDC_SPEED);
    speed->SetCurSel(4);
    emit speed->activated(4);
    EXPECT_TRUE(control_.intervals.empty());
    Script().QueueOpenFileAnswer({MakeFile(QStringLiteral("a.xtf"), 2000)});
    page_->OnOpenFile();
    ASSERT_EQ(control_.opens.size(), 1u);
    EXPECT_EQ(control_.opens[0].interval, 10u);

    static_cast<QAbstractButton*>(page_->GetDlgItem(CPlaybackPage::IDC_STEP_BACK))->click();
    static_cast<QAbstractButton*>(page_->GetDlgItem(CPlaybackPage::IDC_STEP_FORWARD))->click();
    EXPECT_EQ(control_.steps, (std::vector<int>{-1, 1}));

    page_->ShowIndexing(1, 4);
    EXPECT_EQ(page_->PositionText(), QStringLiteral("Indexing the file... 25 %"));
    // 2024-03-01 12:34:56.780 UTC.
    page_->ShowPosition(99, 1000, 1'709'296'496'780);
    EXPECT_EQ(page_->PositionText(), QStringLiteral("Ping 100 of 1000   12:34:56.780 UTC"));
    EXPECT_EQ(page_->SliderMaximum(), 999);
    EXPECT_EQ(page_->SliderPosition(), 99);
    page_->OnSliderReleased(640);
    EXPECT_EQ(control_.seeks, (std::vector<int>{640}));
    // A file of one ping can still be shown; an empty index has nothing to drag.
    page_->ShowPosition(0, 1, 1'709'296'496'780);
    EXPECT_TRUE(page_->GetDlgItem(CPlaybackPage::IDC_POSITION)->isEnabled());
    page_->ShowPosition(0, 0, 0);
    EXPECT_FALSE(page_->GetDlgItem(CPlaybackPage::IDC_POSITION)->isEnabled());
}

// Both open dialogs start in the settings' record folder when this machine has it.
TEST_F(PlaybackPageTest, TheOpenDialogsStartInTheRecordFolderWhenItExists) {
    auto& folder = console_.Settings().Record().recordFolder;
    const QByteArray here = dir_.path().toLocal8Bit();
    ASSERT_LT(static_cast<std::size_t>(here.size()), sizeof folder);
    std::memset(folder, 0, sizeof folder);
    std::memcpy(folder, here.constData(), static_cast<std::size_t>(here.size()));
    page_->OnOpenFile();
    page_->OnOpenMultipleFiles();
    const QByteArray gone = (dir_.path() + "/gone").toLocal8Bit();
    std::memcpy(folder, gone.constData(), static_cast<std::size_t>(gone.size()));
    page_->OnOpenFile();
    std::memset(folder, 0, sizeof folder);
    page_->OnOpenFile();
    ASSERT_EQ(Script().Calls().size(), 4u);
    EXPECT_EQ(Script().Calls()[0].folder, dir_.path());
    EXPECT_EQ(Script().Calls()[1].folder, dir_.path());
    EXPECT_EQ(Script().Calls()[2].folder, QString());
    EXPECT_EQ(Script().Calls()[3].folder, QString());
}

TEST(PlaybackPageLayout, EveryControlWhereTheLayoutPutsItAndTheOpenButtonsLook) {
    using P = CPlaybackPage;
    constexpr ControlKind B = ControlKind::Button;
    constexpr ControlKind S = ControlKind::Static;
    test_support::WindowLayout layout{
        "playback page",
        &P::PageTemplate,
        "",
        {327, 190},
        {
            {IDC_STATIC, B, "Playback Setup", {7, 7, 313, 176}},
            {IDC_STATIC, S, "Current Path", {34, 27, 40, 8}},
            {P::IDC_CURRENT_PATH, S, "", {34, 37, 258, 23}},
            {IDC_STATIC, S, "File Size", {34, 65, 27, 8}},
            {P::IDC_FILE_SIZE, S, "", {34, 73, 77, 19}},
            {IDC_STATIC, S, "File Name", {120, 65, 32, 8}},
            {P::IDC_FILE_NAME, S, "", {120, 73, 172, 19}},
            {IDC_STATIC, S, "File Count", {34, 103, 32, 8}},
            {P::IDC_FILE_COUNT, S, "", {34, 111, 39, 19}},
            {IDC_STATIC, S, "Playback Speed", {215, 107, 53, 8}},
            {P::IDC_SPEED, ControlKind::ComboBox, "", {215, 115, 78, 68}},
            {P::IDC_OPEN_FILE, B, "Open File", {162, 148, 57, 19}},
            {P::IDC_OPEN_MULTIPLE, B, "Open Multiple Files", {220, 148, 73, 19}},
        },
        // The timeline's controls and the hidden default button.
        {P::IDC_POSITION, P::IDC_POSITION_TEXT, P::IDC_NOTICE, P::IDC_STEP_BACK, P::IDC_STEP_FORWARD,
         P::IDC_RATE, IDOK}};
    test_support::ExpectLayout(layout);
    EXPECT_EQ(P::PageTemplate().Find(P::IDC_SPEED)->items,
              QStringList({"Fastest", "Faster", "Medium", "Slow", "Slowest"}));

    // The two open buttons' blue metal face, as a reviewed picture.
    UseDialogFontForApplication();
    test_support::RecordingConsole console;
    CPlaybackPage page(console);
    ASSERT_TRUE(page.Create());
    page.ShowWindow(SW_SHOW);
    QWidget* open = page.GetDlgItem(P::IDC_OPEN_FILE);
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(test_support::MatchesReferenceOnAverage(open->grab().toImage(),
                                                        QStringLiteral("playback-open-button"), 1.5));
}

} // namespace
