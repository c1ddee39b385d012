// The real remote client against the real simulator over loopback TCP.

#include "SimTestSupport.h"

#include "ruskel/ZorvFile.h"
#include "sim/Payloads.h"
#include "sim/ReportTexts.h"
#include "sim/SonarModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

using namespace simtest;
using namespace vesksim;
namespace fs = std::filesystem;

constexpr std::uint32_t kSideScan = 3000;
constexpr std::uint32_t kSubBottom = 3001;
constexpr std::uint32_t kNavigation = 3100;

class PlcLinkTest : public ::testing::Test {
protected:
    void SetUp() override { StartSim(FastOptions(temp_.Path())); }
    void TearDown() override {
        client_.Disconnect();
        if (sim_) {
            sim_->Stop();
        }
    }

    void StartSim(SimOptions options) {
        if (sim_) {
            sim_->Stop();
        }
        sim_ = std::make_unique<CPlcSimulator>(std::move(options));
        std::string error;
        ASSERT_TRUE(sim_->Start(&error)) << error;
    }

    bool Connect(CVeskRemoteClient& client, CInbox& inbox, CPlcSimulator* sim = nullptr) {
        return client.Connect(&CInbox::OnStatus, &inbox, &CInbox::OnRecord, &inbox, "127.0.0.1",
                              (sim != nullptr ? sim : sim_.get())->Port());
    }

    // The last record of a type (and sonar) that has arrived, waiting for one if need be.
    Record Latest(CInbox& inbox, std::uint32_t type, int sonar = -1, std::size_t atLeast = 1) {
        EXPECT_TRUE(WaitUntil([&] { return inbox.CountRecords(type, sonar) >= atLeast; }));
        const auto all = inbox.Records();
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if (it->type == type && (sonar < 0 || it->sonar == sonar)) {
                return *it;
            }
        }
        return {};
    }

    static Status ReportOf(CInbox& inbox, int code, std::size_t from = 0) {
        Status found;
        EXPECT_TRUE(inbox.WaitStatus([code](const Status& s) { return s.type == 0 && s.value == code; },
                                     &found, 5000ms, from))
            << "report " << code;
        return found;
    }

    CTempDir temp_;
    std::unique_ptr<CPlcSimulator> sim_;
    CInbox inbox_;
    CVeskRemoteClient client_;
};

// Side-scan fields of a record, at the router's offsets.
struct SideScan {
    std::uint32_t n = 0, m = 0, interval1 = 0, interval2 = 0;
    std::int16_t gain1 = 0, gain2 = 0;
    std::uint32_t ping = 0;
    double Range() const { return 1e-9 * std::max(interval1, interval2) * std::max(n, m) * 750.0; }
};

SideScan ReadSideScan(const Record& r) {
    const std::uint8_t* p = r.Payload();
    SideScan s;
    s.n = Get<std::uint32_t>(p, 40);
    const std::size_t size = 2 * std::size_t{s.n};
    s.m = Get<std::uint32_t>(p, 104 + size);
    s.interval1 = Get<std::uint32_t>(p, 176 + 2 * size);
    s.gain1 = Get<std::int16_t>(p, 184 + 2 * size);
    s.interval2 = Get<std::uint32_t>(p, 256 + 2 * size);
    s.gain2 = Get<std::int16_t>(p, 264 + 2 * size);
    s.ping = Get<std::uint32_t>(p, sidescan::kTrailer + 2 * size + sidescan::kTrailerPing);
    EXPECT_GE(r.PayloadSize(), 266 + 2 * size);
    return s;
}

double MeanMagnitude(const Record& r) {
    const std::uint8_t* p = r.Payload();
    const std::uint32_t n = Get<std::uint32_t>(p, 40);
    double sum = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        sum += std::hypot(Get<std::int16_t>(p, 96 + 4 * i), Get<std::int16_t>(p, 98 + 4 * i));
    }
    return sum / n;
}

TEST_F(PlcLinkTest, HandshakeBringsTheLinkUp) {
    ASSERT_TRUE(Connect(client_, inbox_));
    // Counted before its hello was answered: what the PLC broadcasts from now on reaches it.
    EXPECT_EQ(sim_->ClientCount(), 1u);
    EXPECT_FALSE(Connect(client_, inbox_)) << "already connected";
    EXPECT_TRUE(client_.Disconnect());
    EXPECT_TRUE(WaitUntil([&] { return sim_->ClientCount() == 0; }));
}

