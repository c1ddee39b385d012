#include "playback/PlaybackIndex.h"

#include "geo/UtcTime.h"
#include "playback/PlaybackEngine.h"
#include "ruskel/ZorvFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <sys/stat.h>

bool CPlaybackIndex::Start(const std::string& path, std::function<void()> done) {
    Cancel();
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    fileBytes_ = static_cast<std::uint64_t>(st.st_size);
    stop_ = false;
    bytesDone_ = 0;
    worker_ = std::thread(&CPlaybackIndex::Run, this, path, std::move(done));
    return true;
}

void CPlaybackIndex::Cancel() {
    stop_ = true;
    if (worker_.joinable())
        worker_.join();
    std::lock_guard lock(mutex_);
    finished_.clear();
    finishedWaiting_ = false;
    ready_ = false;
    pings_.clear();
}

bool CPlaybackIndex::Adopt() {
    std::lock_guard lock(mutex_);
    if (!finishedWaiting_)
        return false;
    pings_ = std::move(finished_);
    finished_.clear();
    finishedWaiting_ = false;
    ready_ = true;
    return true;
}

std::size_t CPlaybackIndex::Find(std::uint64_t offset) const {
    const auto after = std::upper_bound(pings_.begin(), pings_.end(), offset,
                                        [](std::uint64_t o, const XtfPingInfo& p) { return o < p.offset; });
    return after == pings_.begin() ? 0 : static_cast<std::size_t>(after - pings_.begin() - 1);
}

std::int64_t RecordTimeMs(const tagRECORDHEADERZORV& header) {
    const tagRECORDTIME& t = header.RecordTime;
    return std::llround(
        1000.0 * geo::UtcSeconds(t.Year, t.DayOfYear, t.Hours, t.Minutes, static_cast<double>(t.Seconds)));
}

void CPlaybackIndex::Run(std::string path, std::function<void()> done) {
    std::vector<XtfPingInfo> entries = CPlaybackEngine::KindOf(path) == CPlaybackEngine::FileKind::Zorv
                                           ? IndexRecords(path)
                                           : IndexPings(path);
    if (stop_)
        return;
    bytesDone_.store(fileBytes_, std::memory_order_relaxed);
    {
        std::lock_guard lock(mutex_);
        finished_ = std::move(entries);
        finishedWaiting_ = true;
    }
    if (done)
        done();
}

std::vector<XtfPingInfo> CPlaybackIndex::IndexPings(const std::string& path) {
    CXtfReader reader;
    std::vector<XtfPingInfo> pings;
    if (reader.Open(path)) {
        XtfPingInfo info;
        while (!stop_.load(std::memory_order_relaxed) && reader.NextPingInfo(info)) {
            pings.push_back(info);
            if ((pings.size() & 255) == 0)
                bytesDone_.store(reader.Position(), std::memory_order_relaxed);
        }
    }
    return pings;
}

std::vector<XtfPingInfo> CPlaybackIndex::IndexRecords(const std::string& path) {
    CZorvFile file;
    std::vector<XtfPingInfo> records;
    if (!file.Open(path.c_str(), ZORV_FILE_READ))
        return records;
    const auto buffer = std::make_unique<std::uint8_t[]>(kRecordCapacity);
    std::uint32_t length = 0;
    while (!stop_.load(std::memory_order_relaxed)) {
        if (!file.Read(buffer.get(), &length, kRecordCapacity, false)) {
            if (length > 0)
                continue; // too large to play: stepped over
            break;
        }
        tagRECORDHEADERZORV header;
        std::memcpy(&header, buffer.get(), sizeof header);
        records.push_back({.offset = file.Position() - length,
                           .timeMs = RecordTimeMs(header),
                           .pingNumber = header.Sequence});
        if ((records.size() & 255) == 0)
            bytesDone_.store(file.Position(), std::memory_order_relaxed);
    }
    return records;
}
