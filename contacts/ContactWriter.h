#pragma once
// Writes the contact list's three files on a thread of its own, so that a long list (10,000
// entries make some 20 MB of CSV, KML and GeoJSON) costs the console only a copy of the list per
// change. The newest list handed in wins: lists that come faster than the files can be written
// are skipped over, never written out of order. Each file goes through a temporary file renamed
// over the old one.

#include "contacts/Contact.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CContactWriter {
public:
    CContactWriter();
    // Writes what is pending, then stops.
    ~CContactWriter();
    CContactWriter(const CContactWriter&) = delete;
    CContactWriter& operator=(const CContactWriter&) = delete;

    void Submit(std::string folder, std::vector<Contact> entries);
    // Blocks until every list handed in so far is written (or failed); true when the last one
    // was written.
    bool WaitIdle();
    // Lists whose files could not all be written.
    std::uint64_t Failures() const;

    // The three files of a list in folder, on the caller's thread.
    static bool WriteFiles(const std::string& folder, const std::vector<Contact>& entries);

private:
    void Run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    struct Job {
        std::string folder;
        std::vector<Contact> entries;
    };
    std::optional<Job> pending_;
    bool busy_ = false;
    bool stopping_ = false;
    bool lastOk_ = true;
    std::uint64_t failures_ = 0;
    std::thread thread_;
};
