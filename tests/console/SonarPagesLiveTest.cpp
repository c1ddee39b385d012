// The sonar pages driven through their widgets against the real PLC simulator, which applies what
// they send: the side-scan range reaches the records and, through the record router, the
// waterfall titles; the ping toggle stops and restarts a waterfall; the profiler's gain, power
// and ping period reach its records and its window title. A second, plain remote client in the
// test decodes the simulator's records to see what it really did.

#include "LiveConsoleTest.h"

#include "app/PanelTab.h"
#include "imagery/HfSonarPage.h"
#include "imagery/LfSonarPage.h"
#include "imagery/SbpDisplayDlg.h"
#include "imagery/SbpSonarPage.h"
#include "imagery/WaterfallDlg.h"
#include "link/DisplaySetupPage.h"
#include "monitor/AlarmDlg.h"
#include "platform/ListCtrl.h"
#include "platform/testing/TestDoubles.h"
#include "remotevesk/VeskRemoteClient.h"
#include "ruskel/RecordTime.h"
#include "ruskel/ZorvProtocol.h"
#include "sim/PlcSimulator.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace {

using console_test::Choose;
using console_test::Click;
using console_test::WaitFor;
using platform::testing::DialogScript;

constexpr std::uint32_t kSideScanSamples = 200; // per side
constexpr std::uint32_t kProfilerSamples = 150;
constexpr double kHfStartRange = 100; // metres
constexpr double kLfStartRange = 150;
constexpr int kStreamHf = 0; // CDisplaySetupPage::kStreams
constexpr int kStreamLf = 1;
constexpr int kStreamSbp = 2;
constexpr int kRequestRefused = 14; // the simulator's alarm code for a refused request

// A record time as seconds from the start of its year: enough to order and space records that
// lie within seconds of each other.
double SecondsOfYear(const tagRECORDTIME& time) {
    const double day = time.DayOfYear;
    const double hours = time.Hours;
    const double minutes = time.Minutes;
    const double seconds = time.Seconds;
    return ((day * 24 + hours) * 60 + minutes) * 60 + seconds;
}

double NowSecondsOfYear() {
    return SecondsOfYear(ruskel::MakeRecordTime(std::chrono::system_clock::now()));
}

template <typename T> T Field(const std::uint8_t* payload, std::uint64_t offset) {
    T value;
    std::memcpy(&value, payload + offset, sizeof value);
    return value;
}

// A second console of the simulator's, without any of the console's code: it subscribes on its
// own link and keeps what the records say about the sonar settings in force when they were made.
class CRecordTap {
public:
    struct Ping {
        std::uint32_t type = 0;
        std::uint16_t sonar = 0;
        double made = 0;               // the header's time stamp, SecondsOfYear
        std::uint32_t samples = 0;     // side scan: the longer side's count
        std::uint32_t intervalNs = 0;  // side scan: the longer of the two sides' intervals
        std::int16_t gainExponent = 0; // profiler
        double peakMagnitude = 0;      // profiler: the strongest I/Q sample of the ping
    };

    CRecordTap() = default;
    CRecordTap(const CRecordTap&) = delete;
    CRecordTap& operator=(const CRecordTap&) = delete;
    ~CRecordTap() { client_.Disconnect(); }

    bool Connect(unsigned port) {
        return client_.Connect(&OnStatus, this, &OnRecord, this, "127.0.0.1", port);
    }
    bool Subscribe(int device, std::uint32_t type) { return client_.Subscribe(device, type); }

    // The first record of the type and sonar whose time stamp lies after `after`.
    std::optional<Ping> FirstMadeAfter(std::uint32_t type, std::uint16_t sonar, double after) const {
        const std::vector<Ping> pings = MadeAfter(type, sonar, after);
        if (pings.empty())
            return std::nullopt;
        return pings.front();
    }
    std::vector<Ping> MadeAfter(std::uint32_t type, std::uint16_t sonar, double after) const {
        std::lock_guard lock(mutex_);
        std::vector<Ping> found;
        for (const Ping& p : pings_)
            if (p.type == type && p.sonar == sonar && p.made > after)
                found.push_back(p);
        return found;
    }
    int Malformed() const {
        std::lock_guard lock(mutex_);
        return malformed_;
    }

private:
    static void OnStatus(void*, const std::uint8_t*, std::uint32_t) {}
    static void OnRecord(void* context, const std::uint8_t* bytes, std::uint32_t length) {
        static_cast<CRecordTap*>(context)->Take(bytes, length);
    }

