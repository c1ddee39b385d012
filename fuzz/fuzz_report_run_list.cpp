// fuzz-links: vesk_monitor_text
// The system report's run-list reader on arbitrary texts (the whole buffer, no terminating zero),
// and a health report read against the list it gives: the input is split at its first NUL byte
// into the run list and the health text.

#include "monitor/ReportParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t split = all.find('\0');
    const std::string_view runText = all.substr(0, split);
    const std::string_view healthText =
        split == std::string_view::npos ? std::string_view() : all.substr(split + 1);
    auto runList = ReportParser::RunList(runText);
    if (runList.size() > runText.size() / 10)
        std::abort();
    for (const RunListEntry& r : runList)
        if (r.health != -1 || r.name.size() > runText.size())
            std::abort();
    ReportParser::ApplyHealth(ReportParser::Health(healthText), runList);
    return 0;
}
