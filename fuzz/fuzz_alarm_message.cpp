// fuzz-links: vesk_monitor_text
// The alarm window's message parser and history on arbitrary texts. Input: one byte of mode
// (bit 0: the condition stands), one signed byte of code, then the message text to the end of
// libFuzzer's buffer (no terminating zero). Entries go into one history, as in the window, so that
// clears meet what earlier inputs added; it starts again after 5,000 entries.

#include "monitor/AlarmHistory.h"
#include "monitor/AlarmMessageParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

struct CountingActions : IAlarmActions {
    long lowered = 0;
    void LowerAlarmIndicator() override { ++lowered; }
    void SendAlarm(int, int) override {}
};

void Check(bool ok) {
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto history = std::make_unique<CAlarmHistory>();
    static CountingActions actions;
    if (size < 2)
        return 0;
    const bool standing = (data[0] & 1) != 0;
    const int code = static_cast<std::int8_t>(data[1]);
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

    AlarmMessageParser::Effects effects;
    AlarmEntry entry = AlarmMessageParser::Parse(text, code, tagRECORDTIME{}, &effects);
    Check(entry.info.size() <= AlarmEntry::kInfoMax);
    Check(entry.code == code);
    Check(effects.disconnect == (code == 15) && effects.resetIndicator == (code == 0));
    if (code == 14)
        Check(entry.sensorId == -1);
    (void)alarmtables::CauseText(entry);
    (void)alarmtables::TimeTagText(entry.timeTag);

    if (!standing && code != 0) {
        history->ClearMatching(entry, actions);
    } else {
        history->Add(std::move(entry));
        Check(history->RowCount() >= 1 && history->RowEntry(0).code == code);
    }
    // A few operator commands on the newest rows.
    if (history->RowCount() > 0 && (data[0] & 2) != 0) {
        history->Acknowledge({0, 1, 2}, actions);
        history->Disable({1}, actions);
        history->Enable({0, 2}, actions);
    }
    if ((data[0] & 4) != 0)
        history->Cleanup();
    if ((data[0] & 8) != 0)
        history->ShowHistory();
    if (history->Size() > 5000)
        history = std::make_unique<CAlarmHistory>();
    return 0;
}
