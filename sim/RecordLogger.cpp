/*
 * Appends encoded records to size-limited files below a root folder that is held open as a
 * descriptor. Opening the root comes first, because folders are made and opened relative to it,
 * and files relative to the chosen folder. Each successful write also goes into a ring of recent
 * records, which a rollover replays at the head of the next file. The open state of the writer
 * doubles as the logging flag, so closing it ends logging. Nothing here takes a lock, so calls on
 * one logger must not overlap.
 */
#include "sim/RecordLogger.h"

#include "sim/SafePath.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vesksim {

CUniqueFd& CUniqueFd::operator=(CUniqueFd&& other) noexcept {
    if (this != &other) {
        Reset(other.Release());
    }
    return *this;
}

// Closes whatever is held before taking over the new descriptor; the default of -1 just closes and
// leaves the object empty.
void CUniqueFd::Reset(int fd) {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = fd;
}

namespace {

bool Fail(std::string* why, std::string reason) {
    if (why != nullptr) {
        *why = std::move(reason);
    }
    return false;
}

// Reads the global errno, so it has to run before another library call can overwrite it.
std::string ErrnoText() {
    return std::strerror(errno);
}

} // namespace

// A zero megabyte size becomes 1, which keeps the size limit above zero. Setup then sizes the
// ring, which starts out with no slots.
CRecordLogger::CRecordLogger(std::string dataRoot, std::uint64_t bytesPerMB)
    : root_(std::move(dataRoot)), bytesPerMB_(bytesPerMB == 0 ? 1 : bytesPerMB),
      maxBytes_(200 * bytesPerMB_) {
    Setup(200, 100);
}

CRecordLogger::~CRecordLogger() {
    Stop();
}

bool CRecordLogger::OpenRoot(std::string* why) {
    std::error_code ec;
    std::filesystem::create_directories(root_, ec);
    if (ec) {
        return Fail(why, "cannot create data root " + root_ + ": " + ec.message());
    }
    rootFd_.Reset(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!rootFd_.Valid()) {
        return Fail(why, "cannot open data root " + root_ + ": " + ErrnoText());
    }
    return true;
}

// Walks down one component at a time, creating what is missing, and hands over the last
// descriptor. An empty list yields the root itself. On failure the output is untouched, though
// folders already made remain.
bool CRecordLogger::OpenFolder(const std::vector<std::string>& components, CUniqueFd& out,
                               std::string* why) const {
    if (!rootFd_.Valid()) {
        return Fail(why, "data root not open");
    }
    // Works on a duplicate, since each step of the walk closes the folder it leaves and the root
    // must stay open for later calls.
    CUniqueFd dir(::fcntl(rootFd_.Get(), F_DUPFD_CLOEXEC, 0));
    if (!dir.Valid()) {
        return Fail(why, ErrnoText());
    }
    for (const auto& name : components) {
        if (::mkdirat(dir.Get(), name.c_str(), 0755) != 0 && errno != EEXIST) {
            return Fail(why, "cannot create folder " + name + ": " + ErrnoText());
        }
        // O_NOFOLLOW: a symbolic link planted inside the root must not lead the files out of it.
        CUniqueFd next(::openat(dir.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.Valid()) {
            return Fail(why, "cannot open folder " + name + ": " + ErrnoText());
        }
        dir = std::move(next);
    }
    out = std::move(dir);
    return true;
}

// The members change only after both mapping and opening succeed, so a refused folder leaves the
// previous one in use.
bool CRecordLogger::SetFolder(std::string_view remote, std::string* why) {
    std::vector<std::string> components;
    if (!MapRemoteFolder(remote, components, why)) {
        return false;
    }
    CUniqueFd fd;
    if (!OpenFolder(components, fd, why)) {
        return false;
    }
    folder_ = std::move(components);
    folderText_ = JoinFolder(folder_);
    folderFd_ = std::move(fd);
    return true;
}

// Can be called while logging: the new limit applies from the next write. With the default
// megabyte, 200 gives 209,715,200 bytes.
bool CRecordLogger::Setup(std::uint32_t maxMB, std::uint32_t overlapRecords) {
    if (maxMB == 0) {
        return false;
    }
    maxBytes_ = static_cast<std::uint64_t>(maxMB) * bytesPerMB_;
    overlap_ = std::min(overlapRecords, kMaxOverlap);
    // Slot positions depend on the ring size, so a resize discards the remembered records; an
    // unchanged size keeps them.
    if (ring_.size() != overlap_) {
        ring_.resize(overlap_);
        ringNext_ = 0;
        ringCount_ = 0;
    }
    return true;
}

bool CRecordLogger::Start(std::string* why) {
    if (IsLogging()) {
        return true;
    }
    // Opens the default folder on first use when SetFolder has not supplied one.
    if (!folderFd_.Valid() && !OpenFolder(folder_, folderFd_, why)) {
        return false;
    }
    // A new recording starts clean: the overlap only bridges files of one recording.
    ringNext_ = 0;
    ringCount_ = 0;
    return OpenNextFile(why);
}

void CRecordLogger::Stop() {
    if (writer_.IsOpen()) {
        // The size is saved before closing because FileBytes reports it once the writer is closed.
        lastBytes_ = writer_.BytesWritten();
        writer_.Close();
    }
}

bool CRecordLogger::OpenNextFile(std::string* why) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    // The counter advances on every attempt and never restarts per file, so a name clash within
    // the same second is resolved by trying the next number, up to 1000 times.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, "VESK_%04d%02d%02d_%02d%02d%02d_%04u.szorv", utc.tm_year + 1900,
                      utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, nextNumber_++);
        // O_EXCL with O_NOFOLLOW: only a file we create ourselves, never one reached through a
        // link that someone left under that name.
        CUniqueFd fd(
            ::openat(folderFd_.Get(), name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (!fd.Valid()) {
            if (errno == EEXIST) {
                continue;
            }
            return Fail(why, std::string("cannot create ") + name + ": " + ErrnoText());
        }
        // The writer opens by path; going through our own descriptor's entry in /proc means the
        // path cannot be swapped between our check and its open.
        const std::string viaFd = "/proc/self/fd/" + std::to_string(fd.Get());
        bool opened = writer_.Open(viaFd.c_str());
        if (!opened) {
            const std::string direct = root_ + "/" + (folderText_.empty() ? "" : folderText_ + "/") + name;
            opened = writer_.Open(direct.c_str());
        }
        if (!opened) {
            return Fail(why, std::string("cannot open ") + name + " for writing");
        }
        // Recorded only once the writer is open, so after a failure FilePath still names the
        // previous file. The folder is copied because SetFolder may change it while this file is
        // being written.
        fileName_ = name;
        fileFolderText_ = folderText_;
        recordsInFile_ = 0;
        ++filesStarted_;
        return true;
    }
    return Fail(why, "no free file name");
}