TEST_F(PlcLinkTest, StreamsEverySubscribedRecordTypeWithItsFields) {
    ASSERT_TRUE(Connect(client_, inbox_));
    ASSERT_TRUE(client_.Subscribe(2, kSideScan));
    ASSERT_TRUE(client_.Subscribe(1, kSideScan));
    ASSERT_TRUE(client_.Subscribe(0, kSubBottom));
    ASSERT_TRUE(client_.Subscribe(3, kNavigation));

    const Record hfRecord = Latest(inbox_, kSideScan, 21, 3);
    const SideScan hf = ReadSideScan(hfRecord);
    EXPECT_EQ(hf.n, 256u);
    EXPECT_EQ(hf.m, 256u);
    EXPECT_EQ(hfRecord.Payload()[36], 2);
    const SimOptions options = FastOptions(temp_.Path());
    EXPECT_GE(hf.Range(), options.hfRange);
    EXPECT_LT(hf.Range(), options.hfRange + 0.01);
    EXPECT_EQ(hf.gain1, hf.gain2);
    EXPECT_GE(hf.gain1, 0);
    EXPECT_LE(hf.gain1, 10);

    const SideScan lf = ReadSideScan(Latest(inbox_, kSideScan, 20, 3));
    EXPECT_GE(lf.Range(), options.lfRange);
    EXPECT_LT(lf.Range(), options.lfRange + 0.01);

    const Record sbp = Latest(inbox_, kSubBottom, 0, 3);
    const std::uint8_t* sp = sbp.Payload();
    const std::uint32_t sn = Get<std::uint32_t>(sp, 40);
    EXPECT_EQ(sn, 200u);
    EXPECT_EQ(sp[36], 4);
    EXPECT_GE(sbp.PayloadSize(), 266 + 4 * sn);
    EXPECT_EQ(Get<std::int16_t>(sp, 264 + 4 * sn), 4) << "receive gain 16";

    const Record nav = Latest(inbox_, kNavigation, -1, 3);
    const std::uint8_t* np = nav.Payload();
    EXPECT_EQ(Get<std::uint32_t>(np, 12), 0u);
    // The payload's time stamp is the header's.
    EXPECT_TRUE(std::equal(np + 48, np + 58, nav.bytes.begin() + 20));
    const double lat = Get<double>(np, 68) * 180 / 3.14159265358979;
    const double lon = Get<double>(np, 76) * 180 / 3.14159265358979;
    EXPECT_NEAR(lat, 59.0, 0.2);
    EXPECT_NEAR(lon, 10.52, 0.4);
    EXPECT_NEAR(Get<float>(np, 84), 2.0f, 0.1f);
    EXPECT_GT(Get<double>(np, 88), 20.0);
    EXPECT_NEAR(Get<double>(np, 96), 15.5, 9.0);
    // Heading in radians, turned to degrees here.
    const float heading = Get<float>(np, 112) * 180.0f / 3.14159265f;
    EXPECT_GE(heading, 0.0f);
    EXPECT_LT(heading, 360.1f);
    const float northRate = Get<float>(np, 116);
    const float eastRate = Get<float>(np, 120);
    // The heading a few degrees off the course over the ground.
    EXPECT_LT(
        std::abs(std::remainder(std::atan2(eastRate, northRate) * 180 / 3.14159265358979 - heading, 360.0)),
        3.5);

    // Header time: the current UTC time of day.
    const auto* header = reinterpret_cast<const tagRECORDHEADERZORV*>(nav.bytes.data());
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    const double recordSeconds =
        header->RecordTime.Hours * 3600.0 + header->RecordTime.Minutes * 60.0 + header->RecordTime.Seconds;
    const double nowSeconds = utc.tm_hour * 3600.0 + utc.tm_min * 60.0 + utc.tm_sec;
    EXPECT_LT(std::abs(std::remainder(recordSeconds - nowSeconds, 86400.0)), 5.0);
    EXPECT_EQ(header->RecordTime.Year, utc.tm_year + 1900);

    // The header's sequence numbers count up.
    const auto all = inbox_.Records();
    for (std::size_t i = 1; i < all.size(); ++i) {
        EXPECT_GT(all[i].sequence, all[i - 1].sequence);
    }
    EXPECT_EQ(inbox_.BadRecords(), 0);
}

