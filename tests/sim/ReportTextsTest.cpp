// The report texts, read back the way the console reads them: its separators, atoi and atof on
// the text between them (leading blanks skipped, reading stops at the first character that is
// not part of the number). The little readers here are written from those rules, not from the
// simulator's code.

#include "sim/ReportTexts.h"
#include "sim/AlarmBoard.h"
#include "sim/SonarModels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace vesksim;

std::string Slice(const std::string& text, std::size_t from, std::size_t to) {
    if (from == std::string::npos || from > text.size()) {
        return {};
    }
    return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

int AtoI(const std::string& s) {
    return std::atoi(s.c_str());
}
double AtoF(const std::string& s) {
    return std::atof(s.c_str());
}

std::vector<std::size_t> Commas(const std::string& text) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ',') {
            at.push_back(i);
        }
    }
    return at;
}

// "%2d.%02d.%02d" of a version number, in double or single precision as asked.
template <typename F> std::string VersionShown(F v) {
    const int major = static_cast<int>(v);
    const int minor = static_cast<int>((v - major) * 100);
    const int patch = static_cast<int>(((v - major) * 100 - minor) * 100);
    char out[32];
    std::snprintf(out, sizeof out, "%2d.%02d.%02d", major, minor, patch);
    return out;
}

// Cuts the n pieces of a module or run list: each starts right after the comma of a separator
// and runs to the next separator, its comma included, or to the end.
std::vector<std::string> Pieces(const std::string& text, const std::string& separator, int n) {
    std::vector<std::string> pieces;
    std::size_t at = text.find(separator);
    while (at != std::string::npos && static_cast<int>(pieces.size()) < n) {
        const std::size_t next = text.find(separator, at + 3);
        const std::string piece =
            Slice(text, at + 1, next == std::string::npos ? std::string::npos : next + 1);
        if (!piece.empty()) {
            pieces.push_back(piece);
        }
        at = next;
    }
    return pieces;
}

int CountBefore(const std::string& text, const std::string& separator) {
    const std::size_t colon = text.find(": ");
    const std::size_t end = text.find(separator);
    if (colon == std::string::npos || end == std::string::npos) {
        return 0;
    }
    return AtoI(Slice(text, colon + 2, end));
}

TEST(ReportTexts, VersionReadsAsItsNumber) {
    const std::string text = VersionText();
    EXPECT_EQ(VersionShown(AtoF(text)), " 2.05.50");
}

TEST(ReportTexts, ModuleListGivesEveryModule) {
    const std::string text = ModuleListText();
    const int n = CountBefore(text, ", Module =");
    ASSERT_EQ(n, static_cast<int>(InstalledModules().size()));
    const auto pieces = Pieces(text, ", Module =", n);
    ASSERT_EQ(pieces.size(), InstalledModules().size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string& p = pieces[i];
        const std::size_t e = p.find('=');
        const auto c = Commas(p);
        ASSERT_GE(c.size(), 2u) << p;
        const ModuleInfo& m = InstalledModules()[i];
        EXPECT_EQ(AtoI(Slice(p, e + 1, c[0])), m.id);
        EXPECT_EQ(Slice(p, c[0] + 1, c[1]), m.name);
        const double version = AtoF(Slice(p, c[1] + 1, std::string::npos));
        // The console keeps the version as a float; either precision must show the same.
        EXPECT_EQ(VersionShown(static_cast<float>(version)), VersionShown(version)) << m.name;
        EXPECT_EQ(VersionShown(version), VersionShown(std::atof(m.version))) << m.name;
    }
}

