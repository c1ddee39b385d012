#include "link/DisplaySetupPage.h"

#include "controls/ColorRef.h"
#include "platform/ComboBox.h"
#include "platform/ListCtrl.h"
#include "platform/testing/TestDoubles.h"
#include "support/RecordingConsole.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using test_support::Call;
using test_support::RecordingConsole;
using Page = CDisplaySetupPage;
using Calls = std::vector<std::string>;

// Combo entries.
constexpr int kAll = 0, kHf = 1, kLf = 2, kSbp = 3, kNav = 4;

const QString kHfText = QStringLiteral("EdgeTech High Frequency Side Scan Data ");
const QString kLfText = QStringLiteral("EdgeTech Low  Frequency Side Scan Data ");
const QString kSbpText = QStringLiteral("EdgeTech Sub  Bottom Profiler Data ");
const QString kNavText = QStringLiteral("Blue Fin Navigation Data ");

const std::string kSubHf = Call("Subscribe", 2, 3000);
const std::string kSubLf = Call("Subscribe", 1, 3000);
const std::string kSubSbp = Call("Subscribe", 0, 3001);
const std::string kSubNav = Call("Subscribe", 3, 3100);
const std::string kUnsubHf = Call("Unsubscribe", 2, 3000);
const std::string kUnsubLf = Call("Unsubscribe", 1, 3000);
const std::string kUnsubSbp = Call("Unsubscribe", 0, 3001);
const std::string kUnsubNav = Call("Unsubscribe", 3, 3100);

CDialogScript& Script() {
    return platform::testing::DialogScript();
}

class DisplaySetupPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        console_.connected = true;
        host_ = std::make_unique<QWidget>();
        host_->resize(600, 400);
        host_->show();
        page_ = std::make_unique<Page>(console_, host_.get());
        ASSERT_TRUE(page_->Create());
        page_->ShowWindow(SW_SHOW);
    }

    CComboBox* Sensors() const { return page_->Item<CComboBox>(Page::IDC_SENSORS); }
    CListCtrl* List() const { return page_->Item<CListCtrl>(Page::IDC_REQUESTED); }
    QStringList Listed() const {
        QStringList texts;
        for (int i = 0; i < List()->GetItemCount(); ++i)
            texts << List()->GetItemText(i, 0);
        return texts;
    }
    void Click(int id) {
        QWidget* control = page_->GetDlgItem(id);
        ASSERT_NE(control, nullptr) << id;
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    }
    // Picks an entry as the operator does, then presses the button.
    void Press(int button, int entry) {
        Sensors()->setCurrentIndex(entry);
        emit Sensors()->activated(entry);
        Click(button);
    }
    void Add(int entry) { Press(Page::IDC_ADD, entry); }
    void Remove(int entry) { Press(Page::IDC_REMOVE, entry); }

    RecordingConsole console_;
    std::unique_ptr<QWidget> host_;
    std::unique_ptr<Page> page_;
};

TEST_F(DisplaySetupPageTest, StartsOnSelectAllWithAnEmptyDarkListAndSubscribesNothing) {
    EXPECT_EQ(Sensors()->GetCurSel(), kAll);
    EXPECT_TRUE(Sensors()->isEditable());
    EXPECT_EQ(Sensors()->count(), 5);
    EXPECT_EQ(Sensors()->itemText(kNav), "BlueFin Vehicle Data");
    EXPECT_FALSE(List()->IsReportView());
    EXPECT_TRUE(List()->IsSingleSelection());
    EXPECT_EQ(List()->GetBkColor(), RGB(0, 35, 0));
    EXPECT_EQ(List()->GetTextColor(), RGB(0, 255, 55));
    EXPECT_EQ(List()->GetTextBkColor(), RGB(0, 35, 0));
    EXPECT_EQ(List()->GetItemCount(), 0);
    for (int id : {Page::IDC_SCALE_HF, Page::IDC_SCALE_LF, Page::IDC_SCALE_SBP})
        EXPECT_NE(page_->Item<QCheckBox>(id), nullptr) << id;
    EXPECT_TRUE(console_.calls.empty());
}

TEST_F(DisplaySetupPageTest, AddSubscribesTheStreamOfEachEntry) {
    struct Row {
        int entry;
        std::string call;
        QString text;
    };
    const Row rows[] = {
        {kNav, kSubNav, kNavText}, {kLf, kSubLf, kLfText}, {kHf, kSubHf, kHfText}, {kSbp, kSubSbp, kSbpText}};
    QStringList listed;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.call);
        console_.calls.clear();
        Add(row.entry);
        listed << row.text;
        EXPECT_EQ(console_.calls, Calls{row.call});
        EXPECT_EQ(Listed(), listed); // in the order they were added
        EXPECT_TRUE(page_->IsRequested(row.entry - 1));
    }
    EXPECT_TRUE(Script().MessageTexts().isEmpty());
}

