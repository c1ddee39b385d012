// fuzz-links: vesk_monitor_text
// The system report's pulse-file list reader on arbitrary texts (the whole buffer, no
// terminating zero).

#include "monitor/ReportParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto names = ReportParser::PulseFiles(text);
    if (names.size() > ReportParser::kMaxPulseFiles)
        std::abort();
    for (const std::string& name : names)
        if (name.find(".spf") == std::string::npos || name.find(',') != std::string::npos)
            std::abort();
    return 0;
}