    void Take(const std::uint8_t* bytes, std::uint32_t length) {
        const tagRECORDHEADERZORV* header = nullptr;
        const std::uint8_t* payload = nullptr;
        std::uint32_t size = 0;
        Ping ping;
        const bool ok = CZorvProtocol::DecodeRecord(bytes, length, true, &header, &payload, &size) &&
                        Decode(*header, payload, size, ping);
        std::lock_guard lock(mutex_);
        if (!ok)
            ++malformed_;
        else if (ping.type == 3000 || ping.type == 3001)
            pings_.push_back(ping);
    }

    // The side-scan and profiler fields of the router's payload layouts, each checked against
    // the payload's length before it is read.
    static bool Decode(const tagRECORDHEADERZORV& header, const std::uint8_t* payload, std::uint32_t size,
                       Ping& ping) {
        const tagRECORDTIME time = header.RecordTime;
        ping.type = header.RecordType;
        ping.sonar = header.Sonar;
        ping.made = SecondsOfYear(time);
        auto fits = [size](std::uint64_t offset, std::uint64_t width) { return offset + width <= size; };
        if (ping.type == 3000) {
            if (!fits(40, 4))
                return false;
            const std::uint32_t n = Field<std::uint32_t>(payload, 40);
            const std::uint64_t S = std::uint64_t{payload[36]} * n;
            if (!fits(264 + 2 * S, 2))
                return false;
            const std::uint32_t m = Field<std::uint32_t>(payload, 104 + S);
            ping.samples = std::max(n, m);
            ping.intervalNs = std::max(Field<std::uint32_t>(payload, 176 + 2 * S),
                                       Field<std::uint32_t>(payload, 256 + 2 * S));
        } else if (ping.type == 3001) {
            if (!fits(40, 4) || payload[36] != 4)
                return false;
            const std::uint32_t n = Field<std::uint32_t>(payload, 40);
            const std::uint64_t S = std::uint64_t{4} * n;
            if (!fits(264 + S, 2))
                return false;
            ping.samples = n;
            ping.gainExponent = Field<std::int16_t>(payload, 264 + S);
            for (std::uint32_t i = 0; i < n; ++i) {
                const double in = Field<std::int16_t>(payload, 96 + 4 * std::uint64_t{i});
                const double quad = Field<std::int16_t>(payload, 98 + 4 * std::uint64_t{i});
                ping.peakMagnitude = std::max(ping.peakMagnitude, std::hypot(in, quad));
            }
        }
        return true;
    }

    CVeskRemoteClient client_;
    mutable std::mutex mutex_;
    std::vector<Ping> pings_;
    int malformed_ = 0;
};

class SonarPagesLiveTest : public console_test::LiveConsoleTest {
protected:
    void SetUp() override {
        LiveConsoleTest::SetUp();
        options_.samples = kSideScanSamples;
        options_.sbpSamples = kProfilerSamples;
        options_.hfRange = kHfStartRange;
        options_.lfRange = kLfStartRange;
        options_.pingRate = 50; // captions every fifth record: ten a second
        options_.sbpRate = 40;
        options_.alarmInterval = 0; // no faults of its own
    }
    void TearDown() override {
        console_.reset();
        tap_.reset();
        sim_.reset();
    }