TEST_F(PlcLinkTest, EveryOperationIsAcknowledged) {
    ASSERT_TRUE(Connect(client_, inbox_));
    CVeskRemoteClient& c = client_;
    struct Case {
        const char* name;
        std::function<bool()> call;
        bool accepted;
    };
    const Case cases[] = {
        {"Subscribe HF", [&] { return c.Subscribe(2, kSideScan); }, true},
        {"Subscribe wrong type", [&] { return c.Subscribe(2, kSubBottom); }, false},
        {"Subscribe unknown device", [&] { return c.Subscribe(7, kSideScan); }, false},
        {"Unsubscribe HF", [&] { return c.Unsubscribe(2, kSideScan); }, true},
        {"Unsubscribe not subscribed", [&] { return c.Unsubscribe(3, kNavigation); }, true},
        {"PingEnable", [&] { return c.PingEnable(1, true); }, true},
        {"PingEnable navigation", [&] { return c.PingEnable(3, false); }, false},
        {"SetRange", [&] { return c.SetRange(2, 75.0f); }, true},
        {"SetRange negative", [&] { return c.SetRange(2, -5.0f); }, false},
        {"TxPower", [&] { return c.TxPower(1, 50.0f); }, true},
        {"TxPower over 100", [&] { return c.TxPower(1, 150.0f); }, false},
        {"RxGain", [&] { return c.RxGain(0, 64); }, true},
        {"RxGain side scan", [&] { return c.RxGain(2, 8); }, false},
        {"SetDuration", [&] { return c.SetDuration(0, 125.0f); }, true},
        {"SetDuration zero", [&] { return c.SetDuration(0, 0.0f); }, false},
        {"SetPulse", [&] { return c.SetPulse(2, "HF_410kHz_FM_2ms.spf"); }, true},
        {"SetPulse not a pulse file", [&] { return c.SetPulse(2, "README.txt"); }, false},
        {"GetPulseFiles", [&] { return c.GetPulseFiles(1); }, true},
        {"GetPulseFiles navigation", [&] { return c.GetPulseFiles(3); }, false},
        {"LoggingSetup", [&] { return c.LoggingSetup(10, 5); }, true},
        {"LoggingSetup zero size", [&] { return c.LoggingSetup(0, 5); }, false},
        {"SetPath", [&] { return c.SetPath("C:\\DatastoreVesk"); }, true},
        {"SetPath out of the root", [&] { return c.SetPath("..\\x"); }, false},
        {"Logging on", [&] { return c.Logging(true); }, true},
        {"Logging off", [&] { return c.Logging(false); }, true},
        {"Alarm disable", [&] { return c.Alarm(4, EALARM_DISABLE); }, true},
        {"Alarm enable", [&] { return c.Alarm(4, EALARM_ENABLE); }, true},
        {"Alarm unknown code", [&] { return c.Alarm(99, EALARM_ENABLE); }, false},
        {"AutoHealthCheck", [&] { return c.AutoHealthCheck(false, 0); }, true},
        {"ReportAlarms", [&] { return c.ReportAlarms(); }, true},
        {"Report", [&] { return c.Report(); }, true},
        {"RunList", [&] { return c.RunList(); }, true},
        {"Modules", [&] { return c.Modules(); }, true},
        {"Version", [&] { return c.Version(); }, true},
        {"Health", [&] { return c.Health(); }, true},
    };
    int refused = 0;
    for (const auto& k : cases) {
        EXPECT_EQ(k.call(), k.accepted) << k.name;
        refused += !k.accepted;
    }
    // Each refusal is also listed as an alarm naming the request.
    EXPECT_TRUE(WaitUntil([&] {
        const auto all = inbox_.Statuses();
        return std::count_if(all.begin(), all.end(),
                             [](const Status& s) { return s.type == 1 && s.value == 14; }) == refused;
    }));
    Status refusal;
    ASSERT_TRUE(inbox_.WaitStatus(
        [](const Status& s) { return s.value == 14 && s.text.find("SetRange") != std::string::npos; },
        &refusal));
    EXPECT_EQ(std::atoi(refusal.text.c_str()), 0) << "the client index leads the text";
    ASSERT_TRUE(inbox_.WaitStatus([](const Status& s) { return s.type == 1 && s.value == 11; }, &refusal));
    EXPECT_EQ(std::atoi(refusal.text.c_str()), 2) << "the sensor of the refused subscription";
}

