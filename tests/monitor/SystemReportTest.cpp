// The system report: its readers of the PLC's report texts and the four views.

#include "monitor/SystemReport.h"

#include "platform/ListCtrl.h"
#include "resources/WindowMessages.h"
#include "support/EventLoop.h"
#include "support/MessageSink.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>

using test_support::MessageSink;

namespace {

struct PageCalls : ISonarPageHooks {
    std::vector<std::string> calls;
    void SetPageDevice(int sonar, int device) override {
        calls.push_back("SetDevice " + std::to_string(sonar) + " " + std::to_string(device));
    }
    void RelayPulseFile(int sonar, const QString& name) override {
        calls.push_back("Pulse " + std::to_string(sonar) + " " + name.toStdString());
    }
};

const char* const kRunList = "Run List: 4, Sensor =0,1,0,4100,8,200,EdgeTech Sub-Bottom Profiler, "
                             "Sensor =2,1,0,4102,15,202,EdgeTech Side Scan High Frequency, "
                             "Sensor =3,1,1,4103,10,300,Blue Fin Vehicle Navigation, "
                             "Sensor =1,1,0,4294967295,15,201,Side Scan Low";
const char* const kModules =
    "Installed Modules: 2, Module =1,PLC Core,2.0525, Module =12, Alarm Manager ,1.5";

class SystemReportTest : public ::testing::Test {
protected:
    void SetUp() override { report_.Attach(&list_, &pages_, &sink_); }
    std::vector<std::string> Row(int row) {
        std::vector<std::string> cells;
        for (int c = 0; c < list_.GetColumnCount(); ++c)
            cells.push_back(list_.GetItemText(row, c).toStdString());
        return cells;
    }
    std::vector<std::string> Columns() {
        std::vector<std::string> titles;
        for (int c = 0; c < list_.GetColumnCount(); ++c)
            titles.push_back(list_.GetColumnTitle(c).toStdString() + " " +
                             std::to_string(list_.GetColumnWidth(c)));
        return titles;
    }
    std::vector<unsigned> Notices() {
        QCoreApplication::sendPostedEvents(&sink_);
        std::vector<unsigned> messages;
        for (const auto& m : sink_.received)
            messages.push_back(m.message);
        sink_.received.clear();
        return messages;
    }
    void Report(int kind, const std::string& text) { report_.OnReportMessage(kind, text.c_str()); }

    CListCtrl list_;
    PageCalls pages_;
    MessageSink sink_;
    CSystemReport report_;
};

TEST_F(SystemReportTest, AttachColoursTheListAndTheGeneralViewStartsEmpty) {
    EXPECT_EQ(list_.GetBkColor(), 0x00002300u);
    EXPECT_EQ(list_.GetTextBkColor(), 0x00002300u);
    EXPECT_EQ(list_.GetTextColor(), 0x0037FF00u);
    EXPECT_EQ(report_.CurrentView(), CSystemReport::VIEW_NONE);
    report_.ShowView(CSystemReport::VIEW_GENERAL);
    EXPECT_EQ(Columns(),
              (std::vector<std::string>{"Logging 55", "File Name 140", "File Size 100", "Version 75"}));
    ASSERT_EQ(list_.GetItemCount(), 1);
    EXPECT_EQ(Row(0), (std::vector<std::string>{"OFF", "-", "0.000MB", "No Version Loaded"}));
    EXPECT_EQ(list_.GetColumnAlignment(1), Qt::AlignHCenter);
    EXPECT_EQ(Notices(), std::vector<unsigned>{WM_PLC_LOGGING_OFF}); // building General tells the console
}

TEST_F(SystemReportTest, Versions) {
    const std::pair<const char*, const char*> cases[] = {
        {"2.5", " 2.50.00"},
        {"2.0525 Vesk PLC", " 2.05.25"},
        {"  12.75abc", "12.75.00"},
        {"no number", " 0.00.00"},
        {"1e400", "2147483647.2147483647.2147483647"},
        {"nan", " 0.00.00"},
    };
    for (const auto& [text, shown] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ReportParser::Version(text), shown);
    }
    report_.ShowView(CSystemReport::VIEW_GENERAL);
    Report(1, "2.5");
    EXPECT_EQ(Row(0)[3], " 2.50.00"); // General shown: rebuilt at once
}