    // The simulator with options_, the console connected to it through the setup page, and the
    // tap connected beside it.
    void StartLinked() {
        StartSimulator(options_);
        ASSERT_FALSE(HasFatalFailure());
        StartConsole();
        Connect();
        ASSERT_TRUE(Console().IsConnected());
        tap_ = std::make_unique<CRecordTap>();
        ASSERT_TRUE(tap_->Connect(sim_->Port()));
    }
    // As the operator adds one stream on the displays page.
    void Subscribe(int stream) {
        CDisplaySetupPage& displays = *Console().Panel()->DisplaySetupPage();
        auto* requested = displays.Item<CListCtrl>(CDisplaySetupPage::IDC_REQUESTED);
        const int before = requested->GetItemCount();
        Choose(displays.Item<CComboBox>(CDisplaySetupPage::IDC_SENSORS), stream + 1);
        Click(displays.GetDlgItem(CDisplaySetupPage::IDC_ADD));
        ASSERT_TRUE(console_test::WaitForTheLink(Console()));
        ASSERT_EQ(requested->GetItemCount(), before + 1);
    }
    void ShowTab(int page) {
        CPanelTab* panel = Console().Panel();
        QTest::mouseClick(panel->TabBar(), Qt::LeftButton, {}, panel->TabBar()->tabRect(page).center());
        ASSERT_EQ(panel->CurrentPage(), page);
        ASSERT_TRUE(panel->Page(page)->isVisible());
    }
    static void Press(const CSonarPage& page, int id, Qt::KeyboardModifiers modifiers = {}) {
        auto* button = page.Item<QPushButton>(id);
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton, modifiers, button->rect().center());
    }
    // Everything the pages sent was taken: no refusal came back and no dialog was shown.
    void ExpectNothingRefused() {
        ASSERT_TRUE(AskVersionAndWait());
        const CAlarmHistory& events = Console().AlarmWindow()->History();
        for (std::size_t i = 0; i < events.Size(); ++i)
            EXPECT_NE(events.Entry(i).code, kRequestRefused);
        EXPECT_TRUE(DialogScript().Calls().empty());
        EXPECT_EQ(tap_->Malformed(), 0);
    }
    static std::uint32_t Lines(const CWaterfallWindow* window) { return window->Image().History().Count(); }
    static std::uint32_t HistorySlots(const CWaterfallWindow* window) {
        return window->Image().History().Slots();
    }

    vesksim::SimOptions options_;
    std::unique_ptr<CRecordTap> tap_;
};

// ---------------------------------------------------------------------------------------------
// Side-scan range: page steps, "UPDATE", the simulator's records and the waterfall's title.

enum class Step { RangeUp, RangeDown, PowerUp, PowerDown };

struct StepPress {
    Step step;
    bool ctrl;
};

struct SideScanCase {
    const char* name;
    int page;
    int stream;
    int device;
    std::uint16_t sonar;
    double startRange; // the simulator's, before the page is sent
    const char* caption;
    std::vector<StepPress> presses;
    const char* rangeShown;
    const char* powerShown;
    int rangeIndex, powerIndex;
};

void PrintTo(const SideScanCase& c, std::ostream* os) {
    *os << c.name;
}

class SideScanRangeTest : public SonarPagesLiveTest, public ::testing::WithParamInterface<SideScanCase> {
protected:
    CSonarPage& Page() {
        CPanelTab* panel = Console().Panel();
        return GetParam().page == CPanelTab::PAGE_SSS_HF ? static_cast<CSonarPage&>(*panel->HfSonarPage())
                                                         : *panel->LfSonarPage();
    }
    CWaterfallDlg* Window() {
        return GetParam().page == CPanelTab::PAGE_SSS_HF ? Console().Displays().HighFrequency()
                                                         : Console().Displays().LowFrequency();
    }
    int ButtonId(Step step) const {
        const bool hf = GetParam().page == CPanelTab::PAGE_SSS_HF;
        switch (step) {
        case Step::RangeUp:
            return hf ? CHfSonarPage::IDC_RANGE_UP : CLfSonarPage::IDC_RANGE_UP;
        case Step::RangeDown:
            return hf ? CHfSonarPage::IDC_RANGE_DOWN : CLfSonarPage::IDC_RANGE_DOWN;
        case Step::PowerUp:
            return hf ? CHfSonarPage::IDC_POWER_UP : CLfSonarPage::IDC_POWER_UP;
        case Step::PowerDown:
            return hf ? CHfSonarPage::IDC_POWER_DOWN : CLfSonarPage::IDC_POWER_DOWN;
        }
        return 0;
    }
    QString Caption(int range) const { return QString::asprintf(GetParam().caption, range); }
};

