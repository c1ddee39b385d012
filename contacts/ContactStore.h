#pragma once
// Keeps the contact list in its folder: after every change the three lists (contacts.csv,
// contacts.kml, contacts.geojson) are written anew, each through a temporary file renamed over
// the old one, so a crash loses no contact and never leaves half a file; chips are PNG files
// beside them. At start the CSV is read back.
//
// Changes come in bursts (an import, a detector's proposals); the writes can be put off to one
// scheduled flush (the console's next event-loop turn) instead of one per change.

#include "contacts/ContactList.h"

#include <QImage>
#include <functional>
#include <string>

class CContactStore {
public:
    // folder: where the files go, ending with its separator; made when first written.
    CContactStore(CContactList& list, std::string folder);

    const std::string& Folder() const { return folder_; }
    // A change marks the files stale; schedule is called once until the next Flush (nothing set:
    // every change writes at once).
    void SetFlushScheduler(std::function<void(std::function<void()>)> schedule) { schedule_ = std::move(schedule); }

    // Reads contacts.csv into the list. False when there is none or it cannot be read; rows that
    // cannot be read are counted in SkippedRows.
    bool Load();
    int SkippedRows() const { return skipped_; }

    // Writes the three files if a change is pending; true when all three were written.
    bool Flush();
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
    int skipped_ = 0;
};