TEST(ReportTexts, RunListNamesTheSonarsAtTheirDeviceNumbers) {
    const std::string text = RunListText();
    const int n = CountBefore(text, ", Sensor =");
    ASSERT_EQ(n, 6);
    const auto pieces = Pieces(text, ", Sensor =", n);
    ASSERT_EQ(pieces.size(), 6u);
    struct Entry {
        int index;
        unsigned port;
        int subsystem;
        std::string name;
    };
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string& p = pieces[i];
        const std::size_t e = p.find('=');
        const auto c = Commas(p);
        ASSERT_GE(c.size(), 6u) << p;
        std::string name = Slice(p, c[5] + 1, std::string::npos);
        if (static_cast<int>(i) != n - 1) {
            name.pop_back(); // the comma of the next separator
        }
        entries.push_back({AtoI(Slice(p, e + 1, c[0])), static_cast<unsigned>(AtoI(Slice(p, c[2] + 1, c[3]))),
                           AtoI(Slice(p, c[4] + 1, c[5])), name});
    }
    EXPECT_EQ(entries[0].index, 0);
    EXPECT_EQ(entries[0].name, "EdgeTech Sub-Bottom Profiler");
    EXPECT_EQ(entries[1].index, 1);
    EXPECT_EQ(entries[1].name, "EdgeTech Side Scan Low Frequency");
    EXPECT_EQ(entries[2].index, 2);
    EXPECT_EQ(entries[2].name, "EdgeTech Side Scan High Frequency");
    EXPECT_EQ(entries[3].name, "Blue Fin Vehicle Navigation");
    EXPECT_EQ(entries[5].name, "Record Logger");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].index, SensorRunList()[i].index);
        EXPECT_EQ(entries[i].port, SensorRunList()[i].port);
        EXPECT_EQ(entries[i].subsystem, SensorRunList()[i].subsystemId);
    }
}

TEST(ReportTexts, LoggingStateGivesFlagNameAndSize) {
    struct Case {
        bool on;
        std::string file;
        double mb;
        int flag;
        std::string name;
        float size;
    };
    const Case cases[] = {
        {true, "VESK_20240501_101500_0001.szorv", 12.3456, 1, "VESK_20240501_101500_0001.szorv", 12.346f},
        {false, "", 0, 0, "-", 0.0f},
        // A comma in a name would shift the size field: it never reaches the text.
        {false, "odd,name.szorv", 1.5, 0, "odd_name.szorv", 1.5f},
    };
    for (const auto& c : cases) {
        const std::string text = LoggingText(c.on, c.file, c.mb);
        ASSERT_NE(text.find("Logging"), std::string::npos);
        const std::size_t e = text.find('=');
        const auto commas = Commas(text);
        ASSERT_EQ(commas.size(), 2u) << text;
        EXPECT_EQ(AtoI(Slice(text, e + 1, commas[0])), c.flag) << text;
        EXPECT_EQ(Slice(text, commas[0] + 1, commas[1]), c.name) << text;
        EXPECT_FLOAT_EQ(static_cast<float>(AtoF(Slice(text, commas[1] + 1, std::string::npos))), c.size)
            << text;
    }
}

TEST(ReportTexts, HealthCountsEveryPairIncludingTheLast) {
    const std::vector<std::pair<int, int>> results = {{0, 1}, {1, 1}, {2, 0}, {3, 1}, {4, 1}, {5, 0}};
    const std::string text = HealthText(results);
    const std::size_t colon = text.find(": ");
    const auto c = Commas(text);
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(AtoI(Slice(text, colon + 2, c[0])), 6);
    const std::size_t pairs = c.size() / 2;
    ASSERT_EQ(pairs, results.size());
    for (std::size_t k = 0; k < pairs; ++k) {
        const int id = AtoI(Slice(text, c[2 * k] + 1, c[2 * k + 1]));
        const std::size_t end = 2 * k + 2 < c.size() ? c[2 * k + 2] : std::string::npos;
        const int status = AtoI(Slice(text, c[2 * k + 1] + 1, end));
        EXPECT_EQ(id, results[k].first);
        EXPECT_EQ(status, results[k].second);
    }
}

TEST(ReportTexts, PulseFileListHandsOverOnlyPulseFiles) {
    for (int device = 0; device <= 2; ++device) {
        const auto listing = PulseFolderListing(device);
        const std::string text = PulseFileText(listing);
        const std::size_t colon = text.find(':');
        const auto c = Commas(text);
        ASSERT_FALSE(c.empty());
        EXPECT_GT(AtoI(Slice(text, colon + 1, c[0])), 0);
        std::vector<std::string> taken;
        int skipped = 0;
        for (std::size_t i = 0; i < c.size(); ++i) {
            const std::string piece = Slice(text, c[i] + 1, i + 1 < c.size() ? c[i + 1] : std::string::npos);
            if (piece.find(".spf") != std::string::npos) {
                taken.push_back(piece);
            } else {
                ++skipped;
            }
        }
        EXPECT_EQ(skipped, 1) << "one file in the listing is no pulse file";
        EXPECT_GE(taken.size(), 3u);
        EXPECT_LE(taken.size(), 15u);
        for (const auto& name : taken) {
            // Every name the console offers is one the sonar takes back.
            CSeafloor sea(1);
            CSurveyTrack track(sea);
            CSideScanModel hf(sea, track, 1, HighFrequencySpec(), 0);
            CSideScanModel lf(sea, track, 1, LowFrequencySpec(), 0);
            CSubBottomModel sbp(sea, track, 1, 0);
            const bool known = device == 0 ? sbp.SetPulse(name) : (device == 1 ? lf : hf).SetPulse(name);
            EXPECT_TRUE(known) << name;
        }
    }
}

