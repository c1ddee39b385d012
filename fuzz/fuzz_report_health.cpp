// fuzz-links: vesk_monitor_text
// The system report's health reader on arbitrary texts (the whole buffer, no terminating zero).

#include "monitor/ReportParser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto pairs = ReportParser::Health(text);
    // Two commas to a pair.
    const auto commas = static_cast<std::size_t>(std::count(text.begin(), text.end(), ','));
    if (pairs.size() > commas / 2)
        std::abort();
    std::vector<RunListEntry> runList(4);
    for (int i = 0; i < 4; ++i)
        runList[static_cast<std::size_t>(i)].index = i;
    ReportParser::ApplyHealth(pairs, runList);
    return 0;
}
