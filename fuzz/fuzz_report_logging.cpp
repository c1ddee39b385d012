// fuzz-links: vesk_monitor_text
// The system report's logging-state reader on arbitrary texts (the whole buffer, no terminating
// zero).

#include "monitor/ReportParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    LoggingState state{7, "untouched", 1.5f};
    const bool read = ReportParser::Logging(text, &state);
    if (read != (text.find("Logging") != std::string_view::npos))
        std::abort();
    if (!read && (state.flag != 7 || state.fileName != "untouched"))
        std::abort();
    if (read && state.fileName.size() > size)
        std::abort();
    return 0;
}
