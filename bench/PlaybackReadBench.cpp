// Reading recorded files to the end against `cat` of the same file, in the same run, both from
// the page cache: a 200 MB XTF file of 16-bit pings (2 x 8,192 samples) through
// CXtfReader::ReadNextPing, and a 200 MB .szorv file of side-scan records (2 x 8,192 samples)
// through CZorvFile::Read with both CRCs verified, as playback reads it. The XTF file is read
// twice: with the samples mapped by vectors where the processor has them, and by the scale's
// table alone (the former way). The files are generated
// in /tmp (or the folder given) once and kept for later runs. Each reading is timed five times;
// the best of each is reported, with the reader's share of cat's throughput.
//
// Then the timeline and the record check: indexing the XTF file (the worker's whole job) in
// seconds per GB, seeking in it (a seek and the ping read there, 200 places at random, the
// mean and the worst), and the link's verified decode of a side-scan record (both CRCs)
// against a memcpy of it: one record over and over (in the caches) and 256 MB of records in
// turn (from memory, as records arrive), and the record's two CRCs alone by ruskel::Crc32 and by
// libdeflate's crc32 (the check's former CRC-32). A larger XTF or .szorv file (2 GB, say) can be given
// second: the index and the seeks are then measured on it, by pings or by records.
//
//     build/dev/bench/bench_playback_read [folder [large.xtf|large.szorv]]

#include "playback/PlaybackEngine.h"
#include "playback/PlaybackIndex.h"
#include "playback/XtfReader.h"
#include "ruskel/Crc32.h"
#include "ruskel/ZorvEncode.h"
#include "ruskel/ZorvFile.h"
#include "ruskel/ZorvFileWriter.h"
#include "ruskel/ZorvProtocol.h"
#include "sim/Payloads.h"
#include "sim/XtfWriter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <libdeflate.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::uint64_t kTarget = 200ull * 1000 * 1000;
constexpr std::uint32_t kSamples = 8192;
constexpr int kRuns = 5;

std::uint32_t g_random = 12345;
std::uint16_t Next16() {
    g_random = g_random * 1664525u + 1013904223u;
    return static_cast<std::uint16_t>(g_random >> 16);
}

bool MakeXtf(const std::string& path) {
    vesksim::CXtfWriter xtf;
    if (!xtf.Open(path))
        return false;
    xtf.WriteFileHeader({.bytesPerSample = 2, .samplesPerChannel = kSamples});
    std::vector<std::uint16_t> port(kSamples), starboard(kSamples);
    vesksim::XtfPing ping;
    while (xtf.BytesWritten() < kTarget) {
        for (std::uint32_t i = 0; i < kSamples; ++i) {
            port[i] = Next16();
            starboard[i] = Next16();
        }
        ++ping.pingNumber;
        xtf.WritePing(ping, port, starboard);
    }
    return xtf.Close();
}

bool MakeZorv(const std::string& path) {
    namespace ss = vesksim::sidescan;
    CZorvFileWriter writer;
    if (!writer.Open(path.c_str()))
        return false;
    std::vector<std::uint8_t> payload(ss::PayloadSize(kSamples)), record;
    const std::size_t second = ss::kSecondBase + 2 * kSamples;
    for (const std::size_t base : {std::size_t{0}, second}) {
        payload[base + ss::kBytesPerSample] = 2;
        vesksim::Put<std::uint32_t>(payload.data(), base + ss::kSampleCount, kSamples);
    }
    std::uint32_t sequence = 0;
    while (writer.BytesWritten() < kTarget) {
        for (std::uint32_t i = 0; i < kSamples; ++i) {
            vesksim::Put<std::uint16_t>(payload.data(), ss::kSamples + 2 * i, Next16());
            vesksim::Put<std::uint16_t>(payload.data(), second + ss::kSamples + 2 * i, Next16());
        }
        ruskel::RecordFields fields{.recordType = ruskel::kRecordSideScan,
                                    .sonar = ruskel::kSonarSideScanHigh,
                                    .sequence = ++sequence};
        if (!ruskel::EncodeRecord(fields, payload, record) ||
            !writer.Write(record.data(), static_cast<std::uint32_t>(record.size())))
            return false;
    }
    return writer.Close();
}

// Best of kRuns, in seconds.
double Best(const std::function<void()>& run) {
    double best = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

double Cat(const std::string& path) {
    const std::string command = "cat '" + path + "' > /dev/null";
    return Best([&] {
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "cat failed\n");
    });
}