// The alarm texts against the console's reading of each code: the fields it takes and the
// sensor it shows.
TEST(ReportTexts, AlarmTextsCarryTheirFields) {
    struct Case {
        int code;
        std::string text;
        int sensor; // atoi of field 0, -1 for none
        int param1;
        int param2;
        std::string info; // the text the console shows, from the rest after the fields
    };
    const Case cases[] = {
        {kNoData, alarmtext::Sensor(3, "No data from sensor for 3 s"), 3, -1, -1,
         "No data from sensor for 3 s"},
        {kDroppedPings, alarmtext::DroppedPings(21, 1200, 1208), 21, 1200, 1208, ""},
        {kDroppedPings, alarmtext::DroppedPings(2, 77, 0), 2, 77, 0, ""},
        {kSensorFault, alarmtext::Fault(1, kCauseTemperature, 417, "Electronics temperature 58 C"), 1, 3, 417,
         "Electronics temperature 58 C"},
        {kClientSlow, alarmtext::ClientIndex(-1, 2, "Console too slow"), -1, 2, -1, "Console too slow"},
        {kSubscriptionRefused, alarmtext::ClientId(0, 9, "Subscription refused"), 0, 9, -1,
         "Subscription refused"},
        {kRequestRefused, alarmtext::Request(1, 266, "SetRange refused"), -1, 1, 266, "SetRange refused"},
    };
    for (const auto& c : cases) {
        const std::string& t = c.text;
        const auto commas = Commas(t);
        ASSERT_FALSE(commas.empty()) << t;
        const std::size_t c0 = commas[0];
        const std::size_t c1 = commas.size() > 1 ? commas[1] : std::string::npos;
        const std::size_t c2 = commas.size() > 2 ? commas[2] : std::string::npos;
        int sensor = -1, p1 = -1, p2 = -1;
        std::string info;
        switch (c.code) {
        case kNoData:
            sensor = AtoI(Slice(t, 0, c0));
            info = Slice(t, c0 + 1, std::string::npos);
            break;
        case kDroppedPings:
            sensor = AtoI(Slice(t, 0, c0));
            p1 = static_cast<int>(AtoF(Slice(t, c0 + 1, c1)));
            p2 = static_cast<int>(AtoF(Slice(t, c1 + 1, std::string::npos)));
            break;
        case kSensorFault:
            sensor = AtoI(Slice(t, 0, c0));
            p1 = AtoI(Slice(t, c0 + 1, c1));
            p2 = AtoI(Slice(t, c1 + 1, c2));
            info = Slice(t, c2 + 1, std::string::npos);
            break;
        case kClientSlow:
        case kSubscriptionRefused:
            sensor = AtoI(Slice(t, 0, c0));
            p1 = static_cast<int>(AtoF(Slice(t, c0 + 1, c1)));
            info = Slice(t, c1 + 1, std::string::npos);
            break;
        case kRequestRefused:
            p1 = AtoI(Slice(t, 0, c0));
            p2 = static_cast<int>(AtoF(Slice(t, c0 + 1, c1)));
            info = Slice(t, c1 + 1, std::string::npos);
            break;
        }
        EXPECT_EQ(sensor, c.sensor) << t;
        EXPECT_EQ(p1, c.param1) << t;
        EXPECT_EQ(p2, c.param2) << t;
        EXPECT_EQ(info, c.info) << t;
    }
}

TEST(ReportTexts, FieldsNeverCarryCommasOrControlCharacters) {
    EXPECT_EQ(FieldSafe("a,b\tc\x7f"), "a_b_c_");
    EXPECT_EQ(alarmtext::Sensor(2, "x,y"), "2,x_y");
}

} // namespace