TEST_F(DisplaySetupPageTest, AddOfAListedStreamSendsNothing) {
    Add(kLf);
    console_.calls.clear();
    Add(kLf);
    EXPECT_TRUE(console_.calls.empty());
    EXPECT_EQ(Listed(), QStringList{kLfText});
    EXPECT_TRUE(Script().MessageTexts().isEmpty());
}

TEST_F(DisplaySetupPageTest, AddAllSubscribesWhatIsNotListedInTableOrder) {
    Add(kSbp);
    console_.calls.clear();
    Add(kAll);
    EXPECT_EQ(console_.calls, (Calls{kSubHf, kSubLf, kSubNav}));
    EXPECT_EQ(Listed(), (QStringList{kSbpText, kHfText, kLfText, kNavText}));
    EXPECT_EQ(Sensors()->GetCurSel(), kAll);
}

TEST_F(DisplaySetupPageTest, TypedTextMakesAddAndRemoveDoNothing) {
    Add(kHf);
    console_.calls.clear();
    Sensors()->lineEdit()->clear();
    QTest::keyClicks(Sensors()->lineEdit(), "EdgeTech LFSS");
    ASSERT_EQ(Sensors()->GetCurSel(), -1);
    Click(Page::IDC_ADD);
    Click(Page::IDC_REMOVE);
    EXPECT_TRUE(console_.calls.empty());
    EXPECT_EQ(Listed(), QStringList{kHfText});
}

TEST_F(DisplaySetupPageTest, ButtonsDoNothingWhileDisconnected) {
    console_.connected = false;
    for (int entry : {kAll, kHf, kNav}) {
        Add(entry);
        Remove(entry);
    }
    EXPECT_TRUE(console_.calls.empty());
    EXPECT_EQ(List()->GetItemCount(), 0);
    EXPECT_FALSE(page_->IsRequested(0));
}

TEST_F(DisplaySetupPageTest, RemoveUnsubscribesAndDropsTheListedStream) {
    Add(kHf);
    Add(kNav);
    console_.calls.clear();
    Remove(kHf);
    EXPECT_EQ(console_.calls, Calls{kUnsubHf});
    EXPECT_EQ(Listed(), QStringList{kNavText});
    EXPECT_FALSE(page_->IsRequested(0));
    EXPECT_TRUE(page_->IsRequested(3));
}

TEST_F(DisplaySetupPageTest, RemoveOfAnUnlistedStreamStillUnsubscribesAndKeepsItsRequest) {
    // Never requested: the request goes out, nothing else changes.
    Remove(kSbp);
    EXPECT_EQ(console_.calls, Calls{kUnsubSbp});
    EXPECT_FALSE(page_->IsRequested(2));

    // Requested but not listed (after REMOVE of "Select All"): it stays requested.
    Add(kAll);
    Remove(kAll);
    ASSERT_EQ(List()->GetItemCount(), 0);
    console_.calls.clear();
    Remove(kLf);
    EXPECT_EQ(console_.calls, Calls{kUnsubLf});
    EXPECT_TRUE(page_->IsRequested(1));
}

TEST_F(DisplaySetupPageTest, RemoveAllEmptiesTheListYetAReconnectBringsTheStreamsBack) {
    Add(kNav);
    Add(kLf);
    console_.calls.clear();
    Remove(kAll);
    EXPECT_EQ(console_.calls, (Calls{kUnsubLf, kUnsubNav}));
    EXPECT_EQ(List()->GetItemCount(), 0);
    EXPECT_FALSE(page_->AllDropped()); // ADD works again at once
    Add(kHf);
    EXPECT_EQ(Listed(), QStringList{kHfText});

    // Disconnect and connect, as the console does it.
    page_->UnsubscribeAll();
    console_.calls.clear();
    page_->ResubscribeAll();
    EXPECT_EQ(console_.calls, (Calls{kSubHf, kSubLf, kSubNav}));
    EXPECT_EQ(Listed(), (QStringList{kHfText, kLfText, kNavText}));
}

TEST_F(DisplaySetupPageTest, UnsubscribeAllDropsEverythingUntilResubscribeAll) {
    Add(kNav);
    Add(kHf);
    Add(kSbp);
    Sensors()->setCurrentIndex(kNav);
    console_.calls.clear();

    page_->UnsubscribeAll();
    EXPECT_EQ(console_.calls, (Calls{kUnsubHf, kUnsubSbp, kUnsubNav})); // table order
    EXPECT_EQ(List()->GetItemCount(), 0);
    EXPECT_TRUE(page_->AllDropped());

    // In playback the console stays connected, yet the buttons do nothing.
    console_.calls.clear();
    Add(kLf);
    Remove(kHf);
    EXPECT_TRUE(console_.calls.empty());

    page_->ResubscribeAll();
    EXPECT_FALSE(page_->AllDropped());
    EXPECT_EQ(console_.calls, (Calls{kSubHf, kSubSbp, kSubNav}));
    EXPECT_EQ(Listed(), (QStringList{kHfText, kSbpText, kNavText}));
    EXPECT_EQ(Sensors()->GetCurSel(), kAll);
}

