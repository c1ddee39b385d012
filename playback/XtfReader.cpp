#include "playback/XtfReader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The read window: large enough for the biggest channel a line can take (250,000 samples of up
// to 4 bytes) plus its header, so one view never needs two reads.
constexpr std::size_t kBufferSize = 2 * 1024 * 1024;
constexpr std::size_t kMaxSampleWidth = 4;

std::uint16_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// floor(sqrt(v)) for every 16-bit value.
const std::array<std::uint8_t, 65536>& SquareRootTable() {
    static const std::array<std::uint8_t, 65536> table = [] {
        std::array<std::uint8_t, 65536> t{};
        std::uint32_t root = 0;
        for (std::uint32_t v = 0; v < t.size(); ++v) {
            while ((root + 1) * (root + 1) <= v)
                ++root;
            t[v] = static_cast<std::uint8_t>(std::min<std::uint32_t>(root, 255));
        }
        return t;
    }();
    return table;
}

} // namespace

CXtfReader::~CXtfReader() {
    Close();
}

bool CXtfReader::Open(const std::string& path, std::function<void()> endNotice) {
    if (path.empty())
        return false;
    path_ = path;
    if (endNotice)
        endNotice_ = std::move(endNotice);
    Close();
    fromMemory_ = false;
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return false;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        Close();
        return false;
    }
    fileSize_ = static_cast<std::uint64_t>(st.st_size);
    return Begin();
}

bool CXtfReader::OpenMemory(const std::uint8_t* bytes, std::size_t size, std::function<void()> endNotice) {
    Close();
    if (endNotice)
        endNotice_ = std::move(endNotice);
    path_.clear();
    fromMemory_ = true;
    memory_ = bytes;
    memorySize_ = bytes != nullptr ? size : 0;
    fileSize_ = memorySize_;
    return Begin();
}

bool CXtfReader::Begin() {
    position_ = 0;
    bufferFill_ = 0;
    bufferOffset_ = 0;
    resyncs_ = 0;
    endedAtDamage_ = false;
    const std::uint8_t* header = View(0, kFileHeaderSize);
    if (header == nullptr) {
        Close();
        return false;
    }
    // The first channel information block starts at byte 256.
    bytesPerSample_ = Get16(header + 262);
    headerSamples_ = Get32(header + 264);
    const std::uint64_t side = std::min<std::uint64_t>(headerSamples_, kLineCapacity / 2);
    lineLength_ = static_cast<std::uint32_t>(2 * side);
    position_ = kFileHeaderSize;
    open_ = true;
    return true;
}

void CXtfReader::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    memory_ = nullptr;
    memorySize_ = 0;
    open_ = false;
    bufferFill_ = 0;
}

void CXtfReader::ReleaseBuffers() {
    buffer_.reset();
    bufferFill_ = 0;
    line_.reset();
}

bool CXtfReader::Reopen() {
    const bool memory = fromMemory_;
    const std::uint8_t* bytes = memory_;
    const std::size_t size = memorySize_;
    Close();
    ReleaseBuffers();
    if (memory)
        return OpenMemory(bytes, size);
    return Open(path_);
}

const std::uint8_t* CXtfReader::View(std::uint64_t offset, std::size_t count) {
    if (offset > fileSize_ || count > fileSize_ - offset)
        return nullptr;
    if (fromMemory_)
        return memory_ + offset;
    if (count > kBufferSize || fd_ < 0)
        return nullptr;
    if (offset >= bufferOffset_ && offset + count <= bufferOffset_ + bufferFill_)
        return buffer_.get() + (offset - bufferOffset_);
    if (buffer_ == nullptr)
        buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kBufferSize);
    // Refill from offset: reading goes forward, so the window starts where it is needed.
    std::size_t fill = 0;
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBufferSize, fileSize_ - offset));
    while (fill < want) {
        const ssize_t got =
            ::pread(fd_, buffer_.get() + fill, want - fill, static_cast<off_t>(offset + fill));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        fill += static_cast<std::size_t>(got);
    }
    bufferOffset_ = offset;
    bufferFill_ = fill;
    return fill >= count ? buffer_.get() : nullptr;
}

bool CXtfReader::PlausibleHeader(std::uint64_t offset) {
    const std::uint8_t* h = View(offset, kPacketHeaderSize);
    if (h == nullptr || Get16(h) != kMagic)
        return false;
    const std::uint32_t bytes = Get32(h + 10);
    const std::size_t least = h[2] == 0 ? kPingHeaderSize : kPacketHeaderSize;
    return bytes >= least && bytes <= fileSize_ - offset;
}

