#include "playback/XtfReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The read buffer: large enough for the biggest channel a line can take (250,000 samples of up
// to 4 bytes) plus its header, so one view never needs two reads.
constexpr std::size_t kBufferSize = 2 * 1024 * 1024;
// What a refill reads unless a view needs more: small enough that the window is still in the
// core's own cache when its samples are mapped, large enough that the reads cost little.
constexpr std::size_t kWindow = 256 * 1024;
constexpr std::size_t kMaxSampleWidth = 4;

std::uint16_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// UTC milliseconds of a ping header's date and time.
std::int64_t PingTime(const std::uint8_t* h) {
    using namespace std::chrono;
    const year_month_day date{year{Get16(h + 14)}, month{h[16]}, day{h[17]}};
    if (!date.ok())
        return 0;
    const auto ms = sys_days{date}.time_since_epoch() + hours{h[18]} + minutes{h[19]} + seconds{h[20]} +
                    milliseconds{10 * h[21]};
    return duration_cast<milliseconds>(ms).count();
}

float GetF32(const std::uint8_t* p) {
    const std::uint32_t bits = Get32(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

double GetF64(const std::uint8_t* p) {
    const std::uint64_t bits = Get32(p) | (std::uint64_t{Get32(p + 4)} << 32);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

constexpr std::uint16_t kNavUnitsLatLong = 3;

// Samples looked at for the scale, at most: enough for a steady percentile, little memory.
constexpr std::size_t kScaleValues = 2'000'000;
// The level of the square-root rule when a file shows no wide samples early: 255 * sqrt(v / 65025)
// is sqrt(v), the plain square root of a full-range 16-bit survey.
constexpr std::uint32_t kFullScale = 65'025;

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
    navLatLong_ = Get16(header + 164) == kNavUnitsLatLong;
    bytesPerSample_ = Get16(header + 262);
    headerSamples_ = Get32(header + 264);
    const std::uint64_t side = std::min<std::uint64_t>(headerSamples_, kLineCapacity / 2);
    lineLength_ = static_cast<std::uint32_t>(2 * side);
    position_ = kFileHeaderSize;
    open_ = true;
    FindScale();
    return true;
}

void CXtfReader::FindScale() {
    // The values up to 65,535 counted in bins (no sort), the larger ones of 32-bit files kept
    // apart for the rare file whose percentile lies among them.
    std::vector<std::uint32_t> counts;
    std::vector<std::uint32_t> wide; // values of 32-bit files
    std::uint64_t total = 0;
    for (std::uint32_t pings = 0; pings < kScalePings && total < kScaleValues;) {
        const Step step = NextPacket();
        if (step == Step::End)
            break;
        if (step != Step::Ping)
            continue;
        ++pings;
        const std::uint16_t w = layout_.width;
        if (w < 2 || w > kMaxSampleWidth)
            continue;
        if (counts.empty())
            counts.assign(65'536, 0);
        for (int c = 0; c < 2; ++c) {
            const std::size_t n = std::min<std::size_t>(layout_.counts[c], kScaleValues - total);
            const std::uint8_t* samples = View(layout_.sampleAt[c], n * w);
            if (samples == nullptr)
                break;
            if (w == 2) { // the common case, counted without the width's switch
                for (std::size_t i = 0; i < n; ++i)
                    ++counts[Get16(samples + 2 * i)];
                total += n;
                continue;
            }
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint32_t v = CXtfSampleScale::Sample(samples + i * w, w);
                if (v <= 65'535)
                    ++counts[v];
                else
                    wide.push_back(v);
            }
            total += n;
        }
    }
    std::uint32_t reference = kFullScale;
    if (total > 0) {
        const auto rank = static_cast<std::uint64_t>(kScalePercentile * static_cast<double>(total - 1));
        std::uint64_t below = 0;
        std::uint32_t v = 0;
        for (; v < counts.size() && below + counts[v] <= rank; ++v)
            below += counts[v];
        if (v < counts.size()) {
            reference = v;
        } else {
            const auto at = wide.begin() + static_cast<std::ptrdiff_t>(rank - below);
            std::nth_element(wide.begin(), at, wide.end());
            reference = *at;
        }
        reference = std::max<std::uint32_t>(reference, 1);
    }
    scaleReference_ = reference;
    // The scale's table is made when the first wide ping is drawn, so 8-bit files never pay for it.
    scale_.SetReference(reference);
    // Playing starts at the first packet, with nothing counted yet.
    position_ = kFileHeaderSize;
    resyncs_ = 0;
    widthMismatches_ = 0;
    endedAtDamage_ = false;
    last_ = {};
    lastRange_ = 0;
    lastNav_ = {};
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
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(std::max(kWindow, count), fileSize_ - offset));
    const std::size_t fill = ReadAt(offset, buffer_.get(), want);
    bufferOffset_ = offset;
    bufferFill_ = fill;
    return fill >= count ? buffer_.get() : nullptr;
}

std::size_t CXtfReader::ReadAt(std::uint64_t offset, std::uint8_t* to, std::size_t count) {
    std::size_t fill = 0;
    while (fill < count) {
        const ssize_t got = ::pread(fd_, to + fill, count - fill, static_cast<off_t>(offset + fill));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        fill += static_cast<std::size_t>(got);
    }
    return fill;
}

bool CXtfReader::PlausibleHeader(std::uint64_t offset) {
    std::uint8_t copy[kPacketHeaderSize];
    const std::uint8_t* h = nullptr;
    if (offset <= fileSize_ && kPacketHeaderSize <= fileSize_ - offset) {
        if (fromMemory_)
            h = memory_ + offset;
        else if (offset >= bufferOffset_ && offset + kPacketHeaderSize <= bufferOffset_ + bufferFill_)
            h = buffer_.get() + (offset - bufferOffset_);
        else if (fd_ >= 0 && ReadAt(offset, copy, kPacketHeaderSize) == kPacketHeaderSize)
            h = copy;
    }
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

void CXtfReader::PlaceSide(int side, const std::uint8_t* samples, std::uint32_t n, std::uint32_t width,
                           std::uint16_t w) {
    // File order on both sides; a short port side keeps its nadir (its last sample) at the middle.
    std::uint8_t* out = side == 0 ? line_.get() + (width - n) : line_.get() + width;
    if (w == 1) {
        std::memcpy(out, samples, n);
        return;
    }
    scale_.Map(samples, n, w, out);
}

CXtfReader::Layout CXtfReader::Walk(std::uint64_t start, std::uint64_t next, std::uint16_t width) {
    Layout layout;
    layout.width = width;
    std::uint64_t at = start + kPingHeaderSize;
    for (int c = 0; c < 2; ++c) {
        if (at + kChannelHeaderSize > next) {
            // The packet holds fewer channels: a single-channel ping keeps its one side.
            if (c == 1 && at == next) {
                layout.single = true;
                break;
            }
            return layout;
        }
        const std::uint8_t* channel = View(at, kChannelHeaderSize);
        if (channel == nullptr)
            return layout;
        const std::uint32_t n = Get32(channel + 42);
        at += kChannelHeaderSize;
        const std::uint64_t size = static_cast<std::uint64_t>(n) * width;
        if (size > next - at)
            return layout; // samples reaching past the packet
        layout.sampleAt[c] = at;
        layout.counts[c] = n;
        at += size;
    }
    layout.fits = true;
    layout.leftover = next - at;
    // Read at the wrong width, the second channel header is looked for in the middle of samples:
    // what is found there rarely gives the first channel's count and fills the packet.
    layout.consistent = layout.leftover < kPadding && (layout.single || layout.counts[1] == layout.counts[0]);
    return layout;
}

CXtfReader::Step CXtfReader::NextPacket() {
    const std::uint64_t start = position_;
    const std::uint8_t* header = View(start, kPacketHeaderSize);
    if (header == nullptr) {
        // Nothing more, or a few bytes too short for a packet: the end either way.
        position_ = fileSize_;
        return Step::End;
    }
    const std::uint8_t type = header[2];
    const std::uint32_t bytes = Get32(header + 10);
    const bool sonar = type == 0;
    const std::size_t least = sonar ? kPingHeaderSize : kPacketHeaderSize;
    if (Get16(header) != kMagic || bytes < least || bytes > fileSize_ - start)
        return Resync(start) ? Step::Damage : Step::End;
    const std::uint64_t next = start + bytes;
    if (!sonar) {
        position_ = next;
        return Step::Other;
    }
    // The whole packet into the window at once: its views then never refill back and forth.
    View(start, static_cast<std::size_t>(std::min<std::uint64_t>(bytes, kBufferSize)));
    const std::uint8_t* ping = View(start, kPingHeaderSize);
    if (ping == nullptr)
        return Resync(start) ? Step::Damage : Step::End;
    XtfPingInfo info{.offset = start, .timeMs = PingTime(ping), .pingNumber = Get32(ping + 28)};
    // Read now: the view is gone after the next one.
    const XtfPingNav nav{navLatLong_,        GetF64(ping + 160), GetF64(ping + 168),
                         GetF32(ping + 192), GetF32(ping + 196), GetF32(ping + 212)};

    // The header's width, unless the packet plainly holds another.
    const std::uint16_t headerWidth = bytesPerSample_ == 0 ? 1 : bytesPerSample_;
    Layout layout = Walk(start, next, headerWidth);
    if (!layout.consistent) {
        for (std::uint16_t w : {std::uint16_t{1}, std::uint16_t{2}, std::uint16_t{4}}) {
            if (w == headerWidth)
                continue;
            const Layout other = Walk(start, next, w);
            if (other.consistent) {
                layout = other;
                ++widthMismatches_;
                break;
            }
        }
    }
    if (!layout.fits)
        return Resync(start) ? Step::Damage : Step::End;

    const std::uint8_t* firstChannel = View(start + kPingHeaderSize, kChannelHeaderSize);
    lastRange_ =
        firstChannel != nullptr && layout.counts[0] + layout.counts[1] > 0 ? GetF32(firstChannel + 4) : 0;
    layout_ = layout;
    last_ = info;
    lastNav_ = nav;
    position_ = next;
    if (next + kPacketHeaderSize <= fileSize_ && !PlausibleHeader(next)) {
        // A byte count a little too large: the next packet may start right after the samples.
        const std::uint64_t end = next - layout.leftover;
        for (std::uint64_t at = end; at < next; ++at)
            if (PlausibleHeader(at)) {
                ++resyncs_;
                position_ = at;
                break;
            }
    }
    return Step::Ping;
}

bool CXtfReader::NextPingInfo(XtfPingInfo& info) {
    if (!open_)
        return false;
    for (;;) {
        const Step step = NextPacket();
        if (step == Step::End)
            return false;
        if (step == Step::Ping) {
            info = last_;
            return true;
        }
    }
}

void CXtfReader::Seek(std::uint64_t offset) {
    if (!open_)
        return;
    position_ = std::clamp<std::uint64_t>(offset, kFileHeaderSize, fileSize_);
    endedAtDamage_ = false;
}

const std::uint8_t* CXtfReader::ReadNextPing() {
    if (!open_)
        return nullptr;
    if (line_ == nullptr)
        line_ = std::make_unique_for_overwrite<std::uint8_t[]>(kLineCapacity);
    const Step step = NextPacket();
    if (step == Step::End)
        return End();
    if (step != Step::Ping)
        return nullptr;
    const Layout& layout = layout_;
    pingWidth_ = layout.width;
    const std::uint64_t width = std::max<std::uint64_t>({headerSamples_, layout.counts[0], layout.counts[1]});
    if (width == 0)
        return nullptr; // a ping without samples has nothing to show
    if (2 * width > kLineCapacity || layout.width > kMaxSampleWidth)
        return nullptr; // does not fit the line: skipped
    const auto side = static_cast<std::uint32_t>(width);
    // Only what the channels leave unfilled is cleared: beyond port's far end and starboard's.
    std::memset(line_.get(), 0, side - layout.counts[0]);
    std::memset(line_.get() + side + layout.counts[1], 0, side - layout.counts[1]);
    for (int c = 0; c < 2; ++c) {
        if (layout.counts[c] == 0)
            continue;
        const std::uint8_t* samples =
            View(layout.sampleAt[c], static_cast<std::size_t>(layout.counts[c]) * layout.width);
        if (samples == nullptr)
            return End(); // a read error: the file ends here
        PlaceSide(c, samples, layout.counts[c], side, layout.width);
    }
    lineLength_ = 2 * side;
    return line_.get();
}
