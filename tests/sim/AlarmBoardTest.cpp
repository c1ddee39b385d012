// The alarm board and the command line.

#include "sim/AlarmBoard.h"
#include "sim/SimOptions.h"

#include <gtest/gtest.h>

#include <set>

#include <vector>

namespace {

using namespace vesksim;

TEST(AlarmBoard, AnAlarmStandsUntilClearedByItsOwnText) {
    CAlarmBoard board(1, 0);
    const std::string text = alarmtext::Sensor(2, "No data from sensor for 3 s");
    EXPECT_TRUE(board.Raise(kNoData, 2, text));
    EXPECT_FALSE(board.Raise(kNoData, 2, text)) << "already standing";
    EXPECT_FALSE(board.Healthy(2));
    EXPECT_TRUE(board.Healthy(1));
    EXPECT_FALSE(board.Clear(kNoData, alarmtext::Sensor(1, "No data from sensor for 3 s")));
    EXPECT_FALSE(board.Clear(kChecksum, text));
    EXPECT_TRUE(board.Clear(kNoData, text));
    EXPECT_TRUE(board.AllHealthy());
}

TEST(AlarmBoard, CodesOutsideTheListCannotBeSwitched) {
    CAlarmBoard board(1, 0);
    EXPECT_TRUE(board.SetEnabled(4, false));
    EXPECT_FALSE(board.IsEnabled(4));
    EXPECT_TRUE(board.SetEnabled(4, true));
    EXPECT_TRUE(board.IsEnabled(4));
    EXPECT_FALSE(board.SetEnabled(16, false));
    EXPECT_FALSE(board.SetEnabled(-1, false));
}

TEST(AlarmBoard, SpontaneousFaultsComeAndClearTheSameWayForASeed) {
    auto run = [](std::uint64_t seed) {
        CAlarmBoard board(seed, 10.0);
        std::vector<AlarmChange> changes;
        const long pings[3] = {100, 200, 300};
        for (double t = 0; t <= 600; t += 0.5) {
            board.Advance(t, pings, changes);
        }
        return changes;
    };
    const auto changes = run(3);
    ASSERT_GT(changes.size(), 20u);
    int raised = 0;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const auto& c = changes[i];
        EXPECT_GE(c.code, 1);
        EXPECT_LE(c.code, 13);
        EXPECT_NE(c.code, kClientSlow);
        EXPECT_NE(c.code, kSubscriptionRefused);
        if (c.standing) {
            ++raised;
            continue;
        }
        // A clearing repeats a standing alarm's code and text exactly.
        bool matched = false;
        for (std::size_t j = 0; j < i; ++j) {
            matched |= changes[j].standing && changes[j].code == c.code && changes[j].text == c.text;
        }
        EXPECT_TRUE(matched) << c.text;
    }
    EXPECT_GT(raised, 10);
    const auto again = run(3);
    ASSERT_EQ(again.size(), changes.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        EXPECT_EQ(again[i].text, changes[i].text);
        EXPECT_EQ(again[i].standing, changes[i].standing);
    }
}