TEST_P(SideScanRangeTest, UpdateSendsTheRangeAndTheWaterfallTitleFollowsTheRecords) {
    const SideScanCase& c = GetParam();
    const bool hf = c.page == CPanelTab::PAGE_SSS_HF;
    ASSERT_NO_FATAL_FAILURE(StartLinked());
    ASSERT_NO_FATAL_FAILURE(Subscribe(c.stream));
    ASSERT_TRUE(tap_->Subscribe(c.device, 3000));
    // The router's caption before anything is sent: the simulator's own range, less one.
    ASSERT_TRUE(WaitFor([&] { return Window()->GetWindowText() == Caption(int(c.startRange) - 1); }))
        << Window()->GetWindowText().toStdString();

    ASSERT_NO_FATAL_FAILURE(ShowTab(c.page));
    CSonarPage& page = Page();
    for (const StepPress& p : c.presses)
        Press(page, ButtonId(p.step), p.ctrl ? Qt::ControlModifier : Qt::NoModifier);
    const int rangeText = hf ? CHfSonarPage::IDC_RANGE : CLfSonarPage::IDC_RANGE;
    const int powerText = hf ? CHfSonarPage::IDC_POWER : CLfSonarPage::IDC_POWER;
    EXPECT_EQ(page.GetDlgItemText(rangeText), QString::fromLatin1(c.rangeShown));
    EXPECT_EQ(page.GetDlgItemText(powerText), QString::fromLatin1(c.powerShown));
    // Nothing goes out before "UPDATE".
    ASSERT_TRUE(AskVersionAndWait());
    EXPECT_EQ(Window()->GetWindowText(), Caption(int(c.startRange) - 1));

    bool isNumber = false;
    const int range = page.GetDlgItemText(rangeText).toInt(&isNumber);
    ASSERT_TRUE(isNumber);
    Press(page, hf ? CHfSonarPage::IDC_UPDATE : CLfSonarPage::IDC_UPDATE);
    const double sent = NowSecondsOfYear(); // every request of "UPDATE" is acknowledged by now

    // The simulator covers the range with its fixed sample count, rounding the interval up.
    std::optional<CRecordTap::Ping> ping;
    ASSERT_TRUE(WaitFor([&] { return (ping = tap_->FirstMadeAfter(3000, c.sonar, sent)).has_value(); }));
    EXPECT_EQ(ping->samples, kSideScanSamples);
    const double covered = 1e-9 * double(ping->intervalNs) * double(ping->samples) * 750.0;
    EXPECT_GE(covered, range);
    EXPECT_LT(covered, range + 1.0);

    // Every fifth record retitles the window: the whole metres covered, less one.
    EXPECT_TRUE(WaitFor([&] { return Window()->GetWindowText() == Caption(range - 1); }))
        << Window()->GetWindowText().toStdString();

    ExpectNothingRefused();
    // The record is packed: its fields are copied out before they are compared.
    const VedAruConfig saved = FileRecord();
    const int savedRange = hf ? saved.hfRangeIndex : saved.lfRangeIndex;
    const int savedPower = hf ? saved.hfPowerIndex : saved.lfPowerIndex;
    EXPECT_EQ(savedRange, c.rangeIndex);
    EXPECT_EQ(savedPower, c.powerIndex);
}

