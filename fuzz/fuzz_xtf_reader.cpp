// fuzz-links: vesk_playback_core
// CXtfReader over arbitrary bytes read to the end, as the console plays a file. Input: an options
// byte (bit 0: put a valid 1024-byte file header in front, its bytes per sample from bits 4-6 and
// its samples per channel from the next byte; bit 1: read through a real file descriptor instead
// of memory; bit 2: index the pings first and play from the middle one), then the file's bytes.
// The widths a header can state (0 to 7) against the pings' own, byte counts too large and the
// index all meet damage this way.

#include "playback/XtfReader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::uint8_t options = data[0];
    std::vector<std::uint8_t> image;
    if ((options & 1) != 0) {
        image.assign(CXtfReader::kFileHeaderSize, 0);
        image[0] = 123;
        image[262] = static_cast<std::uint8_t>((options >> 4) & 7);
        image[264] = data[1];
    }
    image.insert(image.end(), data + 2, data + size);

    int ends = 0;
    CXtfReader reader;
    bool opened = false;
    int fd = -1;
    if ((options & 2) != 0) {
        fd = ::memfd_create("xtf", 0);
        if (fd < 0 || ::write(fd, image.data(), image.size()) != static_cast<ssize_t>(image.size())) {
            if (fd >= 0)
                ::close(fd);
            return 0;
        }
        opened = reader.Open("/proc/self/fd/" + std::to_string(fd), [&] { ++ends; });
    } else {
        opened = reader.OpenMemory(image.data(), image.size(), [&] { ++ends; });
    }
    if (opened != (image.size() >= CXtfReader::kFileHeaderSize))
        __builtin_trap();
    if (opened && (options & 4) != 0) {
        // Every ping of the index starts past the one before; playing from one is reading on.
        std::vector<XtfPingInfo> index;
        XtfPingInfo info;
        while (reader.NextPingInfo(info)) {
            if (!index.empty() && info.offset <= index.back().offset)
                __builtin_trap();
            if (info.offset < CXtfReader::kFileHeaderSize || info.offset >= image.size())
                __builtin_trap();
            index.push_back(info);
        }
        if (ends != 0)
            __builtin_trap(); // the index calls no notice
        reader.Seek(index.empty() ? CXtfReader::kFileHeaderSize : index[index.size() / 2].offset);
    }
    if (opened) {
        // Every call consumes at least one byte or ends the file: more calls than bytes is a loop.
        std::size_t calls = 0;
        std::uint64_t position = reader.Position();
        while (ends == 0) {
            if (++calls > image.size() + 2)
                __builtin_trap();
            const std::uint8_t* line = reader.ReadNextPing();
            if (reader.Position() < position || reader.Position() > image.size())
                __builtin_trap();
            if (line != nullptr) {
                const std::uint32_t length = reader.LineLength();
                if (length == 0 || length % 2 != 0 || length > CXtfReader::kLineCapacity)
                    __builtin_trap();
                volatile std::uint8_t sink = line[0] ^ line[length - 1];
                (void)sink;
            } else if (ends == 0 && reader.Position() == position) {
                __builtin_trap(); // no line, no end and no progress
            }
            position = reader.Position();
        }
        // At the end every call notices again and gives no line.
        if (reader.ReadNextPing() != nullptr || ends != 2)
            __builtin_trap();
        reader.Reopen();
    }
    if (fd >= 0)
        ::close(fd);
    return 0;
}