bool CXtfReader::Resync(std::uint64_t packetStart) {
    ++resyncs_;
    // Search forward in windows; only ever past packetStart, so damage can never loop.
    std::uint64_t at = packetStart + 1;
    while (at + kPacketHeaderSize <= fileSize_) {
        const std::size_t span = static_cast<std::size_t>(std::min<std::uint64_t>(64 * 1024, fileSize_ - at));
        const std::uint8_t* window = View(at, span);
        if (window == nullptr)
            break;
        for (std::size_t i = 0; i + 1 < span; ++i) {
            if (window[i] != 0xCE || window[i + 1] != 0xFA)
                continue;
            if (PlausibleHeader(at + i)) {
                position_ = at + i;
                return true;
            }
            window = View(at, span); // the check may have moved the window
            if (window == nullptr)
                break;
        }
        at += span > 1 ? span - 1 : 1;
    }
    position_ = fileSize_;
    endedAtDamage_ = true;
    return false;
}

const std::uint8_t* CXtfReader::End() {
    if (endNotice_)
        endNotice_();
    return nullptr;
}

void CXtfReader::PlaceSide(int side, const std::uint8_t* samples, std::uint32_t n, std::uint32_t width) {
    std::uint8_t* line = line_.get();
    const std::uint16_t w = bytesPerSample_ == 0 ? 1 : bytesPerSample_;
    // Port: sample i (range order) at width - 1 - i; starboard: sample i at width + i.
    std::uint8_t* out = side == 0 ? line + width - 1 : line + width;
    const std::ptrdiff_t step = side == 0 ? -1 : 1;
    if (w == 1) {
        for (std::uint32_t i = 0; i < n; ++i, out += step)
            *out = samples[i];
        return;
    }
    const auto& root = SquareRootTable();
    const std::uint8_t* top = samples + (w - 2); // the most significant two bytes
    for (std::uint32_t i = 0; i < n; ++i, out += step, top += w)
        *out = root[Get16(top)];
}

const std::uint8_t* CXtfReader::ReadNextPing() {
    if (!open_)
        return nullptr;
    if (line_ == nullptr)
        line_ = std::make_unique_for_overwrite<std::uint8_t[]>(kLineCapacity);
    const std::uint64_t start = position_;
    const std::uint8_t* header = View(start, kPacketHeaderSize);
    if (header == nullptr) {
        // Nothing more, or a few bytes too short for a packet: the end either way.
        position_ = fileSize_;
        return End();
    }
    const std::uint8_t type = header[2];
    const std::uint32_t bytes = Get32(header + 10);
    const bool sonar = type == 0;
    const std::size_t least = sonar ? kPingHeaderSize : kPacketHeaderSize;
    if (Get16(header) != kMagic || bytes < least || bytes > fileSize_ - start) {
        if (!Resync(start))
            return End();
        return nullptr;
    }
    const std::uint64_t next = start + bytes;
    if (!sonar) {
        position_ = next;
        return nullptr;
    }

    // Sonar ping: the ping header, then two channels of header and samples inside the packet.
    const std::uint16_t w = bytesPerSample_ == 0 ? 1 : bytesPerSample_;
    std::uint64_t at = start + kPingHeaderSize;
    std::uint64_t sampleAt[2] = {0, 0};
    std::uint32_t counts[2] = {0, 0};
    for (int c = 0; c < 2; ++c) {
        const std::uint8_t* channel = View(at, kChannelHeaderSize);
        if (channel == nullptr || at + kChannelHeaderSize > next) {
            // The packet holds fewer channels: a single-channel ping keeps its one side.
            if (c == 1 && at == next)
                break;
            if (!Resync(start))
                return End();
            return nullptr;
        }
        const std::uint32_t n = Get32(channel + 42);
        at += kChannelHeaderSize;
        const std::uint64_t size = static_cast<std::uint64_t>(n) * w;
        if (size > next - at) {
            // Samples reaching past the packet: the count or the packet is damaged.
            if (!Resync(start))
                return End();
            return nullptr;
        }
        sampleAt[c] = at;
        counts[c] = n;
        at += size;
    }
    position_ = next;
    const std::uint64_t width = std::max<std::uint64_t>({headerSamples_, counts[0], counts[1]});
    if (width == 0)
        return nullptr; // a ping without samples has nothing to show
    if (2 * width > kLineCapacity || w > kMaxSampleWidth)
        return nullptr; // does not fit the line: skipped
    const auto side = static_cast<std::uint32_t>(width);
    std::memset(line_.get(), 0, 2 * width);
    for (int c = 0; c < 2; ++c) {
        if (counts[c] == 0)
            continue;
        const std::uint8_t* samples = View(sampleAt[c], static_cast<std::size_t>(counts[c]) * w);
        if (samples == nullptr)
            return End(); // a read error: the file ends here
        PlaceSide(c, samples, counts[c], side);
    }
    lineLength_ = 2 * side;
    return line_.get();
}