// The range buttons step one table entry, Ctrl or not; the power buttons step 10 with Ctrl while
// the result stays within 0..100, and 1 otherwise.
INSTANTIATE_TEST_SUITE_P(
    BothFrequencies, SideScanRangeTest,
    ::testing::Values(SideScanCase{"HighFrequency",
                                   CPanelTab::PAGE_SSS_HF,
                                   kStreamHf,
                                   CHfSonarPage::kDefaultDevice,
                                   21,
                                   kHfStartRange,
                                   "SSS HF    Range = %dm",
                                   {{Step::RangeUp, false},
                                    {Step::RangeUp, true},
                                    {Step::RangeUp, false},
                                    {Step::PowerUp, true},
                                    {Step::PowerUp, true},
                                    {Step::PowerUp, false}},
                                   "150",
                                   "21%",
                                   3,
                                   21},
                      SideScanCase{
                          "LowFrequency",
                          CPanelTab::PAGE_SSS_LF,
                          kStreamLf,
                          CLfSonarPage::kDefaultDevice,
                          20,
                          kLfStartRange,
                          "SSS LF    Range = %dm",
                          {{Step::RangeUp, false},  {Step::RangeUp, true},   {Step::RangeUp, false},
                           {Step::RangeUp, true},   {Step::RangeUp, false},  {Step::RangeUp, false},
                           {Step::RangeUp, false},                           // at 400 m: no further
                           {Step::RangeDown, true}, {Step::PowerDown, true}, // at 0 %: no further
                           {Step::PowerUp, true},   {Step::PowerUp, true},   {Step::PowerUp, true},
                           {Step::PowerUp, true},   {Step::PowerUp, true},   {Step::PowerUp, true},
                           {Step::PowerUp, true},   {Step::PowerUp, true},   {Step::PowerUp, true},
                           {Step::PowerUp, false},  {Step::PowerUp, true}, // 91: Ctrl would pass 100, so 92
                           {Step::PowerDown, true}},
                          "300",
                          "82%",
                          5,
                          82}),
    [](const ::testing::TestParamInfo<SideScanCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Ping toggle: the waterfall stops and starts again, but only once "UPDATE" sends it.

TEST_F(SonarPagesLiveTest, PingToggleStopsAndRestartsTheHighFrequencyWaterfallOnUpdate) {
    // Slow enough that the waterfalls' line histories keep counting for the whole test.
    options_.pingRate = 20;
    ASSERT_NO_FATAL_FAILURE(StartLinked());
    ASSERT_NO_FATAL_FAILURE(Subscribe(kStreamHf));
    ASSERT_NO_FATAL_FAILURE(Subscribe(kStreamLf));
    CWaterfallDlg* hf = Console().Displays().HighFrequency();
    CWaterfallDlg* lf = Console().Displays().LowFrequency();
    ASSERT_TRUE(WaitFor([&] { return Lines(hf) >= 2; }));

    ASSERT_NO_FATAL_FAILURE(ShowTab(CPanelTab::PAGE_SSS_HF));
    CHfSonarPage& page = *Console().Panel()->HfSonarPage();
    Press(page, CHfSonarPage::IDC_PING);
    EXPECT_FALSE(page.IsPingEnabled());
    EXPECT_EQ(page.GetDlgItemText(CHfSonarPage::IDC_PING), QStringLiteral("DISABLED"));
    // The toggle alone sends nothing: lines keep coming.
    const std::uint32_t toggled = Lines(hf);
    EXPECT_TRUE(WaitFor([&] { return Lines(hf) >= toggled + 3; }));

    Press(page, CHfSonarPage::IDC_UPDATE);
    ASSERT_TRUE(AskVersionAndWait()); // what was sent before the ping went off has been drawn
    const std::uint32_t stopped = Lines(hf);
    const std::uint32_t lfAtStop = Lines(lf);
    // The low-frequency sonar pings at the same rate: while it draws five lines, a pinging
    // high-frequency sonar would have drawn about as many.
    ASSERT_TRUE(WaitFor([&] { return Lines(lf) >= lfAtStop + 5; }));
    EXPECT_EQ(Lines(hf), stopped);

    Press(page, CHfSonarPage::IDC_PING);
    EXPECT_TRUE(page.IsPingEnabled());
    EXPECT_EQ(page.GetDlgItemText(CHfSonarPage::IDC_PING), QStringLiteral("ENABLED"));
    ASSERT_TRUE(AskVersionAndWait());
    EXPECT_EQ(Lines(hf), stopped); // still off until "UPDATE"
    Press(page, CHfSonarPage::IDC_UPDATE);
    EXPECT_TRUE(WaitFor([&] { return Lines(hf) >= stopped + 3; }));

    // A full history stops counting, and then a halt would not show.
    EXPECT_LT(Lines(hf), HistorySlots(hf));
    ExpectNothingRefused();
}

// ---------------------------------------------------------------------------------------------
// Profiler: gain and power by "UPDATE", ping period by "Accept".

TEST_F(SonarPagesLiveTest, ProfilerGainPowerAndPingPeriodReachTheRecordsAndTheWindowTitle) {
    ASSERT_NO_FATAL_FAILURE(StartLinked());
    ASSERT_NO_FATAL_FAILURE(Subscribe(kStreamSbp));
    ASSERT_TRUE(tap_->Subscribe(CSbpSonarPage::kDefaultDevice, 3001));
    ASSERT_NO_FATAL_FAILURE(ShowTab(CPanelTab::PAGE_SBP));
    CSbpSonarPage& page = *Console().Panel()->SbpSonarPage();
    CSbpDisplayDlg* window = Console().Displays().SubBottom();
    auto title = [](int power, int gain, double period) {
        return QString::asprintf("Sub Bottom Profiler      Power = %d, Gain = %d, Ping Period = %.0f ms",
                                 power, gain, period);
    };
    // The profiler's newest ping made after `after`, once there is one.
    auto pingAfter = [&](double after) {
        std::optional<CRecordTap::Ping> ping;
        EXPECT_TRUE(WaitFor([&] { return (ping = tap_->FirstMadeAfter(3001, 0, after)).has_value(); }));
        return ping;
    };

    // Gain 8 at no power: Ctrl makes no difference to the gain's step.
    Press(page, CSbpSonarPage::IDC_GAIN_UP);
    Press(page, CSbpSonarPage::IDC_GAIN_UP, Qt::ControlModifier);
    Press(page, CSbpSonarPage::IDC_GAIN_UP);
    EXPECT_EQ(page.GetDlgItemText(CSbpSonarPage::IDC_GAIN), QStringLiteral("8"));
    EXPECT_EQ(page.GetDlgItemText(CSbpSonarPage::IDC_POWER), QStringLiteral("0%"));
    Press(page, CSbpSonarPage::IDC_UPDATE);
    const double quiet = NowSecondsOfYear();
    EXPECT_EQ(window->GetWindowText(), title(0, 8, 0));
    const std::optional<CRecordTap::Ping> silent = pingAfter(quiet);
    ASSERT_TRUE(silent.has_value());
    EXPECT_EQ(silent->gainExponent, 3); // log2 of the gain
    EXPECT_EQ(silent->samples, kProfilerSamples);

    // Gain 32 and power 21 %.
    Press(page, CSbpSonarPage::IDC_GAIN_UP);
    Press(page, CSbpSonarPage::IDC_GAIN_UP);
    Press(page, CSbpSonarPage::IDC_POWER_UP, Qt::ControlModifier);
    Press(page, CSbpSonarPage::IDC_POWER_UP, Qt::ControlModifier);
    Press(page, CSbpSonarPage::IDC_POWER_UP);
    EXPECT_EQ(page.GetDlgItemText(CSbpSonarPage::IDC_GAIN), QStringLiteral("32"));
    EXPECT_EQ(page.GetDlgItemText(CSbpSonarPage::IDC_POWER), QStringLiteral("21%"));
    EXPECT_EQ(window->GetWindowText(), title(0, 8, 0)); // only "UPDATE" retitles
    Press(page, CSbpSonarPage::IDC_UPDATE);
    const double loud = NowSecondsOfYear();
    EXPECT_EQ(window->GetWindowText(), title(21, 32, 0));
    const std::optional<CRecordTap::Ping> heard = pingAfter(loud);
    ASSERT_TRUE(heard.has_value());
    EXPECT_EQ(heard->gainExponent, 5);
    // With no power the profiler hears only its noise floor; at 21 % the seabed echo stands far
    // above it, per unit of receive gain.
    const double silentLevel = silent->peakMagnitude / 8;
    const double heardLevel = heard->peakMagnitude / 32;
    EXPECT_GT(heardLevel, 5 * silentLevel) << silentLevel << " " << heardLevel;

    // The ping period, typed and accepted.
    auto* period = page.Item<QLineEdit>(CSbpSonarPage::IDC_PING_PERIOD);
    ASSERT_NE(period, nullptr);
    EXPECT_EQ(period->text(), QStringLiteral("0"));
    period->selectAll();
    QTest::keyClicks(period, "200");
    ASSERT_EQ(period->text(), QStringLiteral("200"));
    Click(page.GetDlgItem(CSbpSonarPage::IDC_ACCEPT));
    const double accepted = NowSecondsOfYear();
    EXPECT_EQ(page.PingPeriod(), 200.0f);
    EXPECT_EQ(window->GetWindowText(), title(21, 32, 200));
    // Pings made after it come 200 ms apart, where the simulator started at 25 ms. A ping that
    // is made late only shortens the gap before the next, so the span bounds the period below.
    std::vector<CRecordTap::Ping> after;
    ASSERT_TRUE(WaitFor([&] { return (after = tap_->MadeAfter(3001, 0, accepted)).size() >= 4; }));
    const double span = after[3].made - after[0].made;
    EXPECT_GE(span, 0.8 * 3 * 0.200) << span;
    EXPECT_EQ(after[3].gainExponent, 5);

    ExpectNothingRefused();
    const VedAruConfig saved = FileRecord();
    const int savedGain = saved.sbpGainIndex;
    const int savedPower = saved.sbpPowerIndex;
    const float savedPeriod = saved.sbpPingPeriod;
    EXPECT_EQ(savedGain, 5);
    EXPECT_EQ(savedPower, 21);
    EXPECT_EQ(savedPeriod, 200.0f);
}

} // namespace
