#include "contacts/ContactWriter.h"

#include "contacts/ContactFiles.h"
#include "settings/AtomicFile.h"
#include "userdirs/UserDirs.h"

CContactWriter::CContactWriter() : thread_([this] { Run(); }) {}

CContactWriter::~CContactWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void CContactWriter::Submit(std::string folder, std::vector<Contact> entries) {
    {
        std::lock_guard lock(mutex_);
        pending_ = Job{std::move(folder), std::move(entries)};
    }
    wake_.notify_all();
}

bool CContactWriter::WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !pending_ && !busy_; });
    return lastOk_;
}

std::uint64_t CContactWriter::Failures() const {
    std::lock_guard lock(mutex_);
    return failures_;
}

bool CContactWriter::WriteFiles(const std::string& folder, const std::vector<Contact>& entries) {
    userdirs::MakeFolders(folder);
    // Each file on its own: one that cannot be written does not keep the others from theirs.
    const bool csv = WriteFileAtomically(folder + contactfiles::kCsvName, contactfiles::Csv(entries));
    const bool kml = WriteFileAtomically(folder + contactfiles::kKmlName, contactfiles::Kml(entries));
    const bool json =
        WriteFileAtomically(folder + contactfiles::kGeoJsonName, contactfiles::GeoJson(entries));
    return csv && kml && json;
}

void CContactWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || pending_; });
        if (!pending_) {
            if (stopping_)
                return;
            continue;
        }
        Job job = std::move(*pending_);
        pending_.reset();
        busy_ = true;
        lock.unlock();
        const bool ok = WriteFiles(job.folder, job.entries);
        lock.lock();
        busy_ = false;
        lastOk_ = ok;
        if (!ok)
            ++failures_;
        if (!pending_)
            idle_.notify_all();
    }
}
