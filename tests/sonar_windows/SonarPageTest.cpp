// The three sonar pages: stepping, the ping toggle, the pulse-file list, the requests of "UPDATE"
// and "Accept" in their order, and what they keep in the settings record.
#include "SonarKind.h"
#include "controls/ColorLabel.h"
#include "imagery/HfSonarPage.h"
#include "imagery/LfSonarPage.h"
#include "imagery/SbpSonarPage.h"
#include "platform/ComboBox.h"
#include "support/EventLoop.h"
#include "support/RecordingConsole.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace test_support;

namespace {

using sonar_test::Name;
using sonar_test::Which;

// The ids a test presses, by page.
struct PageIds {
    int valueText, valueUp, valueDown, powerText, powerUp, powerDown, ping, update;
};

PageIds IdsOf(Which which) {
    switch (which) {
    case Which::HighFrequency:
        return {CHfSonarPage::IDC_RANGE, CHfSonarPage::IDC_RANGE_UP, CHfSonarPage::IDC_RANGE_DOWN,
                CHfSonarPage::IDC_POWER, CHfSonarPage::IDC_POWER_UP, CHfSonarPage::IDC_POWER_DOWN,
                CHfSonarPage::IDC_PING,  CHfSonarPage::IDC_UPDATE};
    case Which::LowFrequency:
        return {CLfSonarPage::IDC_RANGE, CLfSonarPage::IDC_RANGE_UP, CLfSonarPage::IDC_RANGE_DOWN,
                CLfSonarPage::IDC_POWER, CLfSonarPage::IDC_POWER_UP, CLfSonarPage::IDC_POWER_DOWN,
                CLfSonarPage::IDC_PING,  CLfSonarPage::IDC_UPDATE};
    default:
        return {CSbpSonarPage::IDC_GAIN,  CSbpSonarPage::IDC_GAIN_UP,  CSbpSonarPage::IDC_GAIN_DOWN,
                CSbpSonarPage::IDC_POWER, CSbpSonarPage::IDC_POWER_UP, CSbpSonarPage::IDC_POWER_DOWN,
                CSbpSonarPage::IDC_PING,  CSbpSonarPage::IDC_UPDATE};
    }
}

// The persisted fields of a page as the record holds them, read by value.
struct Stored {
    int valueIndex, powerIndex;
    float pingPeriod;
};

Stored StoredOf(const VedAruConfig& r, Which which) {
    switch (which) {
    case Which::HighFrequency:
        return {r.hfRangeIndex, r.hfPowerIndex, 0.0f};
    case Which::LowFrequency:
        return {r.lfRangeIndex, r.lfPowerIndex, 0.0f};
    default:
        return {r.sbpGainIndex, r.sbpPowerIndex, r.sbpPingPeriod};
    }
}

void Store(VedAruConfig& r, Which which, int valueIndex, int powerIndex, float pingPeriod = 0.0f) {
    switch (which) {
    case Which::HighFrequency:
        r.hfRangeIndex = valueIndex;
        r.hfPowerIndex = powerIndex;
        break;
    case Which::LowFrequency:
        r.lfRangeIndex = valueIndex;
        r.lfPowerIndex = powerIndex;
        break;
    default:
        r.sbpGainIndex = valueIndex;
        r.sbpPowerIndex = powerIndex;
        r.sbpPingPeriod = pingPeriod;
        break;
    }
}

class SonarPages : public ::testing::Test {
protected:
    // A page made after the settings file was given these values, shown so it takes the mouse.
    CSonarPage& Open(Which which, int valueIndex = 0, int powerIndex = 0, float pingPeriod = 0.0f) {
        Store(console.Settings().Record(), which, valueIndex, powerIndex, pingPeriod);
        EXPECT_TRUE(console.Settings().Save());
        which_ = which;
        switch (which) {
        case Which::HighFrequency:
            page_ = std::make_unique<CHfSonarPage>(console);
            break;
        case Which::LowFrequency:
            page_ = std::make_unique<CLfSonarPage>(console);
            break;
        default:
            page_ = std::make_unique<CSbpSonarPage>(console);
            break;
        }
        EXPECT_TRUE(page_->Create());
        page_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page_.get()));
        return *page_;
    }
    void Close() { page_.reset(); }

    QPushButton* Button(int id) const { return page_->Item<QPushButton>(id); }
    void Press(int id, Qt::KeyboardModifiers modifiers = {}) {
        QPushButton* button = Button(id);
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton, modifiers, button->rect().center());
    }
    QString Text(int id) const { return page_->GetDlgItemText(id); }
    const PageIds Ids() const { return IdsOf(which_); }

    RecordingConsole console;
    std::unique_ptr<CSonarPage> page_;
    Which which_ = Which::HighFrequency;
};

} // namespace