// With an overlap of 0 the ring has no slots, and the early return also avoids a modulo by zero.
void CRecordLogger::Remember(const std::uint8_t* record, std::uint32_t length) {
    if (ring_.empty()) {
        return;
    }
    ring_[ringNext_].assign(record, record + length);
    ringNext_ = (ringNext_ + 1) % ring_.size();
    ringCount_ = std::min(ringCount_ + 1, ring_.size());
}

bool CRecordLogger::Write(const std::uint8_t* record, std::uint32_t length, std::string* why) {
    if (!IsLogging()) {
        return Fail(why, "not logging");
    }
    // Reaching the limit exactly is allowed: at 900 of 1000 bytes a 100-byte record fits, while
    // 101 bytes starts a new file. A file without records never rolls over, so a record larger
    // than the limit is still written.
    if (recordsInFile_ > 0 && writer_.BytesWritten() + length > maxBytes_) {
        writer_.Close();
        if (!OpenNextFile(why)) {
            return false;
        }
        // Repeat the newest records that fit in half a file and leave room for this one.
        std::uint64_t room =
            std::min(maxBytes_ / 2, maxBytes_ - std::min(maxBytes_, writer_.BytesWritten() + length));
        // Counts back from the newest record. With a limit of 1000, an empty new file and a
        // 300-byte record, room is min(500, 700) = 500, so two remembered records of 200 bytes are
        // taken and a third is not.
        std::size_t take = 0;
        std::uint64_t bytes = 0;
        while (take < ringCount_) {
            const auto& r = ring_[(ringNext_ + ring_.size() - 1 - take) % ring_.size()];
            if (bytes + r.size() > room) {
                break;
            }
            bytes += r.size();
            ++take;
        }
        // Replays oldest first to keep the recording order. These records are already in the ring,
        // so they are not remembered again.
        for (std::size_t k = take; k > 0; --k) {
            const auto& r = ring_[(ringNext_ + ring_.size() - k) % ring_.size()];
            if (!writer_.Write(r.data(), static_cast<std::uint32_t>(r.size()))) {
                Stop();
                return Fail(why, "write failed in " + fileName_);
            }
            ++recordsInFile_;
        }
    }
    if (!writer_.Write(record, length)) {
        Stop();
        return Fail(why, "write failed in " + fileName_);
    }
    ++recordsInFile_;
    // Remembered only after a successful write, so the overlap never holds a record that was not
    // logged.
    Remember(record, length);
    return true;
}

void CRecordLogger::Flush() {
    if (writer_.IsOpen()) {
        writer_.Flush();
    }
}

std::string CRecordLogger::FilePath() const {
    return root_ + "/" + (fileFolderText_.empty() ? "" : fileFolderText_ + "/") + fileName_;
}

} // namespace vesksim
