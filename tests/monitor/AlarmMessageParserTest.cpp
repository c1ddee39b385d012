// The alarm message parser, one row per code and per way a text can fall short.

#include "monitor/AlarmMessageParser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

tagRECORDTIME Time(int h, int m, float s) {
    tagRECORDTIME t{};
    t.Year = 2024;
    t.DayOfYear = 122;
    t.Hours = static_cast<std::uint8_t>(h);
    t.Minutes = static_cast<std::uint8_t>(m);
    t.Seconds = s;
    return t;
}

struct Row {
    const char* name;
    int code;
    std::string text;
    int type, status, sensor, param1, param2;
    std::string info;
    std::string cause;
};

TEST(AlarmMessageParser, EachCodeTakesItsFieldsAndInfo) {
    const Row rows[] = {
        {"health passed", 0, "anything", 0, 0, -1, -1, -1, "System Health Check Passed", "N/A"},
        {"general text as it stands", 1, "Disk 95% full, %s %n", 1, 1, -1, -1, -1, "Disk 95% full, %s %n",
         "N/A"},
        {"sensor and text", 2, "1,No data from sensor for 3 s", 1, 1, 1, -1, -1,
         "No data from sensor for 3 s", "N/A"},
        {"sensor text keeps later commas", 5, " 3,Checksum, twice", 1, 1, 3, -1, -1, "Checksum, twice",
         "N/A"},
        {"code 13", 13, "4,Sensor restarted", 1, 1, 4, -1, -1, "Sensor restarted", "N/A"},
        {"one dropped ping", 3, "2,1500,0", 1, 1, 2, 1500, 0, "Ping Dropped - #1500", "N/A"},
        {"negative end: one ping", 3, "2,1500,-4", 1, 1, 2, 1500, -4, "Ping Dropped - #1500", "N/A"},
        {"a range of dropped pings", 3, "1,77.9,80.2", 1, 1, 1, 77, 80, "Pings Dropped - Start: 77,  End: 80",
         "N/A"},
        {"sensor fault", 4, "0,3,417,Electronics 58 C", 1, 1, 0, 3, 417,
         "Electronics 58 C, Internal Code = 417", "Temp. out of Range"},
        {"cause 0", 4, "1,0,5,Reset", 1, 1, 1, 0, 5, "Reset, Internal Code = 5", "Unknown"},
        {"cause 4", 4, "1,4,6,Wet", 1, 1, 1, 4, 6, "Wet, Internal Code = 6", "Humidity out of Range"},
        {"cause outside the table", 4, "1,9,6,Odd", 1, 1, 1, 9, 6, "Odd, Internal Code = 6", "Unknown (9)"},
        {"client index", 10, "-1,2,Console too slow", 1, 1, -1, 2, -1, "Console too slow, Client Index: 2",
         "N/A"},
        {"client id", 11, "3,7.6,Subscription refused: busy", 1, 1, 3, 7, -1,
         "Subscription refused: busy, Client ID: 7", "N/A"},
        {"request refused has no sensor", 14, "1,4711,SetRange refused: 2000 m", 1, 1, -1, 1, 4711,
         "SetRange refused: 2000 m, Msg ID: 4711, Client Index: 1", "N/A"},
        // The fields read as numbers with a fraction take an exponent; those read as integers stop
        // at the point.
        {"client index with an exponent", 10, "-1,1e2,Slow", 1, 1, -1, 100, -1, "Slow, Client Index: 100",
         "N/A"},
        {"client id with an exponent", 11, "3,2.5e1,Busy", 1, 1, 3, 25, -1, "Busy, Client ID: 25", "N/A"},
        {"message id with an exponent", 14, "1,4.7e3,Refused", 1, 1, -1, 1, 4700,
         "Refused, Msg ID: 4700, Client Index: 1", "N/A"},
        {"client index of a refusal is an integer", 14, "1e1,5,No", 1, 1, -1, 1, 5,
         "No, Msg ID: 5, Client Index: 1", "N/A"},
        {"dropped pings with exponents", 3, "2,1.5e3,2e3", 1, 1, 2, 1500, 2000,
         "Pings Dropped - Start: 1500,  End: 2000", "N/A"},
        {"fault fields are integers", 4, "1e1,3.9e1,4e2,x", 1, 1, 1, 3, 4, "x, Internal Code = 4",
         "Temp. out of Range"},
        {"sensor is an integer", 10, "2.9e1,3,Slow", 1, 1, 2, 3, -1, "Slow, Client Index: 3", "N/A"},
        {"link closed", 15, "Link closed by the PLC", 1, 1, -1, -1, -1, "Link closed by the PLC", "N/A"},
        {"code above 15", 16, "5,whatever", 1, 1, -1, -1, -1, "", "N/A"},
        {"negative code", -3, "5,whatever", 1, 1, -1, -1, -1, "", "N/A"},
        // Texts that fall short of their code's fields.
        {"no comma: text only, no sensor", 2, "No data", 1, 1, -1, -1, -1, "No data", "N/A"},
        {"empty text", 6, "", 1, 1, -1, -1, -1, "", "N/A"},
        {"dropped pings without an end", 3, "2,1500", 1, 1, 2, 1500, -1, "Ping Dropped - #1500", "N/A"},
        {"dropped pings, only a number", 3, "7", 1, 1, 7, -1, -1, "Ping Dropped - #-1", "N/A"},
        {"fault without internal code", 4, "1,2,Service due", 1, 1, 1, 2, -1,
         "Service due, Internal Code = -1", "Service Required"},
        {"fault, sensor only", 4, "1,Service due", 1, 1, 1, -1, -1, "Service due, Internal Code = -1",
         "Unknown (-1)"},
        {"numbers beyond 32 bits saturate", 4, "99999999999,-99999999999,1e30,x", 1, 1, 2147483647,
         -2147483647 - 1, 1, "x, Internal Code = 1", "Unknown (-2147483648)"},
        {"floats beyond 32 bits saturate", 3, "1,1e300,-inf", 1, 1, 1, 2147483647, -2147483647 - 1,
         "Ping Dropped - #2147483647", "N/A"},
        {"not a number reads 0", 2, "abc,text", 1, 1, 0, -1, -1, "text", "N/A"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        AlarmMessageParser::Effects fx;
        const AlarmEntry e = AlarmMessageParser::Parse(r.text, r.code, Time(9, 5, 7.9f), &fx);
        EXPECT_EQ(e.type, r.type);
        EXPECT_EQ(e.status, r.status);
        EXPECT_EQ(e.code, r.code);
        EXPECT_EQ(e.sensorId, r.sensor);
        EXPECT_EQ(e.param1, r.param1);
        EXPECT_EQ(e.param2, r.param2);
        EXPECT_EQ(e.hidden, 0);
        EXPECT_EQ(e.info, r.info);
        EXPECT_EQ(alarmtables::CauseText(e), r.cause);
        EXPECT_EQ(fx.resetIndicator, r.code == 0);
        EXPECT_EQ(fx.disconnect, r.code == 15);
        EXPECT_EQ(e.timeTag.Hours, 9);
    }
}

TEST(AlarmMessageParser, EverySensorCodeTakesTheSensorAndTheRestAsText) {
    for (int code : {2, 5, 6, 7, 8, 9, 12, 13}) {
        SCOPED_TRACE(code);
        const AlarmEntry e = AlarmMessageParser::Parse("7,Sensor says, twice", code, Time(1, 2, 3.0f));
        EXPECT_EQ(e.sensorId, 7);
        EXPECT_EQ(e.info, "Sensor says, twice");
        EXPECT_EQ(e.param1, -1);
        EXPECT_EQ(e.param2, -1);
    }
}

TEST(AlarmMessageParser, RowTexts) {
    EXPECT_EQ(alarmtables::TimeTagText(Time(9, 5, 7.99f)), "9:05:07");
    EXPECT_EQ(alarmtables::TimeTagText(Time(23, 59, 59.999f)), "23:59:59");
    EXPECT_EQ(alarmtables::TimeTagText(Time(0, 0, 0.0f)), "0:00:00");
    EXPECT_EQ(alarmtables::TimeTagText(Time(9, 9, 9.5f)), "9:09:09");     // 9 still takes two digits
    EXPECT_EQ(alarmtables::TimeTagText(Time(12, 10, 10.0f)), "12:10:10"); // 10 needs no padding
    EXPECT_EQ(alarmtables::SensorText(-1), "None");
    EXPECT_EQ(alarmtables::SensorText(0), "0");
    EXPECT_STREQ(alarmtables::TypeText(0), "STATUS");
    EXPECT_STREQ(alarmtables::TypeText(1), "ALARM");
    EXPECT_STREQ(alarmtables::TypeText(2), "WARNING");
    EXPECT_STREQ(alarmtables::StatusText(2), "Acknowledged");
    EXPECT_STREQ(alarmtables::StatusText(3), "Disabled");
}

TEST(AlarmMessageParser, LongTextsAreCutBetweenCharactersKeepingTheCodesNumbers) {
    // 300 bytes of two-byte characters: a cut at an odd byte would split one.
    std::string longText;
    for (int i = 0; i < 150; ++i)
        longText += "\xC3\xA9"; // é
    const AlarmEntry plain = AlarmMessageParser::Parse(longText, 1, {});
    EXPECT_EQ(plain.info.size(), 254u);
    EXPECT_EQ(plain.info, longText.substr(0, 254));

    const AlarmEntry fault = AlarmMessageParser::Parse("2,1,77," + std::string(400, 'x'), 4, {});
    const std::string suffix = ", Internal Code = 77";
    EXPECT_EQ(fault.info.size(), 255u);
    EXPECT_EQ(fault.info, std::string(255 - suffix.size(), 'x') + suffix);

    // A 64 KB text of commas and digits is read without trouble.
    std::string big;
    while (big.size() < 65536)
        big += "123456789,";
    const AlarmEntry storm = AlarmMessageParser::Parse(big, 3, {});
    EXPECT_EQ(storm.sensorId, 123456789);
    EXPECT_EQ(storm.param2, 123456789);
    EXPECT_LE(AlarmMessageParser::Parse(big, 14, {}).info.size(), 255u);
}

TEST(AlarmMessageParser, ReadsOnlyWithinTheTextItIsGiven) {
    // The view ends before the digits that follow in memory: they must not be read.
    const std::string memory = "2,12345";
    const AlarmEntry e = AlarmMessageParser::Parse(std::string_view(memory.data(), 4), 3, {});
    EXPECT_EQ(e.sensorId, 2);
    EXPECT_EQ(e.param1, 12);
}

} // namespace