TEST_F(SonarPages, StartFromTheSettingsWithPingEnabled) {
    const struct {
        Which which;
        int valueIndex, powerIndex;
        float period;
        const char *value, *power, *periodText;
        int device;
    } cases[] = {
        {Which::HighFrequency, 0, 0, 0, "25", "0%", nullptr, 2},
        {Which::LowFrequency, 6, 100, 0, "400", "100%", nullptr, 1},
        {Which::SubBottom, 0, 0, 0, "1", "0%", "0", 0},
        {Which::SubBottom, 11, 37, 100.0f, "2048", "37%", "100", 0},
        {Which::SubBottom, 4, 5, 0.5f, "16", "5%", "0.5", 0},
        // Indices a damaged file holds past the tables count as those of a new file.
        {Which::HighFrequency, 9, -3, 0, "25", "0%", nullptr, 2},
        {Which::LowFrequency, 7, 101, 0, "25", "0%", nullptr, 1},
        {Which::SubBottom, 12, -1, 0, "1", "0%", "0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(Name(c.which)) + " " + c.value);
        CSonarPage& page = Open(c.which, c.valueIndex, c.powerIndex, c.period);
        EXPECT_EQ(Text(Ids().valueText), QString(c.value));
        EXPECT_EQ(Text(Ids().powerText), QString(c.power));
        if (c.periodText != nullptr) {
            EXPECT_EQ(Text(CSbpSonarPage::IDC_PING_PERIOD), QString(c.periodText));
        }
        EXPECT_EQ(page.Device(), c.device);
        EXPECT_TRUE(page.IsPingEnabled());
        EXPECT_EQ(Text(Ids().ping), QString("ENABLED"));
        auto* readout = page.Item<CColorLabel>(Ids().valueText);
        ASSERT_NE(readout, nullptr);
        EXPECT_EQ(readout->GetBkColor(), RGB(0, 35, 0));
        EXPECT_EQ(readout->GetTextColor(), RGB(0, 255, 0));
        // The default button is there but never shown or usable.
        EXPECT_FALSE(Button(IDOK)->isVisible());
        EXPECT_FALSE(Button(IDOK)->isEnabled());
        Close();
    }
    EXPECT_TRUE(console.calls.empty());
}

TEST_F(SonarPages, PowerStepsByTenWithCtrlWhileThatStaysInRange) {
    const struct {
        int from;
        bool up, ctrl;
        int to;
    } steps[] = {
        {50, true, false, 51}, {50, false, false, 49}, {50, true, true, 60},    {50, false, true, 40},
        {95, true, true, 96},  {91, true, true, 92},   {90, true, true, 100},   {5, false, true, 4},
        {10, false, true, 0},  {100, true, true, 100}, {100, true, false, 100}, {0, false, false, 0},
        {0, false, true, 0},
    };
    for (Which which : {Which::HighFrequency, Which::LowFrequency, Which::SubBottom})
        for (const auto& s : steps) {
            SCOPED_TRACE(std::string(Name(which)) + " from " + std::to_string(s.from) +
                         (s.up ? " up" : " down") + (s.ctrl ? " with Ctrl" : ""));
            CSonarPage& page = Open(which, 0, s.from);
            Press(s.up ? Ids().powerUp : Ids().powerDown, s.ctrl ? Qt::ControlModifier : Qt::NoModifier);
            EXPECT_EQ(page.PowerIndex(), s.to);
            EXPECT_EQ(Text(Ids().powerText), QString("%1%").arg(s.to));
            Close();
        }
}

TEST_F(SonarPages, RangeAndGainStepByOneAndStopAtTheirEnds) {
    const struct {
        Which which;
        int from;
        bool up;
        int to;
        const char* shown;
    } steps[] = {
        {Which::HighFrequency, 2, true, 3, "150"}, {Which::HighFrequency, 6, true, 6, "400"},
        {Which::HighFrequency, 0, false, 0, "25"}, {Which::LowFrequency, 3, false, 2, "75"},
        {Which::LowFrequency, 6, true, 6, "400"},  {Which::LowFrequency, 0, false, 0, "25"},
        {Which::SubBottom, 10, true, 11, "2048"},  {Which::SubBottom, 11, true, 11, "2048"},
        {Which::SubBottom, 0, false, 0, "1"},      {Which::SubBottom, 5, false, 4, "16"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(Name(s.which)) + " from " + std::to_string(s.from));
        CSonarPage& page = Open(s.which, s.from, 0);
        // Ctrl changes nothing here.
        Press(s.up ? Ids().valueUp : Ids().valueDown, Qt::ControlModifier);
        EXPECT_EQ(page.ValueIndex(), s.to);
        EXPECT_EQ(Text(Ids().valueText), QString(s.shown));
        Close();
    }
}

TEST_F(SonarPages, EveryClickOnAStepButtonIsAStepDoubleClicksIncluded) {
    CSonarPage& page = Open(Which::HighFrequency, 1, 20);
    // Quick clicks as the mouse sends them: every second press arrives as a double click.
    const auto clickTwice = [&](int id) {
        QPushButton* button = Button(id);
        const QPoint at = button->rect().center();
        QTest::mouseClick(button, Qt::LeftButton, {}, at);
        QTest::mouseDClick(button, Qt::LeftButton, {}, at);
        QTest::mouseRelease(button, Qt::LeftButton, {}, at);
    };
    clickTwice(CHfSonarPage::IDC_RANGE_UP);
    EXPECT_EQ(page.ValueIndex(), 3);
    for (int i = 0; i < 5; ++i)
        clickTwice(CHfSonarPage::IDC_POWER_DOWN);
    EXPECT_EQ(page.PowerIndex(), 10);
    EXPECT_EQ(Text(Ids().powerText), QString("10%"));
}

TEST_F(SonarPages, AHeldStepButtonRepeatsUntilLetGo) {
    CSonarPage& page = Open(Which::HighFrequency, 1, 70);
    QPushButton* up = Button(CHfSonarPage::IDC_POWER_UP);
    const QPoint at = up->rect().center();
    // A quick click is one step.
    QTest::mouseClick(up, Qt::LeftButton, {}, at);
    EXPECT_EQ(page.PowerIndex(), 71);
    // Held, it goes on stepping; let go, it stops.
    QTest::mousePress(up, Qt::LeftButton, {}, at);
    EXPECT_TRUE(WaitFor([&] { return page.PowerIndex() >= 75; }, 3000));
    QTest::mouseRelease(up, Qt::LeftButton, {}, at);
    const int released = page.PowerIndex();
    QTest::qWait(300);
    EXPECT_EQ(page.PowerIndex(), released);
    // Held with Ctrl, every repeat is a step of ten.
    QTest::mousePress(Button(CHfSonarPage::IDC_POWER_DOWN), Qt::LeftButton, Qt::ControlModifier, at);
    EXPECT_TRUE(WaitFor([&] { return page.PowerIndex() <= released - 30; }, 3000));
    QTest::mouseRelease(Button(CHfSonarPage::IDC_POWER_DOWN), Qt::LeftButton, Qt::ControlModifier, at);
    EXPECT_EQ((released - page.PowerIndex()) % 10, 0);
}

TEST_F(SonarPages, PingToggleFlipsAndSendsNothing) {
    for (Which which : {Which::HighFrequency, Which::LowFrequency, Which::SubBottom}) {
        SCOPED_TRACE(Name(which));
        CSonarPage& page = Open(which);
        Press(Ids().ping);
        EXPECT_FALSE(page.IsPingEnabled());
        EXPECT_EQ(Text(Ids().ping), QString("DISABLED"));
        Press(Ids().ping);
        EXPECT_TRUE(page.IsPingEnabled());
        EXPECT_EQ(Text(Ids().ping), QString("ENABLED"));
        Close();
    }
    EXPECT_TRUE(console.calls.empty());
}

TEST_F(SonarPages, PulseFilesAreSortedKeepingRepeatsAndNoneIsChosen) {
    CSonarPage& page = Open(Which::LowFrequency);
    for (const char* name : {"lf_sweep.spf", "Chirp_b.spf", "chirp_a.spf", "lf_sweep.spf", "readme.txt"})
        page.AddPulseFile(name);
    CComboBox* files = page.PulseFiles();
    QStringList shown;
    for (int i = 0; i < files->GetCount(); ++i)
        shown << files->GetLBText(i);
    EXPECT_EQ(shown,
              (QStringList{"chirp_a.spf", "Chirp_b.spf", "lf_sweep.spf", "lf_sweep.spf", "readme.txt"}));
    EXPECT_EQ(files->GetCurSel(), -1);
    files->SetCurSel(1);
    page.AddPulseFile("a.spf");
    EXPECT_EQ(files->GetLBText(files->GetCurSel()), QString("Chirp_b.spf"));
}

// What "UPDATE" sends, in order. The console is disconnected and drops every request, yet the
// page still saves; the probe shows the range (or gain) index on disk at each request, so it
// tells whether the save came before or after.
TEST_F(SonarPages, UpdateSendsThePageInItsOrder) {
    const struct {
        Which which;
        bool choosePulse;
        std::vector<std::string> calls;
    } cases[] = {
        {Which::HighFrequency,
         true,
         {"PingEnable(2, 0) | 2", "SetRange(2, 150) | 2", "TxPower(2, 41) | 2", "SetPulse(2, hf_b.spf) | 2"}},
        {Which::HighFrequency, false, {"PingEnable(2, 0) | 2", "SetRange(2, 150) | 2", "TxPower(2, 41) | 2"}},
        {Which::LowFrequency,
         true,
         {"PingEnable(1, 0) | 2", "SetRange(1, 150) | 2", "TxPower(1, 41) | 2", "SetPulse(1, hf_b.spf) | 2"}},
        {Which::SubBottom,
         true,
         {"PingEnable(0, 0) | 3", "RxGain(0, 8) | 3", "TxPower(0, 41) | 3", "SetPulse(0, hf_b.spf) | 3",
          "SetSonarCaption(2, 0, 8, 41, 250) | 3"}},
        {Which::SubBottom,
         false,
         {"PingEnable(0, 0) | 3", "RxGain(0, 8) | 3", "TxPower(0, 41) | 3",
          "SetSonarCaption(2, 0, 8, 41, 250) | 3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(Name(c.which)) + (c.choosePulse ? " with pulse" : " without"));
        CSonarPage& page = Open(c.which, 2, 40, 250.0f);
        Press(Ids().valueUp);
        Press(Ids().powerUp);
        Press(Ids().ping);
        page.AddPulseFile("hf_b.spf");
        page.AddPulseFile("hf_a.spf");
        if (c.choosePulse)
            page.PulseFiles()->SetCurSel(1);
        console.calls.clear();
        console.probe = [&] {
            return std::to_string(StoredOf(console.Files().OnDisk(), c.which).valueIndex);
        };
        Press(Ids().update);
        console.probe = nullptr;
        EXPECT_EQ(console.calls, c.calls);
        const Stored saved = StoredOf(console.Files().OnDisk(), c.which);
        EXPECT_EQ(saved.valueIndex, 3);
        EXPECT_EQ(saved.powerIndex, 41);
        Close();
        console.calls.clear();
    }
}

TEST_F(SonarPages, SetDeviceAsksForPulseFilesAndRequestsGoToThatDevice) {
    for (Which which : {Which::HighFrequency, Which::LowFrequency, Which::SubBottom}) {
        SCOPED_TRACE(Name(which));
        CSonarPage& page = Open(which);
        page.SetDevice(7);
        EXPECT_EQ(page.Device(), 7);
        Press(Ids().update);
        ASSERT_GE(console.calls.size(), 2u);
        EXPECT_EQ(console.calls[0], "GetPulseFiles(7)");
        EXPECT_EQ(console.calls[1], "PingEnable(7, 1)");
        Close();
        console.calls.clear();
    }
}

TEST_F(SonarPages, AcceptSendsThePingPeriodWithZeroTakenAsOne) {
    const struct {
        const char* typed;
        const char* period;
        const char* shown;
    } cases[] = {
        {"250", "250", "250"},      {"0", "1", "1"},        {"", "1", "1"}, {"abc", "1", "1"},
        {" 12.5", "12.5", " 12.5"}, {"40ms", "40", "40ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        Open(Which::SubBottom, 3, 20, 100.0f);
        page_->SetDlgItemText(CSbpSonarPage::IDC_PING_PERIOD, c.typed);
        console.probe = [&] {
            return std::to_string(StoredOf(console.Files().OnDisk(), Which::SubBottom).pingPeriod);
        };
        Press(CSbpSonarPage::IDC_ACCEPT);
        console.probe = nullptr;
        const std::string before = std::to_string(100.0f);
        EXPECT_EQ(console.calls,
                  (std::vector<std::string>{
                      "SetSonarCaption(2, 0, 8, 20, " + std::string(c.period) + ") | " + before,
                      "SetDuration(0, " + std::string(c.period) + ") | " + before,
                  }));
        EXPECT_EQ(Text(CSbpSonarPage::IDC_PING_PERIOD), QString(c.shown));
        EXPECT_EQ(StoredOf(console.Files().OnDisk(), Which::SubBottom).pingPeriod, std::stof(c.period));
        Close();
        console.calls.clear();
    }
}

TEST_F(SonarPages, PingPeriodBoxTakesDigitsOnlyUpToSix) {
    Open(Which::SubBottom);
    auto* box = page_->Item<QLineEdit>(CSbpSonarPage::IDC_PING_PERIOD);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isReadOnly());
    box->clear();
    QTest::keyClicks(box, "12.34567890");
    EXPECT_EQ(box->text(), QString("123456"));
}

// The high-frequency and profiler pages keep their stepped values when they end; the
// low-frequency page keeps them only through "UPDATE".
TEST_F(SonarPages, WhatEachPageKeepsWhenItEnds) {
    const struct {
        Which which;
        bool savesAtEnd;
    } cases[] = {{Which::HighFrequency, true}, {Which::LowFrequency, false}, {Which::SubBottom, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Name(c.which));
        Open(c.which, 1, 10);
        Press(Ids().valueUp);
        Press(Ids().powerUp, Qt::ControlModifier);
        Close();
        const Stored saved = StoredOf(console.Files().OnDisk(), c.which);
        EXPECT_EQ(saved.valueIndex, c.savesAtEnd ? 2 : 1);
        EXPECT_EQ(saved.powerIndex, c.savesAtEnd ? 20 : 10);

        // Reopened, a page shows what was kept.
        CSonarPage& page = Open(c.which, saved.valueIndex, saved.powerIndex);
        EXPECT_EQ(page.ValueIndex(), saved.valueIndex);
        EXPECT_EQ(page.PowerIndex(), saved.powerIndex);
        page.DestroyWindow();
        Close();
    }
}
