#include "link/StatusRouter.h"

#include "link/LinkInbox.h"
#include "platform/WindowMessage.h"
#include "platform/testing/TestDoubles.h"
#include "resources/WindowMessages.h"
#include "ruskel/RecordTime.h"
#include "ruskel/ZorvEncode.h"
#include "ruskel/ZorvStatus.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Logs every call as one line, so a test compares what reached the console in one go.
class RecordingOutputs : public IStatusRouting {
public:
    std::vector<std::string> log;
    tagRECORDTIME lastTime{};

    void OnReportMessage(int kind, const char* text) override {
        log.push_back("report " + std::to_string(kind) + " " + text);
    }
    void OnPulseFileList(int device, const char* text) override {
        log.push_back("pulse " + std::to_string(device) + " " + text);
    }
    void OnAlarmMessage(const char* text, tagEMODE mode, int code, const tagRECORDTIME& time) override {
        log.push_back("alarm [" + std::string(text) + "] " + std::to_string(int{mode}) + " " +
                      std::to_string(code));
        lastTime = time;
    }
    void RaiseAlarmIndicator() override { log.push_back("raise"); }
    void ShowShutdownNotice() override { log.push_back("shutdown"); }
};

class StatusRouterTest : public ::testing::Test {
protected:
    CZorvStatus decoder;
    RecordingOutputs outputs;
    CStatusRouter router{decoder, outputs};
    CLinkInbox inbox{nullptr};

    void Deliver(const std::vector<std::uint8_t>& record) {
        CLinkInbox::StatusCallback(&inbox, record.data(), static_cast<std::uint32_t>(record.size()));
        router.OnLinkStatus(inbox);
    }
    void Deliver(const ruskel::StatusMessage& message) {
        std::vector<std::uint8_t> record;
        ASSERT_TRUE(ruskel::EncodeStatus(message, record));
        Deliver(record);
    }
};

ruskel::StatusMessage Message(tagEMESSAGETYPE type, int mode, int value, std::string_view text,
                              std::uint16_t sonar = 0) {
    ruskel::StatusMessage m;
    m.type = type;
    m.mode = static_cast<tagEMODE>(mode);
    m.value = value;
    m.text = text;
    m.sonar = sonar;
    m.time = ruskel::MakeRecordTime(2024, 61, 12, 34, 56.25);
    return m;
}

struct ReportCase {
    int value;
    std::uint16_t sonar;
    std::vector<std::string> log;
};

TEST_F(StatusRouterTest, ReportsGoWhereTheirValueSays) {
    const ReportCase cases[] = {
        {0, 0, {"report 1 text"}},
        {1, 0, {"report 3 text"}},
        {2, 0, {"report 4 text"}},
        {3, 0, {"report 5 text"}},
        {4, 0, {"pulse 0 text"}},
        {4, 20, {"pulse 1 text"}},
        {4, 21, {"pulse 2 text"}},
        {4, 5, {}},
        {5, 0, {"report 6 text"}},
        {6, 0, {"report 7 text"}},
        {7, 0, {"shutdown"}},
        {8, 0, {}},
        {-1, 0, {}},
    };
    for (const ReportCase& c : cases) {
        outputs.log.clear();
        Deliver(Message(EMESSAGE_REPORT, 0, c.value, "text", c.sonar));
        EXPECT_EQ(outputs.log, c.log) << "value " << c.value << ", sonar " << c.sonar;
    }
}

struct EventCase {
    int mode;
    int code;
    const char* text;
    std::vector<std::string> log;
};

TEST_F(StatusRouterTest, EventsReachTheAlarmWindowAndStandingOnesRaiseTheIndicator) {
    const EventCase cases[] = {
        {0, 3, "Leak", {"alarm [Leak] 0 3"}},
        {0, 0, "", {"alarm [] 0 0"}},
        {2, 0, "", {"alarm [] 2 0"}}, // nothing to alarm about
        {2, 3, "", {"alarm [] 2 3", "raise"}},
        {1, 0, "Leak", {"alarm [Leak] 1 0", "raise"}},
        {-7, 1203, "Leak", {"alarm [Leak] -7 1203", "raise"}},
    };
    for (const EventCase& c : cases) {
        outputs.log.clear();
        Deliver(Message(EMESSAGE_EVENT, c.mode, c.code, c.text));
        EXPECT_EQ(outputs.log, c.log) << "mode " << c.mode << ", code " << c.code << ", text " << c.text;
    }
    EXPECT_EQ(outputs.lastTime.Hours, 12);
    EXPECT_EQ(outputs.lastTime.Minutes, 34);
    EXPECT_EQ(outputs.lastTime.Seconds, 56.25f);
    EXPECT_EQ(outputs.lastTime.DayOfYear, 61);
}

TEST_F(StatusRouterTest, OtherTypesAndBrokenMessagesReachNothing) {
    Deliver(Message(static_cast<tagEMESSAGETYPE>(2), 1, 3, "text"));
    std::vector<std::uint8_t> record;
    ASSERT_TRUE(ruskel::EncodeStatus(Message(EMESSAGE_EVENT, 1, 3, "Leak"), record));
    record.pop_back(); // cut short
    Deliver(record);
    // A data record is no status message.
    ruskel::RecordFields fields;
    fields.recordType = ruskel::kRecordNavigation;
    std::vector<std::uint8_t> payload(16, 0);
    ASSERT_TRUE(ruskel::EncodeRecord(fields, payload, record));
    Deliver(record);
    router.OnLinkStatus(inbox); // queue empty
    EXPECT_TRUE(outputs.log.empty());
}

TEST_F(StatusRouterTest, TextsArePassedAsTheyStand) {
    Deliver(Message(EMESSAGE_REPORT, 0, 0, "%s%n %d"));
    Deliver(Message(EMESSAGE_EVENT, 1, 9, "  100%  "));
    EXPECT_EQ(outputs.log, (std::vector<std::string>{"report 1 %s%n %d", "alarm [  100%  ] 1 9", "raise"}));
}

// Stands in for the system setup page.
class SetupPage : public QObject, public IMessageHandler {
public:
    std::vector<unsigned> messages;
    void OnMessage(unsigned message, WPARAM, LPARAM) override { messages.push_back(message); }
    bool event(QEvent* e) override { return DispatchMessageEvent(e, *this) || QObject::event(e); }
};

TEST(ShowPlcShutdownNotice, AsksForOkThenTellsTheSetupPageToDisconnect) {
    SetupPage page;
    ShowPlcShutdownNotice(nullptr, &page);
    const auto& calls = platform::testing::DialogScript().Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, QString("The PLC has shutdown, you will be disconnected."));
    EXPECT_EQ(calls[0].type & MB_TYPEMASK, MB_OK);
    EXPECT_TRUE(page.messages.empty()); // posted, not sent
    QCoreApplication::sendPostedEvents(&page);
    EXPECT_EQ(page.messages, (std::vector<unsigned>{WM_PLC_DISCONNECT}));
}

} // namespace