TEST(SimOptions, ParsesEveryOptionAndRefusesNonsense) {
    struct Case {
        std::vector<const char*> args;
        ParseResult result;
    };
    const Case cases[] = {
        {{}, ParseResult::Run},
        {{"--help"}, ParseResult::Help},
        {{"--version"}, ParseResult::Version},
        {{"--port", "0"}, ParseResult::Run},
        {{"--port", "65536"}, ParseResult::Error},
        {{"--port", "-1"}, ParseResult::Error},
        {{"--port"}, ParseResult::Error},
        {{"--ping-rate", "abc"}, ParseResult::Error},
        {{"--ping-rate", "0"}, ParseResult::Error},
        {{"--samples", "8"}, ParseResult::Error},
        {{"--samples", "20000"}, ParseResult::Error},
        {{"--sbp-samples", "8"}, ParseResult::Error},
        {{"--sbp-samples", "0"}, ParseResult::Run},  // by range
        {{"--ping-rate", "1000"}, ParseResult::Run}, // the limits themselves are allowed
        {{"--ping-rate", "1000.5"}, ParseResult::Error},
        {{"--hf-range", "1000"}, ParseResult::Run},
        {{"--hf-range", "1000.5"}, ParseResult::Error},
        {{"--hf-range", "50m"}, ParseResult::Error}, // a number must be all of the value
        {{"--data-root", ""}, ParseResult::Error},
        {{"--targets-out", ""}, ParseResult::Error},
        {{"--targets-out"}, ParseResult::Error},
        {{"--frobnicate"}, ParseResult::Error},
        {{"--quiet=1"}, ParseResult::Error},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"vesk-plc-sim"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SimOptions o;
        std::string error;
        EXPECT_EQ(ParseOptions(static_cast<int>(argv.size()), argv.data(), o, &error), c.result)
            << (c.args.empty() ? "" : c.args[0]) << " " << error;
        if (c.result == ParseResult::Error) {
            EXPECT_FALSE(error.empty());
        }
    }

    const char* argv[] = {
        "vesk-plc-sim",     "--port=4000", "--bind",      "127.0.0.2", "--data-root",   "/tmp/x",
        "--seed",           "99",          "--ping-rate", "25",        "--sbp-rate",    "4",
        "--nav-rate",       "20",          "--samples",   "3000",      "--hf-range",    "75",
        "--lf-range",       "300",         "--sbp-range", "60",        "--sbp-samples", "1500",
        "--alarm-interval", "0",           "--name",      "Bench PLC", "--verbose",     "--targets-out",
        "/tmp/t.csv"};
    SimOptions o;
    ASSERT_EQ(ParseOptions(static_cast<int>(std::size(argv)), argv, o, nullptr), ParseResult::Run);
    EXPECT_EQ(o.port, 4000u);
    EXPECT_EQ(o.bindAddress, "127.0.0.2");
    EXPECT_EQ(o.dataRoot, "/tmp/x");
    EXPECT_EQ(o.seed, 99u);
    EXPECT_EQ(o.pingRate, 25);
    EXPECT_EQ(o.sbpRate, 4);
    EXPECT_EQ(o.navRate, 20);
    EXPECT_EQ(o.samples, 3000u);
    EXPECT_EQ(o.hfRange, 75);
    EXPECT_EQ(o.lfRange, 300);
    EXPECT_EQ(o.sbpRange, 60);
    EXPECT_EQ(o.sbpSamples, 1500u);
    EXPECT_EQ(o.targetsOut, "/tmp/t.csv");
    EXPECT_EQ(o.alarmInterval, 0);
    EXPECT_EQ(o.plcName, "Bench PLC");
    EXPECT_TRUE(o.verbose);
    EXPECT_FALSE(o.quiet);
    SimOptions quiet;
    const char* quietArgs[] = {"vesk-plc-sim", "--quiet"};
    ASSERT_EQ(ParseOptions(2, quietArgs, quiet, nullptr), ParseResult::Run);
    EXPECT_TRUE(quiet.quiet);
    EXPECT_FALSE(quiet.verbose);
    SimOptions defaults;
    EXPECT_EQ(defaults.port, 47800u);
    EXPECT_EQ(defaults.bindAddress, "127.0.0.1");
}

TEST(SimOptions, TheDefaultDataRootLeavesAReadOnlyWorkingFolderAlone) {
    // Whether --data-root was given decides whether the default applies at all.
    SimOptions given;
    const char* withRoot[] = {"vesk-plc-sim", "--data-root", "/srv/plc"};
    ASSERT_EQ(ParseOptions(3, withRoot, given, nullptr), ParseResult::Run);
    EXPECT_TRUE(given.dataRootGiven);
    SimOptions plain;
    const char* without[] = {"vesk-plc-sim", "--seed", "3"};
    ASSERT_EQ(ParseOptions(3, without, plain, nullptr), ParseResult::Run);
    EXPECT_FALSE(plain.dataRootGiven);

    EXPECT_EQ(DefaultDataRoot(true, "/home/op/.local/share"), "vesk-plc-data");
    EXPECT_EQ(DefaultDataRoot(false, "/home/op/.local/share"), "/home/op/.local/share/VeskVedAru");
    EXPECT_EQ(DefaultDataRoot(false, ""), "vesk-plc-data");
}

} // namespace

TEST(AlarmTour, EveryCodeRaisedThenClearedWithItsOwnText) {
    const std::size_t n = vesksim::AlarmTourLength();
    std::set<int> codes;
    for (std::size_t k = 0; k < n; ++k) {
        const vesksim::AlarmChange m = vesksim::AlarmTourMessage(k);
        codes.insert(m.code);
        EXPECT_NE(m.code, vesksim::kLinkClosed);
        if (m.code == vesksim::kHealthPassed) {
            EXPECT_FALSE(m.standing);
            continue;
        }
        ASSERT_TRUE(m.standing) << k;
        const vesksim::AlarmChange clear = vesksim::AlarmTourMessage(++k);
        EXPECT_FALSE(clear.standing);
        EXPECT_EQ(clear.code, m.code);
        EXPECT_EQ(clear.text, m.text);
    }
    for (int code = 0; code <= 14; ++code)
        EXPECT_TRUE(codes.count(code)) << code;
    // Each code that carries fields comes once with none of them too.
    std::set<int> bare;
    for (std::size_t k = 0; k < n; ++k) {
        const vesksim::AlarmChange m = vesksim::AlarmTourMessage(k);
        if (m.text.find(',') == std::string::npos)
            bare.insert(m.code);
    }
    for (int code : {2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})
        EXPECT_TRUE(bare.count(code)) << code;
    EXPECT_TRUE(codes.count(16));
    // Dropped-ping numbers move on from one round to the next, so the rounds' alarms differ.
    EXPECT_NE(vesksim::AlarmTourMessage(6).text, vesksim::AlarmTourMessage(6 + n).text);
    EXPECT_EQ(vesksim::AlarmTourMessage(6).text.substr(0, 2), "2,");
}