TEST_F(SystemReportTest, LoggingReports) {
    report_.ShowView(CSystemReport::VIEW_GENERAL);
    Notices();
    Report(5, "Logging =1,VESK_20240501_101500_0003.szorv,12.345");
    EXPECT_EQ(Row(0), (std::vector<std::string>{"ON", "VESK_20240501_101500_0003.szorv", "12.345MB",
                                                "No Version Loaded"}));
    // The report's own notice, then the rebuilt General view's.
    EXPECT_EQ(Notices(), (std::vector<unsigned>{WM_PLC_LOGGING_ON, WM_PLC_LOGGING_ON}));
    Report(5, "Recording =0,other.szorv,1"); // without "Logging": nothing
    EXPECT_EQ(Row(0)[0], "ON");
    EXPECT_TRUE(Notices().empty());
    Report(5, "Logging =0,VESK_1.szorv,1048576.5");
    EXPECT_EQ(Row(0)[0], "OFF");
    EXPECT_EQ(Row(0)[2], "1048576.500MB");
    EXPECT_EQ(Notices(), (std::vector<unsigned>{WM_PLC_LOGGING_OFF, WM_PLC_LOGGING_OFF}));
    Report(5, "Logging =2,VESK_2.szorv,1"); // only a flag of 1 means logging
    EXPECT_EQ(Row(0)[0], "OFF");
    EXPECT_EQ(Notices(), (std::vector<unsigned>{WM_PLC_LOGGING_OFF, WM_PLC_LOGGING_OFF}));
    Report(5, "Logging"); // no separators: empty fields
    EXPECT_EQ(Row(0), (std::vector<std::string>{"OFF", "", "0.000MB", "No Version Loaded"}));
}

TEST_F(SystemReportTest, ModuleListsAndTheirCounts) {
    report_.ShowView(CSystemReport::VIEW_RUNLIST);
    Report(3, kModules); // Modules not shown: seen when chosen next
    EXPECT_EQ(list_.GetItemCount(), 0);
    report_.ShowView(CSystemReport::VIEW_MODULES);
    EXPECT_EQ(Columns(), (std::vector<std::string>{"Name 260", "Version 65", "ID # 48"}));
    ASSERT_EQ(list_.GetItemCount(), 2);
    EXPECT_EQ(Row(0), (std::vector<std::string>{"PLC Core", " 2.05.25", "1"}));
    EXPECT_EQ(Row(1), (std::vector<std::string>{" Alarm Manager ", " 1.50.00", "12"})); // blanks kept

    const std::pair<std::string, std::vector<std::string>> counts[] = {
        {"Installed Modules: 5, Module =1,A,1.0, Module =2,B,2.0", {"A", "B"}},
        {"Installed Modules: 1, Module =1,A,1.0, Module =2,B,2.0", {"A"}},
        {"Installed Modules: 0, Module =1,A,1.0", {}},
        {"Installed Modules: -3, Module =1,A,1.0", {}},
        {"Installed Modules: 99999999999, Module =1,A", {"A"}},
        {"Installed Modules 2, Module =1,A,1.0", {}}, // no count
        {"Installed Modules: 2, Module =", {""}},
    };
    for (const auto& [text, names] : counts) {
        SCOPED_TRACE(text);
        Report(3, text); // shown: rebuilt at once
        std::vector<std::string> shown;
        for (int r = 0; r < list_.GetItemCount(); ++r)
            shown.push_back(Row(r)[0]);
        EXPECT_EQ(shown, names);
    }
}

