#pragma once
// Shared pieces of the console tests: a settings folder of its own per test, waiting with a
// deadline, operator-like choices on the console's controls, and the one way in to the console's
// playback state while no reader can open a file.

#include "app/PanelTab.h"
#include "app/VedAruDlg.h"
#include "link/DisplaySetupPage.h"
#include "link/LinkInbox.h"
#include "link/SystemSetupPage.h"
#include "platform/ComboBox.h"
#include "platform/IpAddressCtrl.h"
#include "platform/testing/TestDoubles.h"
#include "settings/ConfigFile.h"
#include "sim/XtfWriter.h"
#include "support/EventLoop.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Starts playing a small XTF file, as Play does, with the clock at startSeconds.
struct VedAruDlgTestPeer {
    static void StartPlaying(CVedAruDlg& console, std::int64_t startSeconds) {
        static QTemporaryDir dir;
        const std::string path = dir.path().toStdString() + "/peer.xtf";
        vesksim::CXtfWriter xtf;
        ASSERT_TRUE(xtf.Open(path));
        xtf.WriteFileHeader({.bytesPerSample = 1, .samplesPerChannel = 4});
        const std::uint16_t side[4] = {1, 2, 3, 4};
        xtf.WritePing({}, side, side);
        ASSERT_TRUE(xtf.Close());
        platform::testing::FakeClock().SetNow(platform::FromEpochMs(startSeconds * 1000));
        console.OpenPlaybackFile(0, QString::fromStdString(path), 60'000);
        console.playback_.Play();
        ASSERT_TRUE(console.IsPlaying());
    }
    // A record handed in as the link's record callback hands it in.
    static void DeliverRecord(CVedAruDlg& console, const std::vector<std::uint8_t>& record) {
        CLinkInbox::RecordCallback(console.inbox_.get(), record.data(),
                                   static_cast<std::uint32_t>(record.size()));
    }
};

namespace console_test {

// Waiting on the running console allows 10 s unless the test says otherwise.
template <typename Pred> bool WaitFor(Pred pred, int ms = 10000) {
    return test_support::WaitFor(std::move(pred), ms);
}

inline void Click(QWidget* control) {
    auto* button = qobject_cast<QAbstractButton*>(control);
    ASSERT_NE(button, nullptr);
    button->click();
}

// As the operator picks an item of a combo box.
inline void Choose(CComboBox* combo, int index) {
    ASSERT_NE(combo, nullptr);
    combo->SetCurSel(index);
    emit combo->activated(index);
}

// Until the console's link has nothing waiting: the connect or the requests have been answered.
inline bool WaitForTheLink(CVedAruDlg& console, int ms = 10000) {
    return WaitFor([&] { return console.LinkIdle(); }, ms);
}

// As the operator connects: 127.0.0.1 and the port on the setup page, then "Connect"; returns
// once the connect and what it asks for have been answered.
inline void ConnectThroughSetupPage(CVedAruDlg& console, unsigned port) {
    CSystemSetupPage& setup = *console.Panel()->SetupPage();
    auto* address = setup.Item<CIpAddressCtrl>(CSystemSetupPage::IDC_PLC_ADDRESS);
    ASSERT_NE(address, nullptr);
    address->SetAddress(127, 0, 0, 1);
    setup.Item<QLineEdit>(CSystemSetupPage::IDC_PLC_PORT)->setText(QString::number(port));
    Click(setup.GetDlgItem(CSystemSetupPage::IDC_CONNECT));
    ASSERT_TRUE(WaitForTheLink(console));
}

// "Select All" on the displays page, then "Add"; returns once the PLC has answered.
inline void SubscribeAll(CVedAruDlg& console) {
    CDisplaySetupPage& displays = *console.Panel()->DisplaySetupPage();
    Choose(displays.Item<CComboBox>(CDisplaySetupPage::IDC_SENSORS), 0);
    Click(displays.GetDlgItem(CDisplaySetupPage::IDC_ADD));
    ASSERT_TRUE(WaitForTheLink(console));
}

// A console on a settings file in a folder of the test's own, created modeless and shown.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        folder_ = dir_.path().toStdString() + "/";
        settings_ = std::make_unique<CConfigFile>(folder_);
        ASSERT_TRUE(settings_->Load()); // a fresh file with the defaults
    }
    void TearDown() override { console_.reset(); }

    // Settings changed before the console starts go into the file, as a previous run leaves them.
    void StartConsole() {
        console_ = std::make_unique<CVedAruDlg>(*settings_);
        ASSERT_TRUE(console_->Create());
        console_->show();
    }
    CVedAruDlg& Console() { return *console_; }
    // The settings file as another run would read it.
    VedAruConfig FileRecord() const {
        CConfigFile file(folder_);
        file.Load();
        return file.Record();
    }

    QTemporaryDir dir_;
    std::string folder_;
    std::unique_ptr<CConfigFile> settings_;
    std::unique_ptr<CVedAruDlg> console_;
};

} // namespace console_test