TEST_F(DisplaySetupPageTest, ResubscribeAllWhileDisconnectedSendsNothingAndKeepsTheRequests) {
    Add(kLf);
    page_->UnsubscribeAll();
    console_.connected = false;
    console_.calls.clear();
    page_->ResubscribeAll();
    EXPECT_TRUE(console_.calls.empty());
    EXPECT_EQ(List()->GetItemCount(), 0);
    EXPECT_EQ(Sensors()->GetCurSel(), kAll);

    console_.connected = true;
    page_->ResubscribeAll();
    EXPECT_EQ(console_.calls, Calls{kSubLf});
    EXPECT_EQ(Listed(), QStringList{kLfText});
}

TEST_F(DisplaySetupPageTest, RefusedRequestsShowAnErrorAndChangeNothing) {
    Add(kHf);
    Add(kLf);
    console_.refusedDevices = {2, 1};

    Remove(kHf);
    EXPECT_EQ(Script().MessageTexts(), QStringList{"Error requesting data"});
    EXPECT_EQ(Script().Calls().back().type & MB_TYPEMASK, MB_OK);
    EXPECT_EQ(Listed(), (QStringList{kHfText, kLfText}));
    EXPECT_TRUE(page_->IsRequested(0));

    Script().Reset();
    console_.refusedDevices = {3};
    Add(kNav);
    EXPECT_EQ(Script().MessageTexts(), QStringList{"Error requesting data"});
    EXPECT_EQ(Listed(), (QStringList{kHfText, kLfText}));
    EXPECT_FALSE(page_->IsRequested(3));
    Add(kSbp);

    // A reconnect with two streams refused: one message for each.
    page_->UnsubscribeAll();
    Script().Reset();
    console_.refusedDevices = {1, 0};
    page_->ResubscribeAll();
    EXPECT_EQ(Script().MessageTexts(), (QStringList{"Error requesting data", "Error requesting data"}));
    EXPECT_EQ(Listed(), QStringList{kHfText});
    EXPECT_TRUE(page_->IsRequested(1)); // still requested: the next reconnect tries again
}

TEST_F(DisplaySetupPageTest, ScalingBoxesSwitchTheirChannel) {
    const std::pair<int, int> boxes[] = {
        {Page::IDC_SCALE_HF, 2}, {Page::IDC_SCALE_LF, 1}, {Page::IDC_SCALE_SBP, 0}};
    for (const auto& [id, channel] : boxes) {
        SCOPED_TRACE(id);
        console_.calls.clear();
        Click(id);
        EXPECT_TRUE(page_->Item<QAbstractButton>(id)->isChecked());
        Click(id);
        EXPECT_EQ(console_.calls,
                  (Calls{Call("EnableScaling", channel, 1), Call("EnableScaling", channel, 0)}));
    }
}

TEST_F(DisplaySetupPageTest, ResetButtonsRestartTheirChannel) {
    const std::pair<int, int> buttons[] = {
        {Page::IDC_RESET_HF, 2}, {Page::IDC_RESET_LF, 1}, {Page::IDC_RESET_SBP, 0}};
    for (const auto& [id, channel] : buttons) {
        SCOPED_TRACE(id);
        console_.calls.clear();
        Click(id);
        EXPECT_EQ(console_.calls, Calls{Call("ResetScaling", channel)});
    }
}

// Every control of the page in its place, by caption, in dialog units.
TEST(DisplaySetupPageLayout, EveryControlInItsPlace) {
    const struct {
        const char* caption;
        QRect rect;
    } expected[] = {
        {"Data Display Setup", {7, 7, 313, 176}},
        {"Display Setup", {19, 23, 124, 87}},
        {"Available Sensors:", {31, 38, 59, 8}},
        {"", {30, 47, 103, 56}}, // the sensors' combo box
        {"ADD", {30, 75, 51, 22}},
        {"REMOVE", {82, 75, 51, 22}},
        {"Requested Display Data", {20, 113, 78, 8}},
        {"", {19, 122, 293, 53}}, // the requested list
        {"Ok - Disabled", {277, 0, 50, 14}},
        {"EdgeTech Data Scaling ", {152, 23, 160, 87}},
        {"High Frequency SideScan", {207, 43, 99, 10}},
        {"Low Frequency SideScan", {207, 65, 97, 10}},
        {"Sub-Bottom Profiler", {207, 87, 76, 10}},
        {"Reset", {163, 41, 38, 14}},
        {"Reset", {163, 63, 38, 14}},
        {"Reset", {163, 85, 38, 14}},
    };
    const DialogTemplate t = Page::PageTemplate();
    EXPECT_EQ(t.size, QSize(327, 190));
    ASSERT_EQ(t.controls.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(t.controls[i].caption, QString::fromLatin1(expected[i].caption)) << i;
        EXPECT_EQ(t.controls[i].rect, expected[i].rect) << i << " " << expected[i].caption;
    }
}

} // namespace
