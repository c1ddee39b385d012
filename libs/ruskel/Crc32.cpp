#include "ruskel/Crc32.h"

#include <libdeflate.h>

namespace ruskel {

// libdeflate's CRC-32 uses the processor's carry-less multiply where it has one: records run to
// megabytes and every one is checked twice, on the link and in a file.
std::uint32_t Crc32(const void* data, std::size_t length, std::uint32_t crc) {
    return libdeflate_crc32(crc, data, length);
}

} // namespace ruskel
