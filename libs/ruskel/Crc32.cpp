#include "ruskel/Crc32.h"

#include <isa-l/crc.h>

namespace ruskel {

// ISA-L picks its folding kernel when the program starts (carry-less multiply, on 512-bit
// registers where the processor has them): records run to megabytes and every one is checked
// twice, on the link and in a file, and on a record in the caches this runs several times faster
// than a 128-bit kernel. crc32_gzip_refl is the reflected CRC-32 with both inversions done
// inside, so it continues from a previous result exactly as zlib's crc32 does.
std::uint32_t Crc32(const void* data, std::size_t length, std::uint32_t crc) {
    return crc32_gzip_refl(crc, static_cast<const unsigned char*>(data), length);
}

} // namespace ruskel
