#pragma once
// Keeps the contact list in its folder: after every change the three lists (contacts.csv,
// contacts.kml, contacts.geojson) are written anew, each through a temporary file renamed over
// the old one, so a crash loses no contact and never leaves half a file; chips are PNG files
// beside them. At start the CSV is read back.
//
// Changes come in bursts (an import, a detector's proposals); the writes can be put off to one
// scheduled flush (the console's next event-loop turn) instead of one per change, and handed to
// a writer thread (CContactWriter) so that a long list never holds up the console.

#include "contacts/ContactList.h"
#include "contacts/ContactWriter.h"

#include <QImage>
#include <functional>
#include <memory>
#include <string>

class CContactStore {
public:
    // folder: where the files go, ending with its separator; made when first written.
    CContactStore(CContactList& list, std::string folder);

    const std::string& Folder() const { return folder_; }
    // A change marks the files stale; schedule is called once until the next Flush (nothing set:
    // every change writes at once).
    void SetFlushScheduler(std::function<void(std::function<void()>)> schedule) {
        schedule_ = std::move(schedule);
    }

    // Reads contacts.csv into the list. False when there is none or it cannot be read; rows that
    // cannot be read are counted in SkippedRows.
    bool Load();
    int SkippedRows() const { return skipped_; }

    // On: Flush hands a copy of the list to a writer thread. Off (the start): Flush writes.
    void SetBackgroundWriting(bool on);
    // Writes the three files if a change is pending (or hands them to the writer); true when
    // all three were written (handed over).
    bool Flush();
    // Flush, and with the writer thread wait until it has written; true when written.
    bool FlushAndWait();
    bool IsStale() const { return stale_; }

    // Saves the image as the entry's chip (PNG, written atomically) and refers the entry to it.
    bool SaveChip(int number, const QImage& chip);
    QImage LoadChip(const Contact& contact) const;
    std::string ChipPath(const Contact& contact) const;

private:
    void OnChange(CContactList::Change change, int index);

    CContactList& list_;
    std::string folder_;
    std::function<void(std::function<void()>)> schedule_;
    bool stale_ = false;
    bool scheduled_ = false;
    bool loading_ = false;
    std::unique_ptr<CContactWriter> writer_;
    int skipped_ = 0;
};