void Report(const char* what, const std::string& path, double reader, double cat, std::uint64_t items) {
    const double mb = std::filesystem::file_size(path) / 1e6;
    std::printf("%-44s %8.0f MB/s   cat %8.0f MB/s   %5.1f %% of cat   (%llu in %.1f MB)\n", what,
                mb / reader, mb / cat, 100 * cat / reader, static_cast<unsigned long long>(items), mb);
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "/tmp";
    const std::string xtfPath = folder + "/vesk-bench-16bit.xtf";
    const std::string zorvPath = folder + "/vesk-bench-sidescan.szorv";
    if (!std::filesystem::exists(xtfPath) && !MakeXtf(xtfPath)) {
        std::fprintf(stderr, "cannot write %s\n", xtfPath.c_str());
        return 1;
    }
    if (!std::filesystem::exists(zorvPath) && !MakeZorv(zorvPath)) {
        std::fprintf(stderr, "cannot write %s\n", zorvPath.c_str());
        return 1;
    }

    std::uint64_t lines = 0;
    unsigned checksum = 0;
    const double xtfCat = Cat(xtfPath); // also brings the file into the page cache
    const auto readXtf = [&](CXtfSampleScale::Kernel kernel) {
        CXtfReader reader;
        reader.LimitScale(kernel);
        bool ended = false;
        if (!reader.Open(xtfPath, [&] { ended = true; }))
            std::exit(1);
        lines = 0;
        while (!ended)
            if (const std::uint8_t* line = reader.ReadNextPing()) {
                checksum += line[reader.LineLength() / 2];
                ++lines;
            }
    };
    const double xtf = Best([&] { readXtf(CXtfSampleScale::Kernel::Avx512); });
    const double xtfTable = Best([&] { readXtf(CXtfSampleScale::Kernel::Table); });
    Report("XTF, 16-bit 2 x 8,192, ReadNextPing", xtfPath, xtf, xtfCat, lines);
    Report("XTF, the same by the scale's table alone", xtfPath, xtfTable, xtfCat, lines);

    std::uint64_t records = 0;
    std::vector<std::uint8_t> buffer(2'097'152);
    const double zorvCat = Cat(zorvPath);
    const double zorv = Best([&] {
        CZorvFile file;
        if (!file.Open(zorvPath.c_str(), ZORV_FILE_READ))
            std::exit(1);
        std::uint32_t length = 0;
        records = 0;
        while (file.Read(buffer.data(), &length, static_cast<std::uint32_t>(buffer.size()), false)) {
            checksum += buffer[length - 1];
            ++records;
        }
    });
    Report(".szorv, CZorvFile::Read, both CRCs checked", zorvPath, zorv, zorvCat, records);

    // The index and seeking, on the large file when one is given.
    const std::string indexPath = argc > 2 ? argv[2] : xtfPath;
    const double gb = std::filesystem::file_size(indexPath) / 1e9;
    Cat(indexPath);
    CPlaybackIndex index;
    const double indexing = Best([&] {
        std::atomic<bool> done{false};
        index.Start(indexPath, [&] { done = true; });
        while (!done)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
    // Adopted once for the seeks.
    std::atomic<bool> ready{false};
    index.Start(indexPath, [&] { ready = true; });
    while (!ready)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    index.Adopt();
    // A .szorv file is indexed and sought by its records (both CRCs checked), an XTF file by its pings.
    const bool byRecord = CPlaybackEngine::KindOf(indexPath) == CPlaybackEngine::FileKind::Zorv;
    std::printf("%-44s %8.2f s per GB   (%zu %s in %.2f GB)\n",
                byRecord ? ".szorv index on the worker" : "XTF index on the worker", indexing / gb,
                index.Count(), byRecord ? "records" : "pings", gb);
    CXtfReader reader;
    CZorvFile file;
    const bool opened = byRecord ? file.Open(indexPath.c_str(), ZORV_FILE_READ) : reader.Open(indexPath);
    if (index.Count() > 0 && opened) {
        std::mt19937 pick(7);
        double total = 0, worst = 0;
        constexpr int kSeeks = 200;
        for (int i = 0; i < kSeeks; ++i) {
            const std::size_t n = pick() % index.Count();
            const std::uint64_t offset = index.At(n).offset;
            const auto start = std::chrono::steady_clock::now();
            bool hit = false;
            if (byRecord) {
                std::uint32_t length = 0;
                hit = file.Seek(offset) &&
                      file.Read(buffer.data(), &length, static_cast<std::uint32_t>(buffer.size()), false) &&
                      file.Position() - length == offset;
            } else {
                reader.Seek(offset);
                hit = reader.ReadNextPing() != nullptr && reader.LastPing().offset == offset;
            }
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (!hit)
                std::fprintf(stderr, "seek to %zu missed\n", n);
            total += s;
            worst = std::max(worst, s);
        }
        std::printf("%-44s %8.3f ms mean   %8.3f ms worst   (%d seeks)\n",
                    byRecord ? ".szorv seek and read the record there" : "XTF seek and read the ping there",
                    1e3 * total / kSeeks, 1e3 * worst, kSeeks);
    }

    // The link's check of one side-scan record, as its reader decodes what arrives.
    namespace ss = vesksim::sidescan;
    std::vector<std::uint8_t> payload(ss::PayloadSize(kSamples), 0), record;
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<std::uint8_t>(Next16());
    ruskel::RecordFields fields{.recordType = ruskel::kRecordSideScan, .sonar = ruskel::kSonarSideScanHigh};
    ruskel::EncodeRecord(fields, payload, record);
    std::vector<std::uint8_t> copy(record.size());
    constexpr int kRepeats = 20'000;
    const double decode = Best([&] {
        for (int i = 0; i < kRepeats; ++i) {
            const tagRECORDHEADERZORV* header = nullptr;
            const std::uint8_t* body = nullptr;
            std::uint32_t length = 0;
            if (!CZorvProtocol::DecodeRecord(record.data(), static_cast<std::uint32_t>(record.size()), true,
                                             &header, &body, &length))
                std::exit(1);
            checksum += body[length - 1];
        }
    });
    const double memcopy = Best([&] {
        for (int i = 0; i < kRepeats; ++i) {
            std::memcpy(copy.data(), record.data(), record.size());
            checksum += copy[static_cast<std::size_t>(i) % copy.size()];
        }
    });
    // The two CRCs of the check (header, then payload) alone, by each implementation.
    const std::size_t payloadAt = ruskel::kHeaderSize;
    const double crcNow = Best([&] {
        for (int i = 0; i < kRepeats; ++i)
            checksum += ruskel::Crc32(record.data(), ruskel::kHeaderCrcOffset) +
                        ruskel::Crc32(record.data() + payloadAt, record.size() - payloadAt);
    });
    const double crcBefore = Best([&] {
        for (int i = 0; i < kRepeats; ++i)
            checksum += libdeflate_crc32(0, record.data(), ruskel::kHeaderCrcOffset) +
                        libdeflate_crc32(0, record.data() + payloadAt, record.size() - payloadAt);
    });
    const double recordMb = kRepeats * record.size() / 1e6;
    // The same with records not in the caches, as they arrive: 256 MB of them in turn.
    const std::size_t ringRecords = (256u << 20) / record.size();
    std::vector<std::uint8_t> ring(ringRecords * record.size()), ringCopy(ring.size());
    for (std::size_t r = 0; r < ringRecords; ++r)
        std::memcpy(ring.data() + r * record.size(), record.data(), record.size());
    const double coldDecode = Best([&] {
        for (std::size_t r = 0; r < ringRecords; ++r) {
            const tagRECORDHEADERZORV* header = nullptr;
            const std::uint8_t* body = nullptr;
            std::uint32_t length = 0;
            if (!CZorvProtocol::DecodeRecord(ring.data() + r * record.size(),
                                             static_cast<std::uint32_t>(record.size()), true, &header, &body,
                                             &length))
                std::exit(1);
            checksum += body[length - 1];
        }
    });
    const double coldCopy = Best([&] {
        for (std::size_t r = 0; r < ringRecords; ++r) {
            std::memcpy(ringCopy.data() + r * record.size(), ring.data() + r * record.size(), record.size());
            checksum += ringCopy[r * record.size()];
        }
    });
    const double ringMb = ring.size() / 1e6;
    std::printf("%-44s %8.0f MB/s   memcpy %8.0f MB/s   %5.2f x memcpy's time   (256 MB of records)\n",
                "Link decode, both CRCs, records not cached", ringMb / coldDecode, ringMb / coldCopy,
                coldDecode / coldCopy);
    std::printf("%-44s %8.0f MB/s   memcpy %8.0f MB/s   %5.2f x memcpy's time   (%zu-byte record)\n",
                "Link decode, both CRCs, one cached record", recordMb / decode, recordMb / memcopy,
                decode / memcopy, record.size());
    std::printf("%-44s %8.0f MB/s   memcpy %8.0f MB/s   %5.2f x memcpy's time\n",
                "Both CRCs of the cached record, ruskel", recordMb / crcNow, recordMb / memcopy,
                crcNow / memcopy);
    std::printf("%-44s %8.0f MB/s   memcpy %8.0f MB/s   %5.2f x memcpy's time\n",
                "Both CRCs of the cached record, libdeflate", recordMb / crcBefore, recordMb / memcopy,
                crcBefore / memcopy);
    std::printf("(checksum %u)\n", checksum);
    return 0;
}