TEST_F(PlcLinkTest, ReportsComeBackAsTheirCodes) {
    ASSERT_TRUE(Connect(client_, inbox_));
    ASSERT_TRUE(client_.Version());
    EXPECT_EQ(ReportOf(inbox_, 0).text, VersionText());
    ASSERT_TRUE(client_.Modules());
    EXPECT_EQ(ReportOf(inbox_, 1).text, ModuleListText());
    ASSERT_TRUE(client_.RunList());
    EXPECT_EQ(ReportOf(inbox_, 2).text, RunListText());
    ASSERT_TRUE(client_.Report());
    EXPECT_EQ(ReportOf(inbox_, 3).text, "Logging =0,-,0.000");
    ASSERT_TRUE(client_.Health());
    EXPECT_EQ(ReportOf(inbox_, 6).text, "Health: 6,0,1,1,1,2,1,3,1,4,1,5,1,");

    // Pulse-file lists name their sonar in the header: 0, 20, 21 for devices 0, 1, 2.
    const std::uint16_t sonars[] = {0, 20, 21};
    for (int device = 0; device <= 2; ++device) {
        const std::size_t from = inbox_.StatusCount();
        ASSERT_TRUE(client_.GetPulseFiles(device));
        const Status list = ReportOf(inbox_, 4, from);
        EXPECT_EQ(list.sonar, sonars[device]);
        EXPECT_EQ(list.text, PulseFileText(PulseFolderListing(device)));
    }

    // A standing alarm fails its sensor's health.
    sim_->RaiseAlarm(2, 1, "1,No data from sensor for 3 s");
    const std::size_t from = inbox_.StatusCount();
    ASSERT_TRUE(client_.Health());
    EXPECT_EQ(ReportOf(inbox_, 6, from).text, "Health: 6,0,1,1,0,2,1,3,1,4,1,5,1,");
}

TEST_F(PlcLinkTest, SeveralConsolesEachGetTheirOwnStreams) {
    CInbox otherInbox;
    CVeskRemoteClient other;
    ASSERT_TRUE(Connect(client_, inbox_));
    ASSERT_TRUE(Connect(other, otherInbox));
    ASSERT_TRUE(client_.Subscribe(3, kNavigation));
    ASSERT_TRUE(other.Subscribe(2, kSideScan));
    ASSERT_TRUE(WaitUntil(
        [&] { return inbox_.CountRecords(kNavigation) >= 5 && otherInbox.CountRecords(kSideScan) >= 5; }));
    EXPECT_EQ(inbox_.CountRecords(kSideScan), 0u);
    EXPECT_EQ(otherInbox.CountRecords(kNavigation), 0u);
    EXPECT_EQ(sim_->ClientCount(), 2u);
    other.Disconnect();
}

TEST_F(PlcLinkTest, UnsubscribeStopsTheStreamAtTheAcknowledgement) {
    ASSERT_TRUE(Connect(client_, inbox_));
    ASSERT_TRUE(client_.Subscribe(2, kSideScan));
    ASSERT_TRUE(client_.Subscribe(3, kNavigation));
    ASSERT_TRUE(WaitUntil([&] { return inbox_.CountRecords(kSideScan) >= 5; }));
    ASSERT_TRUE(client_.Unsubscribe(2, kSideScan));
    const std::size_t atAck = inbox_.CountRecords(kSideScan);
    const std::size_t navAtAck = inbox_.CountRecords(kNavigation);
    // Proving that nothing more comes takes waiting: a few pings' worth.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(inbox_.CountRecords(kSideScan), atAck);
    EXPECT_GT(inbox_.CountRecords(kNavigation), navAtAck) << "the other stream goes on";
}

TEST_F(PlcLinkTest, DisconnectStopsTheCallbacks) {
    ASSERT_TRUE(Connect(client_, inbox_));
    ASSERT_TRUE(client_.Subscribe(3, kNavigation));
    ASSERT_TRUE(WaitUntil([&] { return inbox_.CountRecords(kNavigation) >= 3; }));
    ASSERT_TRUE(client_.Disconnect());
    const int calls = inbox_.Calls();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(inbox_.Calls(), calls);
    EXPECT_TRUE(WaitUntil([&] { return sim_->ClientCount() == 0; }));
}

TEST_F(PlcLinkTest, ConnectToAClosedPortFailsFast) {
    const unsigned port = sim_->Port();
    sim_->Stop();
    const auto start = Clock::now();
    EXPECT_FALSE(client_.Connect(&CInbox::OnStatus, &inbox_, &CInbox::OnRecord, &inbox_, "127.0.0.1", port));
    EXPECT_LT(Clock::now() - start, 1000ms);
}

