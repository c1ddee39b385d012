// fuzz-links: vesk_monitor_text
// The system report's module-list reader on arbitrary texts (the whole buffer, no terminating
// zero).

#include "monitor/ReportParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto modules = ReportParser::Modules(text);
    // Every entry starts at a separator of its own, ten characters long.
    if (modules.size() > size / 10)
        std::abort();
    for (const ModuleEntry& m : modules) {
        if (m.name.size() > size)
            std::abort();
        (void)ReportParser::VersionText(static_cast<double>(m.version));
    }
    return 0;
}
