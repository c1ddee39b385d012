#pragma once
// CRC-32 as in zlib, PNG and Ethernet (reflected polynomial 0xEDB88320, initial value and final
// XOR 0xFFFFFFFF); the check value of "123456789" is 0xCBF43926.

#include <cstddef>
#include <cstdint>

namespace ruskel {

// Continues a CRC over more bytes: Crc32(b, n2, Crc32(a, n1)) equals the CRC of a then b.
std::uint32_t Crc32(const void* data, std::size_t length, std::uint32_t crc = 0);

} // namespace ruskel
