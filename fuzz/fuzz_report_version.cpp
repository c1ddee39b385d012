// fuzz-links: vesk_monitor_text
// The system report's version reader on arbitrary texts (the whole buffer, no terminating zero).

#include "monitor/ReportParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string version = ReportParser::Version(text);
    // Three numbers of at most 11 characters each and two points.
    if (version.size() < 8 || version.size() > 35)
        std::abort();
    return 0;
}