TEST_F(SystemReportTest, RunListViewAndTheFirstRunListTellsTheSonarPages) {
    report_.ShowView(CSystemReport::VIEW_RUNLIST);
    Report(4, kRunList);
    EXPECT_EQ(Columns(), (std::vector<std::string>{"Name 210", "Index 43", "Port 40", "Subsystem ID 80"}));
    ASSERT_EQ(list_.GetItemCount(), 4);
    EXPECT_EQ(Row(0), (std::vector<std::string>{"EdgeTech Sub-Bottom Profiler", "0", "4100", "200"}));
    EXPECT_EQ(Row(2), (std::vector<std::string>{"Blue Fin Vehicle Navigation", "3", "4103", "300"}));
    // The last name keeps its last character; a port beyond the signed range shows unsigned.
    EXPECT_EQ(Row(3), (std::vector<std::string>{"Side Scan Low", "1", "2147483647", "201"}));
    EXPECT_EQ(pages_.calls, (std::vector<std::string>{"SetDevice 0 0", "SetDevice 2 2", "SetDevice 1 1"}));
    EXPECT_TRUE(report_.PagesTold());
    pages_.calls.clear();
    Report(4, kRunList); // only the first run list of a run
    EXPECT_TRUE(pages_.calls.empty());

    const std::pair<std::string, std::vector<std::string>> counts[] = {
        {"Run List: 3, Sensor =0,1,0,1,1,1,A, Sensor =1,1,0,1,1,1,B", {"A", "B"}},
        {"Run List: 1, Sensor =0,1,0,1,1,1,A, Sensor =1,1,0,1,1,1,B", {"A"}},
        {"Run List: 0, Sensor =0,1,0,1,1,1,A", {}},
        {"Run List: 2, Sensor =0,1,0", {""}},
    };
    for (const auto& [text, names] : counts) {
        SCOPED_TRACE(text);
        Report(4, text);
        std::vector<std::string> shown;
        for (int r = 0; r < list_.GetItemCount(); ++r)
            shown.push_back(Row(r)[0]);
        EXPECT_EQ(shown, names);
    }
}

TEST_F(SystemReportTest, AnEmptyFirstRunListTellsThePagesNothingYet) {
    Report(4, "Run List: 0");
    EXPECT_FALSE(report_.PagesTold());
    Report(4, "Run List: 1, Sensor =5,1,0,1,1,1,Logger");
    EXPECT_TRUE(pages_.calls.empty()); // no sonar in it
    EXPECT_TRUE(report_.PagesTold());
}

TEST_F(SystemReportTest, Health) {
    Report(7, "Health: 2,0,1,1,0,"); // before any run list: nothing to change
    EXPECT_TRUE(report_.RunList().empty());
    Report(4, kRunList);
    report_.ShowView(CSystemReport::VIEW_HEALTH);
    EXPECT_EQ(Columns(), (std::vector<std::string>{"Name 200", "ID# 65", "Status 100"}));
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(Row(r)[2], "UNKNOWN");
    Report(7, "Health: 5,0,1,2,0,9,1,3,7,1,1");
    EXPECT_EQ(Row(0), (std::vector<std::string>{"EdgeTech Sub-Bottom Profiler", "0", "PASS"}));
    EXPECT_EQ(Row(1)[2], "FAIL");
    EXPECT_EQ(Row(2)[2], "7");      // a value the PLC is not known to send, shown as it came
    EXPECT_EQ(Row(3)[2], "PASS");   // the last pair runs to the end of the text; id 9 is ignored
    Report(7, "Health: 0,0,0,2,0"); // count 0: nothing
    EXPECT_EQ(Row(0)[2], "PASS");
    // A run list arriving while Health is shown does not rebuild it; chosen again, all UNKNOWN.
    Report(4, kRunList);
    EXPECT_EQ(Row(0)[2], "PASS");
    report_.ShowView(CSystemReport::VIEW_HEALTH);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(Row(r)[2], "UNKNOWN");
    Report(7, "Health: 1,0"); // a single comma: no pair
    EXPECT_EQ(Row(0)[2], "UNKNOWN");
}

