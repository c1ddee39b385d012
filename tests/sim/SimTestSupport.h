#pragma once
// Shared pieces of the simulator tests: a temporary data root, waiting with a deadline, and an
// inbox that keeps what the remote client's callbacks deliver.

#include "remotevesk/VeskRemoteClient.h"
#include "ruskel/ZorvProtocol.h"
#include "ruskel/ZorvStatus.h"
#include "sim/PlcSimulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace simtest {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class CTempDir {
public:
    CTempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vesk-sim-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~CTempDir() {
        std::error_code ec;
        if (!path_.empty()) {
            std::filesystem::remove_all(path_, ec);
        }
    }
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

template <typename Pred> bool WaitUntil(Pred pred, std::chrono::milliseconds limit = 5000ms) {
    const auto deadline = Clock::now() + limit;
    while (!pred()) {
        if (Clock::now() >= deadline) {
            return pred();
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// One decoded status message.
struct Status {
    int type = -1;
    int mode = 0;
    int value = 0;
    std::uint16_t sonar = 0;
    std::string text;
};

// One data record as delivered, with its header fields and payload.
struct Record {
    std::vector<std::uint8_t> bytes;
    std::uint32_t type = 0;
    std::uint16_t sonar = 0;
    std::uint32_t sequence = 0;
    Clock::time_point arrived;
    const std::uint8_t* Payload() const { return bytes.data() + ruskel::kHeaderSize; }
    std::uint32_t PayloadSize() const {
        return static_cast<std::uint32_t>(bytes.size() - ruskel::kHeaderSize);
    }
};

class CInbox {
public:
    static void OnStatus(void* context, const std::uint8_t* bytes, std::uint32_t length) {
        static_cast<CInbox*>(context)->AddStatus(bytes, length);
    }
    static void OnRecord(void* context, const std::uint8_t* bytes, std::uint32_t length) {
        static_cast<CInbox*>(context)->AddRecord(bytes, length);
    }

    std::vector<Record> Records() {
        std::lock_guard lock(mutex_);
        return records_;
    }
    std::vector<Status> Statuses() {
        std::lock_guard lock(mutex_);
        return statuses_;
    }
    std::size_t CountRecords(std::uint32_t type, int sonar = -1) {
        std::lock_guard lock(mutex_);
        std::size_t n = 0;
        for (const auto& r : records_) {
            n += r.type == type && (sonar < 0 || r.sonar == sonar);
        }
        return n;
    }
    // Waits for a status the predicate accepts, among those that arrived since `from`.
    bool WaitStatus(const std::function<bool(const Status&)>& pred, Status* found = nullptr,
                    std::chrono::milliseconds limit = 5000ms, std::size_t from = 0) {
        return WaitUntil(
            [&] {
                std::lock_guard lock(mutex_);
                for (std::size_t i = from; i < statuses_.size(); ++i) {
                    if (pred(statuses_[i])) {
                        if (found != nullptr) {
                            *found = statuses_[i];
                        }
                        return true;
                    }
                }
                return false;
            },
            limit);
    }
    std::size_t StatusCount() {
        std::lock_guard lock(mutex_);
        return statuses_.size();
    }
    int BadRecords() {
        std::lock_guard lock(mutex_);
        return bad_;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        records_.clear();
        statuses_.clear();
    }
    int Calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    void AddStatus(const std::uint8_t* bytes, std::uint32_t length) {
        CZorvStatus decoder;
        tagEMESSAGETYPE type{};
        tagEMODE mode{};
        int value = 0;
        Status s;
        if (decoder.Decode(bytes, length, true, &type, &mode, &value)) {
            const tagRECORDHEADERZORV* header = nullptr;
            const std::uint8_t* payload = nullptr;
            std::uint32_t payloadLength = 0;
            CZorvProtocol::DecodeRecord(bytes, length, true, &header, &payload, &payloadLength);
            s = {type, mode, value, header != nullptr ? header->Sonar : std::uint16_t{0},
                 std::string(decoder.Message(), decoder.MessageLength())};
        }
        std::lock_guard lock(mutex_);
        ++calls_;
        statuses_.push_back(std::move(s));
    }
    void AddRecord(const std::uint8_t* bytes, std::uint32_t length) {
        const tagRECORDHEADERZORV* header = nullptr;
        const std::uint8_t* payload = nullptr;
        std::uint32_t payloadLength = 0;
        std::lock_guard lock(mutex_);
        ++calls_;
        // The payload CRC too, unlike the console: these tests check what the simulator sends.
        if (!CZorvProtocol::DecodeRecord(bytes, length, true, &header, &payload, &payloadLength)) {
            ++bad_;
            return;
        }
        records_.push_back(
            {{bytes, bytes + length}, header->RecordType, header->Sonar, header->Sequence, Clock::now()});
    }

    std::mutex mutex_;
    std::vector<Record> records_;
    std::vector<Status> statuses_;
    int bad_ = 0;
    int calls_ = 0;
};

// Options for a fast simulator: any free port, a temporary root, small pings at high rates (at
// ranges short enough for them: a sonar pings no faster than its echo returns) and no
// spontaneous faults, so that every test sees only what it causes.
inline vesksim::SimOptions FastOptions(const std::filesystem::path& root, std::uint64_t seed = 7) {
    vesksim::SimOptions o;
    o.port = 0;
    o.dataRoot = root.string();
    o.seed = seed;
    o.pingRate = 50;
    o.sbpRate = 40;
    o.navRate = 50;
    o.samples = 256;
    o.sbpSamples = 200;
    o.hfRange = 12;
    o.lfRange = 14;
    o.sbpRange = 10;
    o.alarmInterval = 0;
    o.quiet = true;
    return o;
}

} // namespace simtest
