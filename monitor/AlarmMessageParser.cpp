#include "monitor/AlarmMessageParser.h"

#include "monitor/PlcText.h"

#include <array>

using namespace alarmtables;

namespace {

enum class Read { Int, Float };

// Reads up to `count` number fields from the front of text into values. With a text behind the
// numbers each field needs the comma that closes it; without (lastRunsToEnd) the fields are simply
// the comma-separated pieces, the last piece running to the end. Fields that are not there keep
// their value. Returns where the rest of the text starts.
std::size_t ReadFields(std::string_view text, const Read* kinds, int count, bool numbersOnly,
                       std::int32_t* values) {
    std::size_t pos = 0;
    for (int k = 0; k < count; ++k) {
        const std::size_t comma = text.find(',', pos);
        if (comma == std::string_view::npos && !numbersOnly)
            break;
        const std::string_view field = plctext::Between(text, pos, comma);
        values[k] = kinds[k] == Read::Int ? plctext::ReadInt(field) : plctext::ReadDoubleAsInt(field);
        if (comma == std::string_view::npos)
            return text.size();
        pos = comma + 1;
    }
    return pos;
}

// Info is the message text and then the code's suffix; the text gives way when both do not fit.
std::string WithSuffix(std::string_view text, const std::string& suffix) {
    const std::size_t room = suffix.size() < AlarmEntry::kInfoMax ? AlarmEntry::kInfoMax - suffix.size() : 0;
    std::string info(plctext::CutUtf8(text, room));
    info += suffix;
    return std::string(plctext::CutUtf8(info, AlarmEntry::kInfoMax));
}

std::string Number(std::int32_t v) {
    return std::to_string(v);
}

} // namespace

AlarmEntry AlarmMessageParser::Parse(std::string_view text, int code, const tagRECORDTIME& time,
                                     Effects* effects) {
    AlarmEntry e;
    e.type = TYPE_ALARM;
    e.status = STATUS_ACTIVE;
    e.timeTag = time;
    e.code = code;
    Effects fx;

    std::array<std::int32_t, 3> v{-1, -1, -1};
    auto fields = [&](std::initializer_list<Read> kinds, bool numbersOnly) {
        return plctext::After(
            text, ReadFields(text, kinds.begin(), static_cast<int>(kinds.size()), numbersOnly, v.data()));
    };

    switch (code) {
    case 0:
        e.type = TYPE_STATUS;
        e.status = STATUS_CLEARED;
        e.info = "System Health Check Passed";
        fx.resetIndicator = true;
        break;
    case 1:
    case kCodeLinkClosed:
        e.info = plctext::CutUtf8(text, AlarmEntry::kInfoMax);
        fx.disconnect = code == kCodeLinkClosed;
        break;
    case 2:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 12:
    case 13: {
        const std::string_view rest = fields({Read::Int}, false);
        e.sensorId = v[0];
        e.info = plctext::CutUtf8(rest, AlarmEntry::kInfoMax);
        break;
    }
    case 3:
        fields({Read::Int, Read::Float, Read::Float}, true);
        e.sensorId = v[0];
        e.param1 = v[1];
        e.param2 = v[2];
        if (e.param2 > 0)
            e.info = "Pings Dropped - Start: " + Number(e.param1) + ",  End: " + Number(e.param2);
        else
            e.info = "Ping Dropped - #" + Number(e.param1);
        break;
    case 4: {
        const std::string_view rest = fields({Read::Int, Read::Int, Read::Int}, false);
        e.sensorId = v[0];
        e.param1 = v[1];
        e.param2 = v[2];
        e.info = WithSuffix(rest, ", Internal Code = " + Number(e.param2));
        break;
    }
    case 10:
    case 11: {
        const std::string_view rest = fields({Read::Int, Read::Float}, false);
        e.sensorId = v[0];
        e.param1 = v[1];
        e.info = WithSuffix(rest, (code == 10 ? ", Client Index: " : ", Client ID: ") + Number(e.param1));
        break;
    }
    case 14: {
        const std::string_view rest = fields({Read::Int, Read::Float}, false);
        e.param1 = v[0];
        e.param2 = v[1];
        e.info = WithSuffix(rest, ", Msg ID: " + Number(e.param2) + ", Client Index: " + Number(e.param1));
        break;
    }
    default:
        break; // unknown codes carry nothing the window understands
    }
    if (effects != nullptr)
        *effects = fx;
    return e;
}