TEST_F(SystemReportTest, PulseFileLists) {
    const struct {
        int device;
        const char* text;
        std::vector<std::string> relayed;
    } cases[] = {
        {2, "Pulse Files: 3,a.spf,readme.txt,b.spf", {"Pulse 2 a.spf", "Pulse 2 b.spf"}},
        {0, "Pulse Files: 0,a.spf,b.spf", {}},
        {1, "Pulse Files: 2", {}},
        {1, "Pulse Files 2,a.spf", {}},
        {1, "Pulse Files: -1,a.spf", {}},
        {1, "Pulse Files: 1, my pulse.spf ,x.spf.bak", {"Pulse 1  my pulse.spf ", "Pulse 1 x.spf.bak"}},
        {3, "Pulse Files: 1,a.spf", {}}, // no such sonar
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        pages_.calls.clear();
        report_.OnPulseFileList(c.device, c.text);
        EXPECT_EQ(pages_.calls, c.relayed);
    }
    std::string many = "Pulse Files: 20";
    for (int i = 0; i < 20; ++i)
        many += ",p" + std::to_string(i) + ".spf";
    pages_.calls.clear();
    report_.OnPulseFileList(0, many.c_str());
    ASSERT_EQ(pages_.calls.size(), 15u);
    EXPECT_EQ(pages_.calls.back(), "Pulse 0 p14.spf");
}

TEST_F(SystemReportTest, AfterADisconnectTheListsAreEmptyAndGeneralKeepsItsValues) {
    Report(1, "3.1");
    Report(5, "Logging =1,f.szorv,2");
    Report(3, kModules);
    Report(4, kRunList);
    report_.ClearLists();
    for (int view : {CSystemReport::VIEW_RUNLIST, CSystemReport::VIEW_MODULES, CSystemReport::VIEW_HEALTH}) {
        report_.ShowView(view);
        EXPECT_EQ(list_.GetItemCount(), 0);
        EXPECT_GT(list_.GetColumnCount(), 0);
    }
    report_.ShowView(CSystemReport::VIEW_GENERAL);
    EXPECT_EQ(Row(0), (std::vector<std::string>{"ON", "f.szorv", "2.000MB", " 3.10.00"}));
    EXPECT_TRUE(report_.PagesTold());
}

// Texts the PLC should never send: every reader stays within the text and takes time in
// proportion to its length.
TEST_F(SystemReportTest, BadTextsAreReadWithinTheirBoundsAndInLinearTime) {
    std::vector<std::string> texts = {"",
                                      ":",
                                      ": ",
                                      ",",
                                      ",,,,",
                                      "=",
                                      "Logging",
                                      "Health: ",
                                      "Run List: 9",
                                      std::string("\xFF\xFE\x80,\xC3", 5),
                                      std::string(1, '\0')};
    auto repeat = [](const std::string& unit) {
        std::string big;
        while (big.size() < 65536)
            big += unit;
        return big;
    };
    texts.push_back("Run List: 99999, Sensor =" + repeat("1,"));
    texts.push_back("Installed Modules: 99999" + repeat(", Module ="));
    texts.push_back("Run List: 99999" + repeat(", Sensor =0,1,0,4100,8,200,N"));
    texts.push_back("Health: 99999" + repeat(",1"));
    texts.push_back("Pulse Files: 9" + repeat(",a.spf"));
    texts.push_back("Logging =" + repeat("9"));
    texts.push_back(repeat("\xFF"));
    report_.ShowView(CSystemReport::VIEW_HEALTH);
    for (const std::string& text : texts) {
        const auto start = std::chrono::steady_clock::now();
        // Copied to a buffer of its own size so that a read past its end shows under ASan.
        std::vector<char> exact(text.begin(), text.end());
        const std::string_view view(exact.data(), exact.size());
        ReportParser::Version(view);
        ReportParser::Modules(view);
        auto runList = ReportParser::RunList(view);
        LoggingState state;
        ReportParser::Logging(view, &state);
        ReportParser::ApplyHealth(ReportParser::Health(view), runList);
        EXPECT_LE(ReportParser::PulseFiles(view).size(), ReportParser::kMaxPulseFiles);
        for (int kind = 0; kind <= 8; ++kind)
            Report(kind, text);
        report_.OnPulseFileList(1, text.c_str());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 2.0) << text.substr(0, 40);
    }
    // A run list of 64 KB ends up whole in the view.
    Report(4, "Run List: 99999" + repeat(", Sensor =0,1,0,4100,8,200,N"));
    EXPECT_EQ(list_.GetItemCount(), 0); // Health shown: not rebuilt
    report_.ShowView(CSystemReport::VIEW_RUNLIST);
    EXPECT_GT(list_.GetItemCount(), 2000);
}

} // namespace
