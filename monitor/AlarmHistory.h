#pragma once
// The alarm window's history and the rows it shows: every message since the console started,
// oldest first, only ever appended and changed; the shown rows are the entries not hidden by
// "Cleanup", newest on top. The operator's commands act on rows and report what the console must
// do (lower the alarm indicator, send a command to the PLC) through IAlarmActions, in order.
//
// Nothing here grows in cost with the history: adding an entry and finding the rows' entries are
// constant time, and a clearing message visits only the entries of its key that are not yet
// Cleared. Only "Cleanup" and "Show History" pass over the whole history.

#include "monitor/AlarmEntry.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class IAlarmActions {
public:
    virtual ~IAlarmActions() = default;
    virtual void LowerAlarmIndicator() = 0;
    virtual void SendAlarm(int code, int action) = 0; // action 0 disable, 1 enable
};

class CAlarmHistory {
public:
    // Appends the entry; it is shown, on top, even when earlier entries are hidden.
    void Add(AlarmEntry entry);
    // Every entry with the key's code, sensor id and both params becomes Cleared; those that
    // were Active lower the indicator. Returns how many entries changed status.
    int ClearMatching(const AlarmEntry& key, IAlarmActions& actions);

    // The operator's commands on shown rows (any order; they are visited top to bottom).
    // Each returns how many rows it visited; rows outside the list are ignored.
    int Acknowledge(std::vector<int> rows, IAlarmActions& actions);
    int Disable(std::vector<int> rows, IAlarmActions& actions);
    int Enable(std::vector<int> rows, IAlarmActions& actions);
    void Cleanup();     // hides every entry that is not Active
    void ShowHistory(); // shows every entry

    std::size_t Size() const { return entries_.size(); }
    const AlarmEntry& Entry(std::size_t index) const { return entries_[index]; }
    std::size_t RowCount() const { return shown_.size(); }
    // Row 0 is the newest shown entry.
    std::size_t EntryOfRow(std::size_t row) const { return shown_[shown_.size() - 1 - row]; }
    const AlarmEntry& RowEntry(std::size_t row) const { return entries_[EntryOfRow(row)]; }
    // Bytes held beyond the entries' own texts, for measuring.
    std::size_t BookkeepingBytes() const;

private:
    struct Key {
        std::int32_t code, sensorId, param1, param2;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    static Key KeyOf(const AlarmEntry& e) { return {e.code, e.sensorId, e.param1, e.param2}; }
    void Reopen(std::uint32_t index); // the entry is no longer Cleared
    std::vector<std::uint32_t> VisitOrder(std::vector<int> rows) const;

    std::vector<AlarmEntry> entries_;
    std::vector<std::uint32_t> shown_; // entry indexes, oldest first
    // Per key, the entries that a clearing message would change (status not Cleared).
    std::unordered_map<Key, std::vector<std::uint32_t>, KeyHash> open_;
};