TEST_F(PlcLinkTest, AStoppedOrKilledSimulatorShowsAsLinkLost) {
    for (const bool kill : {false, true}) {
        StartSim(FastOptions(temp_.Path()));
        CInbox inbox;
        CVeskRemoteClient client;
        ASSERT_TRUE(Connect(client, inbox));
        ASSERT_TRUE(client.Subscribe(3, kNavigation));
        ASSERT_TRUE(WaitUntil([&] { return inbox.CountRecords(kNavigation) >= 2; }));
        const auto start = Clock::now();
        if (kill) {
            sim_->Abort();
        } else {
            sim_->Stop();
        }
        Status lost;
        ASSERT_TRUE(
            inbox.WaitStatus([](const Status& s) { return s.type == 1 && s.value == 15; }, &lost, 6000ms))
            << (kill ? "killed" : "stopped");
        EXPECT_LT(Clock::now() - start, 5000ms);
        EXPECT_EQ(lost.mode, 1);
        EXPECT_EQ(lost.text.rfind("Link to PLC lost", 0), 0u) << lost.text;
        EXPECT_FALSE(client.Version()) << "requests fail once the link is gone";
    }
}

TEST_F(PlcLinkTest, LoggingWritesSzorvFilesWithRolloverAndOverlap) {
    SimOptions options = FastOptions(temp_.Path());
    options.bytesPerMB = 20'000; // one "megabyte" of the size limit: a few dozen records
    StartSim(options);
    ASSERT_TRUE(Connect(client_, inbox_));
    ASSERT_TRUE(client_.Subscribe(2, kSideScan));
    ASSERT_TRUE(client_.LoggingSetup(1, 3));
    ASSERT_TRUE(client_.SetPath("C:\\Survey\\Run 1"));
    const fs::path folder = temp_.Path() / "Survey" / "Run 1";
    ASSERT_TRUE(client_.Logging(true));
    const Status on = ReportOf(inbox_, 3);
    EXPECT_EQ(on.text.rfind("Logging =1,VESK_", 0), 0u) << on.text;

    auto countFiles = [&] {
        std::size_t n = 0;
        for (const auto& e : fs::directory_iterator(folder)) {
            n += e.path().extension() == ".szorv";
        }
        return n;
    };
    ASSERT_TRUE(WaitUntil([&] { return countFiles() >= 4; }, 10'000ms));
    ASSERT_TRUE(client_.Logging(false));
    const std::size_t streamedUntil = inbox_.Records().size();
    const std::size_t from = inbox_.StatusCount();
    ASSERT_TRUE(client_.Report());
    const Status off = ReportOf(inbox_, 3, from);
    const fs::path last = sim_->LogFilePath();
    EXPECT_EQ(off.text.substr(0, 10), "Logging =0");
    EXPECT_NE(off.text.find(last.filename().string()), std::string::npos) << off.text;

    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder)) {
        files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<std::vector<std::vector<std::uint8_t>>> contents;
    std::set<std::uint32_t> types;
    std::set<std::vector<std::uint8_t>> logged;
    std::vector<std::uint8_t> buffer(ruskel::kMaxRecordSize);
    for (const auto& path : files) {
        EXPECT_LE(fs::file_size(path), 20'000u) << path;
        CZorvFile file;
        ASSERT_TRUE(file.Open(path.c_str(), ZORV_FILE_READ)) << path;
        std::vector<std::vector<std::uint8_t>> records;
        std::uint32_t length = 0;
        while (file.Read(buffer.data(), &length, static_cast<std::uint32_t>(buffer.size()), false)) {
            records.emplace_back(buffer.begin(), buffer.begin() + length);
            const auto* h = reinterpret_cast<const tagRECORDHEADERZORV*>(buffer.data());
            types.insert(h->RecordType * 100 + h->Sonar);
            logged.insert(records.back());
        }
        EXPECT_EQ(file.SkippedBytes(), 0u) << path;
        ASSERT_GE(records.size(), 4u) << path;
        contents.push_back(std::move(records));
    }
    // Everything it makes is logged, subscribed or not.
    EXPECT_EQ(types, (std::set<std::uint32_t>{3000 * 100 + 20, 3000 * 100 + 21, 3001 * 100, 3100 * 100}));
    // Each file begins with the last three records of the one before.
    for (std::size_t k = 1; k < contents.size(); ++k) {
        const auto& before = contents[k - 1];
        ASSERT_GE(before.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(contents[k][i], before[before.size() - 3 + i]) << "file " << k << " record " << i;
        }
    }
    // What was streamed while logging is what was logged, byte for byte.
    const auto streamed = inbox_.Records();
    std::size_t found = 0;
    for (std::size_t i = 0; i < streamedUntil && i < streamed.size(); ++i) {
        found += logged.count(streamed[i].bytes);
    }
    EXPECT_GT(found, 10u);
}

TEST_F(PlcLinkTest, HostileRecordFoldersAreRefused) {
    ASSERT_TRUE(Connect(client_, inbox_));
    for (const char* remote : {"..\\..\\etc", "C:\\..\\..", "a/../../b", "x\\..\\..\\y", "C:\\data\\con:1"}) {
        EXPECT_FALSE(client_.SetPath(remote)) << remote;
    }
    ASSERT_TRUE(client_.SetPath("/etc/passwd"));
    ASSERT_TRUE(client_.Logging(true));
    ASSERT_TRUE(client_.Logging(false));
    const fs::path written = fs::weakly_canonical(sim_->LogFilePath());
    EXPECT_EQ(written.parent_path(), fs::weakly_canonical(temp_.Path() / "etc" / "passwd"));
}

TEST_F(PlcLinkTest, SonarCommandsChangeTheStream) {
    SimOptions options = FastOptions(temp_.Path());
    options.samples = 0; // the count follows the range
    options.hfRange = 100;
    options.pingRate = 10;
    StartSim(options);
    ASSERT_TRUE(Connect(client_, inbox_));
    ASSERT_TRUE(client_.Subscribe(2, kSideScan));
    ASSERT_TRUE(client_.Subscribe(0, kSubBottom));
    const SideScan before = ReadSideScan(Latest(inbox_, kSideScan, 21));
    EXPECT_EQ(before.n, 8000u);

    struct RangeCase {
        float metres;
        std::uint32_t samples;
    };
    for (const RangeCase c : {RangeCase{50, 4000}, RangeCase{150, 12000}}) {
        ASSERT_TRUE(client_.SetRange(2, c.metres));
        SideScan s;
        ASSERT_TRUE(WaitUntil([&] {
            s = ReadSideScan(Latest(inbox_, kSideScan, 21));
            return s.n == c.samples;
        })) << c.metres;
        EXPECT_GE(s.Range(), c.metres);
        EXPECT_LT(s.Range(), c.metres + 0.01);
    }

    // Less power: the gain ranging answers with a larger exponent.
    ASSERT_TRUE(client_.TxPower(2, 1.0f));
    const int exponent = before.gain1;
    EXPECT_TRUE(WaitUntil([&] { return ReadSideScan(Latest(inbox_, kSideScan, 21)).gain1 >= exponent + 3; }));

    // More receive gain: a larger exponent and stronger samples.
    const double quiet = MeanMagnitude(Latest(inbox_, kSubBottom));
    ASSERT_TRUE(client_.RxGain(0, 256));
    Record loud;
    ASSERT_TRUE(WaitUntil([&] {
        loud = Latest(inbox_, kSubBottom);
        return Get<std::int16_t>(loud.Payload(), 264 + 4 * Get<std::uint32_t>(loud.Payload(), 40)) == 8;
    }));
    EXPECT_GT(MeanMagnitude(loud), 4 * quiet);

    // A longer ping period slows the profiler down.
    ASSERT_TRUE(client_.SetDuration(0, 400.0f));
    const std::size_t count = inbox_.CountRecords(kSubBottom);
    ASSERT_TRUE(WaitUntil([&] { return inbox_.CountRecords(kSubBottom) >= count + 3; }));
    const auto all = inbox_.Records();
    std::vector<Clock::time_point> times;
    for (const auto& r : all) {
        if (r.type == kSubBottom) {
            times.push_back(r.arrived);
        }
    }
    EXPECT_GT(times.back() - times[times.size() - 2], 300ms);
}

TEST_F(PlcLinkTest, PingEnableOffStopsTheSonarAndOnRestartsIt) {
    ASSERT_TRUE(Connect(client_, inbox_));
    ASSERT_TRUE(client_.Subscribe(2, kSideScan));
    ASSERT_TRUE(client_.Subscribe(1, kSideScan));
    ASSERT_TRUE(WaitUntil([&] { return inbox_.CountRecords(kSideScan, 21) >= 3; }));
    ASSERT_TRUE(client_.PingEnable(2, false));
    const std::size_t hf = inbox_.CountRecords(kSideScan, 21);
    const std::size_t lf = inbox_.CountRecords(kSideScan, 20);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(inbox_.CountRecords(kSideScan, 21), hf);
    EXPECT_GT(inbox_.CountRecords(kSideScan, 20), lf);
    const std::uint32_t lastPing = ReadSideScan(Latest(inbox_, kSideScan, 21)).ping;
    ASSERT_TRUE(client_.PingEnable(2, true));
    ASSERT_TRUE(WaitUntil([&] { return inbox_.CountRecords(kSideScan, 21) > hf; }));
    std::vector<Record> high;
    for (const auto& r : inbox_.Records()) {
        if (r.type == kSideScan && r.sonar == 21) {
            high.push_back(r);
        }
    }
    ASSERT_GT(high.size(), hf);
    EXPECT_EQ(ReadSideScan(high[hf]).ping, lastPing + 1) << "ping numbers go on";
}

TEST_F(PlcLinkTest, ShutdownNotifiesEveryConsoleAndEndsTheSimulator) {
    for (const int osToo : {0, 1}) {
        StartSim(FastOptions(temp_.Path()));
        CInbox first;
        CInbox second;
        CVeskRemoteClient a;
        CVeskRemoteClient b;
        ASSERT_TRUE(Connect(a, first));
        ASSERT_TRUE(Connect(b, second));
        ASSERT_TRUE(a.Subscribe(3, kNavigation));
        ASSERT_TRUE(a.Shutdown(osToo));
        for (CInbox* inbox : {&first, &second}) {
            Status notice;
            ASSERT_TRUE(
                inbox->WaitStatus([](const Status& s) { return s.type == 0 && s.value == 7; }, &notice))
                << "argument " << osToo;
            // Then the PLC says goodbye: the link ends.
            EXPECT_TRUE(inbox->WaitStatus([](const Status& s) { return s.type == 1 && s.value == 15; }));
        }
        EXPECT_TRUE(sim_->WaitUntilStopped(5000));
        EXPECT_TRUE(sim_->ShutdownRequested());
        EXPECT_FALSE(client_.Connect(&CInbox::OnStatus, &inbox_, &CInbox::OnRecord, &inbox_, "127.0.0.1",
                                     sim_->Port()));
    }
}

TEST_F(PlcLinkTest, AlarmsStandClearAndObeyTheirSwitch) {
    ASSERT_TRUE(Connect(client_, inbox_));
    const std::string fault = "1,3,417,Electronics temperature 58 C";
    auto isFault = [&](int mode) {
        return [&fault, mode](const Status& s) {
            return s.type == 1 && s.value == 4 && s.mode == mode && s.text == fault;
        };
    };
    auto seen = [&](int mode, std::size_t from) {
        return inbox_.WaitStatus(isFault(mode), nullptr, 5000ms, from);
    };
    // Whether one came, once a later answer shows that everything before it has arrived.
    auto cameBefore = [&](int mode, std::size_t from) {
        const auto all = inbox_.Statuses();
        return std::any_of(all.begin() + static_cast<std::ptrdiff_t>(from), all.end(), isFault(mode));
    };
    std::size_t from = inbox_.StatusCount();
    sim_->RaiseAlarm(4, 1, fault);
    EXPECT_TRUE(seen(1, from));
    from = inbox_.StatusCount();
    ASSERT_TRUE(client_.ReportAlarms());
    EXPECT_TRUE(seen(1, from)) << "a standing alarm is listed again";

    ASSERT_TRUE(client_.Alarm(4, EALARM_DISABLE));
    from = inbox_.StatusCount();
    sim_->ClearAlarm(4, fault);
    sim_->RaiseAlarm(4, 1, fault);
    ASSERT_TRUE(client_.ReportAlarms());
    ASSERT_TRUE(client_.Version());
    ReportOf(inbox_, 0, from);
    EXPECT_FALSE(cameBefore(0, from));
    EXPECT_FALSE(cameBefore(1, from)) << "a disabled code is not sent";

    ASSERT_TRUE(client_.Alarm(4, EALARM_ENABLE));
    from = inbox_.StatusCount();
    ASSERT_TRUE(client_.ReportAlarms());
    EXPECT_TRUE(seen(1, from));
    from = inbox_.StatusCount();
    sim_->ClearAlarm(4, fault);
    EXPECT_TRUE(seen(0, from));
}

TEST_F(PlcLinkTest, HealthChecksPassAtTheIntervalAskedWhileNoAlarmStands) {
    ASSERT_TRUE(Connect(client_, inbox_));
    auto passes = [&] {
        const auto all = inbox_.Statuses();
        return std::count_if(all.begin(), all.end(),
                             [](const Status& s) { return s.type == 1 && s.value == 0; });
    };
    const auto start = Clock::now();
    ASSERT_TRUE(client_.AutoHealthCheck(true, 100));
    ASSERT_TRUE(WaitUntil([&] { return passes() >= 5; }));
    EXPECT_GT(Clock::now() - start, 400ms) << "not faster than asked";
    Status pass;
    ASSERT_TRUE(inbox_.WaitStatus([](const Status& s) { return s.type == 1 && s.value == 0; }, &pass));
    EXPECT_EQ(pass.mode, 0) << "a pass never raises the console's alarm";
    EXPECT_EQ(pass.text, "System Health Check Passed");

    sim_->RaiseAlarm(2, 3, "3,No data from sensor for 3 s");
    std::this_thread::sleep_for(150ms);
    const auto during = passes();
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(passes(), during) << "no pass while an alarm stands";
    sim_->ClearAlarm(2, "3,No data from sensor for 3 s");
    ASSERT_TRUE(WaitUntil([&] { return passes() > during; }));

    ASSERT_TRUE(client_.AutoHealthCheck(false, 0));
    const auto off = passes();
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(passes(), off);
}

TEST_F(PlcLinkTest, SpontaneousFaultsClearWithTheirOwnText) {
    SimOptions options = FastOptions(temp_.Path());
    options.alarmInterval = 0.5;
    StartSim(options);
    ASSERT_TRUE(Connect(client_, inbox_));
    Status raised;
    ASSERT_TRUE(inbox_.WaitStatus([](const Status& s) { return s.type == 1 && s.mode == 1; }, &raised));
    EXPECT_GE(raised.value, 1);
    EXPECT_LE(raised.value, 13);
    EXPECT_TRUE(inbox_.WaitStatus([&](const Status& s) {
        return s.type == 1 && s.mode == 0 && s.value == raised.value && s.text == raised.text;
    }));
}

TEST_F(PlcLinkTest, TheSameSeedStreamsTheSameData) {
    // Payloads of two simulators with one seed, matched by their ping or record numbers; the
    // navigation time stamp (payload bytes 48 to 57) is the wall clock and is left out.
    auto subscribe = [&](CPlcSimulator& sim, CInbox& inbox, CVeskRemoteClient& client) {
        EXPECT_TRUE(Connect(client, inbox, &sim));
        EXPECT_TRUE(client.Subscribe(2, kSideScan));
        EXPECT_TRUE(client.Subscribe(0, kSubBottom));
        EXPECT_TRUE(client.Subscribe(3, kNavigation));
    };
    auto enough = [](CInbox& inbox) {
        return inbox.CountRecords(kSideScan) >= 40 && inbox.CountRecords(kSubBottom) >= 40 &&
               inbox.CountRecords(kNavigation) >= 40;
    };
    auto byNumber = [](CInbox& inbox) {
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::uint8_t>> numbered;
        for (const auto& r : inbox.Records()) {
            std::vector<std::uint8_t> payload(r.Payload(), r.Payload() + r.PayloadSize());
            std::uint32_t number = 0;
            if (r.type == kSideScan) {
                number = ReadSideScan(r).ping;
            } else if (r.type == kSubBottom) {
                number = Get<std::uint32_t>(r.Payload(), 268 + 4 * Get<std::uint32_t>(r.Payload(), 40));
            } else {
                number = Get<std::uint32_t>(r.Payload(), 0);
                std::fill(payload.begin() + 48, payload.begin() + 58, 0);
            }
            numbered[{r.type, number}] = std::move(payload);
        }
        return numbered;
    };
    CTempDir otherRoot;
    CTempDir thirdRoot;
    CPlcSimulator twin(FastOptions(otherRoot.Path()));
    CPlcSimulator stranger(FastOptions(thirdRoot.Path(), 8));
    std::string error;
    ASSERT_TRUE(twin.Start(&error)) << error;
    ASSERT_TRUE(stranger.Start(&error)) << error;
    CInbox i1, i2, i3;
    CVeskRemoteClient c1, c2, c3;
    subscribe(*sim_, i1, c1);
    subscribe(twin, i2, c2);
    subscribe(stranger, i3, c3);
    ASSERT_TRUE(WaitUntil([&] { return enough(i1) && enough(i2) && enough(i3); }, 10'000ms));
    c1.Disconnect();
    c2.Disconnect();
    c3.Disconnect();
    const auto a = byNumber(i1);
    const auto b = byNumber(i2);
    const auto c = byNumber(i3);
    std::map<std::uint32_t, int> compared;
    for (const auto& [key, payload] : a) {
        if (const auto it = b.find(key); it != b.end()) {
            EXPECT_EQ(payload, it->second) << "type " << key.first << " number " << key.second;
            ++compared[key.first];
        }
    }
    EXPECT_GE(compared[kSideScan], 10);
    EXPECT_GE(compared[kSubBottom], 10);
    EXPECT_GE(compared[kNavigation], 10);
    int differing = 0;
    for (const auto& [key, payload] : a) {
        if (const auto it = c.find(key); it != c.end() && key.first == kSideScan) {
            differing += payload != it->second;
        }
    }
    EXPECT_GT(differing, 5) << "another seed, another survey";
}

} // namespace
