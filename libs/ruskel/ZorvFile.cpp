#include "ruskel/ZorvFile.h"

#include "ruskel/Crc32.h"
#include "ruskel/ZorvProtocol.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kScanChunk = 64 * 1024;
constexpr std::uint8_t kMagicBytes[4] = {'Z', 'O', 'R', 'V'};
static_assert(sizeof kMagicBytes == sizeof ruskel::kRecordMagic);

template <typename T> T Load(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

CZorvFile::~CZorvFile() {
    Close();
}

bool CZorvFile::Open(const char* path, tagZorvFILEMODE mode) {
    Close();
    if (path == nullptr || mode != ZORV_FILE_READ)
        return false;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return Begin();
}

bool CZorvFile::OpenMemory(const std::uint8_t* bytes, std::size_t size) {
    Close();
    if (bytes == nullptr && size > 0)
        return false;
    memory_ = bytes;
    memorySize_ = size;
    return Begin();
}

bool CZorvFile::Begin() {
    open_ = true;
    failed_ = false;
    skipped_ = 0;
    position_ = 0;
    std::uint8_t header[ruskel::kFileHeaderSize];
    if (ReadAt(0, header, sizeof header) != sizeof header ||
        std::memcmp(header, ruskel::kFileMagic, sizeof ruskel::kFileMagic) != 0 ||
        Load<std::uint16_t>(header + 8) != ruskel::kFileVersion ||
        Load<std::uint16_t>(header + 10) != ruskel::kFileHeaderSize) {
        Close();
        return false;
    }
    position_ = ruskel::kFileHeaderSize;
    try {
        scan_.resize(kScanChunk);
    } catch (const std::bad_alloc&) {
        Close();
        return false;
    }
    return true;
}

bool CZorvFile::Seek(std::uint64_t offset) {
    if (!open_ || offset < ruskel::kFileHeaderSize)
        return false;
    position_ = offset;
    failed_ = false;
    return true;
}

bool CZorvFile::Close() {
    bool ok = true;
    if (fd_ >= 0)
        ok = ::close(fd_) == 0;
    fd_ = -1;
    memory_ = nullptr;
    memorySize_ = 0;
    open_ = false;
    return ok;
}

std::size_t CZorvFile::ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t count) {
    if (fd_ < 0) {
        if (offset >= memorySize_)
            return 0;
        const std::size_t n = std::min<std::uint64_t>(count, memorySize_ - offset);
        std::memcpy(out, memory_ + offset, n);
        return n;
    }
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            failed_ = true;
            break;
        }
    }
    return done;
}

// Offset of the next record magic at or after from, or of the end of the file when none follows.
std::uint64_t CZorvFile::FindMagic(std::uint64_t from) {
    for (;;) {
        const std::size_t n = ReadAt(from, scan_.data(), scan_.size());
        if (n < sizeof kMagicBytes)
            return from + n;
        const std::uint8_t* begin = scan_.data();
        const std::uint8_t* end = begin + n;
        const std::uint8_t* hit = std::search(begin, end, std::begin(kMagicBytes), std::end(kMagicBytes));
        if (hit != end)
            return from + static_cast<std::uint64_t>(hit - begin);
        // Keep the last three bytes: a magic may straddle two chunks.
        from += n - (sizeof kMagicBytes - 1);
    }
}

// For a record too large for the caller: runs its payload through the scan buffer, so a refused
// record is told apart from damage without holding it whole.
bool CZorvFile::PayloadChecksOut(std::uint64_t offset, std::uint32_t payloadLength, std::uint32_t crc,
                                 bool skipChecksum) {
    if (skipChecksum) {
        // Only that the file holds all of it.
        std::uint8_t last;
        return payloadLength == 0 || ReadAt(offset + payloadLength - 1, &last, 1) == 1;
    }
    std::uint32_t c = 0;
    for (std::uint32_t left = payloadLength; left > 0;) {
        const std::size_t want = std::min<std::size_t>(left, scan_.size());
        if (ReadAt(offset, scan_.data(), want) != want)
            return false;
        c = ruskel::Crc32(scan_.data(), want, c);
        offset += want;
        left -= static_cast<std::uint32_t>(want);
    }
    return c == crc;
}

CZorvFile::Outcome CZorvFile::TryRecord(std::uint8_t* buffer, std::uint32_t capacity, bool skipChecksum,
                                        std::uint32_t* size) {
    std::uint8_t header[ruskel::kHeaderSize];
    const std::size_t got = ReadAt(position_, header, sizeof header);
    if (got == 0)
        return Outcome::End;
    std::uint32_t payloadLength = 0;
    if (got != sizeof header || !CZorvProtocol::CheckHeader(header, skipChecksum, &payloadLength))
        return Outcome::Damaged;

    *size = ruskel::kHeaderSize + payloadLength;
    const std::uint64_t payloadAt = position_ + ruskel::kHeaderSize;
    const auto crc = Load<std::uint32_t>(header + offsetof(tagRECORDHEADERZORV, PayloadCrc));
    if (*size > capacity)
        return PayloadChecksOut(payloadAt, payloadLength, crc, skipChecksum) ? Outcome::TooLarge
                                                                             : Outcome::Damaged;

    std::memcpy(buffer, header, sizeof header);
    std::uint8_t* body = buffer + ruskel::kHeaderSize;
    if (ReadAt(payloadAt, body, payloadLength) != payloadLength ||
        (!skipChecksum && ruskel::Crc32(body, payloadLength) != crc))
        return Outcome::Damaged;
    return Outcome::Record;
}

bool CZorvFile::Read(std::uint8_t* buffer, std::uint32_t* length, std::uint32_t capacity, bool skipChecksum) {
    if (length != nullptr)
        *length = 0;
    if (!open_ || buffer == nullptr || length == nullptr)
        return false;

    while (!failed_) {
        std::uint32_t size = 0;
        switch (TryRecord(buffer, capacity, skipChecksum, &size)) {
        case Outcome::End:
            return false;
        case Outcome::Record:
            position_ += size;
            *length = size;
            return true;
        case Outcome::TooLarge:
            position_ += size;
            *length = size;
            return false;
        case Outcome::Damaged:
            break;
        }
        if (failed_)
            break;
        // The record that seemed to start here does not check out. Search on from the next byte,
        // since a good record may begin inside the bad one.
        const std::uint64_t next = FindMagic(position_ + 1);
        skipped_ += next - position_;
        position_ = next;
    }
    return false;
}
